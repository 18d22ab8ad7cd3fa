/*
 * Gives a test program surroundings of its own. `main` makes a temporary root, redirects the
 * environment into it, and only then lets the caller create the application and run the tests.
 * After each test the home is emptied and a loaded configuration is read again. The file helpers
 * resolve names through `homePath`, so they follow the redirected home.
 */
#include "tests/support/environment.h"

#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "dropin/vinstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Test {
namespace {

void makeEmptyHome()
{
    QDir(homePath()).removeRecursively();
    QDir().mkpath(homePath());
}

// CTest gives every test a process of its own; this keeps tests apart when a whole program is run by hand.
class HomeCleaner : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        makeEmptyHome();
        // The files are gone, but a loaded configuration still holds their values in memory. The
        // checks avoid creating one just to reparse it.
        if (VGlobal::instance() && VGlobal::instance()->hasConfig())
            VGlobal::config()->reparseConfiguration();
    }
};

} // namespace

void isolateFromUser(const QTemporaryDir& root)
{
    if (!root.isValid())
        qFatal("cannot make a temporary home");
    for (const char* name : { "VYLDIR", "VYLDIRS", "VYLHOME", "HTTP_USER_AGENT", "NO_PROXY_FOR", "DISPLAY",
             "WAYLAND_DISPLAY", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QT_SCALE_FACTOR" })
        qunsetenv(name);
    // LANG below names the locale only when none of these overrides it; a test that wants another locale sets it.
    for (const char* name : { "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES",
             "LANGUAGE", "LOCPATH" })
        qunsetenv(name);
    qputenv("HOME", QFile::encodeName(root.filePath("home")));
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    qputenv("LANG", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    // This must come after HOME is set: `homePath` follows that variable, and the call deletes the
    // whole directory it names.
    makeEmptyHome();
}

int main(int& argc, char** argv, const std::function<int(int (*)())>& withApplication)
{
    // Declared first, so the directory outlives the application object and is removed when `main`
    // returns.
    const QTemporaryDir root;
    isolateFromUser(root);
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the listener.
    testing::UnitTest::GetInstance()->listeners().Append(new HomeCleaner);
    return withApplication([] { return RUN_ALL_TESTS(); });
}

QString homePath(const QString& name)
{
    return QDir::home().absoluteFilePath(name);
}

QString writeFile(const QString& name, const QByteArray& contents)
{
    QFile file(homePath(name));
    QDir().mkpath(QFileInfo(file).path());
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        ADD_FAILURE() << "cannot write " << file.fileName();
    return file.fileName();
}

// A file that is missing or can't be opened reads as empty, without a test failure.
QByteArray readFile(const QString& name)
{
    QFile file(homePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void withoutFreeDescriptors(const std::function<void()>& work)
{
    rlimit usual;
    getrlimit(RLIMIT_NOFILE, &usual);
    // The system hands out the lowest free number, and the limit is one above the highest allowed.
    // If 7 comes back, 0 to 6 are taken, so a limit of 7 refuses the next open. Descriptors
    // already open keep working.
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowestFree);
    const rlimit tight { rlim_t(lowestFree), usual.rlim_max };
    setrlimit(RLIMIT_NOFILE, &tight);
    work();
    setrlimit(RLIMIT_NOFILE, &usual);
}

} // namespace Test

// Going through the printer for `std::string` puts the text in quotes; the stream operator below
// writes it bare.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << testing::PrintToString(text.toStdString());
}

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << testing::PrintToString(bytes.toStdString());
}

std::ostream& operator<<(std::ostream& out, const QString& text)
{
    return out << text.toStdString();
}
