// Frames and embedded objects: their records and parts, and the requests that pass between parts.

#include "mirel/mirel_part_p.h"

#include "dropin/nuv/job.h"
#include "dropin/nuv/vtrader.h"
#include "mirel/html/htmlframeelements.h"
#include "mirel/limits.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_image.h"
#include "mirel/mirel_run.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderpart.h"
#include "segmal/factory.h"
#include "segmal/partmanager.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using mirel::ChildFrame;
using Segmal::BrowserExtension;
using Segmal::URLArgs;

namespace {

bool isSamePage(const VURL& a, const VURL& b)
{
    return urlcmp(a.url(), b.url(), true, true);
}

template<typename... Arguments>
void relay(BrowserExtension* from, BrowserExtension* to, void (BrowserExtension::*signal)(Arguments...))
{
    QObject::connect(from, signal, to, signal);
}

void setPanelShadow(Segmal::Part* part, QFrame::Shadow shadow)
{
    auto* frame = part ? qobject_cast<QFrame*>(part->widget()) : nullptr;
    if (frame && frame->frameShape() != QFrame::NoFrame)
        frame->setFrameStyle(int(QFrame::StyledPanel) | shadow);
}

} // namespace

// An "about" URL keeps its reference in its path.
bool mirel::isBlankPage(const VURL& url)
{
    return url.protocol().compare(u"about", Qt::CaseInsensitive) == 0
        && url.path().section(u'#', 0, 0).compare(u"blank", Qt::CaseInsensitive) == 0;
}

MirelPart* MirelPart::parentPart() const
{
    return qobject_cast<MirelPart*>(parent());
}

MirelPart* MirelPart::formerParentPart() const
{
    return d->m_formerParent;
}

mirel::ImageBudget& MirelPart::imageBudget()
{
    MirelPart* top = this;
    while (MirelPart* outer = top->parentPart())
        top = outer;
    return top->d->m_imageBudget;
}

qsizetype MirelPart::scriptTextOfPage() const
{
    const MirelPart* top = this;
    while (const MirelPart* outer = top->parentPart())
        top = outer;
    return top->scriptTextWithFrames();
}

qsizetype MirelPart::scriptTextWithFrames() const
{
    qsizetype total = xmlDocImpl() ? xmlDocImpl()->scriptText() : 0;
    for (const ChildFrame* child : allChildren())
        if (const auto* part = qobject_cast<MirelPart*>(child->m_part))
            total += part->scriptTextWithFrames();
    return total;
}

ChildFrame* MirelPart::frameNamed(const QString& name) const
{
    const auto found = std::ranges::find_if(d->m_frames, [&](const auto& child) { return child->m_name == name; });
    return found == d->m_frames.end() ? nullptr : found->get();
}

MirelPart* MirelPart::findFrame(const QString& name) const
{
    const ChildFrame* child = frameNamed(name);
    return child ? qobject_cast<MirelPart*>(child->m_part) : nullptr;
}

bool MirelPart::showsBlankPage() const
{
    const MirelPart* parent = parentPart();
    if (!parent || !url().isEmpty())
        return false;
    const auto found
        = std::ranges::find_if(parent->d->m_frames, [this](const auto& child) { return child->m_part == this; });
    return found != parent->d->m_frames.end() && (*found)->m_blank;
}

bool MirelPart::frameExists(const QString& name, const mirel::RenderPart* besides) const
{
    const ChildFrame* child = frameNamed(name);
    return child && child->m_renderPart && child->m_renderPart != besides;
}

// A frame whose element lost its box has left the page, though its part goes later. While the page unloads, its
// frames stay in their places until each has unloaded.
bool MirelPart::isFrameOfPage(const ChildFrame& child) const
{
    return child.m_renderPart || (d->m_clearing && !child.isUnclaimed());
}

QStringList MirelPart::frameNames() const
{
    QStringList names;
    for (const ChildFrame* child : d->m_frames) {
        if (isFrameOfPage(*child))
            names << child->m_name;
    }
    return names;
}

QList<Segmal::ReadOnlyPart*> MirelPart::frames() const
{
    QList<Segmal::ReadOnlyPart*> parts;
    for (const ChildFrame* child : d->m_frames) {
        if (isFrameOfPage(*child))
            parts << child->m_part;
    }
    return parts;
}

