/*
 * Checks how the GUI side keeps logins and asks the user for them, from the side of the slaves
 * that want them. The cache tests go through a real SlaveBase to a VAuthCacheServer in the same
 * process. The dialog tests hand a message straight to a slave handle with deliver, which comes
 * back only when the dialog it opened has closed. The user's part must therefore be set up
 * beforehand, as a zero timer that fires in the dialog's own event loop or as a Responder for
 * message boxes. What each slave was answered is then read from its pipe with received.
 */
#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/passdlg.h"
#include "dropin/nuv/vauthcacheserver.h"
#include "nuv/slavebase.h"
#include "tests/dropin/nuv/scriptedslave.h"
#include "tests/support/environment.h"
#include "tests/support/transfer.h"
#include "tests/support/wait.h"
#include "vylcore/datastream.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

// Has the slave ask for a password, and plays the user while the dialog is open.
void askForPassword(ScriptedSlave& slave, const AuthInfo& info, const std::function<void(PassDlg*)>& user)
{
    // Queued before the message, since deliver blocks until the dialog closes. That also keeps the
    // captured reference to user valid when the timer fires. The cast gives null if the modal
    // widget is not a PassDlg.
    QTimer::singleShot(0, [&] { user(qobject_cast<PassDlg*>(QApplication::activeModalWidget())); });
    slave.deliver(SlaveMessage::NeedPassword, pack(info));
}

// Logins go in and come out through the slave's calls; the server is used directly just to name
// it, wipe it and make one raw search.
class AuthCacheTest : public testing::Test {
protected:
    AuthCacheTest()
    {
        server.setObjId("authcache");
        // The framework builds a new fixture for each test, so this runs before each body. The
        // eviction order and the nonce counts below hold only from an empty table.
        server.wipeAuthCache();
    }

    // The password is the same for every login, so a search tells logins apart by their user.
    void store(const QString& url, const QString& realm, const QString& user)
    {
        AuthInfo info;
        info.url = url;
        info.realm = realm;
        info.userName = user;
        info.password = u"pw"_s;
        slave.cacheAuthentication(info);
    }

    // A successful check fills in the user and password of the info passed to it, which gives for
    // example "ann:pw"; a miss gives "none".
    QString search(const QString& url, const QString& realm = {})
    {
        AuthInfo info;
        info.url = url;
        info.realm = realm;
        return slave.checkCachedAuthentication(info) ? info.userName + u':' + info.password : u"none"_s;
    }

    VAuthCacheServer server;
    SlaveBase slave { "http" };
};

} // namespace

TEST_F(AuthCacheTest, KeepsLoginsApartByPortAndRealm)
{
    store("http://h/a", "one", "old");
    // Port 80 is the default of http and the path does not count, so this replaces "old" in realm
    // "one" instead of adding a second login.
    store("http://h:80/b", "one", "ann");
    store("http://h/", "two", "bob");
    store("http://h:3128/", "one", "proxy");
    // A login without a user is not kept, as the search for this host below shows.
    store("http://nobody/", "one", {});
    // Without a realm any login of the server will do, here that of bob, stored after ann's. A
    // realm that is named has to match, so "three" finds nothing although the server has two
    // logins.
    EXPECT_EQ(search("http://h/"), "bob:pw");
    EXPECT_EQ(search("http://h/", "one"), "ann:pw");
    EXPECT_EQ(search("http://h:3128/"), "proxy:pw");
    EXPECT_EQ(search("http://h/", "three"), "none");
    for (const char* url : { "http://h:81/", "https://h/", "http://nobody/" })
        EXPECT_EQ(search(url), "none") << url;

    server.wipeAuthCache();
    EXPECT_EQ(search("http://h/"), "none");
    // An empty url and realm must give an empty result too, not a login without contents.
    EXPECT_TRUE(server.searchAuthCache({}, {}).isEmpty());
}

TEST_F(AuthCacheTest, AFullTableDropsTheLeastRecentlyUsedLogin)
{
    // Sixteen logins, h0 to h15, fill the table exactly.
    for (int number = 0; number < 16; ++number)
        store(u"http://h%1/"_s.arg(number), "r", "ann");
    // Storing a known login again must reuse its entry. If it took a new one, h0 would be dropped
    // here as the oldest.
    store("http://h15/", "r", "again");
    // This lookup is part of the scenario as well as a check: it counts as a use of h0, so h1 is
    // now the login unused for longest and has to make way for the next one.
    EXPECT_EQ(search("http://h0/"), "ann:pw");
    store("http://new/", "r", "ann");
    EXPECT_EQ(search("http://h1/"), "none");
    EXPECT_EQ(search("http://h0/"), "ann:pw");
    EXPECT_EQ(search("http://h2/"), "ann:pw");
}

