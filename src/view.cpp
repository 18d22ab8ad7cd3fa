#include "src/view.h"

#include "dropin/nuv/job.h"
#include "mirel/mirel_extensions.h"
#include "src/browseriface.h"
#include "src/htmlview.h"
#include "src/quitpolicy.h"
#include "src/run.h"
#include "vylcore/datastream.h"

#include <QTimer>

#include <algorithm>
#include <utility>

using Segmal::BrowserExtension;
using Segmal::BrowserHostExtension;
using Segmal::URLArgs;

namespace {

// The host extensions of a part and of all the frames below it, depth first.
QList<BrowserHostExtension*> hostExtensions(Segmal::ReadOnlyPart* part)
{
    BrowserHostExtension* host = BrowserHostExtension::childObject(part);
    if (!host)
        return {};
    QList<BrowserHostExtension*> hosts { host };
    for (Segmal::ReadOnlyPart* frame : host->frames())
        hosts += hostExtensions(frame);
    return hosts;
}

} // namespace

View::View(const QString& frameName, QWidget* parentWidget, const char* widgetName, QObject* parent, const char* name)
    : QObject(parent)
    , m_frameName(frameName)
    , m_part(new HTMLView(parentWidget, widgetName, nullptr, nullptr))
{
    setObjectName(QString::fromUtf8(name));
    m_part->setObjectName(frameName); // Scripts read it as the window's name.
    m_part->browserExtension()->setBrowserInterface(new BrowserInterface(this, "browseriface"));
    m_movedByPage.setSingleShot(true);
    m_movedByPage.setInterval(std::chrono::seconds(2));
    connect(&m_movedByPage, &QTimer::timeout, this, &View::announceStop);
    connectPart();
}

View::~View()
{
    delete m_run;
    if (!m_part)
        return;
    // The page's unload handlers are still to run. Only the window's end ends a view.
    m_part->disconnect(this);
    m_part->browserExtension()->disconnect();
    m_part->destroyWhenIdle(true);
}

void View::connectPart()
{
    connect(m_part, &HTMLView::setStatusBarText, this, &View::statusMessage);
    connect(m_part, &HTMLView::setWindowCaption, this, &View::setCaption);
    connect(m_part, &HTMLView::started, this, &View::started);
    connect(m_part, qOverload<>(&HTMLView::completed), this, &View::completed);
    connect(m_part, qOverload<bool>(&HTMLView::completed), this, &View::completed);
    connect(m_part, &HTMLView::canceled, this, &View::completed);
    connect(m_part, &QObject::destroyed, this, &View::htmlViewDestroyed);

    const MirelPartBrowserExtension* extension = m_part->browserExtension();
    connect(extension, &MirelPartBrowserExtension::pageBoxRequested, this,
        [](const VMessageBox::Box& box, std::optional<VMessageBox::ButtonCode>& answer) { answer = showPageBox(box); });
    connect(extension, &BrowserExtension::openURLRequestDelayed, this, &View::pageRequestedURL);
    connect(extension, &MirelPartBrowserExtension::frameMovedByPage, this, &View::movedByPage);
    // After the request that a refresh may have made, which comes through the event loop.
    connect(extension, &MirelPartBrowserExtension::waitingNavigationChanged, this, &View::announceStop,
        Qt::QueuedConnection);
    connect(extension, &BrowserExtension::openURLNotify, this, &View::openURLNotify);
    connect(extension, &BrowserExtension::setLocationBarURL, this, &View::setLocationBarURL);
}

void View::htmlViewDestroyed()
{
    m_part = nullptr;
    delete this;
}

void View::pageRequestedURL(const VURL& url, const URLArgs& args)
{
    // A part runs its own page's script URLs. One that comes here is meant for another window, perhaps another site's.
    if (!mirel::scriptOfUrl(url.url()).isNull())
        return;
    // The page's own redirections, which its scripts' changes of location are, replace their history entry.
    if (args.lockHistory())
        movedByPage();
    openURL(url, args);
}

