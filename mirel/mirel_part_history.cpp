// The part's entry in its host's history.

#include "mirel/mirel_part_p.h"

#include "mirel/dom-core/elementimpl.h"
#include "mirel/html/htmlframeelements.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderpart.h"
#include "vylcore/datastream.h"

#include <algorithm>

namespace mirel {

struct PartState {
    VURL url;
    qint32 xOffset = 0;
    qint32 yOffset = 0;
    qint32 focusLinkNumber = 0;
    MirelPageCache::Id cacheId = 0;
    quint32 charset = 0;
    QStringList documentState;
    QList<qint32> fontSizes;
    qint32 fontBase = 0;
    SecurityInfo security;
    quint32 frameCount = 0;
    // One entry for each frame.
    QStringList frameNames;
    QStringList frameMimeTypes;
    QStringList frameComponentNames;
    QList<VURL> frameURLs;
    QList<QByteArray> frameStates;
    QString encoding;
    bool plainText = false;
    bool atStart = false; // The view showed the side where the page begins.

    // The one list of the fields in their stream order, for both directions.
    template<typename Transfer>
    void forEachField(Transfer transfer)
    {
        const auto transferAll = [&](auto&... fields) { (transfer(fields), ...); };
        transferAll(url, xOffset, yOffset, focusLinkNumber, cacheId, charset, documentState, fontSizes, fontBase,
            security.inUse);
        std::ranges::for_each(security.details, transfer);
        transferAll(frameCount, frameNames, frameMimeTypes, frameComponentNames, frameURLs, frameStates, encoding,
            plainText, atStart);
    }

    // Never the arguments of an earlier request, which may hold a POST body.
    Segmal::URLArgs urlArgs() const
    {
        Segmal::URLArgs args(false, xOffset, yOffset);
        args.documentState = documentState;
        return args;
    }
};

} // namespace mirel

using mirel::ChildFrame;
using mirel::PartState;

void MirelPart::saveState(QDataStream& stream)
{
    PartState state;
    state.url = d->m_doc ? d->m_shownURL : m_url;
    state.xOffset = d->m_extension->xOffset();
    state.yOffset = d->m_extension->yOffset();
    // A page left, or stopped, before it has loaded has not yet gone to the position that it came back for.
    const std::optional<QPoint> position = scrollPositionToRestore();
    if (position && d->m_scrollRestorePending && state.yOffset == 0) {
        state.xOffset = position->x();
        state.yOffset = position->y();
        state.atStart = d->m_scrollPositionAtStart;
    } else {
        state.atStart = d->m_view && d->m_view->contentsX() == d->m_view->contentsStartX();
    }
    state.focusLinkNumber = focusLinkNumber();
    state.cacheId = d->m_cacheId;
    state.charset = quint32(d->m_settings.charset());
    if (d->m_doc)
        state.documentState = d->m_doc->state();
    state.fontSizes = fontSizes();
    state.fontBase = d->m_fontBase;
    state.security = d->m_security;
    state.encoding = d->m_encoding;
    // The encoding that an XML page's own bytes chose binds it as the response's would, also when it comes back: the
    // page comes back without its type, and a charset of the response's that is not known named nothing.
    if (d->m_decoder && !d->m_decoder->xmlEncoding().isEmpty() && (state.encoding.isEmpty() || !d->m_encodingForced))
        state.encoding = QString::fromLatin1(d->m_decoder->xmlEncoding());
    state.plainText = d->m_plainText;

    // A frame restored for the page that the page has not asked for by the time it has loaded is not kept: each
    // return to a page that names a frame anew at each load would bring back one more. It stays while the page is
    // shown, for a frame that a script makes later.
    std::vector<const ChildFrame*> frames;
    for (const ChildFrame* child : d->m_frames) {
        if (!d->m_complete || !child->isUnclaimed())
            frames.push_back(child);
    }
    state.frameCount = quint32(frames.size());
    for (const ChildFrame* child : frames) {
        state.frameNames << child->m_name;
        state.frameMimeTypes << child->m_mimeType;
        state.frameComponentNames << child->m_componentName;
        // A frame stopped before the page that it was restoring came has nothing of its own to save.
        const auto* part = qobject_cast<const MirelPart*>(child->m_part);
        if (part && part->url().isEmpty() && !part->d->m_doc && !child->m_restoredURL.isEmpty()) {
            state.frameURLs << child->m_restoredURL;
            state.frameStates << child->m_restoredState;
            continue;
        }
        // The empty page of "about:blank" has no address of its own: the frame comes back to it, and not to the
        // source of its element.
        const VURL shown = child->m_part ? child->m_part->url() : VURL();
        state.frameURLs << (shown.isEmpty() && child->m_blank ? VURL(QStringLiteral("about:blank")) : shown);
        VDataStream frameStream(&state.frameStates.emplace_back());
        if (Segmal::BrowserExtension* extension = child->extension())
            extension->saveState(frameStream);
    }
    state.forEachField([&](const auto& field) { stream << field; });
}

