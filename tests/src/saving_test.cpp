// The user's files when a save is cut short, by a full disk or by the death of the browser.

#include "tests/src/browser.h"
#include "tests/support/cookies.h"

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

TEST_F(Saving, CookiesSurviveAFailure)
{
    const auto service = startCookieService("Accept");
    int number = 0;
    expectIntact(cookieFile, [&] {
        service->addCookies("http://h/", "Set-Cookie: a=" + QByteArray::number(++number) + "; Max-Age=999\n", 0);
        service->slotSave();
    });
    service->slotSave();
    expectAlone(cookieFile);

    QFile::remove(homePath(cookieFile));
    QDir().mkpath(homePath(cookieFile));
    testing::internal::CaptureStderr();
    service->slotSave();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "debug: WARNING: could not save " + homePath(cookieFile).toStdString() + '\n');
}

} // namespace
