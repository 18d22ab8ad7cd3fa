// wand-embed: the browser. Each argument is a URL, or an absolute path, to open in a view of its own.

#include "cookiejar/vcookieserver.h"
#include "dropin/gui/vapplication.h"
#include "dropin/gui/viconloader.h"
#include "dropin/nuv/vauthcacheserver.h"
#include "dropin/vfilenotices.h"
#include "dropin/vlocale.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/mirel_factory.h"
#include "nuv/http/http_cache_cleaner.h"
#include "src/icons.h"
#include "src/mainwindow.h"
#include "src/popuphandler.h"
#include "src/processtuning.h"
#include "src/quitsignals.h"
#include "src/windowloss.h"

#include <QPointer>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize brokenImageSize(32, 32);

// Whoever starts the browser may leave standard input, output or error closed. The first file or socket opened would
// then take that number, and what is written to standard error would land in it: in the display connection, that
// stops the program; in a cookie or settings file, it corrupts the file.
void openClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY); // Every lower number is open: this takes fd.
    }
}

void registerLibraries()
{
    ++oxa_lib_count; // The bindings stay for the life of the process.
    Oxa::registerLibrary();
    MirelFactory::registerLibrary();
}

void registerPictures()
{
    VIconLoader::self()->registerIcon(u"file_broken"_s, makeIcon(Icon::BrokenImage).pixmap(brokenImageSize, 1));
    QApplication::setWindowIcon(makeIcon(Icon::Application));
}

// The toolkit ends the process with exit() when the display goes away, which leaves main() without destroying the
// services: the cookies taken since the last deferred save would be lost with them.
VCookieServer* cookiesToSaveAtExit = nullptr;
pid_t browserProcess = 0;

void saveCookiesAtExit()
{
    if (!cookiesToSaveAtExit || getpid() != browserProcess) // Not in a child that was forked without a new program.
        return;
    // Nothing can show a box any more: a failure is told on standard error alone.
    VFileNotices::setWaker({});
    std::exchange(cookiesToSaveAtExit, nullptr)->slotSave();
}

// Without a display to show its window on, the toolkit gives up inside the application object's constructor: it aborts
// the process, as a crash would, with the advice to reinstall the program. Its warnings before that say why; the
// program then ends as one that cannot start does.
QtMessageHandler toolkitMessages = nullptr;

void endWhenNoWindowCanOpen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        toolkitMessages(type, context, message);
        return;
    }
    std::fputs("wand-embed: cannot open a window on the display\n", stderr);
    std::_Exit(EXIT_FAILURE); // The application object is half made: nothing of it may be destroyed.
}

} // namespace

int main(int argc, char** argv)
{
    openClosedStandardDescriptors();
    std::signal(SIGCHLD, SIG_IGN); // Nobody waits for the slaves.
    std::signal(SIGXFSZ, SIG_IGN); // A limit on file sizes fails a save, not the browser.
    tuneProcess();
    registerLibraries();

    toolkitMessages = qInstallMessageHandler(endWhenNoWindowCanOpen);
    VApplication application(argc, argv, "wand-embed");
    qInstallMessageHandler(toolkitMessages);
    QApplication::setApplicationDisplayName(u"Wanderlin"_s);
    VLocale::installTranslation();
    new PopupHandler(&application, "popup-handler");

    VAuthCacheServer authCache;
    authCache.setObjId("authcache");
    VCookieServer cookieServer;
    cookieServer.setObjId("vcookiejar");
    quitOnTerminationSignals(&application, [&cookieServer] {
        cookieServer.stopAsking();
        cookieServer.slotSave();
    });
    cookiesToSaveAtExit = &cookieServer;
    browserProcess = getpid();
    std::atexit(saveCookiesAtExit);
    VApplication::setService(Http::cacheCleanerService, http_cache_cleaner_main);
    registerPictures();

    const QPointer window = MainWindow::instantiate();
    WindowLossWatcher windowLoss(window, quitAsOnTerminationSignal);
    application.installNativeEventFilter(&windowLoss);
    QStringList arguments; // The toolkit has taken its own out.
    for (int i = 1; i < argc; ++i)
        arguments << MainWindow::argumentAddress(argv[i]);
    window->openInitialViews(arguments);
    const int status = QApplication::exec();
    delete window; // Unless closing it has; its pages need the services to the last.
    VApplication::tellFileNotices(); // Those that came as the event loop ended.
    cookiesToSaveAtExit = nullptr; // Its destructor saves them from here on.
    return status;
}
