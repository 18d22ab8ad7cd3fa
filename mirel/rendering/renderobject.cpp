#include "mirel/rendering/renderobject.h"

#include "dropin/vdebug.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/limits.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderreplaced.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/textmetrics.h"

#include <QString>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace mirel {

namespace {

template<typename Predicate>
RenderObject* climbUntil(RenderObject* renderer, Predicate found)
{
    for (; renderer && !found(renderer); renderer = renderer->parent())
        DOM::WalkCounter::climb();
    return renderer;
}

bool holdsAbsoluteBoxes(const RenderObject* renderer)
{
    return renderer->isRoot() || renderer->isHtml() || renderer->style()->position() != EPosition::Static;
}

RenderObject* findContainingBlock(const RenderObject& renderer)
{
    RenderObject* parent = renderer.parent();
    if (!parent)
        return nullptr;
    if (renderer.isTableCell())
        return climbUntil(parent, [](RenderObject* ancestor) { return ancestor->isTable(); });
    if (!renderer.isPositioned())
        return climbUntil(parent, [](RenderObject* ancestor) { return !ancestor->isInlineContent(); });
    if (renderer.style()->position() == EPosition::Fixed)
        return renderer.findRoot();
    // Only a flow can keep a list of positioned boxes.
    return climbUntil(
        climbUntil(parent, holdsAbsoluteBoxes), [](RenderObject* ancestor) { return ancestor->isFlow(); });
}

// The height by which vertical-align places a renderer. A box stands in its line from its top, where its baseline is
// counted from, to the bottom of its border.
int alignedHeight(const RenderObject& renderer)
{
    if (renderer.isInlineContent())
        return renderer.style()->metrics().height();
    // A picture or a control with its margins.
    return takesItsMarginsIntoItsLine(renderer) ? renderer.lineHeight() : renderer.height();
}

int depthBelowBaseline(const RenderObject& renderer)
{
    return alignedHeight(renderer) - renderer.baselinePosition();
}

} // namespace

RenderObject::~RenderObject()
{
    if (CachedImage* background = m_style ? m_style->backgroundImage() : nullptr)
        background->deref(this);
}

RenderObject* RenderObject::traverseNext(const RenderObject* stayWithin) const
{
    if (RenderObject* child = firstChild())
        return child;
    for (const RenderObject* renderer = this; renderer && renderer != stayWithin; renderer = renderer->m_parent) {
        if (renderer->m_next)
            return renderer->m_next;
    }
    return nullptr;
}

RenderObject* RenderObject::childContaining(RenderObject* descendant) const
{
    return climbUntil(descendant, [this](RenderObject* renderer) { return renderer->m_parent == this; });
}

void RenderObject::addChild(RenderObject* newChild, RenderObject* beforeChild)
{
    // A text has its parent's style.
    const bool hidden = (!newChild->isText() || newChild->isBR()) && newChild->style()->display() == EDisplay::None;
    if (!hidden && !isTooDeepFor(newChild))
        insertChild(newChild, holds(beforeChild) ? beforeChild : nullptr);
}

bool RenderObject::isTooDeepFor(const RenderObject* child) const
{
    return !child->isText() && place().depth > maxTreeDepth;
}

// The tree is never much deeper than maxTreeDepth, so this may recurse.
RenderObject::Place RenderObject::place() const
{
    if (m_placeKnownAt == s_treeMoves)
        return { m_depth, m_inTableCell, true };
    DOM::WalkCounter::climb();
    const Place above = m_parent ? m_parent->place() : Place { .inDocument = isRoot() };
    const Place place { above.depth + 1, above.inTableCell || isTableCell(), above.inDocument };
    // A tree outside the document is linked in without a move.
    if (place.inDocument) {
        m_depth = place.depth;
        m_inTableCell = place.inTableCell;
        m_placeKnownAt = s_treeMoves;
    }
    return place;
}

void RenderObject::insertChild(RenderObject*, RenderObject*)
{
    RENDER_CHECK(0);
}

void RenderObject::removeChild(RenderObject*)
{
    RENDER_CHECK(0);
}

void RenderObject::appendChildNode(RenderObject*)
{
    RENDER_CHECK(0);
}

void RenderObject::insertChildNode(RenderObject*, RenderObject*)
{
    RENDER_CHECK(0);
}

RenderObject* RenderObject::removeChildNode(RenderObject*)
{
    RENDER_CHECK(0);
    return nullptr;
}

void RenderObject::unlinkLeavingChild(RenderObject*)
{
    RENDER_CHECK(0);
}

