// The renderer of block and inline elements. A block holds either lines of inline content or a stack of blocks, and
// keeps the floats and positioned boxes that concern it in its list of special objects.
#pragma once

#include "mirel/rendering/renderbox.h"

#include <QPoint>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace mirel {

struct FloatReach;
struct SpecialObjects;

class RenderFlow : public RenderBox {
public:
    RenderFlow();
    ~RenderFlow() override;

    const char* renderName() const override;
    bool isFlow() const override { return true; }
    bool isRendered() const override { return true; }
    bool childrenInline() const override { return m_childrenInline; }
    // A block whose containing block leaves it no width lays out none of its content.
    bool hasNoRoom() const { return m_layoutWidth <= 0 && !isPositioned() && !isInlineContent() && !isTable(); }

    // That of the element; the stack of a split inline element takes its stackStyle().
    void setStyle(RenderStyle* style) override;
    // Where blocks and inline content meet, the latter goes into anonymous blocks. Those go when they become empty.
    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;
    void removeChild(RenderObject* oldChild) override;
    void close() override;
    // Whether the last child is an anonymous block, which takes the inline content that is appended.
    bool haveAnonymousBox() const;
    void detach() override;

    // An inline element that holds a block (CSS 2.1, 9.2.1.1; renderflow_split.cpp). Its renderer stacks the blocks,
    // as a block that paints nothing of its own; the inline content before the first of them and after the last runs
    // in the lines around it, in two more inline renderers of the element, its head and its tail. The head lacks the
    // element's right edge and the tail its left one.
    bool isSplitInline() const;
    RenderFlow* head() const { return m_head; }
    RenderFlow* tail() const { return m_tail; }
    // For a head or a tail: the renderer that stacks the blocks.
    RenderFlow* splitOwner() const { return m_owner; }
    bool holds(RenderObject* descendant) const override;
    const RenderObject* leadingPart() const override { return m_head ? m_head : this; }
    const RenderObject* trailingPart() const override { return m_tail ? m_tail : this; }
    bool continuesBefore() const override { return m_owner && m_owner->m_tail == this; }
    bool continuesAfter() const override { return m_owner && m_owner->m_head == this; }

    // A fixed width counts, except in a cell or a table.
    void calcMinMaxWidth() override;
    // Keeps the content as it is if the flow is layouted() and has the width that it had last time, or lines that the
    // new width breaks and places as they are.
    void layout() override;
    int lowestPosition() const override;
    int rightmostPosition() const override;
    bool containsPoint(int x, int y, int tx, int ty) const override;
    // What the box of an inline element adds to the rows that a text inside it may touch: how far its top lies above
    // the text's baseline, and its bottom below the text's ascent. Those of nested elements add up where no box has an
    // edge on the wrong side of the baseline.
    struct EnclosingReach {
        int top;
        int belowAscent;
        bool addsUp;
        int outline; // The widest outline of the box and those around it.
        int sides; // What the margins, borders and padding of the box and those around it add to either side at most.

        EnclosingReach with(const EnclosingReach& outer) const
        {
            return { std::min(top, outer.top), std::max(belowAscent, outer.belowAscent), addsUp && outer.addsUp,
                std::max(outline, outer.outline), saturate(int64_t { sides } + outer.sides) };
        }
    };
    static EnclosingReach reachOfBox(const RenderObject& box);
    // This element's box with those of the inline elements around it. Kept while no layout, style or list of
    // children changes, nor the fonts: the texts of deeply nested elements would each climb the whole chain again.
    EnclosingReach enclosingReach() const;
    // Asked for while a line is aligned, and kept for that line: each text asks for the whole chain of the elements
    // around it, which deeply nested elements would climb again for each. The next line may find another, since the
    // flow's own height, which grows with its lines, can take part.
    VerticalPosition verticalPositionHint() const override;
    // The rows that the borders and padding of this element's box and those of the inline elements around it cover,
    // each box as high as its own font, relative to the baseline of a text inside, on the first line or another; empty
    // where none covers a row. Kept as enclosingReach() is: each hit test of the texts of deeply nested elements would
    // climb the whole chain again.
    Extent enclosingRows(bool firstLine) const;
    // Those of one box.
    static Extent rowsOfBox(const RenderObject& box, bool firstLine);
    // The boxes measured for rowsOfBox() so far, so that tests can tell how the work grows.
    static uint64_t boxRowsMeasured() { return s_boxRowsMeasured; }

    // Each layout of a block's lines counts once, so that tests can tell how much a change lays out again.
    static uint64_t lineLayouts() { return s_lineLayouts; }

