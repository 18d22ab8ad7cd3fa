// The user's files when a save is cut short, by a full disk or by the death of the browser.

#include "dropin/vfilenotices.h"
#include "dropin/vglobal.h"
#include "mirel/mirel_view.h"
#include "tests/src/browser.h"
#include "tests/support/cookies.h"
#include "vylcore/vstandarddirs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

const QString bookmarkFile = u".vyl/share/apps/wand-embed/bookmarks.xml"_s;
const QString cookieFile = u".vyl/share/apps/wand-embed/cookies"_s;
const QString settingsFile = u".vyl/share/config/wand-embedrc"_s;

enum class WhenFull { Refuse, Die };

// Lets `save` write only the first few bytes of any file.
void onFullDisk(WhenFull outcome, const std::function<void()>& save)
{
    if (outcome == WhenFull::Die) {
        prctl(PR_SET_DUMPABLE, 0);
        dup2(open("/dev/null", O_WRONLY), STDERR_FILENO); // It is a file too, and must not be the one that kills.
    }
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small { 40, usual.rlim_max };
    const auto usualHandler = std::signal(SIGXFSZ, outcome == WhenFull::Die ? SIG_DFL : SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    save();
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, usualHandler);
}

class Saving : public Browser {
protected:
    // Saves once in peace, once on a full disk and once in a copy of this process that dies while writing.
    static void expectIntact(const QString& file, const std::function<void()>& changeAndSave)
    {
        changeAndSave();
        const QByteArray earlier = readFile(file);
        ASSERT_FALSE(earlier.isEmpty());
        onFullDisk(WhenFull::Refuse, changeAndSave);
        EXPECT_EQ(readFile(file), earlier);
        EXPECT_EXIT(onFullDisk(WhenFull::Die, changeAndSave), testing::KilledBySignal(SIGXFSZ), "");
        EXPECT_EQ(readFile(file), earlier);
    }

    // No temporary file of a save that died is left beside the file.
    static void expectAlone(const QString& file)
    {
        const QFileInfo saved(homePath(file));
        EXPECT_EQ(saved.dir().entryList({ saved.fileName() + u'*' }, QDir::Files | QDir::Hidden),
            QStringList { saved.fileName() });
    }
};

TEST_F(Saving, BookmarksSurviveAFailure)
{
    start();
    expectIntact(bookmarkFile, [&] { action("Add Bookmark")->trigger(); });
    EXPECT_EQ(messages, QStringList { "Could not save the bookmarks to\n" + homePath(bookmarkFile) });

    trigger("Add Bookmark");
    EXPECT_EQ(readFile(bookmarkFile).count("<bookmark "), 3);
    expectAlone(bookmarkFile);
}

TEST_F(Saving, PreferencesSurviveAFailure)
{
    start();
    expectIntact(settingsFile, [&] {
        inDialog([&] { action("Preferences...")->trigger(); },
            [](QWidget* dialog) { child<QCheckBox>(dialog, "enableJavaScript")->click(); });
    });
    EXPECT_EQ(messages, QStringList { "Could not save the preferences." });
    EXPECT_TRUE(part()->jScriptEnabled());
    expectAlone(settingsFile);
}

// The user learns which file was damaged, and where its copy is, as the browser writes over it.
TEST_F(Saving, TellsWhereTheCopyOfADamagedFileIsKept)
{
    const auto notice = [](const QString& file) {
        return "The file\n" + homePath(file) + "\ncould not be read whole. It has been kept as\n" + homePath(file)
            + ".damaged";
    };
    writeFile(settingsFile, QByteArray("\xff\xfe[\0C\0", 6));
    VGlobal::config()->reparseConfiguration();
    start();
    inDialog([&] { action("Preferences...")->trigger(); }, [](QWidget*) {});
    EXPECT_EQ(messages, QStringList { notice(settingsFile) });

    writeFile(bookmarkFile, "<xbel><bookmark><title>kept</title></bookmark><</xbel>");
    start();
    trigger("Add Bookmark");
    trigger("Add Bookmark");
    EXPECT_EQ(messages, (QStringList { notice(settingsFile), notice(bookmarkFile) }));

    writeFile(cookieFile, "# VYL Cookie File\r\nh \"\" \"\" 4102444800 100 a 1 0\r\n");
    const auto service = startCookieService("Accept");
    service->addCookies("http://h/", "Set-Cookie: b=1; Max-Age=999\n", 0);
    service->slotSave();
    service->slotSave();
    EXPECT_EQ(messages, (QStringList { notice(settingsFile), notice(bookmarkFile), notice(cookieFile) }));
}

