// A document's style sheets, its root renderer, and the updates that wait until somebody needs their result.
#include "dropin/gui/vglobalsettings.h"
#include "mirel/css/csshelper.h"
#include "mirel/css/cssstyleselector.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/loader/docloader.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_settings.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/textmetrics.h"

#include <QPaintDevice>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace DOM {

namespace {

constexpr int pointsPerInch = 72;
constexpr int minScreenResolution = 96;
constexpr int mediumFontSizeIndex = 3;
// Compared with the size of the list as last collected, so 64 sheets or more switch
// createSelector() and styleSelector() to their slower pace.
constexpr size_t manySheets = 64;

bool hasManySheets(const StyleSheetListImpl& list)
{
    return list.styleSheets.size() >= manySheets;
}

// The setting is in points. On screen it is scaled by the resolution over 72, with a floor of 96:
// a dpi of 75 counts as 96. When printing, the ratio is 72/72 and the size stays as set.
void applyStandardFont(QFont& font, const MirelSettings& settings, int dpi)
{
    const int resolution = mirel::printpainter ? pointsPerInch : std::max(dpi, minScreenResolution);
    const int size = mirel::scaled(settings.fontSizes().value(mediumFontSizeIndex), resolution, pointsPerInch);
    font.setFamily(settings.stdFontName());
    font.setStyleHint(QFont::AnyStyle); // A hint would outrank an alias such as "helvetica".
    // The minimum is applied after scaling, so it bounds the scaled size and not the point size
    // from the settings.
    mirel::setFontSize(font, std::max(size, settings.minFontSize()), dpi);
}

} // namespace

// Builds nothing itself. It marks the list, the selector and the styles as stale; styleSheets()
// and styleSelector() renew theirs when next asked, and updateRendering() does the restyle.
void DocumentImpl::createSelector()
{
    m_sheetListStale = true;
    m_styleSelectorStale = true;
    m_needsFullRestyle = true;
    // When sheets keep coming, restyle at the pace of the layouts and not after every block of data.
    if (renderer() && renderer()->parsing() && hasManySheets(*m_styleSheets))
        renderer()->updateSize();
    else
        scheduleUpdate();
}

// In an HTML document a sheet whose owner lies inside the body changes nothing here, since
// collectStyleSheets() stops at the body. In other documents the search yields no body, so every
// change counts.
void DocumentImpl::sheetChanged(const NodeImpl* owner)
{
    const NodeImpl* body = isHTMLDocument() ? owner->parentNode() : nullptr;
    while (body && !body->hasTag(TagId::Body))
        body = body->parentNode();
    if (!body)
        createSelector();
}

mirel::CSSStyleSelector* DocumentImpl::styleSelector()
{
    // A selector for each of thousands of sheets would take quadratic time. The pending restyle makes up for it.
    const bool canWait = m_needsFullRestyle && hasManySheets(*m_styleSheets);
    if (!m_styleSelector || (m_styleSelectorStale && !canWait)) {
        // Cleared before the build, so that a change reported while the selector is being
        // constructed marks it stale again.
        m_styleSelectorStale = false;
        WalkCounter::selector();
        m_styleSelector = std::make_unique<mirel::CSSStyleSelector>(this);
    }
    return m_styleSelector.get();
}

size_t DocumentImpl::siblingReach()
{
    // With a full restyle pending every element is due anyway, and asking the selector could build
    // one just for this answer.
    return m_needsFullRestyle ? 0 : styleSelector()->siblingReach();
}

StyleSheetListImpl* DocumentImpl::styleSheets()
{
    if (std::exchange(m_sheetListStale, false))
        collectStyleSheets();
    return m_styleSheets;
}

void DocumentImpl::collectStyleSheets()
{
    std::vector<Ref<StyleSheetImpl>> sheets;
    for (const NodeImpl* node = firstChild(); node; node = node->traverseNextNode()) {
        if (StyleSheetImpl* sheet = node->sheet())
            sheets.emplace_back(sheet);
        // The test comes after the body's own sheet has been taken, so only what follows the
        // body's start tag is left out.
        if (node->hasTag(TagId::Body) && isHTMLDocument())
            break;
    }
    // Swapping the contents keeps the list object itself, so whoever holds it sees the new sheets.
    // The old ones are released on return, when the list is already complete.
    m_styleSheets->styleSheets.swap(sheets);
}