    // The leaves of the inline content: texts that have characters, replaced boxes, floats and positioned boxes.
    RenderObject* first() const;
    RenderObject* next(const RenderObject* current) const;

    // (tx, ty) already includes the relative offset.
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void printTree(int indent = 0) const override;

    // Special objects.
    bool containsSpecial() const override { return m_special != nullptr; }
    bool hasOverhangingFloats() const override { return floatBottom() > m_height; }
    void removeSpecialObject(RenderObject* object);
    // Has a positioned box laid out and painted by its containing block.
    static void insertPositioned(RenderObject* box);
    // Lays out a float of this flow. It gets its place from the next positionNewFloats().
    void insertFloat(RenderObject* box);
    void positionNewFloats();
    // For a float or a positioned box that stands in the inline content.
    void specialHandler(RenderObject* box);
    void closeParagraph() { positionNewFloats(); }
    // The edges of the content; on the first line, with the indent.
    int leftOffset() const;
    int rightOffset() const;
    // The room between the floats at the height `y`; at least 0.
    virtual int lineWidth(int y) const;
    int leftOffset(int y) const;
    int rightOffset(int y) const;
    // From other edges than the content's. `heightRemaining` gets the distance to the next end of a float, or 1.
    int leftRelOffset(int y, int fixedOffset, int* heightRemaining = nullptr) const;
    int rightRelOffset(int y, int fixedOffset, int* heightRemaining = nullptr) const;
    // Where a float that leads this flow's content would lie at the height `y`: beside the floats that reach in from
    // around the flow, before this flow has placed any of its own, and of those only the ones that had been placed
    // when `outerFloatCounts()` was taken.
    int xForLeadingFloat(const RenderObject* box, int y, const std::vector<size_t>& counts) const;
    // How many floats each flow around this one has placed or taken in so far, from the parent out.
    std::vector<size_t> outerFloatCounts() const;
    // As of the last layout of the lines.
    int firstLineTop() const { return m_firstLineTop; }
    int floatBottom() const;
    int leftBottom() const;
    int rightBottom() const;

    // What printSpecialObjects() paints over the whole height of the flow, in the order it paints it.
    std::vector<RenderObject*> paintedSpecialObjects() const;
    // Whether the float, which hangs out of this flow, is painted by the flow around it instead.
    bool leavesToParent(const RenderObject* box) const;
    // When a positioned box whose containing block this flow is came, counted from the first: of those of one
    // z-index, the later is painted later.
    unsigned positionedSequence(const RenderObject* box) const;

protected:
    // From here on the flow stacks its children, and an inline flow is a block.
    void makeChildrenNonInline();
    void takeOutOfLines(RenderObject* block);
    int naturalHeight() const { return m_naturalHeight; }

    // The children in the normal flow and measureSpecialObjects().
    Extent measureContents() override;
    // Must have run since the last layout for printSpecialObjects() to paint anything.
    Extent measureSpecialObjects();
    void layoutSpecialObjects();
    void printSpecialObjects(QPainter* p, int x, int y, int w, int h, int tx, int ty);
    // The floats of children that reach below them (included in printSpecialObjects()), or the list markers beside
    // floats that were taken along with them.
    void printHangingFloats(QPainter* p, int x, int y, int w, int h, int tx, int ty, bool listMarkers);
    // Those whose containing block this flow is, in painting order.
    std::vector<RenderObject*> ownSpecialObjects() const;
    void setRelativeReach(QPoint reach) { m_relativeReach = reach; }
    // Takes in what `child`, laid out and placed, and what is moved inside it reach by relative positioning.
    void noteRelativeReach(const RenderObject* child);

private:
    friend class LineLayout;

    struct Room {
        int left;
        int right;
        int bottom = maxCoordinate; // Where the first of the floats at this height ends.

        int heightBelow(int y) const { return bottom == maxCoordinate ? 1 : saturate(bottom - y); }
    };
    struct MarginState;
    static constexpr int linesDependOnWidth = -1;

    // The anonymous blocks (renderflow_anonymous.cpp).
    void insertIntoFlow(RenderObject* newChild, RenderObject* beforeChild);
    void removeFromFlow(RenderObject* oldChild);
    void insertDirectly(RenderObject* newChild, RenderObject* beforeChild);
    void insertIntoLines(RenderObject* newChild, RenderObject* beforeChild);
    RenderObject* splitAnonymousBlock(RenderObject* block, RenderObject* at);
    bool leadsTheBlocks(const RenderObject* child) const;
    void setFloatsApart(RenderObject* block);
    void gatherLeadingLines();
    void rejoinLines(RenderObject* previous, RenderObject* next);
    RenderObject* joinLines(RenderObject* previous, RenderObject* next);
    bool hasStackedBlock() const;
    bool isStackedBlock(const RenderObject* child) const;

