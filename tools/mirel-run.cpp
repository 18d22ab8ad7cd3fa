// Loads one page through a real part, view and slaves, and prints or saves what became of it.

#include "cookiejar/vcookieserver.h"
#include "dropin/gui/vapplication.h"
#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/job.h"
#include "dropin/nuv/vauthcacheserver.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_factory.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"
#include "oxa/oxa.h"

#include <QCommandLineParser>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryFile>

#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

enum ExitStatus { Success = 0, Failure = 1, TimedOut = 2 };

struct Options {
    VURL url;
    QSize size;
    bool scripts = false;
    double timeoutSeconds = 0;
    std::optional<QString> script;
    bool text = false;
    bool dom = false;
    bool renderTree = false;
    QString pngFile;
    int pieceSize = 0; // Or the page comes as its URL gives it.
};

// Whole, with any NUL characters that the page's text holds.
void printLine(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// For the dialogs that are no message boxes, such as the one that asks for a password.
class DialogDismisser : public QObject {
public:
    DialogDismisser() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr) {
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                printLine(stderr, label->text());
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

VURL urlOfArgument(const QString& argument)
{
    VURL url(argument);
    if (url.isMalformed() || QFileInfo::exists(argument)) {
        url = VURL();
        url.setPath(QFileInfo(argument).absoluteFilePath());
    }
    return url;
}

Options parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({
        { u"size"_s, u"The size of the view."_s, u"WxH"_s, u"800x600"_s },
        { u"scripts"_s, u"Run the page's scripts."_s },
        { u"timeout"_s, u"Give up after this long."_s, u"seconds"_s, u"20"_s },
        { u"eval"_s, u"Print the value of a script; implies --scripts."_s, u"text"_s },
        { u"text"_s, u"Print the text of the page."_s },
        { u"dom"_s, u"Print the document tree."_s },
        { u"render-tree"_s, u"Print the render tree with its geometry."_s },
        { u"png"_s, u"Save the viewport's picture."_s, u"file"_s },
        { u"pieces"_s, u"Write the page's file to the view in pieces of this many bytes."_s, u"bytes"_s },
    });
    parser.addPositionalArgument(u"page"_s, u"A URL or a file."_s);
    parser.process(arguments);

    const QString size = parser.value(u"size"_s);
    Options options;
    options.size = QSize(size.section(u'x', 0, 0).toInt(), size.section(u'x', 1).toInt());
    options.timeoutSeconds = parser.value(u"timeout"_s).toDouble();
    if (parser.positionalArguments().size() != 1 || options.size.isEmpty() || !(options.timeoutSeconds > 0))
        parser.showHelp(Failure);
    options.url = urlOfArgument(parser.positionalArguments().first());
    if (parser.isSet(u"eval"_s))
        options.script = parser.value(u"eval"_s);
    options.scripts = options.script || parser.isSet(u"scripts"_s);
    options.text = parser.isSet(u"text"_s);
    options.dom = parser.isSet(u"dom"_s);
    options.renderTree = parser.isSet(u"render-tree"_s);
    options.pngFile = parser.value(u"png"_s);
    if (parser.isSet(u"pieces"_s)) {
        options.pieceSize = parser.value(u"pieces"_s).toInt();
        if (options.pieceSize <= 0 || !options.url.isLocalFile())
            parser.showHelp(Failure);
    }
    return options;
}

// A signal, so that it also ends a page that never returns to the event loop.
void exitAfter(double seconds)
{
    std::signal(SIGALRM, [](int) { _exit(TimedOut); });
    const auto microseconds = qint64(std::min(seconds, 1e6) * 1e6);
    const itimerval timer { {}, { microseconds / 1'000'000, microseconds % 1'000'000 } };
    setitimer(ITIMER_REAL, &timer, nullptr);
}

// The script's value as the engine itself writes it, the text that String(value) gives; empty after an error.
QString evaluateToText(MirelPart& part, const QString& script)
{
    part.executeScript(script);
    OxaScript& interpreter = Oxa::ScriptPage::of(&part).interpreter();
    if (interpreter.errorType() != 0)
        return {};
    const Oxa::OxaO value = interpreter.returnValue();
    if (value.isNull())
        return u"undefined"_s;
    const Oxa::Entry entry(interpreter);
    const QString text = value.toString().qstring();
    return Oxa::hadException() ? QString() : text; // An object's own toString() may fail as well.
}

// The engine writes its dumps to standard error, as debug messages.
QString captureDump(MirelPart& part, void (MirelPart::*dump)())
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    const int savedError = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    (part.*dump)();
    dup2(savedError, STDERR_FILENO);
    close(savedError);

    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(written.readAll()) : QString();
}

// One line for each message, without its prefix.
void printDump(MirelPart& part, void (MirelPart::*dump)())
{
    const QString messages = u'\n' + captureDump(part, dump).trimmed();
    for (QString message : messages.split(u"\ndebug: "_s, Qt::SkipEmptyParts))
        printLine(stdout, message.replace(u'\n', u"\\n"_s));
}