void MirelPart::forEachHtmlFrame(void (MirelPart::*operation)())
{
    for (const ChildFrame* child : std::vector(d->m_frames)) {
        if (auto* part = qobject_cast<MirelPart*>(child->m_part))
            (part->*operation)();
    }
}

// A copy, which may be walked while the lists change.
std::vector<DOM::Ref<ChildFrame>> MirelPart::allChildren() const
{
    auto children = d->m_frames;
    children.insert(children.end(), d->m_objects.begin(), d->m_objects.end());
    return children;
}

// A page may have given a frame a name of this form itself.
QString MirelPart::requestFrameName()
{
    QString name;
    do
        name = u"<!--frame %1-->"_s.arg(d->m_frameNameCounter++);
    while (frameExists(name));
    return name;
}

bool MirelPart::requestFrame(
    mirel::RenderPart* renderer, const QString& url, const QString& frameName, const QStringList& params, bool isIFrame)
{
    const BusyScope busy(this);
    DOM::Ref child = frameNamed(frameName);
    if (!child) {
        if (!hasRoomForChild())
            return false;
        // Before the frames that the history restored and that the page has not asked for yet: they come later in
        // the page, if at all.
        const auto unclaimed = std::ranges::find_if(d->m_frames, &ChildFrame::isUnclaimed);
        child = *d->m_frames.insert(unclaimed, DOM::Ref(new ChildFrame));
        child->m_name = frameName;
    }
    child->m_kind = isIFrame ? ChildFrame::IFrame : ChildFrame::Frame;
    child->m_params = params;
    // A change of style that rebuilds the element's renderer keeps what the history brought back in the frame.
    // The page shown may be one that the user went to in the frame, so the address to compare is the one that the
    // element asked for when it got the part.
    if (child->m_restoredPart && child->m_part && !child->m_renderPart && !url.isEmpty()) {
        const VURL source = completeURL(url);
        if (child->m_preloaded)
            child->m_restoredSource = source;
        else if (isSamePage(source, child->m_restoredSource))
            child->m_preloaded = true;
    }
    // An inline frame loads while its element has no box, for a stand-in; the box it gets at last shows that page.
    DOM::ElementImpl* element = renderer->ownerElement();
    const bool standIn = element && element->renderer() != renderer;
    if (!standIn && (child->m_part || child->m_run) && !child->m_renderPart && !url.isEmpty()
        && element == child->m_standInElement && isSamePage(completeURL(url), child->m_standInSource))
        child->m_preloaded = true;
    // A box that a change of style rebuilt or hid shows the page where the user took it, and the frame's history
    // stays with it; an element taken out of the page and put back loads its source again.
    const auto* frameElement = element && (element->hasTag(DOM::TagId::Frame) || element->hasTag(DOM::TagId::IFrame))
        ? static_cast<const DOM::HTMLFrameElementImpl*>(element)
        : nullptr;
    if (child->m_part && !child->m_renderPart && frameElement && frameElement == child->m_frameElement
        && frameElement->lostBoxInPlace())
        child->m_preloaded = true;
    adoptRenderer(child, renderer);
    if (child->m_dropped)
        return false;
    child->m_frameElement = frameElement;
    child->m_standInElement = standIn && !url.isEmpty() ? element : nullptr;
    child->m_standInSource = child->m_standInElement ? completeURL(url) : VURL();

    if (const QString script = mirel::scriptOfUrl(url); !script.isNull() && !isIFrame && !child->m_preloaded) {
        const QVariant markup = executeScript(DOM::Node(renderer->ownerElement()), script);
        if (child->m_dropped || markup.typeId() != QMetaType::QString)
            return false;
        VURL source;
        source.setProtocol(u"javascript"_s);
        source.setPath(markup.toString());
        return requestObject(child, source, URLArgs(false, 0, 0, u"text/html"_s));
    }
    URLArgs args;
    if (d->m_reloading && !d->m_complete)
        args.metaData().insert(u"cache"_s, u"reload"_s); // The probe's job is the one that fetches the frame.
    return requestEmbedded(child, url.isEmpty() ? VURL() : completeURL(url), args);
}