TEST_F(Saving, CookiesSurviveAFailureAndTellEachKindOfItOnce)
{
    const auto service = startCookieService("Accept");
    int number = 0;
    const auto takeAndSave = [&] {
        service->addCookies("http://h/", "Set-Cookie: a=" + QByteArray::number(++number) + "; Max-Age=999\n", 0);
        service->slotSave();
    };
    expectIntact(cookieFile, takeAndSave);
    const QString notice = "Could not save the cookies to\n" + homePath(cookieFile);
    EXPECT_EQ(messages, QStringList { notice });
    service->slotSave();
    expectAlone(cookieFile);

    QFile::remove(homePath(cookieFile));
    QDir().mkpath(homePath(cookieFile));
    testing::internal::CaptureStderr();
    takeAndSave();
    takeAndSave();
    const std::string warning = "debug: WARNING: could not save " + homePath(cookieFile).toStdString() + '\n';
    EXPECT_EQ(testing::internal::GetCapturedStderr(), warning + warning);
    onFullDisk(WhenFull::Refuse, takeAndSave);
    EXPECT_EQ(messages, QStringList(3, notice));

    // The cookies were kept meanwhile.
    QDir().rmdir(homePath(cookieFile));
    takeAndSave();
    EXPECT_TRUE(readFile(cookieFile).contains(" a          " + QByteArray::number(number) + ' '));
}

TEST_F(Saving, FormCompletionsTellEachKindOfFailureOnce)
{
    const QString path = locateLocal("data", u"mirel/formcompletions"_s);
    QDir().mkpath(path);
    for (const char* value : { "1", "2" }) {
        start();
        part()->view()->addFormCompletionItem(u"q"_s, QString::fromLatin1(value));
        delete window;
    }
    EXPECT_EQ(messages, QStringList { "Could not save the form completions to\n" + path });

    QDir().rmdir(path);
    start();
    part()->view()->addFormCompletionItem(u"q"_s, u"3"_s);
    delete window;
    EXPECT_EQ(readFile(path), "[<default>]\nq=3\n");
}

// The user may clear the folder of the browser's files while it runs, to start afresh.
TEST_F(Saving, PutsBackTheFoldersRemovedWhileRunning)
{
    const QString completionsFile = u".vyl/share/apps/mirel/formcompletions"_s;
    start();
    trigger("Add Bookmark");
    part()->view()->addFormCompletionItem(u"q"_s, u"1"_s);
    ASSERT_TRUE(QFileInfo::exists(homePath(bookmarkFile)));
    ASSERT_TRUE(QDir(homePath(u".vyl"_s)).removeRecursively());

    trigger("Add Bookmark");
    inDialog([&] { action("Preferences...")->trigger(); },
        [](QWidget* dialog) { child<QCheckBox>(dialog, "enableJavaScript")->click(); });
    delete window;
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(readFile(bookmarkFile).count("<bookmark "), 2);
    EXPECT_TRUE(readFile(settingsFile).contains("EnableJavaScript=true"));
    EXPECT_EQ(readFile(completionsFile), "[<default>]\nq=1\n");
}

// Where the usual folders cannot be made, the files are looked for in stand-ins beside them, which are not made.
TEST_F(Saving, MakesNoStandInFolders)
{
    const QString completions = homePath(u".vyl/mirel/formcompletions"_s);
    // A failure is told once until the file is saved, and no other test saves this one: a run of this test earlier in
    // the same program would keep the failure from being told again.
    VFileNotices::tellSaved(completions);
    writeFile(u".vyl/share"_s, "");
    start();
    trigger("Add Bookmark");
    part()->view()->addFormCompletionItem(u"q"_s, u"1"_s);
    delete window;
    EXPECT_EQ(messages,
        (QStringList { "Could not save the bookmarks to\n" + homePath(u".vyl/wand-embed/bookmarks.xml"_s),
            "Could not save the form completions to\n" + completions }));
    EXPECT_EQ(QDir(homePath(u".vyl"_s)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
