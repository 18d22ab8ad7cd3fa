/*
 * Works out the layout, borders and resizing of framesets, and has the part load the pages of
 * frames and inline frames. What an element does not set for itself comes from the framesets
 * around it, found by walking up the tree. Changed frameset attributes reach the renderer through
 * updateSize(). A frame requests its page when attach() has given it a renderer; an inline frame
 * makes a hidden renderer if it got none, and loads again from applyChanges() after SRC was set.
 */
#include "mirel/html/htmlframeelements.h"

#include "mirel/css/csshelper.h"
#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/renderframeset.h"
#include "mirel/rendering/renderpart.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DOM {
namespace {

// Used when BORDER is absent or is no number.
constexpr int defaultBorder = 4;
constexpr mirel::Length oneShare(1, mirel::LengthType::Relative);
// For a frame that the list has no entry for: it gets a track, but one without size.
constexpr mirel::Length noRoom(0, mirel::LengthType::Fixed);

// The search starts at the parent, so a frameset does not find itself, and the outermost one gets
// null. Other elements in between are passed over.
const HTMLFrameSetElementImpl* enclosingFrameSet(const NodeImpl& node)
{
    const NodeImpl* ancestor = node.parentNode();
    while (ancestor && !ancestor->hasTag(TagId::FrameSet))
        ancestor = ancestor->parentNode();
    return static_cast<const HTMLFrameSetElementImpl*>(ancestor);
}

// The outer set's noResize() asks its own outer set in turn, so NORESIZE on any enclosing set
// holds for all that is inside.
bool inheritsNoResize(const NodeImpl& node)
{
    const HTMLFrameSetElementImpl* outer = enclosingFrameSet(node);
    return outer && outer->noResize();
}

std::optional<bool> parseFrameBorder(const DOMString& value)
{
    // An absent attribute stays distinct from "no", so that callers can fall back to the default
    // or to the outer set.
    if (value.isNull())
        return std::nullopt;
    return value.equalsIgnoringCase("yes"_L1) || value.toInt() != 0;
}

std::vector<mirel::Length> parseLengthList(const DOMString& value)
{
    // A null value has no implementation to ask, and counts as no list.
    return value.isNull() ? std::vector<mirel::Length>() : value.implementation()->toLengthList();
}

} // namespace

HTMLFrameSetElementImpl::HTMLFrameSetElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::FrameSet)
{
}

// Unless both lists are given, the one in use gets an entry for each cell that it lacks. Once the page is parsed, the
// list that came with it has exactly one entry for each cell; a list set later keeps the room of the tracks that no
// cell fills.
bool HTMLFrameSetElementImpl::verifyLayout()
{
    // Starts from the given lists each time, so that entries added for an earlier set of cells do
    // not pile up.
    m_rows = m_givenRows;
    m_cols = m_givenCols;
    bool added = false;
    if (renderer() && (m_rows.empty() || m_cols.empty())) {
        // Without COLS the cells are stacked, so the rows are filled up, even if ROWS is missing
        // too. The columns are filled only when ROWS alone is missing.
        std::vector<mirel::Length>& lengths = m_cols.empty() ? m_rows : m_cols;
        const std::vector<mirel::RenderBox*> cells = frameSetRenderer()->cells();
        added = lengths.size() < cells.size();
        // With ROWS="50,50" and three cells, the third gets no room if it is a frame, but one
        // share if it is a nested frameset.
        for (size_t index = lengths.size(); index < cells.size(); ++index)
            lengths.push_back(cells[index]->isFrameSet() ? oneShare : noRoom);
        // This also cuts: four entries for three cells become three. During parsing more cells may
        // follow, so nothing is cut yet.
        if (!renderer()->parsing() && !m_listSetAfterParsing)
            lengths.resize(cells.size());
    }
    // The direction without a list becomes a single track that takes all the room, so there is at
    // least one row and one column.
    for (std::vector<mirel::Length>* lengths : { &m_rows, &m_cols }) {
        if (lengths->empty())
            lengths->push_back(oneShare);
    }
    return added;
}

