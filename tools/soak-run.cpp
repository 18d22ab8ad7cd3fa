// Loads pages one after another in one part and view, as a person browsing would, and prints what the process holds
// after every so many loads: its resident memory, its open descriptors and its child processes.

#include "cookiejar/vcookieserver.h"
#include "dropin/gui/vapplication.h"
#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/vauthcacheserver.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/mirel_factory.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "src/processtuning.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int pageTimeoutMilliseconds = 30'000;

// True when the page has completed without an error in time.
bool load(MirelPart& part, const VURL& url)
{
    // The part outlives this call and serves the next page too, so each connection names the local
    // loop as its receiver or context. When the loop goes, the connections go with it, and no
    // later signal can write to the dead flag.
    QEventLoop loop;
    bool failed = false;
    // A cancel only marks the page as failed; the wait itself ends with completed() or the
    // timeout.
    QObject::connect(&part, &MirelPart::canceled, &loop, [&] { failed = true; });
    QObject::connect(&part, qOverload<>(&MirelPart::completed), &loop, &QEventLoop::quit);
    QObject::connect(&part, qOverload<bool>(&MirelPart::completed), &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        failed = true;
        loop.quit();
    });
    timeout.start(pageTimeoutMilliseconds);
    part.openURL(url);
    loop.exec();
    if (const DOM::Ref document = part.xmlDocImpl())
        document->updateLayout();
    // The picture is thrown away. Grabbing it makes the page paint, so that each load costs layout
    // and painting as well, even one that failed.
    part.view()->viewport()->grab();
    return !failed;
}

// What the kernel says under that name in /proc/self/status, in kilobytes.
long statusField(const QByteArray& name)
{
    QFile file(u"/proc/self/status"_s);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // From a line such as "VmRSS:   51200 kB", the first word after the colon gives 51200.
        // Matching the colon too keeps a name from finding a longer one that begins with it.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

qsizetype openDescriptors()
{
    // Sockets and pipes appear here as links with no file behind them, which Qt lists only with
    // QDir::System.
    return QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

// Living and dead ones alike.
int childProcesses()
{
    int count = 0;
    for (const QString& pid : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A process may end between the listing and this opening; it is then passed over, like the
        // entries that are no process ids.
        QFile stat(u"/proc/"_s + pid + u"/stat"_s);
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        // The name, in parentheses, may hold spaces; the state and the parent's id follow it.
        const QByteArray line = stat.readAll();
        // The last parenthesis is sought because the name may hold one itself. "812 (a b) S 640 1"
        // leaves "S", "640" and "1", so index 1 is the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).trimmed().split(' ');
        count += fields.size() > 1 && fields[1].toLong() == getpid();
    }
    return count;
}

void printLine(const QString& text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
    // Without this, figures written to a file or pipe would stay in the buffer and be lost if a
    // later page crashed the process.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // While this signal is ignored, the kernel discards ended children at once instead of keeping
    // them as zombies.
    std::signal(SIGCHLD, SIG_IGN);
    // This has to precede the application object, which chooses its platform plugin as it is
    // built.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tuneProcess();
    const VApplication application(argc, argv, "wand-embed");

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        { u"scripts"_s, u"Run the pages' scripts."_s },
        { u"every"_s, u"Print the figures after this many loads."_s, u"loads"_s, u"50"_s },
    });
    parser.setApplicationDescription(u"Loads the URLs or files on standard input, one on each line, in that order."_s);
    parser.process(application);
    // Text that is no number gives 0, which the check below refuses, so the modulo in the loop
    // never divides by zero.
    const int every = parser.value(u"every"_s).toInt();
    if (!parser.positionalArguments().isEmpty() || every < 1)
        parser.showHelp(1);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text))
        return 1;
    const QStringList pages = QString::fromLocal8Bit(input.readAll()).split(u'\n', Qt::SkipEmptyParts);

    const VMessageBox::Responder responder([](const VMessageBox::Box&) { return VMessageBox::No; });
    VAuthCacheServer authCache;
    authCache.setObjId("authcache");
    VCookieServer cookieService(VCookieServer::Mode::AcceptAllInMemory);
    cookieService.setObjId("vcookiejar");
    MirelFactory::registerLibrary();
    Oxa::registerLibrary();

    // One part serves all the pages, so that whatever a load leaves behind adds up in the figures.
    MirelPart part;
    part.setJScriptEnabled(parser.isSet(u"scripts"_s));
    part.view()->resize(1024, 768);
    part.view()->show();

    printLine(u"loads  resident MB  peak MB  descriptors  children  failed"_s);
    int loads = 0;
    int failures = 0;
    for (const QString& page : pages) {
        // An existing file wins over a reading of the line as a URL, and a relative path starts at
        // the current directory.
        VURL url(page);
        if (url.isMalformed() || QFileInfo::exists(page)) {
            url = VURL();
            url.setPath(QFileInfo(page).absoluteFilePath());
        }
        // This counts from the start of the run, not from the last printed line.
        failures += !load(part, url);
        if (++loads % every == 0) {
            // What is left to free once the event loop is idle.
            QCoreApplication::processEvents();
            // processEvents() leaves deferred deletions alone when no event loop is running, so
            // they are sent by hand; otherwise objects already given up would count as held.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            printLine(u"%1  %2  %3  %4  %5  %6"_s.arg(loads, 5)
                          .arg(statusField("VmRSS") / 1024.0, 11, 'f', 1)
                          .arg(statusField("VmHWM") / 1024.0, 7, 'f', 1)
                          .arg(openDescriptors(), 11)
                          .arg(childProcesses(), 8)
                          .arg(failures, 6));
        }
    }
    return 0;
}