void View::movedByPage()
{
    m_movedByPage.start();
    announceStop();
}

void View::openURL(const VURL& url, const URLArgs& args)
{
    if (!args.frameName.isEmpty()) {
        emit openURLRequest(this, url, args);
    } else if (m_part->isReferenceJump(url, args)) {
        abandonProbe();
        updateHistoryEntry();
        openURL(url, {}, args);
    } else {
        startProbe(url, args);
    }
}

void View::openURL(const VURL& url, const QString& serviceType, const URLArgs& args)
{
    const MirelPart::BusyScope busy(m_part);
    m_run = nullptr; // It is done, and deletes itself.
    if (!args.lockHistory() || m_history.empty())
        createHistoryEntry();
    setLocationBarURL(url.prettyURL());

    URLArgs typedArgs = args;
    typedArgs.serviceType = serviceType;
    m_part->browserExtension()->setURLArgs(typedArgs);
    m_part->openURL(url);
    updateHistoryEntry();
}

void View::startProbe(const VURL& url, const URLArgs& args)
{
    const MirelPart::BusyScope busy(m_part);
    stop();
    abandonProbe(); // A dialog of the stopped page may have let another request through.
    m_run = new Run(this, url, args);
    connect(m_run, &VRun::error, this, &View::runError);
    m_previousLocationBarURL = m_locationBarURL;
    setLocationBarURL(url.prettyURL());
    setStopEnabled(true);
}

void View::abandonProbe()
{
    if (!m_run)
        return;
    delete m_run;
    setLocationBarURL(m_previousLocationBarURL);
}

void View::runError()
{
    setLocationBarURL(m_previousLocationBarURL);
    setStopEnabled(false);
}

void View::stop()
{
    const MirelPart::BusyScope busy(m_part);
    m_part->endWaitingScripts();
    abandonProbe();
    m_part->closeURL();
    setStopEnabled(false);
    updateHistoryEntry();
}

void View::stopPage()
{
    // The rest of a page that was coming can run scripts as it is parsed.
    m_movedByPage.stop();
    stop();
    m_part->stopScripts();
    m_bufferedSteps = 0;
}

void View::reload()
{
    const VURL url = m_part->url();
    if (url.isEmpty() || url.isMalformed())
        return;
    const MirelPart::BusyScope busy(m_part);
    stop();
    m_part->browserExtension()->setURLArgs(URLArgs(true, 0, 0));
    m_part->openURL(url);
}

void View::started(Nuv::Job* job)
{
    setStopEnabled(true);
    if (job)
        connect(job, &Nuv::Job::infoMessage, this, &View::infoMessage, Qt::UniqueConnection);
}

void View::completed()
{
    setStopEnabled(!m_run.isNull());
    updateHistoryEntry();
}

void View::createHistoryEntry()
{
    m_history.resize(++m_current);
    m_history.emplace_back();
    announceHistory();
}

void View::updateHistoryEntry()
{
    // A part is left without a URL when the page that it was restoring never came. That entry is still good.
    if (m_history.empty() || m_part->url().isEmpty())
        return;
    HistoryEntry entry { m_part->url(), {} };
    VDataStream stream(&entry.state);
    m_part->browserExtension()->saveState(stream);
    m_history[m_current] = entry;
}

void View::announceHistory()
{
    emit backStatusChanged(canGoBack());
    emit forwardStatusChanged(canGoForward());
}

bool View::goHistory(int steps)
{
    const qsizetype target = m_current + steps;
    if (steps == 0 || target < 0 || target >= historyLength())
        return false;
    const MirelPart::BusyScope busy(m_part);
    const HistoryEntry entry = m_history[target];
    stop();
    m_current = std::min(target, historyLength() - 1); // Stopping can run scripts.

    VDataStream stream(entry.state);
    m_part->browserExtension()->restoreState(stream);
    announceHistory();
    setLocationBarURL(entry.url.prettyURL());
    return true;
}