int HTMLFrameSetElementImpl::border() const
{
    // An absent FRAMEBORDER does not compare equal to false, so only an explicit "no" or "0"
    // forces 0 here. Otherwise BORDER or the default counts, and a negative width becomes 0.
    return m_frameBorder == false ? 0 : std::max(0, mirel::saturate(m_border.value_or(defaultBorder)));
}

bool HTMLFrameSetElementImpl::frameBorder() const
{
    // Without a FRAMEBORDER of its own, a nested set takes the answer of the outer one, which may
    // ask further out. Otherwise the width decides, so FRAMEBORDER=yes with BORDER=0 still means
    // no border.
    if (const HTMLFrameSetElementImpl* outer = enclosingFrameSet(*this); outer && !m_frameBorder)
        return outer->frameBorder();
    return border() != 0;
}

bool HTMLFrameSetElementImpl::noResize() const
{
    return m_noResize || inheritsNoResize(*this);
}

void HTMLFrameSetElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Rows:
        m_givenRows = parseLengthList(value);
        // Tells verifyLayout() not to cut this list to the number of cells. Setting either list
        // replaces the flag for both.
        m_listSetAfterParsing = renderer() && !renderer()->parsing();
        break;
    case AttrId::Cols:
        m_givenCols = parseLengthList(value);
        m_listSetAfterParsing = renderer() && !renderer()->parsing();
        break;
    case AttrId::Border:
        m_border = parseInteger(value);
        break;
    case AttrId::FrameBorder:
        m_frameBorder = parseFrameBorder(value);
        break;
    case AttrId::NoResize:
        m_noResize = !value.isNull();
        break;
    case AttrId::OnLoad:
        return setEventHandler(EventId::Load, value);
    case AttrId::OnUnload:
        return setEventHandler(EventId::Unload, value);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
    // Handlers and shared attributes have returned above, so only changes to the lists, borders or
    // resizing lead to a new layout.
    if (renderer())
        renderer()->updateSize();
}

mirel::RenderObject* HTMLFrameSetElementImpl::createRenderer()
{
    auto* frameSet = new mirel::RenderFrameSet(this);
    frameSet->setStyle(style());
    return frameSet;
}

// Null without a renderer, so callers test renderer() first. The cast holds because
// createRenderer() makes no other kind.
mirel::RenderFrameSet* HTMLFrameSetElementImpl::frameSetRenderer() const
{
    return static_cast<mirel::RenderFrameSet*>(renderer());
}

void HTMLFrameSetElementImpl::detach()
{
    const Ref self(this);
    // Read before the base class detaches, so that a second detach() sends no further "unload".
    // The reference above keeps the element alive while a handler runs.
    const bool wasAttached = attached();
    HTMLElementImpl::detach();
    if (wasAttached)
        notifyIfNested(EventId::Unload);
}

void HTMLFrameSetElementImpl::notifyIfNested(EventId event)
{
    // The outermost frameset gets no event from here.
    if (enclosingFrameSet(*this))
        dispatchHTMLEvent(event, false, false);
}

bool HTMLFrameSetElementImpl::prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event)
{
    // A drag must see its release, whatever a script has changed since the press.
    if (renderer() && frameSetRenderer()->isDragging())
        return event->acceptHit(this, tx, ty);
    if (!renderer() || !renderer()->isVisible())
        return false;
    const QPoint position = positionOf(renderer(), { tx, ty });
    // Nested sets are asked first, with this set's position as their origin, so that an inner
    // border is found before one of this set.
    for (NodeImpl* child = firstChild(); child; child = child->nextSibling()) {
        if (child->hasTag(TagId::FrameSet) && child->prepareMouseEvent(x, y, position.x(), position.y(), event))
            return true;
    }
    // The renderer wants the point relative to its own corner: x 120 with the set at 100 gives 20.
    // Only a point where a border can be dragged counts as a hit; elsewhere the frames get the
    // mouse.
    const QPoint point = QPoint(x, y) - position;
    return !noResize() && frameSetRenderer()->canResize(point, event->type) && event->acceptHit(this, tx, ty);
}