    // The parts of an inline element that holds a block (renderflow_split.cpp).
    void applyStyle(RenderStyle* style);
    static Ref<RenderStyle> stackStyle(const RenderStyle* element);
    void beginStack();
    void endStack();
    RenderStyle* elementStyle() const { return m_elementStyle ? m_elementStyle.get() : style(); }
    void insertIntoParts(RenderObject* newChild, RenderObject* beforeChild);
    void spreadEnds();
    void gatherEnds(bool head, bool tail);
    RenderFlow* makePart(bool head);
    void dropPart(RenderFlow* part);
    void rejoinParts();
    void partEmptied();

    // Widths.
    void calcBlockMinMaxWidth();
    void calcInlineMinMaxWidth();

    // Layout.
    void layoutContent();
    void insertPositionedDescendants();
    void layoutInlineChildren();
    void layoutBlockChildren(int formerFloatBottom);
    void layoutFloatingChild(RenderObject* child, const MarginState& margin);
    void layoutStackedChild(RenderObject* child, MarginState& margin);
    int xForChild(const RenderObject* child) const;
    bool linesHoldAtWidth() const;
    int rightmostEdge() const;
    static int reachOf(const RenderObject* box);
    int contentRightEdge() const;
    void measureLaidOutContent();
    int firstLineIndent() const;
    int textIndent() const; // Of the first line.

    // Floats.
    SpecialObjects& specialObjects();
    const RenderFlow* flowWithOuterFloats() const;
    void clearFloats(const RenderFlow* outer);
    void placeFloat(RenderObject* box);
    void addOverHangingFloats(RenderFlow* child);
    void takeHangingFloats(RenderFlow& child);
    void giveBackMarkers();
    void moveBelowFloats(EClear sides);
    FloatReach floatReach() const;
    Room narrowedByFloats(Room room, int y) const;
    // Whether a float here or in the flows around covers part of row y from `left` to `right`.
    bool floatsMeet(int left, int right, int y) const;
    Room lineRoom(int y) const;
    void moveTableBelowFloats(RenderObject* child);

    std::unique_ptr<SpecialObjects> m_special;
    // As of the last layout of the content: the flow's width and padding, and its height before the style had its say.
    int m_layoutWidth = -maxCoordinate - 1;
    int m_layoutPadding = 0; // Above and below; a percentage can change while the width does not.
    int m_naturalHeight = 0;
    // Of the lines as of the last layout: the room between the edges of the content past the first line, the left edge,
    // and how much narrower that room could be for the same lines; linesDependOnWidth if any width would change them.
    int m_layoutLineWidth = 0;
    int m_layoutLeftEdge = 0;
    int m_layoutIndent = 0; // Of a percentage only.
    int m_lineSlack = linesDependOnWidth;
    mutable int m_contentRightEdge = 0; // Of the lines or the stacked children, while rightEdgeKnown().
    // How far right and down, as of the last layout of the content, what relative positioning moves inside the flow
    // reaches from its origin: there it can still be scrolled to. 0 where nothing is moved out.
    QPoint m_relativeReach;
    bool m_childrenInline = true;
    bool m_firstLine = false;
    int m_firstLineTop = 0;
    // Of an inline element that holds a block: its head and tail, which lie in other flows; and theirs to it.
    RenderFlow* m_head = nullptr;
    RenderFlow* m_tail = nullptr;
    RenderFlow* m_owner = nullptr;
    Ref<RenderStyle> m_elementStyle; // Of a stack: the element's own, which its parts have.
    mutable EnclosingReach m_enclosingReach {};
    mutable uint64_t m_enclosingReachShapes = std::numeric_limits<uint64_t>::max(); // shapeChanges() when found
    mutable unsigned m_enclosingReachFonts = 0;
    mutable VerticalPosition m_lineHint;
    mutable uint64_t m_lineHintPass = std::numeric_limits<uint64_t>::max(); // s_lineHintPass when it was found
    mutable Extent m_enclosingRows[2];
    mutable uint64_t m_enclosingRowsShapes = std::numeric_limits<uint64_t>::max(); // shapeChanges() when found
    mutable unsigned m_enclosingRowsFonts = 0;

    static inline uint64_t s_lineLayouts = 0;
    static inline uint64_t s_boxRowsMeasured = 0;
    // Changes as each line is aligned.
    static inline uint64_t s_lineHintPass = 0;
};

} // namespace mirel
