// The base of every renderer: tree links, style, state flags, and the operations that layout and painting ask of all
// of them.
//
// Marking. Nothing is laid out when it changes. A change calls updateSize(), or updateHeight() if preferred widths
// cannot have changed; these clear layouted() (and minMaxKnown()) on the renderer and on every ancestor, and the root
// asks the view for one layout later. Linking or unlinking a child, setStyle() and a box's close() mark by themselves,
// though setStyle() only repaints where the new style changes nothing but what is painted.
// So a renderer whose mark is still set has had no change anywhere below it. Never mark from inside layout; there, a
// parent that wants a child laid out again calls setLayouted(false) on it.
//
// Preferred widths. calcMinMaxWidth() returns at once when minMaxKnown(). Otherwise it calls calcMinMaxWidth() on the
// children that it reads and ends with setMinMaxKnown(true). It runs before any layout, so it takes margins from the
// style, not from marginLeft(), and it neither lays out nor marks.
//
// Layout. The root calls layout(), and each box calls it on its child boxes, once per pass: the parent has its own
// width and has given the child its y; the child finds its width (calcWidth()), lays out its content, resets its
// height to that of the content, calls calcHeight() and ends with setLayouted(true), or (false) to be laid out again
// whenever its parent is. layout() may keep the content as it is when the box is layouted(), its width is unchanged
// and no outside float reaches into it, now or last time. A positioned box is laid out by its containing block, after
// that has its final height; even when it keeps its content it runs calcHeight() again, from the content's height.
// Texts, inline flows and the structural parts of tables are laid out by their block or table. Layout runs no script.
//
// Painting. print() gets the area to repaint (x, y, w, h) and the origin (tx, ty) of the renderer's container, both in
// document coordinates; printObject() gets the renderer's own origin. Before painting, the root brings paintExtent()
// up to date wherever setLayouted() has been called. RenderContainer::printChildren() culls by it, so print() needs no
// test of its own. A class that paints outside its box, or paints more than its in-flow children, says so by
// overriding paintExtent() or RenderContainer::measureContents().
//
// Geometry. Every stored coordinate and size is within +-maxCoordinate. A few may be added in an int; running sums and
// products go through saturate() or scaled().
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/objectpool.h"
#include "mirel/dom-core/weakptr.h"
#include "mirel/loader/cachedobjectclient.h"
#include "mirel/rendering/paintindex.h"
#include "mirel/rendering/renderstyle.h"

#include <QColor>
#include <QRect>
#include <QSize>

#include <cstdint>

class QPainter;

namespace DOM {
class NodeImpl;
}

namespace mirel {

class RenderRoot;
class RenderTable;

// Where an inline renderer sits in its line.
struct VerticalPosition {
    enum class Anchor : uint8_t { Baseline, LineTop, LineBottom };

    Anchor anchor = Anchor::Baseline;
    int offset = 0; // Of its baseline from the line's, downwards; 0 for the other anchors.

    bool operator==(const VerticalPosition&) const = default;
};

class RenderObject : public CachedObjectClient, public Trackable {
public:
    enum SelectionState : uint8_t { SelectionNone, SelectionStart, SelectionInside, SelectionEnd, SelectionBoth };
    enum BorderSide : uint8_t { BSTop, BSBottom, BSLeft, BSRight };

    RenderObject() = default;
    RenderObject(const RenderObject&) = delete;
    RenderObject& operator=(const RenderObject&) = delete;
    virtual ~RenderObject();
    WAND_POOLED_OBJECT

    // The renderer that the style's display asks for, with that style; null for displays that have no box.
    static RenderObject* createObject(DOM::NodeImpl* node);
    static RenderObject* createForStyle(RenderStyle* style);
    // An anonymous box that is to go inside this renderer; it is not linked yet.
    RenderObject* createAnonymous(EDisplay display) const;

    // The tree. A parent owns its children.
    RenderObject* parent() const { return m_parent; }
    RenderObject* previousSibling() const { return m_previous; }
    RenderObject* nextSibling() const { return m_next; }
    void setParent(RenderObject* parent)
    {
        if (m_parent) {
            forgetMarks();
            ++s_treeMoves;
        }
        m_parent = parent;
    }
    void setPreviousSibling(RenderObject* previous) { m_previous = previous; }
    void setNextSibling(RenderObject* next) { m_next = next; }
    // Whether something of the line stands before or after this renderer among its siblings: floats and positioned
    // boxes stand outside the line, and a text that shows nothing, or an inline element holding only such things, has
    // no piece in it, so an inline element whose content they begin or end still begins on its first piece and ends
    // on its last.
    bool takesPlaceInLine() const;
    bool hasInFlowSiblingBefore() const;
    bool hasInFlowSiblingAfter() const;
    virtual RenderObject* firstChild() const { return nullptr; }
    virtual RenderObject* lastChild() const { return nullptr; }
    // The next renderer in document order below `stayWithin`, or anywhere if that is null.
    RenderObject* traverseNext(const RenderObject* stayWithin = nullptr) const;
    // The child that is `descendant` or has it inside; null if there is none.
    RenderObject* childContaining(RenderObject* descendant) const;
    // Whether `descendant` is below this renderer, or below a part of the same element (RenderFlow::head()).
    virtual bool holds(RenderObject* descendant) const { return childContaining(descendant); }