void RenderObject::remove()
{
    removeFromSpecialObjects();
    if (!m_parent)
        return;
    if (m_leavingWithTree)
        m_parent->unlinkLeavingChild(this);
    else
        m_parent->removeChild(this);
}

void RenderObject::detach()
{
    remove();
    delete this;
}

void RenderObject::removeFromSpecialObjects()
{
    if (!isHidden())
        return;
    for (RenderObject* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor->isFlow())
            static_cast<RenderFlow*>(ancestor)->removeSpecialObject(this);
    }
}

RenderRoot* RenderObject::root() const
{
    RenderRoot* root = findRoot();
    if (!root)
        qFatal("ASSERT: \"o->isRoot()\" in %s (%d)", __FILE__, __LINE__);
    return root;
}

RenderRoot* RenderObject::findRoot() const
{
    auto* top = const_cast<RenderObject*>(this);
    while (top->m_parent)
        top = top->m_parent;
    return top->isRoot() ? static_cast<RenderRoot*>(top) : nullptr;
}

RenderObject* RenderObject::containingBlock() const
{
    if (RenderObject* block = findContainingBlock(*this))
        return block;
    if (!isRoot())
        vdDebug() << renderName() << "(RenderObject): No containingBlock!\n";
    return const_cast<RenderObject*>(this);
}

RenderObject* RenderObject::container() const
{
    return m_positioned ? findContainingBlock(*this) : m_parent;
}

bool RenderObject::inTableCell() const
{
    return place().inTableCell;
}

void RenderObject::setContainsPositioned(bool contains)
{
    for (RenderObject* renderer = this; renderer; renderer = findContainingBlock(*renderer)) {
        for (RenderObject* child = renderer->firstChild(); child && !contains; child = child->m_next) {
            if (child->m_positioned || child->m_containsPositioned)
                return;
        }
        renderer->m_containsPositioned = contains;
    }
}

void RenderObject::setStyle(RenderStyle* style)
{
    if (style == m_style)
        return;
    ++s_shapeChanges;
    if (m_style && style->needsNewRenderer(*m_style))
        removeFromSpecialObjects();

    const bool paintOnly = onlyPaintsWith(*style);
    const Ref<RenderStyle> old = std::exchange(m_style, style);
    m_hitBoundsKnown = false;
    m_hasDecorations = style->backgroundColor().isValid() || style->hasBorder() || style->backgroundImage();
    m_visible = style->visiblity() == EVisiblity::Visible;
    // While the renderer is still placed as it is: a change that only paints keeps how it is positioned.
    if (paintOnly)
        repaintRestyled(*old);
    m_floating = false;
    m_positioned = false;
    m_relPositioned = false;
    if (!paintOnly)
        updateSize();
    imageUseChanged(old ? old->backgroundImage() : nullptr, style->backgroundImage());
}

bool RenderObject::onlyPaintsWith(const RenderStyle& style) const
{
    return m_style && m_parent && keepsLayoutOnRestyle() && style.changesOnlyPaint(*m_style);
}

// All but the classes that read colours or backgrounds while they lay out, or share them with renderers around them:
// widgets take them into their palettes, the document's root and body paint the canvas. A cell paints the
// backgrounds of its row and section as it paints, inside their painted rows. A frame's view shows a page of its own
// and takes nothing but the font: laid out again, its frameset would lose the sizes that the user dragged.
bool RenderObject::keepsLayoutOnRestyle() const
{
    return (!isWidget() || isFrame()) && !isRoot() && !isHtml() && !isBody() && !isFrameSet();
}

// The outline widens the rows that the renderer and those around it paint, but moves no box: the extents are measured
// again before the next paint, and only where the old or the new outline is drawn is painted again.
void RenderObject::repaintRestyled(const RenderStyle& old)
{
    if (!m_style->sameOutline(old)) {
        if (old.outlineWidth() != m_style->outlineWidth()) {
            for (RenderObject* renderer = this; renderer; renderer = renderer->m_parent)
                renderer->m_paintExtentKnown = false;
        }
        repaintOutline(std::max(old.outlineWidth(), m_style->outlineWidth()));
    }
    if (!m_style->paintsAsOutsideTheOutline(old))
        repaintPaintedRows();
}

void RenderObject::repaintOutline(int) {}

// A text that shows nothing, as white space that collapses into the space before it, takes no place in the line: the
// edges of the element around it go to what comes after or before it.
bool RenderObject::takesPlaceInLine() const
{
    if (isFloating() || isPositioned())
        return false;
    if (isText())
        return length() != 0;
    if (!isInlineContent())
        return true;
    // An inline element holding only such things has no piece in the line either.
    for (const RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->takesPlaceInLine())
            return true;
    }
    return false;
}