bool MirelPart::requestObject(
    mirel::RenderPart* renderer, const QString& url, const QString& serviceType, const QStringList& params)
{
    if (url.isEmpty())
        return false;
    const BusyScope busy(this);
    std::erase_if(
        d->m_objects, [](const auto& child) { return !child->m_renderPart && !child->m_part && !child->m_preloaded; });
    const auto earlier = std::ranges::find_if(d->m_objects, [renderer](const auto& child) {
        return child->m_renderPart == renderer
            || (child->isUnclaimed() && child->m_objectElement == renderer->ownerElement());
    });
    if (earlier == d->m_objects.end() && !hasRoomForChild())
        return false;
    const DOM::Ref child = earlier == d->m_objects.end() ? d->m_objects.emplace_back(new ChildFrame) : *earlier;
    child->m_kind = ChildFrame::Object;
    child->m_params = params;
    child->m_objectElement = renderer->ownerElement();
    adoptRenderer(child, renderer);
    return requestEmbedded(child, completeURL(url), URLArgs(false, 0, 0, serviceType));
}

void MirelPart::adoptRenderer(ChildFrame* child, mirel::RenderPart* renderer)
{
    if (child->m_renderPart == renderer)
        return;
    // A part goes with the renderer that showed it.
    if (!child->m_preloaded) {
        abandonChildProbe(child);
        destroyChildPart(child);
    }
    child->m_renderPart = renderer;
    connect(
        renderer, &QObject::destroyed, this,
        [this, child = DOM::Ref(child)] {
            if (child->m_renderPart || child->m_dropped)
                return;
            abandonChildProbe(child);
            destroyChildPart(child);
            dropEmptyChild(child);
        },
        Qt::QueuedConnection);
}

// A frame or object whose box has gone with its part is none of the page's any more: a page that keeps replacing its
// inline frames would otherwise count every one that it ever had among its frames.
void MirelPart::dropEmptyChild(ChildFrame* child)
{
    if (child->m_renderPart || child->m_part || child->m_preloaded || std::exchange(child->m_dropped, true))
        return;
    const auto isChild = [child](const auto& held) { return held.get() == child; };
    std::erase_if(d->m_frames, isChild);
    std::erase_if(d->m_objects, isChild);
}

bool MirelPart::hasRoomForChild() const
{
    const MirelPart* top = this;
    int depth = 0;
    for (; top->parentPart(); top = top->parentPart())
        ++depth;
    return depth < mirel::maxFrameDepth && top->countChildren() < mirel::maxChildParts;
}

int MirelPart::countChildren() const
{
    int count = 0;
    for (const ChildFrame* child : allChildren()) {
        const auto* part = qobject_cast<MirelPart*>(child->m_part);
        count += (child->m_renderPart || child->m_part ? 1 : 0) + (part ? part->countChildren() : 0);
    }
    return count;
}

// The document's own request for a child, as against a link that is followed in it.
bool MirelPart::requestEmbedded(ChildFrame* child, const VURL& url, const URLArgs& args)
{
    if (std::exchange(child->m_preloaded, false)) {
        child->showPart();
        // The history gives a frame its empty page before this page has come, with neither its rights nor its base:
        // the page's scripts would find no document there. It is written again as this page's own.
        auto* shown = qobject_cast<MirelPart*>(child->m_part);
        if (shown && child->m_blank && shown->url().isEmpty() && shown->originURL().isEmpty()
            && !originURL().isEmpty()) {
            shown->setCreator(*this);
            return requestObject(child, VURL(u"about:blank"_s), args);
        }
        return true;
    }
    for (const MirelPart* ancestor = this; ancestor && !url.isEmpty(); ancestor = ancestor->parentPart()) {
        if (isSamePage(url, ancestor->d->m_shownURL))
            return false;
    }
    const bool wasHostRequest = std::exchange(child->m_hostRequest, true);
    const bool requested = requestObject(child, url, args);
    child->m_hostRequest = wasHostRequest;
    return requested;
}