    // How nodes insert their renderers. A child may be refused: one whose display is "none", one that would lie too
    // deep, one that has no place in this kind of renderer. It then has no parent(), is never laid out, painted or
    // hit, must not serve as a `beforeChild`, and still waits for its node's detach().
    void addChild(RenderObject* newChild, RenderObject* beforeChild = nullptr);
    // The part of addChild() that classes override, and call on one another: it makes the anonymous boxes that the
    // child needs. `beforeChild` is null, a child, or lies inside an anonymous child.
    virtual void insertChild(RenderObject* newChild, RenderObject* beforeChild);
    // Unlinks a child for good, without destroying it.
    virtual void removeChild(RenderObject* oldChild);
    // The bare list operations.
    virtual void appendChildNode(RenderObject* newChild);
    virtual void insertChildNode(RenderObject* child, RenderObject* beforeChild);
    virtual RenderObject* removeChildNode(RenderObject* oldChild);
    // Unlinks a child of a tree that is being destroyed as a whole.
    virtual void unlinkLeavingChild(RenderObject* oldChild);

    void remove();
    // Removes and destroys the renderer.
    virtual void detach();
    // The whole tree goes right after this renderer: remove() then only unlinks it, without the upkeep of layout marks,
    // anonymous boxes and neighbouring texts that the renderers staying behind would need.
    void setLeavingWithTree(bool leaving) { m_leavingWithTree = leaving; }
    bool leavingWithTree() const { return m_leavingWithTree; }
    // Each renderer marked for a new layout counts once, so that tests can tell how much a change marks.
    static uint64_t layoutMarks() { return s_layoutMarks; }
    // Changes with every layout, style, kind of box and list of children: what is worked out from the sizes and
    // styles of renderers and from their places in the tree holds while it stays, and the fonts stay.
    static uint64_t shapeChanges() { return s_shapeChanges; }
    // The marks made so far no longer show that the way to the root is marked and a layout is due: called when a
    // renderer is laid out or measured, moves out of its parent, or when a due layout runs or is given up.
    static void forgetMarks() { ++s_markRound; }
    // The element's content is complete.
    virtual void close() { setParsing(false); }

    // root() is for renderers that are being laid out or painted; any other may be unlinked, and asks findRoot().
    RenderRoot* root() const;
    RenderRoot* findRoot() const;
    // The renderer itself if there is none. That of a positioned renderer is otherwise always a flow.
    RenderObject* containingBlock() const;
    // The renderer to which xPos() and yPos() are relative; may be null.
    RenderObject* container() const;
    // Whether the renderer is a table cell or lies inside one.
    bool inTableCell() const;

    // Kinds.
    virtual const char* renderName() const { return "RenderObject"; }
    virtual bool childrenInline() const { return false; }
    virtual bool isRendered() const { return false; }
    virtual bool isFlow() const { return false; }
    virtual bool isListItem() const { return false; }
    virtual bool isListMarker() const { return false; }
    virtual bool isRoot() const { return false; }
    virtual bool isBR() const { return false; }
    virtual bool isHtml() const { return false; }
    virtual bool isBody() const { return false; }
    virtual bool isTable() const { return false; }
    virtual bool isTableSection() const { return false; }
    virtual bool isTableRow() const { return false; }
    virtual bool isTableCell() const { return false; }
    virtual bool isTableCol() const { return false; }
    virtual bool isTableCaption() const { return false; }
    virtual bool isWidget() const { return false; }
    virtual bool isFormElement() const { return false; }
    virtual bool isFrameSet() const { return false; }
    virtual bool isFrame() const { return false; }
    // A part of an inline element that a block splits, which lacks the element's left or right edge.
    virtual bool continuesBefore() const { return false; }
    virtual bool continuesAfter() const { return false; }
    // The renderers of an element that begin and end its content: other than this one when a block splits it.
    virtual const RenderObject* leadingPart() const { return this; }
    virtual const RenderObject* trailingPart() const { return this; }
    // What the inline elements that this box begins or ends on a line add before or after it: their margins, borders
    // and padding, which a text takes room for in its pieces. `preferred` counts a percentage padding as nothing.
    int inlineEdgeBefore(bool preferred = false) const;
    int inlineEdgeAfter(bool preferred = false) const;