// A drag takes every point.
QRect HTMLFrameSetElementImpl::measureHitBounds(int tx, int ty, uint32_t generation)
{
    return storeHitBounds(HitTestIndex::everywhere, { tx, ty }, generation);
}

SelectionPoint HTMLFrameSetElementImpl::findSelectionNode(int, int, int, int, Ref<NodeImpl>& node, int& offset)
{
    node = nullptr; // A frameset has no text.
    offset = 0;
    return SelectionPoint::Inside;
}

void HTMLFrameSetElementImpl::defaultEventHandler(EventImpl* event)
{
    // Events that bubble up from a frame or a nested set have another target and must not move the
    // borders of this set.
    if (event->isMouseEvent() && event->target() == this && renderer())
        frameSetRenderer()->userResize(static_cast<MouseEventImpl*>(event));
}

HTMLFrameElementImpl::HTMLFrameElementImpl(DocumentPtr* document, TagId id)
    : HTMLElementImpl(document, id)
{
}

bool HTMLFrameElementImpl::frameBorder() const
{
    // An inline frame has no border unless FRAMEBORDER asks for one. A frame follows its frameset,
    // and has a border if there is none.
    if (isIFrame())
        return m_frameBorder.value_or(false);
    const HTMLFrameSetElementImpl* outer = enclosingFrameSet(*this);
    return m_frameBorder.value_or(!outer || outer->frameBorder());
}

bool HTMLFrameElementImpl::noResize() const
{
    return m_noResize || inheritsNoResize(*this);
}

void HTMLFrameElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Src:
        m_url = mirel::parseURL(value).string();
        break;
    case AttrId::Name:
        m_name = value.string();
        break;
    case AttrId::FrameBorder:
        m_frameBorder = parseFrameBorder(value);
        break;
    case AttrId::MarginWidth:
        m_marginWidth = parseInteger(value);
        break;
    case AttrId::MarginHeight:
        m_marginHeight = parseInteger(value);
        break;
    case AttrId::NoResize:
        m_noResize = !value.isNull();
        break;
    case AttrId::Scrolling:
        // Removing the attribute brings back scroll bars as needed, while an unknown value leaves
        // the setting as it was.
        if (value.isNull() || value.equalsIgnoringCase("auto"_L1))
            m_scrolling = Qt::ScrollBarAsNeeded;
        else if (value.equalsIgnoringCase("yes"_L1))
            m_scrolling = Qt::ScrollBarAlwaysOn;
        else if (value.equalsIgnoringCase("no"_L1))
            m_scrolling = Qt::ScrollBarAlwaysOff;
        break;
    default:
        HTMLElementImpl::parseAttribute(attr);
    }
}

mirel::RenderObject* HTMLFrameElementImpl::createRenderer()
{
    auto* frame = new mirel::RenderFrame(document()->view(), this);
    frame->setStyle(style());
    return frame;
}

void HTMLFrameElementImpl::attach()
{
    const Ref self(this); // The request can run a script or show a box.
    // Only the step from detached to attached requests the page; attaching again would otherwise
    // load it a second time. The base call comes first, since the request needs the renderer.
    const bool wasAttached = attached();
    HTMLElementImpl::attach();
    if (MirelPart* part = document() && attached() && !wasAttached ? document()->part() : nullptr)
        requestFrame(*part);
}

void HTMLFrameElementImpl::detach()
{
    // A removed element has been unlinked by now.
    m_lostBoxInPlace = inDocument();
    HTMLElementImpl::detach();
}

void HTMLFrameElementImpl::requestFrame(MirelPart& part)
{
    if (!renderer())
        return;
    // A missing name, or one that another frame has, is replaced by one from the part, because
    // frames are looked up by name.
    if (m_name.isEmpty() || part.frameExists(m_name))
        m_name = part.requestFrameName();
    // A script run by the request may detach this element, so the renderer is held until the call
    // returns.
    const Ref frame(static_cast<mirel::RenderPart*>(renderer()));
    part.requestFrame(frame, m_url, m_name);
}