// Without a location of its own, the sheet resolves URLs against the document's base URL of the moment.
CSSStyleSheetImpl* DocumentImpl::elementSheet()
{
    if (!m_elementSheet)
        m_elementSheet = makeRef<CSSStyleSheetImpl>(this);
    return m_elementSheet;
}

void DocumentImpl::setStyleSheet(const DOMString& url, const DOMString& text)
{
    m_ownSheet = makeRef<CSSStyleSheetImpl>(this, url);
    m_ownSheet->parseString(text, false);
    createSelector();
}

void DocumentImpl::setVisuallyOrdered()
{
    // Kept in a field because updateRootStyle() starts from a fresh style each time and would lose
    // a value set only on the current one.
    m_visuallyOrdered = true;
    if (style())
        style()->setVisuallyOrdered(true);
}

void DocumentImpl::attach(MirelView* view)
{
    const Ref self(this);
    if (renderer())
        DocumentImpl::detach();
    m_view = view;
    if (view) {
        m_docLoader->setPart(view->part());
        setPaintDevice(view);
    }
    m_sheetListStale = true;
    m_styleSelectorStale = true;
    m_needsFullRestyle = false;
    setChanged(false);
    m_tearingDown = false;

    // The renderer has to exist before updateRootStyle(), which uses it unchecked, and the paint
    // device must be set by then because the font size depends on its resolution.
    setRenderer(new mirel::RenderRoot(view));
    updateRootStyle();
    NodeImpl::detach();
    NodeBaseImpl::attach();
}

void DocumentImpl::detach()
{
    const Ref self(this);
    // A script that attaches the document again on the way has the old tree destroyed, and the flag cleared, first.
    const bool outermost = !std::exchange(m_tearingDown, true);
    NodeBaseImpl::detach();
    if (outermost)
        m_tearingDown = false;
    // Still attached here means that the document was attached again during the teardown. Renderer
    // and view then belong to the new tree and must stay.
    if (attached())
        return;
    // The member is emptied first, so renderer() is already null while the old render tree is
    // taken down.
    if (renderer())
        std::exchange(m_renderer, nullptr)->detach();
    m_view.clear();
}

mirel::RenderRoot* DocumentImpl::renderRoot() const
{
    return static_cast<mirel::RenderRoot*>(renderer());
}

void DocumentImpl::setPaintDevice(const QPaintDevice* device)
{
    // Without a device the last known resolution stays in force.
    if (device)
        m_logicalDpiY = device->logicalDpiY();
}

void DocumentImpl::updateRootStyle()
{
    QFont font = VGlobalSettings::generalFont();
    if (part())
        applyStandardFont(font, *part()->settings(), m_logicalDpiY);

    const auto rootStyle = makeRef<mirel::RenderStyle>();
    rootStyle->setDisplay(mirel::EDisplay::Block);
    rootStyle->setVisuallyOrdered(m_visuallyOrdered);
    rootStyle->setHtmlHacks(!inStrictMode());
    rootStyle->setFont(font);
    setStyle(rootStyle);
    renderer()->setStyle(rootStyle);
}

void DocumentImpl::recalcStyle()
{
    if (!renderer())
        return;
    // The root comes first, because the children inherit from its style.
    updateRootStyle();
    forEachChild([](NodeImpl& child) { child.recalcStyle(); });
}

void DocumentImpl::applyChanges(bool, bool force)
{
    // Which sheets apply can change with the medium, as when the page is printed.
    m_sheetListStale = true;
    m_styleSelectorStale = true;
    restyleEverything(force);
}