void View::goHistoryDelayed(int steps)
{
    m_bufferedSteps = steps;
    // A script can ask in a loop: one call waits for all of its requests, which leave their last one's steps.
    if (!std::exchange(m_bufferedMoveWaits, true))
        QTimer::singleShot(0, this, &View::goHistoryFromBuffer);
}

void View::goHistoryFromBuffer()
{
    m_bufferedMoveWaits = false;
    // A page that moves the history as it comes, say from a timer, may be one of a pair that sends the user to and
    // fro: between the moves there is still something to stop.
    if (goHistory(std::exchange(m_bufferedSteps, 0)))
        movedByPage();
}

// A frame is about to show another document.
void View::openURLNotify()
{
    updateHistoryEntry();
    createHistoryEntry();
    updateHistoryEntry();
}

QStringList View::frameNames() const
{
    QStringList names;
    for (const BrowserHostExtension* host : hostExtensions(m_part))
        names += host->frameNames();
    return names;
}

bool View::canHandleFrame(const QString& name, BrowserHostExtension** hostExtension) const
{
    const auto found = [hostExtension](BrowserHostExtension* host) {
        if (hostExtension)
            *hostExtension = host;
        return true;
    };
    if (!m_frameName.isEmpty() && m_frameName == name)
        return found(nullptr);
    for (BrowserHostExtension* host : hostExtensions(m_part)) {
        if (host->frameNames().contains(name))
            return found(host);
    }
    return false;
}

void View::find()
{
    m_part->findTextBegin();
    m_findPart = nullptr;
}

namespace {

// The page's part and the parts of its frames at any depth, each before its own frames. A frame that shows nothing,
// hidden or of no size, has no text a user sees.
void addSearchedParts(MirelPart* part, std::vector<QPointer<MirelPart>>& parts)
{
    parts.push_back(part);
    for (Segmal::ReadOnlyPart* frame : part->frames()) {
        auto* framePart = qobject_cast<MirelPart*>(frame);
        const MirelView* shown = framePart ? framePart->view() : nullptr;
        if (shown && !shown->isHidden() && shown->visibleWidth() > 0 && shown->visibleHeight() > 0)
            addSearchedParts(framePart, parts);
    }
}

} // namespace

// The text a user sees may lie in any frame of the page: a frame set has none of its own. The search goes on in the
// part of the last match, then through the parts after it; when they hold no further match, the next search starts
// again with the page, as it does on a page without frames.
void View::findNext()
{
    // A layout that a search brings about may take a frame away.
    std::vector<QPointer<MirelPart>> parts;
    addSearchedParts(m_part, parts);
    const auto last = m_findPart ? std::ranges::find(parts, m_findPart) : parts.end();
    for (auto part = last == parts.end() ? parts.begin() : last; part != parts.end(); ++part) {
        if (!*part)
            continue;
        if (part != last)
            (*part)->findTextBegin();
        if ((*part)->findTextNext(m_findText, true, false)) {
            // Each frame keeps a selection of its own: the match that the search has left shows no longer.
            if (m_matchPart && m_matchPart != *part)
                m_matchPart->clearSelection();
            m_findPart = m_matchPart = *part;
            return;
        }
    }
    m_findPart = nullptr;
}

void View::setCaption(const QString& caption)
{
    m_caption = caption;
    emit captionChanged(caption);
}

void View::setLocationBarURL(const QString& url)
{
    m_locationBarURL = url;
    emit locationBarURLChanged(url);
}

void View::setStopEnabled(bool enabled)
{
    m_stopEnabled = enabled;
    announceStop();
}

bool View::hasSomethingToStop() const
{
    return m_stopEnabled || m_movedByPage.isActive() || (m_part && m_part->hasWaitingNavigation());
}

void View::announceStop()
{
    if (const bool stoppable = hasSomethingToStop(); stoppable != std::exchange(m_stopAnnounced, stoppable))
        emit stopStatusChanged(stoppable);
}

void View::infoMessage(Nuv::Job*, const QString& text)
{
    emit statusMessage(text);
}