bool MirelPart::requestObject(ChildFrame* child, const VURL& url, const URLArgs& args)
{
    const DOM::Ref holder(child);
    if (!checkLinkSecurity(url) || child->m_dropped) {
        child->m_notifyHost = false;
        // A frame stops its own loading before it asks for a link.
        if (const auto* part = qobject_cast<MirelPart*>(child->m_part); part && part->isComplete())
            settleChild(child);
        return false;
    }

    // "about:blank" is an empty page that no protocol fetches: the frame writes it itself, as it does the markup of
    // a script, whatever it showed before. Its scripts find the body that such a page has.
    if (mirel::isBlankPage(url)) {
        // A place in the empty page that the frame shows is sought in what scripts have built there since; an empty
        // place is its top. One that comes behind a link still on its way is no longer that page's.
        auto* shown = qobject_cast<MirelPart*>(child->m_part);
        if (const qsizetype mark = url.path().indexOf(u'#');
            mark >= 0 && shown && shown->showsBlankPage() && !child->m_run && !args.reload) {
            child->m_notifyHost = false;
            if (const QString place = url.path().sliced(mark + 1); !place.isEmpty())
                shown->gotoAnchor(place);
            else if (MirelView* view = shown->view())
                view->setContentsPos(0, 0);
            return true;
        }
        VURL written;
        written.setProtocol(u"javascript"_s);
        written.setPath(u"<html><head></head><body></body></html>"_s);
        URLArgs writtenArgs = args;
        writtenArgs.serviceType = u"text/html"_s;
        const bool wrote = requestObject(child, written, writtenArgs);
        child->m_blank = wrote;
        return wrote;
    }

    abandonChildProbe(child);
    child->m_args = args;
    child->m_componentName.clear();
    if (!d->m_referrer.isEmpty() && !args.metaData().contains(u"referrer"_s))
        child->m_args.metaData().insert(u"referrer"_s, d->m_referrer);

    QString type = args.serviceType;
    if (child->m_part && !args.reload && !url.isEmpty() && isSamePage(child->m_part->url(), url))
        type = child->m_mimeType;
    else if (url.isEmpty() && type.isEmpty())
        type = u"text/html"_s;
    if (!type.isEmpty())
        return processObjectRequest(child, url, type);

    child->m_completed = false;
    child->m_run = new MirelRun(this, child, url, child->m_args, child->m_kind != ChildFrame::Frame);
    announceWaitingNavigationChanged(); // Until the server answers, there is nothing else to stop.
    return false;
}

// An empty URL without a type says that the probe has failed.
bool MirelPart::processObjectRequest(ChildFrame* child, VURL url, const QString& mimeType)
{
    const BusyScope busy(this);
    const DOM::Ref holder(child);
    const bool hostRequest = std::exchange(child->m_hostRequest, false);
    // It is done, and deletes itself. The page may have waited for the type of an object.
    if (std::exchange(child->m_run, nullptr)) {
        announceWaitingNavigationChanged();
        if (child->m_kind == ChildFrame::Object)
            QTimer::singleShot(0, this, &MirelPart::checkCompleted);
    }
    if (url.isEmpty() && mimeType.isEmpty()) {
        child->m_notifyHost = false;
        settleChild(child);
        return true;
    }
    // The host saves the entry that it leaves, in which the frame still holds what the history last put in it.
    if (std::exchange(child->m_notifyHost, false) && !child->m_args.lockHistory())
        emit d->m_extension->openURLNotify();
    child->m_restoredURL = VURL();
    child->m_restoredState.clear();
    child->m_restoredPart = false;
    child->m_blank = false;
    if (!providePart(child, mimeType))
        return false;

    URLArgs args = child->m_args;
    args.reload = d->m_reloading;
    args.serviceType = mimeType;
    if (BrowserExtension* extension = child->extension())
        extension->setURLArgs(args);

    auto* htmlPart = qobject_cast<MirelPart*>(child->m_part);
    const bool isWritten = url.protocol() == u"javascript";
    if (url.isEmpty() || (isWritten && !htmlPart)) {
        settleChild(child);
        return url.isEmpty();
    }
    child->m_completed = false;
    if (!isWritten) {
        const bool quiet = hostRequest && child->m_kind != ChildFrame::Frame;
        const QPointer part = child->m_part;
        const bool opened = part->openURL(url);
        // The page's own request for an inline frame or object whose type it gave fails in its place, as one
        // whose type had to be found out does.
        if (quiet) {
            if (auto* page = qobject_cast<MirelPart*>(part.data()))
                page->quietenFailedLoad();
            else if (auto* image = qobject_cast<MirelImage*>(part.data()))
                image->quietenFailedLoad();
        }
        return opened;
    }

    const BusyScope childBusy(htmlPart);
    htmlPart->closeURL();
    htmlPart->begin();
    // The markup came from this page's script and has no address of its own: its links and pictures are this page's.
    if (htmlPart->url().isEmpty()) {
        htmlPart->d->m_writerBaseURL = baseURL();
        htmlPart->setBaseURL(baseURL());
    }
    // Another page can take the frame during any script's dialog.
    if (htmlPart->url().isEmpty())
        htmlPart->write(url.path());
    if (htmlPart->url().isEmpty())
        htmlPart->end();
    return true;
}