ExitStatus report(MirelPart& part, const Options& options)
{
    if (options.script)
        printLine(stdout, evaluateToText(part, *options.script));
    if (const DOM::Ref document = part.xmlDocImpl())
        document->updateLayout();
    if (!options.pngFile.isEmpty() && !part.view()->viewport()->grab().save(options.pngFile, "png")) {
        printLine(stderr, u"Could not write "_s + options.pngFile);
        return Failure;
    }
    if (options.text) {
        part.selectAll();
        printLine(stdout, part.selectedText());
    }
    if (options.dom)
        printDump(part, &MirelPart::slotDebugDOMTree);
    if (options.renderTree)
        printDump(part, &MirelPart::slotDebugRenderTree);
    return Success;
}

// A link followed while the page loads stops the load, which then never completes, and asks for another page that
// there is no window here to show: the page is done as it stands.
template<typename Done>
void endWhenLeft(MirelPart& part, QEventLoop& loop, Done done)
{
    QObject::connect(part.browserExtension(), &Segmal::BrowserExtension::openURLRequest, &loop, [&part, done] {
        if (part.isComplete())
            done();
    });
}

// A page may close its own window, which takes the part with it.
template<typename Done>
void endWhenClosed(MirelPart& part, QEventLoop& loop, Done done)
{
    QObject::connect(&part, &QObject::destroyed, &loop, done);
}

// True when the page has completed without an error.
bool load(MirelPart& part, const VURL& url)
{
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&part, &MirelPart::canceled, &loop, [&] { failed = true; });
    QObject::connect(&part, qOverload<>(&MirelPart::completed), &loop, &QEventLoop::quit);
    QObject::connect(&part, qOverload<bool>(&MirelPart::completed), &loop, &QEventLoop::quit);
    endWhenLeft(part, loop, [&loop] { loop.quit(); });
    endWhenClosed(part, loop, [&] {
        failed = true;
        loop.quit();
    });
    part.openURL(url);
    loop.exec();
    return !failed;
}

// As a slow network would give it: the events that are due run after each piece, so that the page is laid out at the
// pace that its own timers set, each time at another place in the text. The page's tree should not tell.
bool loadInPieces(MirelPart& part, const VURL& url, int pieceSize)
{
    QFile file(url.path());
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(stderr, u"Could not read "_s + url.path());
        return false;
    }
    const QByteArray bytes = file.readAll();

    QEventLoop loop;
    bool completed = false;
    const auto complete = [&] {
        completed = true;
        loop.quit();
    };
    QObject::connect(&part, qOverload<>(&MirelPart::completed), &loop, complete);
    QObject::connect(&part, qOverload<bool>(&MirelPart::completed), &loop, complete);
    endWhenLeft(part, loop, complete);
    endWhenClosed(part, loop, complete);
    const QPointer<MirelPart> alive(&part);
    part.begin(url);
    for (qsizetype at = 0; alive && at < bytes.size(); at += pieceSize) {
        part.write(bytes.constData() + at, int(std::min<qsizetype>(pieceSize, bytes.size() - at)));
        QCoreApplication::processEvents();
    }
    if (alive)
        part.end();
    if (!completed)
        loop.exec();
    return alive;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGCHLD, SIG_IGN);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const VApplication application(argc, argv, "wand-embed");
    const Options options = parseOptions(QCoreApplication::arguments());
    exitAfter(options.timeoutSeconds);

    // A failed load's error text comes this way too.
    const VMessageBox::Responder responder([](const VMessageBox::Box& box) {
        printLine(stderr, box.text);
        return VMessageBox::No;
    });
    DialogDismisser dismisser;
    VAuthCacheServer authCache;
    authCache.setObjId("authcache");
    VCookieServer cookieService(VCookieServer::Mode::AcceptAllInMemory);
    cookieService.setObjId("vcookiejar");
    MirelFactory::registerLibrary();
    Oxa::registerLibrary();

    // On the heap: a page that closes its window deletes the part.
    const QPointer<MirelPart> part = new MirelPart;
    part->setJScriptEnabled(options.scripts);
    part->view()->setFrameShape(QFrame::NoFrame);
    // Scroll bars would take their room from the viewport.
    part->view()->verticalScrollBar()->setStyleSheet(u"QScrollBar { width: 0 }"_s);
    part->view()->horizontalScrollBar()->setStyleSheet(u"QScrollBar { height: 0 }"_s);
    part->view()->resize(options.size);
    part->view()->show();
    const bool loaded
        = options.pieceSize > 0 ? loadInPieces(*part, options.url, options.pieceSize) : load(*part, options.url);
    if (!part) {
        printLine(stderr, u"The page closed its window"_s);
        return Failure;
    }
    const ExitStatus status = loaded ? report(*part, options) : Failure;
    delete part.data();
    return status;
}