    // State.
    bool layouted() const { return m_layouted; }
    void setLayouted(bool layouted = true)
    {
        ++s_shapeChanges;
        if (layouted)
            forgetMarks();
        m_layouted = layouted;
        m_paintExtentKnown = false;
        m_rowsMeasured = false;
        m_rightEdgeKnown = false;
        m_hitBoundsKnown = false;
    }
    bool minMaxKnown() const { return m_minMaxKnown; }
    void setMinMaxKnown(bool known = true)
    {
        if (known)
            forgetMarks();
        m_minMaxKnown = known;
    }
    // Whether the hit test's index may keep what it has measured of the content in the box: it may until the next
    // setLayouted() or setStyle(), as no change below the box comes without one, or until a layout that keeps the
    // content changes what it refers to.
    bool hitBoundsKnown() const { return m_hitBoundsKnown; }
    void setHitBoundsKnown(bool known = true) const
    {
        if (known)
            forgetMarks();
        m_hitBoundsKnown = known;
    }
    bool parsing() const { return m_parsing; } // Children may still arrive.
    void setParsing(bool parsing = true) { m_parsing = parsing; }
    bool isFloating() const { return m_floating; }
    void setFloating(bool floating = true) { m_floating = floating; }
    bool isPositioned() const { return m_positioned; } // Absolute or fixed.
    void setPositioned(bool positioned = true) { m_positioned = positioned; }
    bool isRelPositioned() const { return m_relPositioned; }
    void setRelPositioned(bool positioned = true) { m_relPositioned = positioned; }
    bool containsPositioned() const { return m_containsPositioned; }
    void setContainsPositioned(bool contains);
    bool hasSpecialObjects() const { return m_hasDecorations; } // A background or a border.
    void setSpecialObjects(bool has = true) { m_hasDecorations = has; }
    bool isAnonymousBox() const { return m_anonymous; }
    void setIsAnonymousBox(bool anonymous) { m_anonymous = anonymous; }
    bool isVisible() const { return m_visible; }
    bool isText() const { return m_text; }
    void setRenderText() { m_text = true; }
    bool isInline() const { return m_inline; }
    void setInline(bool isInline)
    {
        ++s_shapeChanges;
        m_inline = isInline;
    }
    bool isReplaced() const { return m_replaced; }
    void setReplaced(bool replaced)
    {
        ++s_shapeChanges;
        m_replaced = replaced;
    }
    bool containsWidget() const { return m_containsWidget; }
    void setContainsWidget(bool contains = true) { m_containsWidget = contains; }
    bool isHidden() const { return m_floating || m_positioned; } // Out of the normal flow.
    // A text or an inline element: it has no rectangle of its own, but runs along the lines of its block.
    bool isInlineContent() const { return m_inline && !m_replaced; }
    // Sits beside the floats before it rather than under them: every table, and what the flow mode asks for.
    bool flowsAroundFloats() const { return isTable() || m_style->flowAroundFloats(); }

    RenderStyle* style() const { return m_style; }
    virtual void setStyle(RenderStyle* style);

    // Marking and layout.
    void updateSize();
    void updateHeight();
    // Clears layouted() up to the first ancestor on which it is clear already; asks for no layout.
    void invalidateLayout();
    // For a layout that reads the height of the view: the renderer is then marked whenever that height changes.
    void setDependsOnViewHeight();
    bool dependsOnViewHeight() const { return m_dependsOnViewHeight; }

    virtual void calcMinMaxWidth() {}
    virtual void calcWidth() {}
    virtual void calcVerticalMargins() {}
    virtual void layout() = 0;
    virtual void setTable(RenderTable*) {}

    // Floats and positioned boxes.
    virtual bool containsSpecial() const { return false; }
    virtual bool hasOverhangingFloats() const { return false; }
    void removeFromSpecialObjects();

    // Lines.
    virtual int lineHeight() const;
    virtual int baselinePosition() const;
    virtual VerticalPosition verticalPositionHint() const;
    // How far vertical-align puts this renderer's baseline below its parent's.
    int baselineShift() const;
    VerticalPosition contentPositionHint() const;
    virtual int length() const { return 1; }
    virtual void position(int x, int y, int from, int len, int width, bool reverse, bool firstLine);