// Sees to it that the child has a part that can show the type.
bool MirelPart::providePart(ChildFrame* child, const QString& mimeType)
{
    if (child->m_part && child->m_componentTypes.contains(mimeType)) {
        child->m_mimeType = mimeType;
        return true;
    }
    const QByteArray name = child->m_name.toUtf8();
    Segmal::ReadOnlyPart* part = !d->m_view || child->m_dropped
        ? nullptr
        : createPart(d->m_view->viewport(), name, this, name, mimeType, child->m_componentName, child->m_componentTypes,
            child->m_params);
    if (!part) {
        settleChild(child);
        if (child->m_renderPart)
            child->m_renderPart->partLoadingErrorNotify();
        return false;
    }

    destroyChildPart(child);
    if (child->m_dropped || child->m_part || child->m_run) {
        delete part; // The old part's unload handler has let another request overtake this one.
        return false;
    }
    child->m_part = part;
    child->m_mimeType = mimeType;
    if (child->m_kind != ChildFrame::Object)
        partManager()->addPart(part, false);
    if (QWidget* widget = part->widget())
        widget->hide(); // Until its renderer has a place for it.
    connectChildPart(child);
    child->showPart();
    return child->m_part && !child->m_dropped;
}

Segmal::ReadOnlyPart* MirelPart::createPart(QWidget* parentWidget, const char* widgetName, QObject* parent,
    const char* name, const QString& mimeType, QString& serviceName, QStringList& serviceTypes,
    const QStringList& params)
{
    const QString constraint = serviceName.isEmpty() ? QString() : u"Name == '%1'"_s.arg(serviceName);
    const VTrader::OfferList offers = VTrader::self()->query(mimeType, u"Segmal/ReadOnlyPart"_s, constraint);
    VLibFactory* factory
        = offers.isEmpty() ? nullptr : VLibLoader::self()->factory(offers.first()->library().toLatin1());
    if (!factory)
        return nullptr;

    const VService& service = *offers.first();
    const char* className = service.serviceTypes().contains(u"Browser/View") ? "Browser/View" : "Segmal::ReadOnlyPart";
    auto* partFactory = qobject_cast<Segmal::Factory*>(factory);
    auto* part = qobject_cast<Segmal::ReadOnlyPart*>(partFactory
            ? partFactory->createPart(parentWidget, widgetName, parent, name, className, params)
            : factory->create(parentWidget, widgetName, className));
    if (part) {
        serviceName = service.name();
        serviceTypes = service.serviceTypes();
    }
    return part;
}