void MirelPart::restoreState(QDataStream& stream)
{
    const BusyScope busy(this);
    PartState state;
    state.forEachField([&](auto& field) { stream >> field; });

    // A page whose unload handlers are running is going, whatever its entry in the page cache. One that was stopped
    // before all of it was shown, as going back and forth at once does, comes back whole: from the page cache when
    // that holds all of it, else from the network.
    const bool isSamePage = state.cacheId != 0 && state.cacheId == d->m_cacheId && !d->m_cleared && !d->m_cutShort;
    if (!isSamePage || d->m_awaitingData)
        closeURL();
    if (!isSamePage) {
        const unsigned stopCount = d->m_stopCount;
        d->m_cleared = false;
        clear();
        if (stopCount != d->m_stopCount)
            return;
    }

    d->m_focusLinkNumber = state.focusLinkNumber;
    d->m_focusRestored = false;
    d->m_security = state.security;
    updateSecurityAction();
    d->m_extension->setURLArgs(state.urlArgs());
    d->m_scrollPositionSaved = true;
    d->m_scrollPositionAtStart = state.atStart;
    // The sizes follow from the settings and the step. Those saved are of the settings then, which may have changed
    // since: a place in the page that is shown comes back with the sizes that the page has, as another page comes
    // back with those of the settings now.
    if (state.fontBase != d->m_fontBase)
        setFontBaseInternal(state.fontBase, true);

    d->m_complete = false;
    if (isSamePage)
        restoreSamePage(state);
    else
        restoreOtherPage(state);
}

// The page stays as it is, and so does its refresh: as after a jump to a place in it by a link.
void MirelPart::restoreSamePage(const PartState& state)
{
    d->m_redirectionTimer.stop();
    resumeStoppedRedirection();
    setShownURL(state.url);
    // Each frame that the page still holds gets what was kept of it: the page may have removed frames since, and
    // those after them have moved up in its list.
    std::vector<DOM::Ref<ChildFrame>> frames;
    std::ranges::copy_if(
        d->m_frames, std::back_inserter(frames), [](const ChildFrame* child) { return !child->isUnclaimed(); });
    for (qsizetype index = 0; index < std::min(state.frameNames.size(), state.frameStates.size()); ++index) {
        const QString& name = state.frameNames[index];
        const auto held
            = std::ranges::find_if(frames, [&name](const ChildFrame* child) { return child->m_name == name; });
        if (held != frames.end())
            restoreFrame(*held, state, index);
    }

    if (const DOM::Ref document = d->m_doc)
        document->updateLayout();
    if (d->m_view)
        d->m_view->setContentsPos(state.atStart ? d->m_view->contentsStartX() : state.xOffset, state.yOffset);
    checkCompleted();
}