void DocumentImpl::restyleEverything(bool force)
{
    // Must be cleared before the walk: while it is set, styleSelector() keeps returning a stale
    // selector when there are many sheets, and the restyle would use the old rules.
    m_needsFullRestyle = false;
    NodeBaseImpl::applyChanges(true, force);
}

void DocumentImpl::updateRendering()
{
    // The first flag stops a nested call, as from a script run by the restyle, from starting a
    // second pass.
    if (m_updatingRendering || m_beingDestroyed || (!m_needsFullRestyle && m_changedNodes.empty()))
        return;
    const Ref self(this);
    const QScopedValueRollback updating(m_updatingRendering, true);
    if (m_needsFullRestyle)
        restyleEverything(true);
    restyleChangedNodes();
    renewSelectionEnds();
}

void DocumentImpl::renewSelectionEnds()
{
    // The selection is remembered by node, so the root renderer can be given whichever renderers
    // those nodes have after a restyle.
    if (m_selectionStart && m_selectionEnd && renderer())
        renderRoot()->renewSelectionEnds(m_selectionStart->renderer(), m_selectionEnd->renderer());
}

void DocumentImpl::restyleChangedNodes()
{
    // Taking from the front until the queue is empty also covers nodes queued by the restyling
    // itself. An entry is null once its node is gone.
    while (!m_changedNodes.empty()) {
        const Ref<NodeImpl> node = m_changedNodes.front().get();
        m_changedNodes.pop_front();
        if (!node)
            continue;
        // Reset before applyChanges(), so that a change made during it can queue the node again.
        node->m_queued = false;
        if (node->changed() && node->attached())
            node->applyChanges(true, true);
    }
}

// The flag is set but not tested here; a caller that ignores it adds a second entry for the same
// node.
void DocumentImpl::queueChangedNode(NodeImpl* node)
{
    node->m_queued = true;
    m_changedNodes.emplace_back(node);
    scheduleUpdate();
}

// While the page arrives, changes wait for its next paced layout, as its new content does; a paint or a script that
// measures applies them before that.
void DocumentImpl::scheduleUpdate()
{
    if (!attached() || !view())
        return;
    if (mirel::RenderRoot* root = renderRoot(); root && root->parsing())
        root->scheduleLayout();
    else
        view()->scheduleLayout();
}

void DocumentImpl::updateLayout()
{
    if (!attached())
        return;
    const Ref self(this);
    // Restyling goes first, as it can make the layout out of date. The renderer is looked up
    // afterwards, since the update may have changed it.
    updateRendering();
    if (renderer() && !renderer()->layouted())
        renderer()->layout();
}

void DocumentImpl::setSelection(NodeImpl* start, int startOffset, NodeImpl* end, int endOffset)
{
    // With an end or the renderer missing, the earlier selection is left as it was.
    if (!renderer() || !start || !end)
        return;
    m_selectionStart = start;
    m_selectionEnd = end;
    renderRoot()->setSelection(start->renderer(), startOffset, end->renderer(), endOffset);
}

void DocumentImpl::clearSelection()
{
    // Forgotten even without a renderer, or a later updateRendering() would renew the ends of a
    // selection already cleared.
    m_selectionStart = nullptr;
    m_selectionEnd = nullptr;
    if (renderer())
        renderRoot()->clearSelection();
}

bool DocumentImpl::prepareMouseEvent(int x, int y, int, int, MouseEvent* event)
{
    const Ref self(this);
    updateLayout();
    const Ref<ElementImpl> root = documentElement();
    // Opened only after the layout is up to date, and held until the search through the tree has
    // returned.
    const HitTestIndex::Scope indexed(m_hitTestIndex, *this);
    return root && root->prepareMouseEvent(x, y, 0, 0, event);
}

SelectionPoint DocumentImpl::findSelectionNode(int x, int y, int, int, Ref<NodeImpl>& node, int& offset)
{
    const Ref self(this);
    updateLayout();
    ElementImpl* root = documentElement();
    // Without a document element, node and offset are left untouched.
    return root ? root->findSelectionNode(x, y, 0, 0, node, offset) : SelectionPoint::Before;
}

} // namespace DOM