    // Geometry. Sizes are those of the border box.
    virtual int xPos() const { return 0; }
    virtual int yPos() const { return 0; }
    virtual int width() const { return 0; }
    virtual int height() const { return 0; }
    virtual void setPos(int, int) {}
    virtual void setWidth(int) {}
    virtual void setHeight(int) {}
    QSize size() const { return { width(), height() }; }
    void setSize(int width, int height);
    virtual int minWidth() const { return 0; }
    virtual int maxWidth() const { return 0; }
    virtual int intrinsicWidth() const { return 0; }
    virtual int intrinsicHeight() const { return 0; }
    virtual int contentWidth() const { return 0; }
    virtual int contentHeight() const { return 0; }
    QSize contentSize() const { return { contentWidth(), contentHeight() }; }
    QSize contentOffset() const { return { borderLeft() + paddingLeft(), borderTop() + paddingTop() }; }
    // The pixel of the content nearest to a point measured from the corner of the box: one on the border or the
    // padding counts as on the content's edge.
    QPoint nearestContentPixel(int64_t x, int64_t y) const;
    QSize paddingSize() const;
    virtual int containingBlockWidth() const { return containingBlock()->contentWidth(); }
    int containingBlockHeight() const { return containingBlock()->contentHeight(); }
    QSize containingBlockSize() const;
    virtual int lowestPosition() const { return 0; }
    virtual int rightmostPosition() const { return 0; }

    virtual int marginTop() const { return 0; }
    virtual int marginBottom() const { return 0; }
    virtual int marginLeft() const { return 0; }
    virtual int marginRight() const { return 0; }
    int borderTop() const { return m_style->borderTopWidth(); }
    int borderBottom() const { return m_style->borderBottomWidth(); }
    int borderLeft() const { return m_style->borderLeftWidth(); }
    int borderRight() const { return m_style->borderRightWidth(); }
    int paddingTop() const { return resolvePadding(m_style->paddingTop()); }
    int paddingBottom() const { return resolvePadding(m_style->paddingBottom()); }
    int paddingLeft() const { return resolvePadding(m_style->paddingLeft()); }
    int paddingRight() const { return resolvePadding(m_style->paddingRight()); }
    int borderAndPaddingWidth() const;
    int borderAndPaddingHeight() const;

    // In document coordinates. False, with 0 and 0, when the renderer is not under a root.
    virtual bool absolutePosition(int& x, int& y, bool fixed = false) const;
    // Whether (x, y) is in the box when its top left corner is at (tx, ty).
    virtual bool containsPoint(int x, int y, int tx, int ty) const;
    // A rectangle outside which containsPoint() is false for the same corner.
    virtual QRect containsPointBounds(int tx, int ty) const { return { tx, ty, width(), height() }; }
    // The visible part of the document; empty when the renderer is not under a root.
    virtual QRect viewRect() const;

    // Painting.
    virtual void print(QPainter* p, int x, int y, int w, int h, int tx, int ty);
    virtual void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty);
    virtual void printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty);
    // The rows that print() may touch, relative to its `ty`.
    virtual Extent paintExtent() const { return {}; }
    virtual void updatePaintExtent() {}
    virtual void repaint();
    // The rectangle is relative to the renderer.
    virtual void repaintRectangle(int x, int y, int w, int h);
    // The widest outline of the inline elements that hold this renderer, on the way up to its block.
    int enclosingOutlineWidth() const;
    // Each step up from an inline element to the one around it, to find the outlines there, counts once, so that
    // tests can tell how the work grows with the nesting.
    static uint64_t outlineSteps() { return s_outlineSteps; }
    // Where an outline of the given width is drawn, which is all that a change of the outline alone repaints.
    virtual void repaintOutline(int width);
    // The ring of that width around the box, which is relative to the renderer.
    void repaintOutlineAround(const QRect& box, int width);
    // Every row, across the document, that the painting of this renderer and the inline boxes around it may touch.
    void repaintPaintedRows();

    // `begin` and `end` tell whether this piece of the box has its left and its right edge.
    static void printBorder(
        QPainter* p, int tx, int ty, int w, int h, const RenderStyle* style, bool begin = true, bool end = true);
    static void printOutline(QPainter* p, int tx, int ty, int w, int h, const RenderStyle* style);
    // A picture or a float in a link, or in another inline element, is drawn with that element's outline around it:
    // the element may have no text of its own to draw it around.
    bool drawsEnclosingOutlines() const { return (isReplaced() || isFloating()) && enclosingOutlineWidth() > 0; }
    // One side, given by its outer edge. `sb1` and `sb2` ask for a mitre at its start and its end, where it meets sides
    // of the widths `adjbw1` and `adjbw2`.
    static void drawBorder(QPainter* p, int x1, int y1, int x2, int y2, int width, BorderSide side, QColor color,
        const QColor& textColor, EBorderStyle style, bool sb1, bool sb2, int adjbw1, int adjbw2,
        bool invalidIsInvert = false);

    // Selection and caret.
    virtual SelectionState selectionState() const { return SelectionNone; }
    virtual void setSelectionState(SelectionState) {}
    virtual void selectionStartEnd(int& start, int& end) const;
    virtual void cursorPos(int offset, int& x, int& y, int& height) const;

    virtual void printTree(int indent = 0) const;

