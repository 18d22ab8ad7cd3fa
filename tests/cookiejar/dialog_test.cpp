/*
 * Drives the cookie dialog with buttons and keys as a user would, and checks what it shows, what
 * advice the jar ends up with and which window is active afterwards. Where a test calls advice(),
 * a CookieUser is set up first, since its callback receives the dialog and answers it. The last
 * test reaches the dialog through the cookie service instead.
 */
#include "tests/support/cookies.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// The cookies come from shop.example.com, so the jar files advice about them under ".example.com".
VHttpCookieGroup cookiesOf(const QByteArray& headers)
{
    return VCookieJar::makeCookies(u"http://shop.example.com/"_s, headers, 0);
}

// The texts follow the order in which findChildren() meets the fields, so the expected strings
// depend on it.
QString details(const VCookieWin& dialog)
{
    QStringList texts;
    for (const QLineEdit* field : dialog.findChildren<QLineEdit*>())
        texts << field->text();
    return texts.join(u'|');
}

TEST(CookieDialog, CyclesThroughTheDetailsOfItsCookies)
{
    VCookieWin dialog(nullptr,
        cookiesOf("Set-Cookie: a=1\nSet-Cookie: b=é; path=/; domain=example.com; secure; max-age=9999999999999999\n"),
        5, false);
    dialog.show();
    EXPECT_TRUE(findButton(dialog, "&Only these cookies")->isChecked());
    // Taken before the details open, because closing them must bring back exactly this size.
    const QSize small = dialog.size();
    press(dialog, "&Details >>");
    EXPECT_TRUE(waitUntil([&] { return dialog.height() > small.height(); }));

    // Name, value, expiry, path, domain and secure flag. This cookie sets only the first two.
    const QString first = u"a|1|Not specified||Not specified|False"_s;
    EXPECT_EQ(details(dialog), first);
    press(dialog, "&Next >>");
    // The max-age reaches far past the year 9999, so the date shown stops at that year's last
    // second. The domain has gained its leading dot.
    EXPECT_EQ(details(dialog), u"b|é|Fri Dec 31 9999 23:59:59|/|.example.com|True"_s);
    // There are only two cookies, so this step wraps round to the first.
    press(dialog, "&Next >>");
    EXPECT_EQ(details(dialog), first);

    press(dialog, "&Details <<");
    EXPECT_TRUE(waitUntil([&] { return dialog.size() == small; }));
}

TEST(CookieDialog, AppliesTheAnswerToTheChosenScope)
{
    // Return accepts and Escape rejects; the scope decides where the answer is kept. With
    // ThisDomain and Escape, ".example.com" holds VCookieReject while a cookie of other.org still
    // gets VCookieDunno.
    const struct {
        VCookieWin::Scope scope;
        Qt::Key key;
        VCookieAdvice answer, forDomain, forOthers;
    } cases[] = {
        { VCookieWin::TheseCookies, Qt::Key_Return, VCookieAccept, VCookieDunno, VCookieDunno },
        { VCookieWin::ThisDomain, Qt::Key_Escape, VCookieReject, VCookieReject, VCookieDunno },
        { VCookieWin::AllCookies, Qt::Key_Return, VCookieAccept, VCookieDunno, VCookieAccept },
    };
    const VHttpCookieGroup cookies = cookiesOf("Set-Cookie: a=1\n");
    // From an unrelated domain, so only an answer for all cookies can affect it.
    const VHttpCookie other = VCookieJar::makeDOMCookies(u"http://other.org/"_s, "o=1", 0).first();
    for (const auto& row : cases) {
        const CookieUser user([&](VCookieWin& dialog) {
            // A single cookie leaves nothing to step through.
            EXPECT_FALSE(findButton(dialog, "&Next >>"));
            QTest::keyClick(&dialog, row.key);
            EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }));
        });
        // A new jar for each row, so that no advice carries over.
        VCookieJar jar;
        EXPECT_EQ(VCookieWin(nullptr, cookies, row.scope, true).advice(jar, cookies.first()), row.answer);
        EXPECT_EQ(jar.getDomainAdvice(u".example.com"_s), row.forDomain);
        EXPECT_EQ(jar.cookieAdvice(other), row.forOthers);
        EXPECT_EQ(jar.defaultRadioButton(), row.scope);
        EXPECT_TRUE(jar.showCookieDetails());
    }
}

// Answered by either key, the dialog gives the keys back to the window that had them, for its shortcuts.
TEST(CookieDialog, GivesTheKeysBackOnceAnswered)
{
    const VHttpCookieGroup cookies = cookiesOf("Set-Cookie: a=1\n");
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        QWidget window;
        window.show();
        window.activateWindow();
        // Without this the final check would prove nothing, as the window must have been active
        // before the dialog took over.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
        const CookieUser user([&](VCookieWin& dialog) {
            EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
            QTest::keyClick(&dialog, key);
        });
        VCookieJar jar;
        VCookieWin(nullptr, cookies, VCookieWin::TheseCookies, true).advice(jar, cookies.first());
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; })) << key;
    }
}

TEST(CookieDialog, ShowsTheHostAsText)
{
    const auto service = startCookieService();
    const CookieUser user([](VCookieWin&) {});
    // The escapes in the host decode to an italic tag. The question must carry its angle brackets
    // escaped, or the host would format the message instead of being shown in it.
    service->addCookies(u"http://%3Ci%3Eevil/"_s, "Set-Cookie: a=1\n", 0);
    EXPECT_EQ(user.questions, QStringList(u"You received a cookie from <b>&lt;i&gt;evil</b>"_s));
}

} // namespace