// The record outlives these connections: destroyChildPart() ends them.
void MirelPart::connectChildPart(ChildFrame* child)
{
    Segmal::ReadOnlyPart* part = child->m_part;
    connect(part, &QObject::destroyed, this, [this, child] { settleChild(child); });
    if (child->m_kind != ChildFrame::Object) {
        const auto childCompleted = [this, child] { slotChildCompleted(child); };
        connect(part, &ReadOnlyPart::started, this, [this, child](Nuv::Job* job) { slotChildStarted(child, job); });
        connect(part, qOverload<>(&ReadOnlyPart::completed), this, childCompleted);
        connect(part, qOverload<bool>(&ReadOnlyPart::completed), this, childCompleted);
        connect(part, &Part::setStatusBarText, this, &Part::setStatusBarText);
    }
    // The host hears this part alone, and completes a link against this page: a frame's link goes out whole.
    if (auto* frame = qobject_cast<MirelPart*>(part)) {
        connect(frame, qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu), this,
            [this, frame](const QString& url, const QPoint& position) {
                emit popupMenu(url.isEmpty() ? url : frame->completeURL(url).url(), position);
            });
    }

    BrowserExtension* inner = child->extension();
    if (!inner)
        return;
    BrowserExtension* outer = d->m_extension;
    if (auto* frame = qobject_cast<MirelPartBrowserExtension*>(inner))
        connect(frame, &MirelPartBrowserExtension::pageBoxRequested, d->m_extension,
            &MirelPartBrowserExtension::pageBoxRequested);
    relay(inner, outer, &BrowserExtension::openURLNotify);
    relay(inner, outer, &BrowserExtension::infoMessage);
    relay(inner, outer, qOverload<const VURL&, const URLArgs&>(&BrowserExtension::createNewWindow));
    relay(inner, outer,
        qOverload<const VURL&, const URLArgs&, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*&>(
            &BrowserExtension::createNewWindow));
    relay(inner, outer, qOverload<const QPoint&, const VFileItemList&>(&BrowserExtension::popupMenu));
    relay(inner, outer, qOverload<VXMLGUIClient*, const QPoint&, const VFileItemList&>(&BrowserExtension::popupMenu));
    relay(inner, outer, qOverload<const QPoint&, const VURL&, const QString&, mode_t>(&BrowserExtension::popupMenu));
    relay(inner, outer,
        qOverload<VXMLGUIClient*, const QPoint&, const VURL&, const QString&, mode_t>(&BrowserExtension::popupMenu));
    connect(inner, &BrowserExtension::openURLRequestDelayed, this,
        [this, child](const VURL& url, const URLArgs& args) { slotChildURLRequest(child, url, args); });
    inner->setBrowserInterface(outer->browserInterface());
}

void MirelPart::destroyChildPart(ChildFrame* child)
{
    const BusyScope busy(this); // The child's unload handler runs.
    settleChild(child);
    if (BrowserExtension* extension = child->extension())
        extension->disconnect(this);
    // A frame that is dropped with its parent's page stays in its place while it unloads, so that its handlers and
    // those of the frames beside it still find it there; nothing loads into a dropped frame.
    Segmal::ReadOnlyPart* part = child->m_dropped ? child->m_part.data() : std::exchange(child->m_part, nullptr).data();
    if (!part)
        return;
    part->disconnect(this);
    if (auto* htmlPart = qobject_cast<MirelPart*>(part)) {
        const bool waited = htmlPart->hasWaitingNavigation();
        htmlPart->destroyWhenIdle();
        if (waited)
            announceWaitingNavigationChanged();
    } else {
        delete part;
    }
    child->m_part = nullptr;
}

// Nothing more will come of the child. The check waits, since the caller may be in the middle of changing the tree.
void MirelPart::settleChild(ChildFrame* child)
{
    if (!child->m_run && !std::exchange(child->m_completed, true))
        QTimer::singleShot(0, this, &MirelPart::checkCompleted);
}

void MirelPart::abandonChildProbe(ChildFrame* child)
{
    if (!child->m_run)
        return;
    child->abandonProbe();
    announceWaitingNavigationChanged();
}

void MirelPart::stopChildren()
{
    for (ChildFrame* child : allChildren()) {
        abandonChildProbe(child);
        child->m_completed = true;
        if (child->m_part)
            child->m_part->closeURL();
    }
}

void MirelPart::removeChildren()
{
    // The frames unload in their places: each one's handlers still see all that have not gone yet.
    // A call from an unload handler leaves the frames that an earlier call is dropping to that call.
    std::vector<DOM::Ref<ChildFrame>> children;
    for (ChildFrame* child : allChildren()) {
        if (std::exchange(child->m_dropped, true))
            continue;
        child->m_completed = true;
        abandonChildProbe(child);
        children.emplace_back(child);
    }
    for (ChildFrame* child : children)
        destroyChildPart(child);
    // What an unload handler's box brought back meanwhile stays.
    std::erase_if(d->m_frames, [](const auto& child) { return child->m_dropped; });
    std::erase_if(d->m_objects, [](const auto& child) { return child->m_dropped; });
    d->m_frameNameCounter = 1;
}

void MirelPart::slotChildStarted(ChildFrame* child, Nuv::Job* job)
{
    child->m_completed = false;
    if (std::exchange(d->m_complete, false))
        emit started(job);
}