TEST_F(AuthCacheTest, CountsEachNonceOfEachServerOnFromWhatEveryCallerKnows)
{
    // The rows share one server and run in order, so each count builds on the rows before it.
    const struct {
        const char* url;
        const char* nonce;
        // The highest count that the caller knows to have been used. The answer is one more than
        // the larger of this and the server's own count: 7 gives 8 where the server had reached 2,
        // and 3 then gives 9, because the server is already at 8.
        quint32 last;
        quint32 count;
    } cases[] = {
        { "http://h/a", "n1", 0, 1 },
        { "http://h:80/b", "n1", 0, 2 },
        { "http://h/", "n2", 0, 1 },
        { "http://h:81/", "n1", 0, 1 },
        { "http://g/", "n1", 0, 1 },
        { "http://h/", "n1", 7, 8 },
        { "http://h/", "n1", 3, 9 },
    };
    for (const auto& [url, nonce, last, count] : cases)
        EXPECT_EQ(slave.takeNonceCount(VURL(url), nonce, last), count) << url << ' ' << nonce << ' ' << last;

    // A wipe forgets the counts as well: the nonce that stood at 9 starts again at 1, and a caller
    // that knows of 4 gets 5.
    server.wipeAuthCache();
    EXPECT_EQ(slave.takeNonceCount(VURL("http://h/"), "n1", 0), 1u);
    EXPECT_EQ(slave.takeNonceCount(VURL("http://h/"), "n1", 4), 5u);
}

TEST(PasswordDialog, AnswersTheSlaveWithWhatTheUserDid)
{
    ScriptedSlave slave;
    AuthInfo info;
    info.userName = u"ann"_s;
    info.realm = u"realm"_s;
    info.userReadOnly = true;
    // With the user name fixed, its field is disabled and the focus is in the password field, so
    // the keys typed at the focus widget land there.
    askForPassword(slave, info, [](PassDlg* dialog) {
        EXPECT_FALSE(dialog->findChildren<QLineEdit*>().first()->isEnabled());
        QTest::keyClicks(dialog->focusWidget(), u"secret"_s);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    askForPassword(slave, info, [](PassDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });

    // The expected answer is the request itself with just the password and the acceptance added.
    // Command 78 carries that info back; 65 tells the slave that the user refused.
    info.password = u"secret"_s;
    info.dialogAccepted = true;
    const auto answers = slave.received();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].command, 78);
    EXPECT_EQ(answers[0].data, pack(info));
    EXPECT_EQ(answers[1].command, 65);
}

// However the dialog is closed, the keys go back to the window that had them, as the shortcuts of the browser need.
TEST(PasswordDialog, GivesTheKeysBackToTheWindowBehindOnceClosed)
{
    const struct {
        const char* way;
        std::function<void(PassDlg*)> close;
    } cases[] = {
        { "Return", [](PassDlg* dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_Return); } },
        { "Escape", [](PassDlg* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); } },
        { "close button", [](PassDlg* dialog) { dialog->close(); } },
    };
    for (const auto& testCase : cases) {
        QWidget window;
        window.show();
        window.activateWindow();
        // Activation arrives through the event loop. Asking earlier would open the dialog over a
        // window that never had the keys, and there would be nothing to give back.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
        ScriptedSlave slave;
        AuthInfo info;
        info.realm = u"realm"_s;
        askForPassword(slave, info, [&](PassDlg* dialog) {
            // The dialog must really have taken the activation before it closes, or the check
            // after it would pass without any change of window.
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }));
            testCase.close(dialog);
        });
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; })) << testCase.way;
    }
}