void HTMLFrameElementImpl::setFocus(bool focused)
{
    const Ref self(this);
    HTMLElementImpl::setFocus(focused);
    // A frame that has the keys already, in its own page or in a frame inside it, leaves them where they are.
    if (auto* frame = static_cast<mirel::RenderPart*>(renderer()); frame && !(focused && frame->hasKeyboard()))
        focused ? frame->focus() : frame->blur();
}

HTMLIFrameElementImpl::HTMLIFrameElementImpl(DocumentPtr* document)
    : HTMLFrameElementImpl(document, TagId::IFrame)
{
}

HTMLIFrameElementImpl::~HTMLIFrameElementImpl()
{
    // The hidden renderer is not in the render tree, so nothing but this element can let go of it.
    dropHiddenRenderer();
}

void HTMLIFrameElementImpl::parseAttribute(AttrImpl* attr)
{
    switch (attr->attrId()) {
    case AttrId::Width:
        return addCSSLength(CSSProperty::Width, attr->value());
    case AttrId::Height:
        return addCSSLength(CSSProperty::Height, attr->value());
    case AttrId::Src:
        // Before attach() no update is needed, as attaching requests the page anyway. setChanged()
        // leads to applyChanges(), which loads it. The fall through stores the new URL before that
        // happens.
        m_needsWidgetUpdate = attached();
        setChanged(true);
        [[fallthrough]];
    default:
        HTMLFrameElementImpl::parseAttribute(attr);
    }
}

mirel::RenderObject* HTMLIFrameElementImpl::createRenderer()
{
    auto* frame = new mirel::RenderPartObject(document()->view(), this);
    frame->setStyle(style());
    return frame;
}

// The renderer in the tree comes before the hidden one. Null if there is neither, as before the
// first attach().
mirel::RenderPartObject* HTMLIFrameElementImpl::partRenderer() const
{
    return renderer() ? static_cast<mirel::RenderPartObject*>(renderer()) : m_hiddenRenderer;
}

void HTMLIFrameElementImpl::requestFrame(MirelPart& part)
{
    // An element without a box still loads its page, so it gets a renderer that stays outside the
    // tree.
    if (!partRenderer())
        m_hiddenRenderer = static_cast<mirel::RenderPartObject*>(createRenderer());
    // The name must be settled before updateWidget(), which starts the loading under it.
    takeOwnName(part);
    partRenderer()->updateWidget();
}

// Inline frames of one name would share one page, and all but the last would stay empty. A frame without a source
// has no page yet, so another may have taken its name since.
void HTMLIFrameElementImpl::takeOwnName(MirelPart& part)
{
    // Passing the frame's own renderer keeps it from being taken for a rival that holds the name.
    if (m_name.isEmpty() || part.frameExists(m_name, partRenderer()))
        m_name = part.requestFrameName();
}

void HTMLIFrameElementImpl::detach()
{
    // The base class knows only renderer(), so the hidden one has to go here.
    dropHiddenRenderer();
    HTMLFrameElementImpl::detach();
}

void HTMLIFrameElementImpl::dropHiddenRenderer()
{
    // The member is cleared before detach() runs, so that nothing called from there can find the
    // renderer or drop it twice.
    if (m_hiddenRenderer)
        std::exchange(m_hiddenRenderer, nullptr)->detach();
}

// Setting SRC loads the page even when the text is the same, since the frame may have gone elsewhere.
void HTMLIFrameElementImpl::applyChanges(bool top, bool force)
{
    const Ref self(this);
    // Cleared before loading, so that a script that sets SRC meanwhile marks the frame anew and
    // its change is not lost. The name is checked first here too, as in requestFrame().
    if (std::exchange(m_needsWidgetUpdate, false) && partRenderer()) {
        if (MirelPart* part = document() ? document()->part() : nullptr)
            takeOwnName(*part);
        partRenderer()->updateWidget(mirel::RenderPartObject::Always);
    }
    HTMLFrameElementImpl::applyChanges(top, force);
}

} // namespace DOM