bool RenderObject::hasInFlowSiblingBefore() const
{
    for (const RenderObject* sibling = m_previous; sibling; sibling = sibling->m_previous) {
        if (sibling->takesPlaceInLine())
            return true;
    }
    return false;
}

bool RenderObject::hasInFlowSiblingAfter() const
{
    for (const RenderObject* sibling = m_next; sibling; sibling = sibling->m_next) {
        if (sibling->takesPlaceInLine())
            return true;
    }
    return false;
}

int RenderObject::inlineEdgeBefore(bool preferred) const
{
    int64_t edge = 0;
    for (const RenderObject* element = this; !element->hasInFlowSiblingBefore() && element->parent()
         && element->parent()->isInlineContent() && !element->parent()->continuesBefore();) {
        element = element->parent();
        const bool percent = preferred && element->style()->paddingLeft().isPercent();
        edge += element->style()->marginLeft().minWidth(0) + element->borderLeft()
            + (percent ? 0 : element->paddingLeft());
    }
    return saturate(edge);
}

int RenderObject::inlineEdgeAfter(bool preferred) const
{
    int64_t edge = 0;
    for (const RenderObject* element = this; !element->hasInFlowSiblingAfter() && element->parent()
         && element->parent()->isInlineContent() && !element->parent()->continuesAfter();) {
        element = element->parent();
        const bool percent = preferred && element->style()->paddingRight().isPercent();
        edge += element->style()->marginRight().minWidth(0) + element->borderRight()
            + (percent ? 0 : element->paddingRight());
    }
    return saturate(edge);
}

// An inline element keeps the widest outline around it with the reach of the boxes around it, which each text and
// picture deep in nested elements would otherwise climb the whole chain again to find.
int RenderObject::enclosingOutlineWidth() const
{
    if (!m_parent || !m_parent->isInlineContent())
        return 0;
    if (m_parent->isFlow())
        return static_cast<const RenderFlow*>(m_parent)->enclosingReach().outline;
    noteOutlineStep();
    return std::max(m_parent->style()->outlineWidth(), m_parent->enclosingOutlineWidth());
}

void RenderObject::repaintOutlineAround(const QRect& box, int width)
{
    if (width <= 0)
        return;
    const int left = box.x() - width;
    const int top = box.y() - width;
    const int across = saturate(qint64(box.width()) + 2 * width);
    repaintRectangle(left, top, across, width);
    repaintRectangle(left, saturate(qint64(box.y()) + box.height()), across, width);
    repaintRectangle(left, box.y(), width, box.height());
    repaintRectangle(saturate(qint64(box.x()) + box.width()), box.y(), width, box.height());
}

// Every row that the painting of the box around this renderer may touch, across the document: its content may stick
// out sideways.
void RenderObject::repaintPaintedRows()
{
    RenderObject* box = this;
    while (box->isInlineContent() && box->m_parent)
        box = box->m_parent;
    RenderObject* holder = box->container();
    RenderRoot* root = findRoot();
    if (!holder || !root)
        return box->repaint();
    // What stays in place in the view is painted wherever the view has scrolled to.
    for (const RenderObject* ancestor = box; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor->m_style && ancestor->m_style->position() == EPosition::Fixed)
            return root->repaint();
    }
    const int width = root->docWidth();
    const auto repaintRows = [width](RenderObject& within, Extent rows) {
        if (!rows.isEmpty())
            within.repaintRectangle(
                -width, rows.top, saturate(2 * qint64(width)), saturate(qint64(rows.bottom) - rows.top));
    };
    // Texts and inline elements paint within the rows of their own lines, measured along with their block: a link
    // in a long paragraph repaints its lines, not the paragraph. They hold while nothing in the block has moved, also
    // when an element in it has just been given an outline.
    if (box != this && box->m_rowsMeasured) {
        Extent rows = paintExtent();
        for (const RenderObject* inlineBox = m_parent; inlineBox != box; inlineBox = inlineBox->m_parent) {
            if (!inlineBox->isFlow())
                return repaintRows(*holder, box->paintExtent());
            int x = 0;
            int y = 0;
            static_cast<const RenderBox*>(inlineBox)->relativePositionOffset(x, y);
            rows = rows.moved(y);
        }
        return repaintRows(*box, rows);
    }
    repaintRows(*holder, box->paintExtent());
}

void RenderObject::imageUseChanged(CachedImage* old, CachedImage* image)
{
    if (old == image)
        return;
    if (image)
        image->ref(this);
    if (old && !usesImage(old))
        old->deref(this);
}