// The resources of a page behind one login ask for it all at once; those that ask while its dialog is open get what the
// user gave there, however they spell the server. Another realm, server, user or prompt is asked for on its own.
TEST(PasswordDialog, IsShownOnceForTheSlavesThatAskForOneLogin)
{
    ScriptedSlave first;
    ScriptedSlave same;
    ScriptedSlave other;
    AuthInfo info;
    info.url = VURL("http://h/a");
    info.realm = u"realm"_s;
    std::vector<AuthInfo> sameLogins(2, info);
    sameLogins[0].url = VURL("http://h/b/c?d");
    // Host names ignore case and 80 is the default port, so this is the same server as in the
    // first request.
    sameLogins[1].url = VURL("http://H:80/e");
    // Each of these differs from the first request in one property, which is enough to need a
    // dialog of its own.
    std::vector<AuthInfo> others(4, info);
    others[0].realm = u"other"_s;
    others[1].url = VURL("http://h:81/a");
    others[2].userName = u"ann"_s;
    others[3].prompt = u"For the proxy"_s;
    int othersShown = 0;
    QTimer refuser;
    askForPassword(first, info, [&](PassDlg* dialog) {
        // Refuses each dialog that opens on top of the first. The pointer is captured by value
        // because the timer goes on after the enclosing lambda and its parameter are gone.
        refuser.callOnTimeout([&, dialog] {
            if (QWidget* asked = QApplication::activeModalWidget(); asked && asked != dialog) {
                ++othersShown;
                QTest::keyClick(asked, Qt::Key_Escape);
            }
        });
        // Has to run before the deliveries below: each of the others blocks in its own nested
        // dialog until this timer presses Escape.
        refuser.start(0);
        for (const AuthInfo& asked : sameLogins)
            same.deliver(SlaveMessage::NeedPassword, pack(asked));
        for (const AuthInfo& asked : others)
            other.deliver(SlaveMessage::NeedPassword, pack(asked));
        // The slaves that share the login are still waiting, and the refusals of the other dialogs
        // have not reached them.
        EXPECT_TRUE(same.received().empty());
        // No user was given as read-only, so both fields take input: the first is the user name,
        // the last the password.
        QTest::keyClicks(dialog->findChildren<QLineEdit*>().first(), u"bob"_s);
        QTest::keyClicks(dialog->findChildren<QLineEdit*>().last(), u"secret"_s);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });

    EXPECT_EQ(othersShown, 4);
    EXPECT_EQ(first.received().size(), 1u);
    const auto answers = same.received();
    ASSERT_EQ(answers.size(), sameLogins.size());
    // Each waiting slave gets its own request back, with its own spelling of the url, and not a
    // copy of the first slave's.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        sameLogins[i].userName = u"bob"_s;
        sameLogins[i].password = u"secret"_s;
        sameLogins[i].dialogAccepted = true;
        EXPECT_EQ(answers[i].command, 78);
        EXPECT_EQ(answers[i].data, pack(sameLogins[i]));
    }
    const auto refusals = other.received();
    ASSERT_EQ(refusals.size(), others.size());
    for (const Task& refusal : refusals)
        EXPECT_EQ(refusal.command, 65);
}

// The login box or the question of a slave whose job has been killed, as with the frame that loaded it, closes, and
// leaves the window that it held back to the user.
TEST(PasswordDialog, ClosesWithAKilledJobAndItsSlave)
{
    for (const bool login : { true, false }) {
        ScriptedSlave slave;
        const Transfer transfer(slave.run(get(VURL("http://h/"))));
        // Discards the commands that starting the job has sent, so that the pipe shows at the end
        // whether the dialog was answered.
        slave.received();
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            transfer.job->kill();
            // Destroys the handle while its dispatch is still on the stack below this event loop.
            // What runs after the dialog closes must not touch the slave any more.
            slave.handle.reset();
            EXPECT_FALSE(dialog->isVisible()) << login;
            // A dialog left open would keep deliver from returning, so it is closed here and the
            // test fails instead of hanging.
            if (dialog->isVisible())
                dialog->close();
        });
        if (login)
            slave.deliver(SlaveMessage::NeedPassword, pack(AuthInfo()));
        else
            slave.deliver(SlaveMessage::MessageBox, pack(1, u"text"_s, u"caption"_s, QString(), u"no"_s));
        EXPECT_EQ(transfer.results, 0);
        EXPECT_TRUE(slave.received().empty());
    }
}