void MirelPart::slotChildCompleted(ChildFrame* child)
{
    if (child->m_run)
        return; // The frame's next page is already being probed.
    child->m_completed = true;
    child->m_args = {};
    checkCompleted();
}

void MirelPart::slotChildURLRequest(ChildFrame* child, const VURL& url, const URLArgs& args)
{
    if (args.lockHistory()) {
        MirelPart* top = this;
        while (MirelPart* outer = top->parentPart())
            top = outer;
        emit top->d->m_extension->frameMovedByPage();
    }
    // A script runs in the frame that asked, whatever the target: any other may be another site's.
    if (const QString script = mirel::scriptOfUrl(url.url()); !script.isNull()) {
        if (auto* asker = qobject_cast<MirelPart*>(child->m_part))
            asker->executeScript(VURL::decode_string(script));
    } else if (args.frameName.isEmpty() || args.frameName.compare(u"_self", Qt::CaseInsensitive) == 0) {
        followLinkInFrame(child, url, args);
    } else {
        requestForTarget(url, args);
    }
}

// For a request from inside this part that is aimed at another frame or window.
void MirelPart::requestForTarget(const VURL& url, URLArgs args)
{
    const QString name = args.frameName.toLower();
    if (name == u"_blank") {
        emit d->m_extension->createNewWindow(url, args);
        return;
    }
    if (name == u"_parent" || name == u"_self")
        args.frameName.clear();
    else if (name != u"_top" && recursiveFrameRequest(url, args))
        return;
    emit d->m_extension->openURLRequest(url, args);
}

void MirelPart::followLinkInFrame(ChildFrame* child, const VURL& url, const URLArgs& args)
{
    child->m_notifyHost = true;
    requestObject(child, url, args);
}

bool MirelPart::openURLInFrame(const VURL& url, const URLArgs& args)
{
    ChildFrame* child = frameNamed(args.frameName);
    if (!child || !child->m_renderPart)
        return false;
    // A script would run with the rights of the page in that frame.
    if (url.protocol() != u"javascript")
        followLinkInFrame(child, url, args);
    return true;
}

bool MirelPart::recursiveFrameRequest(const VURL& url, const URLArgs& args, bool callParent)
{
    if (openURLInFrame(url, args))
        return true;
    for (const ChildFrame* child : d->m_frames) {
        if (auto* part = qobject_cast<MirelPart*>(child->m_part); part && part->recursiveFrameRequest(url, args, false))
            return true;
    }
    return callParent && parentPart() && parentPart()->recursiveFrameRequest(url, args, true);
}

void MirelPart::openPluginPage(const QString& url)
{
    MirelPart* top = this;
    while (top->parentPart())
        top = top->parentPart();
    const VURL page = completeURL(url);
    if (!std::exchange(top->d->m_mayOpenPluginPage, false) || page.protocol() == u"javascript"
        || !checkLinkSecurity(page))
        return;
    URLArgs args;
    args.metaData().insert(pluginPageKey, u"TRUE"_s);
    emit d->m_extension->createNewWindow(page, args);
}

Segmal::PartManager* MirelPart::partManager()
{
    QWidget* window = d->m_view ? d->m_view->window() : nullptr;
    if (!d->m_partManager) {
        d->m_partManager = new Segmal::PartManager(window, this, "mirel part manager");
        d->m_partManager->setAllowNestedParts(true);
        connect(d->m_partManager, &Segmal::PartManager::activePartChanged, this, &MirelPart::slotActiveFrameChanged);
        connect(d->m_partManager, &Segmal::PartManager::partRemoved, this, [this](Segmal::Part* part) {
            if (d->m_activeFrame == part)
                d->m_activeFrame = nullptr;
        });
    }
    return d->m_partManager;
}

Segmal::ReadOnlyPart* MirelPart::activeFrame() const
{
    return qobject_cast<Segmal::ReadOnlyPart*>(d->m_activeFrame);
}

void MirelPart::slotActiveFrameChanged(Segmal::Part* part)
{
    setPanelShadow(std::exchange(d->m_activeFrame, part), QFrame::Sunken);
    setPanelShadow(part, QFrame::Plain);
    updateActions();
    d->m_extension->setExtensionProxy(BrowserExtension::childObject(part));
}