bool RenderObject::usesImage(const CachedImage* image) const
{
    return m_style && m_style->backgroundImage() == image;
}

void RenderObject::updateSize()
{
    markUpwards(true);
}

void RenderObject::updateHeight()
{
    markUpwards(false);
}

// A marked ancestor alone does not end the climb: inline flows and table rows stay marked while their blocks are laid
// out. One that a climb to the root marked in this round does: nothing has been laid out, measured or moved since, so
// the rest of the way is marked as well and the root has its layout due.
void RenderObject::markUpwards(bool widthsToo)
{
    RenderObject* top = this;
    RenderObject* renderer = this;
    for (; renderer; renderer = renderer->m_parent) {
        if (renderer != this && renderer->m_markedIn == s_markRound && (renderer->m_markedWidths || !widthsToo))
            return;
        ++s_layoutMarks;
        renderer->setLayouted(false);
        if (widthsToo)
            renderer->m_minMaxKnown = false;
        renderer->m_markedWidths = widthsToo || (renderer->m_markedIn == s_markRound && renderer->m_markedWidths);
        renderer->m_markedIn = s_markRound;
        top = renderer;
    }
    if (top->isRoot()) {
        static_cast<RenderRoot*>(top)->scheduleLayout();
        return;
    }
    // A tree that is not in a document yet keeps no round: it may be linked into one that is not marked.
    for (renderer = this; renderer; renderer = renderer->m_parent)
        renderer->m_markedIn = 0;
}

void RenderObject::invalidateLayout()
{
    setLayouted(false);
    for (RenderObject* ancestor = m_parent; ancestor && ancestor->m_layouted; ancestor = ancestor->m_parent)
        ancestor->setLayouted(false);
}

void RenderObject::setDependsOnViewHeight()
{
    for (RenderObject* renderer = this; renderer; renderer = renderer->m_parent)
        renderer->m_dependsOnViewHeight = true;
}

int RenderObject::lineHeight() const
{
    return m_replaced ? intrinsicHeight() : m_style->usedLineHeight();
}

int RenderObject::baselinePosition() const
{
    return isInlineContent() ? m_style->metrics().ascent() : contentHeight();
}

VerticalPosition RenderObject::verticalPositionHint() const
{
    using Anchor = VerticalPosition::Anchor;
    if (isTableCell())
        return {};
    switch (m_style->verticalAlign()) {
    case EVerticalAlign::Top:
        return { Anchor::LineTop };
    case EVerticalAlign::Bottom:
        return { Anchor::LineBottom };
    case EVerticalAlign::Length:
        // A percentage is of the line height; that of a picture or a control without the margins it counts.
        return { Anchor::Baseline,
            -m_style->verticalAlignLength().width(takesItsMarginsIntoItsLine(*this) ? height() : lineHeight()) };
    default:
        break;
    }
    if (!m_parent || !m_parent->childrenInline())
        return {};

    VerticalPosition position = m_parent->contentPositionHint();
    if (position.anchor == Anchor::Baseline && m_style->verticalAlign() != EVerticalAlign::Baseline)
        position.offset = saturate(position.offset + baselineShift());
    return position;
}

// Where the lines inside this renderer are aligned from. A box that sits on its parent's line as one piece lays out
// lines of its own, so where it is aligned on the outer line does not move what is inside it. A box that is not inline,
// a float for one, is no piece of a line at all: a shift from a line's baseline means nothing inside it, and only its
// alignment with the top or bottom of a line reaches its own lines.
VerticalPosition RenderObject::contentPositionHint() const
{
    if (isReplaced())
        return {};
    VerticalPosition position = verticalPositionHint();
    if (!isInline() && position.anchor == VerticalPosition::Anchor::Baseline)
        return {};
    return position;
}

// How far vertical-align puts this renderer's baseline below its parent's.
int RenderObject::baselineShift() const
{
    const TextMetrics& parentFont = m_parent->style()->metrics();
    switch (m_style->verticalAlign()) {
    case EVerticalAlign::Sub:
        return parentFont.pixelSize() / 5 + 1;
    case EVerticalAlign::Super:
        return -(parentFont.pixelSize() / 3 + 1);
    case EVerticalAlign::TextTop:
        return baselinePosition() - parentFont.ascent();
    case EVerticalAlign::Middle:
        return -parentFont.xHeight() / 2 + baselinePosition() - alignedHeight(*this) / 2;
    case EVerticalAlign::TextBottom:
        // The text of the parent reaches down by its font's descent, whether the parent is inline, a box whose lines
        // hold this one or the block itself.
        return parentFont.descent() - depthBelowBaseline(*this);
    case EVerticalAlign::WandBaselineMiddle:
        return baselinePosition() - alignedHeight(*this) / 2;
    default:
        return 0;
    }
}