// The user has not answered a dialog that closed with its job, so a slave that waited for it asks on its own.
TEST(PasswordDialog, ThatClosesWithItsJobIsShownToTheSlavesThatWaitedForIt)
{
    ScriptedSlave first;
    ScriptedSlave second;
    ScriptedSlave third;
    const Transfer transfer(first.run(get(VURL("http://h/"))));
    first.received();
    AuthInfo info;
    info.url = VURL("http://h/");
    // Becomes null once the dialog is deleted, so a replacement counts as another dialog even if
    // it gets the same address.
    QPointer<QWidget> firstDialog;
    int othersShown = 0;
    QTimer refuser;
    refuser.callOnTimeout([&] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != firstDialog) {
            ++othersShown;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    QTimer::singleShot(0, [&] {
        firstDialog = QApplication::activeModalWidget();
        ASSERT_TRUE(firstDialog);
        refuser.start(0);
        second.deliver(SlaveMessage::NeedPassword, pack(info));
        third.deliver(SlaveMessage::NeedPassword, pack(info));
        // Both have joined the open dialog before the kill; had they asked afterwards, they would
        // just have opened one themselves.
        EXPECT_TRUE(second.received().empty());
        transfer.job->kill();
        first.handle.reset();
    });
    first.deliver(SlaveMessage::NeedPassword, pack(info));
    // One dialog in its place, for both.
    EXPECT_EQ(othersShown, 1);
    // The single Escape on the replacement refuses both slaves, with one answer each.
    for (ScriptedSlave* slave : { &second, &third }) {
        const auto answers = slave->received();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].command, 65);
    }
}

TEST(SlaveMessageBox, ShowsTheBoxOfEachTypeAndAnswers)
{
    // Yes is answered with 3 and No with 4. Type 5 answers 1 whichever button is pressed. Types 6
    // and 4 expect no box at all: the responder is not called, shown stays empty, and the answer
    // does not come from the button in the row.
    const struct {
        int type;
        VMessageBox::ButtonCode pressed;
        const char* shown;
        int answer;
    } cases[] = {
        { 1, VMessageBox::Yes, "<html>text</html>||no", 3 },
        { 2, VMessageBox::No, "<html>text</html>||no", 4 },
        { 3, VMessageBox::No, "<html>text</html>|Continue|Cancel", 4 },
        { 5, VMessageBox::No, "<html>text</html>||", 1 },
        { 6, VMessageBox::Yes, "", 1 },
        { 4, VMessageBox::Yes, "", 4 },
    };
    ScriptedSlave slave;
    for (const auto& row : cases) {
        QString shown;
        const VMessageBox::Responder responder([&](const VMessageBox::Box& box) {
            shown = u"%1|%2|%3"_s.arg(box.text, box.yesLabel, box.noLabel);
            return row.pressed;
        });
        slave.deliver(SlaveMessage::MessageBox, pack(row.type, u"text"_s, u"caption"_s, QString(), u"no"_s));
        EXPECT_EQ(shown, row.shown) << row.type;
        // at() throws when there is no answer, so a missing reply fails the test.
        EXPECT_EQ(slave.received().at(0).data, pack(row.answer)) << row.type;
    }
}

// The loads of a page that were refused a login ask at once whether to try again: the user answers once, for all of
// them. Another text, caption or kind of box is asked on its own.
TEST(SlaveMessageBox, IsShownOnceForTheSlavesThatAskTheSameAtOnce)
{
    ScriptedSlave first;
    ScriptedSlave same;
    ScriptedSlave other;
    const QString retry = u"Authentication Failed!  Do you want to retry ?"_s;
    const QByteArray question = pack(1, retry, u"Authentication"_s, QString(), QString());
    const QByteArray others[] = {
        pack(1, u"Proxy Authentication Failed!  Do you want to retry ?"_s, u"Authentication"_s, QString(), QString()),
        pack(1, retry, u"Another"_s, QString(), QString()),
        pack(3, retry, u"Authentication"_s, QString(), QString()),
    };
    int shown = 0;
    const VMessageBox::Responder responder([&](const VMessageBox::Box&) {
        // The boxes of the other slaves open inside this call and enter the responder again. They
        // get No at once, while the first call goes on to answer Yes.
        if (++shown > 1)
            return VMessageBox::No;
        same.deliver(SlaveMessage::MessageBox, question);
        for (const QByteArray& asked : others)
            other.deliver(SlaveMessage::MessageBox, asked);
        EXPECT_TRUE(same.received().empty());
        return VMessageBox::Yes;
    });
    first.deliver(SlaveMessage::MessageBox, question);

    // The first box and one for each of the three others; the slave with the same question adds
    // none.
    EXPECT_EQ(shown, 1 + int(std::size(others)));
    for (ScriptedSlave* slave : { &first, &same }) {
        const auto answers = slave->received();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].data, pack(3));
    }
    const auto refusals = other.received();
    ASSERT_EQ(refusals.size(), std::size(others));
    for (const Task& refusal : refusals)
        EXPECT_EQ(refusal.data, pack(4));
}