// The frames come first, and wait for the new document to ask for them.
void MirelPart::restoreOtherPage(const PartState& state)
{
    if (MirelPageCache::self()->isValid(state.cacheId))
        restoreURL(state.url, state.cacheId, state.encoding, state.plainText);
    else if (!state.url.isEmpty())
        startJob(state.url, state.urlArgs());
    else {
        setShownURL(state.url); // Nothing was shown, and nothing arrives.
        if (d->m_view)
            d->m_view->restoreScrollBar();
        return checkCompleted();
    }

    for (qsizetype index = 0; index < state.frameStates.size(); ++index) {
        if (state.frameURLs[index].isEmpty())
            continue;
        const DOM::Ref child = d->m_frames.emplace_back(new ChildFrame);
        restoreFrame(child, state, index);
        child->m_preloaded = child->m_part != nullptr;
        child->m_restoredPart = child->m_preloaded;
    }
}

void MirelPart::restoreFrame(ChildFrame* child, const PartState& state, qsizetype index)
{
    const VURL& url = state.frameURLs[index];
    child->m_restoredURL = url;
    child->m_restoredState = state.frameStates[index];
    if (mirel::isBlankPage(url)) {
        child->m_name = state.frameNames[index];
        // A frame that still shows it keeps what its scripts made of it.
        if (!child->m_blank || !child->m_part || !child->m_part->url().isEmpty())
            requestObject(child, url, {});
        return;
    }
    if (url.isEmpty()) {
        if (!child->m_part || child->m_part->url().isEmpty())
            return; // A script made its document, which stays.
        // The frame has gone to a page since. A FRAME whose source is a script is written by it again; any other goes
        // back to showing nothing.
        const DOM::Ref renderer(child->m_renderPart.get());
        const auto* frame = renderer && child->m_kind == ChildFrame::Frame
            ? dynamic_cast<const DOM::HTMLFrameElementImpl*>(renderer->ownerElement())
            : nullptr;
        if (frame && !mirel::scriptOfUrl(frame->url()).isNull()) {
            requestFrame(renderer, frame->url(), child->m_name, child->m_params, false);
            return;
        }
    }
    abandonChildProbe(child);
    if (!child->m_part || child->m_name != state.frameNames[index]
        || child->m_mimeType != state.frameMimeTypes[index]) {
        child->m_name = state.frameNames[index];
        child->m_componentName = state.frameComponentNames[index];
        if (!providePart(child, state.frameMimeTypes[index]))
            return;
    }
    child->m_completed = false;
    if (Segmal::BrowserExtension* extension = child->extension()) {
        VDataStream frameStream(state.frameStates[index]);
        extension->restoreState(frameStream);
    } else {
        child->m_part->openURL(url);
    }
}

// The place of the focused element in the tab order, counted from 1.
int MirelPart::focusLinkNumber() const
{
    if (!d->m_focusRestored)
        return d->m_focusLinkNumber;
    int number = 0;
    for (DOM::ElementImpl* link = d->m_doc ? d->m_doc->focusNode() : nullptr; link; ++number)
        link = d->m_doc->findNextLink(link, false);
    return number;
}

void MirelPart::restoreFocus()
{
    if (d->m_focusRestored)
        return;
    // The links that count are those that show, which the sheets decide: the walk waits for them and their styles.
    const bool walks = d->m_focusLinkNumber > 0;
    if (walks && mirel::Cache::loader()->numRequests(d->m_doc->docLoader(), mirel::CachedObject::StyleSheet) > 0)
        return;
    d->m_focusRestored = true;
    if (walks)
        d->m_doc->updateRendering();
    DOM::ElementImpl* link = nullptr;
    for (int number = 0; number < d->m_focusLinkNumber; ++number) {
        if (!(link = d->m_doc->findNextLink(link, true)))
            return;
    }
    if (link)
        d->m_doc->setFocusNode(link);
}