void RenderObject::position(int, int, int, int, int, bool, bool) {}

void RenderObject::setSize(int width, int height)
{
    setWidth(width);
    setHeight(height);
}

QSize RenderObject::paddingSize() const
{
    return { width() - borderLeft() - borderRight(), height() - borderTop() - borderBottom() };
}

QPoint RenderObject::nearestContentPixel(int64_t x, int64_t y) const
{
    const QSize offset = contentOffset();
    return { int(std::clamp<int64_t>(x - offset.width(), 0, std::max(0, contentWidth() - 1))),
        int(std::clamp<int64_t>(y - offset.height(), 0, std::max(0, contentHeight() - 1))) };
}

QSize RenderObject::containingBlockSize() const
{
    const RenderObject* block = containingBlock();
    const bool absolute = m_positioned && m_style->position() == EPosition::Absolute;
    return absolute && !block->isInline() ? block->paddingSize() : block->contentSize();
}

int RenderObject::percentPadding(Length padding) const
{
    const RenderObject* block = findContainingBlock(*this);
    if (!block)
        return 0;
    // Not contentWidth(), which resolves two paddings per level: that doubles the work with each ancestor.
    const Length left = block->style()->paddingLeft();
    const Length right = block->style()->paddingRight();
    const int base = left.isPercent() || right.isPercent() ? block->percentPadding({ 100, LengthType::Percent }) : 0;
    const int content = block->paddingSize().width() - left.minWidth(base) - right.minWidth(base);
    return padding.minWidth(std::max(saturate(content), 0));
}

int RenderObject::borderAndPaddingWidth() const
{
    return borderLeft() + borderRight() + paddingLeft() + paddingRight();
}

int RenderObject::borderAndPaddingHeight() const
{
    return borderTop() + borderBottom() + paddingTop() + paddingBottom();
}

bool RenderObject::absolutePosition(int& x, int& y, bool fixed) const
{
    if (m_parent)
        return m_parent->absolutePosition(x, y, fixed);
    x = 0;
    y = 0;
    return false;
}

bool RenderObject::containsPoint(int x, int y, int tx, int ty) const
{
    return ty <= y && y < ty + height() && tx <= x && x < tx + width();
}

QRect RenderObject::viewRect() const
{
    const RenderRoot* root = findRoot();
    return root ? root->viewRect() : QRect();
}

void RenderObject::print(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    printObject(p, x, y, w, h, tx, ty);
}

void RenderObject::printObject(QPainter*, int, int, int, int, int, int) {}

void RenderObject::printBoxDecorations(QPainter*, int, int, int, int, int, int) {}

void RenderObject::repaint()
{
    if (m_parent)
        m_parent->repaint();
}

void RenderObject::repaintRectangle(int x, int y, int w, int h)
{
    if (m_parent)
        m_parent->repaintRectangle(x, y, w, h);
}

void RenderObject::selectionStartEnd(int& start, int& end) const
{
    if (m_parent)
        m_parent->selectionStartEnd(start, end);
}

void RenderObject::cursorPos(int, int& x, int& y, int& height) const
{
    x = -1;
    y = -1;
    height = -1;
}

void RenderObject::printTree(int indent) const
{
    int childCount = 0;
    for (const RenderObject* child = firstChild(); child; child = child->m_next)
        ++childCount;

    QString line = QString(indent, u' ') + QLatin1StringView(renderName());
    if (childCount > 0)
        line += u"[%1]"_s.arg(childCount);
    line += QString::asprintf("(%u): %p", m_style ? m_style->refCount() : 0, static_cast<const void*>(this));
    const std::pair<const char*, bool> flags[] = {
        { "il", isInline() },
        { "ci", childrenInline() },
        { "fl", isFloating() },
        { "rp", isReplaced() },
        { "an", isAnonymousBox() },
        { "ps", isPositioned() },
        { "cp", containsPositioned() },
        { "lt", layouted() },
        { "cw", containsWidget() },
        { "pa", parsing() },
    };
    for (const auto& [name, value] : flags)
        line += QString::asprintf(" %s=%d", name, value);
    line += QString::asprintf(" (%d,%d,%d,%d)\n", xPos(), yPos(), width(), height());
    vdDebug() << line;

    for (const RenderObject* child = firstChild(); child; child = child->m_next)
        child->printTree(indent + 2);
}

} // namespace mirel