protected:
    // Call after one use of an image (background, picture, marker) has changed from `old` to `image`. The renderer
    // stays a client of `old` for as long as usesImage() reports another use of it.
    void imageUseChanged(CachedImage* old, CachedImage* image);
    virtual bool usesImage(const CachedImage* image) const;

    bool paintExtentKnown() const { return m_paintExtentKnown; }
    void setPaintExtentKnown()
    {
        forgetMarks();
        m_paintExtentKnown = true;
        m_rowsMeasured = true;
    }
    // Whether what a box keeps of how far right its content reaches still holds: it does until setLayouted().
    bool rightEdgeKnown() const { return m_rightEdgeKnown; }
    void setRightEdgeKnown() const
    {
        forgetMarks();
        m_rightEdgeKnown = true;
    }

    // Whether taking this style in place of the present one changes only what is painted, so that no box moves.
    bool onlyPaintsWith(const RenderStyle& style) const;

    static void noteShapeChange() { ++s_shapeChanges; }
    static void noteOutlineStep() { ++s_outlineSteps; }

private:
    int resolvePadding(Length padding) const
    {
        return padding.isPercent() ? percentPadding(padding) : padding.minWidth(0);
    }
    int percentPadding(Length padding) const;
    void markUpwards(bool widthsToo);
    bool keepsLayoutOnRestyle() const;
    void repaintRestyled(const RenderStyle& old);
    bool isTooDeepFor(const RenderObject* child) const;
    // How many renderers, this one included, lie on the way to the top of its tree, and whether a table cell is among
    // them. A renderer in the document keeps its place until a renderer leaves its parent.
    struct Place {
        int depth = 0;
        bool inTableCell = false;
        bool inDocument = false;
    };
    Place place() const;

    Ref<RenderStyle> m_style;
    RenderObject* m_parent = nullptr;
    RenderObject* m_previous = nullptr;
    RenderObject* m_next = nullptr;

    bool m_layouted : 1 = false;
    bool m_parsing : 1 = false;
    bool m_minMaxKnown : 1 = false;
    bool m_floating : 1 = false;
    bool m_positioned : 1 = false;
    bool m_containsPositioned : 1 = false;
    bool m_relPositioned : 1 = false;
    bool m_hasDecorations : 1 = false;
    bool m_anonymous : 1 = false;
    bool m_visible : 1 = true;
    bool m_text : 1 = false;
    bool m_inline : 1 = true;
    bool m_replaced : 1 = false;
    bool m_containsWidget : 1 = false;
    bool m_paintExtentKnown : 1 = false;
    // Where the content was when the extent was last measured still holds: until setLayouted(), also when a new
    // outline has the extent measured again.
    bool m_rowsMeasured : 1 = false;
    mutable bool m_rightEdgeKnown : 1 = false;
    mutable bool m_hitBoundsKnown : 1 = false;
    bool m_dependsOnViewHeight : 1 = false;
    bool m_leavingWithTree : 1 = false;
    // Whether the climb that marked this renderer in m_markedIn also cleared the preferred widths on the way.
    bool m_markedWidths : 1 = false;
    mutable bool m_inTableCell : 1 = false;
    mutable int m_depth = 0;
    mutable uint64_t m_placeKnownAt = 0;
    // The round of marking in which this renderer and every ancestor up to the root were last marked.
    uint64_t m_markedIn = 0;

    static inline uint64_t s_layoutMarks = 0;
    static inline uint64_t s_shapeChanges = 0;
    static inline uint64_t s_markRound = 1;
    static inline uint64_t s_treeMoves = 1;
    static inline uint64_t s_outlineSteps = 0;
};

} // namespace mirel

// A consistency check of the render tree: it warns, and the operation goes on.
#define RENDER_CHECK(condition)                                                                                        \
    ((condition) ? void() : qWarning("ASSERT: \"%s\" in %s (%d)", #condition, __FILE__, __LINE__))
