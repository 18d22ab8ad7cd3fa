// The renderer of a text node. It has no box: inline layout cuts it into pieces, one for each run on a line. Offsets
// count from the start of the node's text.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/textmetrics.h"

#include <QMargins>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace DOM {
class DOMStringImpl;
enum class SelectionPoint : uint8_t;
} // namespace DOM

namespace mirel {

class TextMetrics;

// One painted piece of a text: its characters, and their place in the containing block.
struct TextSlave {
    int from;
    int length;
    int x;
    int y; // The top of the font's box.
    int width;
    bool reversed;
    bool firstLine;
    // The rows of the whole line that the piece stands on, which a taller image or box on it may make higher than the
    // text's own; empty until line layout gives them.
    Extent line {};

    int end() const { return from + length; }
};

class RenderText : public RenderObject {
public:
    explicit RenderText(DOM::DOMStringImpl* text);
    ~RenderText() override;

    const char* renderName() const override { return "RenderText"; }
    bool isRendered() const override { return true; }
    void setStyle(RenderStyle* style) override;
    void detach() override;

    // The characters as they are shown, after text-transform and with their white space collapsed as the style says
    // (CSS 2.1, 16.6.1). Offsets into them are not those of the node's text: see sourceOffset() and shownOffset().
    void setText(DOM::DOMStringImpl* text);
    QStringView text() const;
    // The string that text() views. While it is the same object, the text shows the same characters from the same
    // offsets of the node's text.
    DOM::DOMStringImpl* shownString() const { return m_shown.get(); }
    int length() const final;
    int sourceOffset(int shown) const;
    int shownOffset(int source) const;
    // What is around the text has changed: its style, its neighbours in the lines, or the ends of the elements that
    // hold it. What it shows and the room that it takes are reckoned again. The one way to mark a text for measuring.
    void surroundingsChanged();
    // The texts that a change to the children of `container` concerns, between `previous` and `next`, where
    // `inserted` (or nothing) now stands: those at the inner ends of the two (past the floats and positioned boxes
    // beside them), which take room for the edges of the elements that they begin or end, and the first of `inserted`
    // and from `next` on (from the end of `container` on when nothing follows in it), whose leading spaces may now
    // collapse or show.
    static void spliced(RenderObject& container, RenderObject* previous, RenderObject* inserted, RenderObject* next);
    // The steps that texts have taken up to the inline elements around them, for all texts so far.
    static uint64_t enclosingSteps() { return s_enclosingSteps; }

    // The first letter of an element with such a style is shown by an inline flow just before the text, which the text
    // owns. What the text shows itself begins at start().
    void updateFirstLetter();
    void dropFirstLetter();
    int start() const { return m_start; }

    // Breaking. Unless the text is preformatted, line feeds and tabs are spaces.
    bool isPreformatted() const { return style()->whiteSpace() == EWhiteSpace::Pre; }
    // Neither its spaces nor its ends are places to break a line.
    bool isUnbroken() const { return style()->whiteSpace() != EWhiteSpace::Normal; }
    bool isForcedBreak(int pos) const;
    bool isDroppableSpace(int pos) const;
    // The first place from `pos` on where a line may end, or length().
    int nextBreak(int pos) const;
    // Steps over both halves of a surrogate pair.
    int nextCharacter(int pos) const;
    // Steps over the character at `pos` and what is drawn with it (`isDrawnWithCharacterBefore`).
    int nextLetter(int pos) const;
    bool hasBidiText() const { return m_hasBidiText; }

    // Measuring. At the ends of an inline element, widths include its margin, border and padding; the preferred
    // widths leave a percentage padding out, since it is of the width that they go to find.
    const TextMetrics& metrics(bool firstLine) const { return lineStyle(firstLine)->metrics(); }
    const QFont& font() const { return style()->font(); }
    virtual int width(int from, int len, bool firstLine, bool preferred = false) const;
    int lineHeight(bool firstLine) const;
    int lineHeight() const override { return lineHeight(false); }
    // The room above the glyphs in a line of lineHeight(firstLine); negative when the line is lower than the font.
    int halfLeading(bool firstLine) const;
    // How far the baseline of the glyphs lies below the top of a line of lineHeight(firstLine).
    int baselineInLine(bool firstLine) const;
    VerticalPosition verticalPositionHint() const override;
    int marginLeft() const override { return style()->marginLeft().minWidth(0); }
    int marginRight() const override { return style()->marginRight().minWidth(0); }

    void calcMinMaxWidth() override;
    int minWidth() const override { return m_minWidth; }
    int maxWidth() const override { return m_maxWidth; }
    // These are known along with the preferred widths.
    bool hasBreakableChar() const { return m_hasBreakableChar; }
    bool hasForcedBreak() const { return m_hasForcedBreak; }
    int widthBeforeForcedBreaks() const;
    int widthAfterForcedBreaks() const;
    // The words at the ends, which join those of the texts beside them unless a space parts them.
    int firstWordWidth() const { return m_firstWordWidth; }
    int lastWordWidth() const { return m_lastWordWidth; }
    bool beginsWithBreak() const { return m_beginsWithBreak; }
    bool endsWithBreak() const { return m_endsWithBreak; }

    // Where a piece's padding box begins in the strip that an element's background image is placed in, and the
    // strip's length; a length of 0 when no image is drawn.
    struct BackgroundStrip {
        int offset = 0;
        int length = 0;
    };
    // The same for the part of an inline element's box behind a box that stands on its line, such as an image or a
    // form control inside it.
    static BackgroundStrip boxBackgroundStrip(const RenderObject* element, const RenderObject* box);
    // Line layout has placed a box, which takes its part of the strips of the elements around it.
    static void boxPlaced() { ++s_slaveGeneration; }

    // The pieces, from top to bottom and within a line from left to right.
    void layout() override;
    void position(int x, int y, int from, int len, int width, bool reverse, bool firstLine) override;
    void deleteSlaves()
    {
        m_lines.clear();
        ++s_slaveGeneration;
    }
    std::span<const TextSlave> slaves() const { return m_lines; }
    // Line layout tells the pieces that it has just placed, from `first` on, the rows of their line.
    void setLineOfPieces(size_t first, Extent line);

    // Relative to the containing block: the first piece, and the left edge of the leftmost one.
    int xPos() const override { return m_lines.empty() ? 0 : m_lines.front().x; }
    int yPos() const override { return m_lines.empty() ? 0 : m_lines.front().y; }
    int minXPos() const;
    // Where the rightmost piece ends, with what an inline element that ends there adds.
    int maxXPos() const;
    int width() const override;
    int height() const override;
    bool absolutePosition(int& x, int& y, bool fixed = false) const override;

    // (tx, ty) is the position of the containing block.
    bool checkPoint(int x, int y, int tx, int ty) const;
    // A rectangle outside which checkPoint() is false for the same origin; empty when it always is.
    QRect checkPointBounds(int tx, int ty) const;
    DOM::SelectionPoint checkSelectionPoint(int x, int y, int tx, int ty, int& offset) const;
    void cursorPos(int offset, int& x, int& y, int& height) const override;
    // The document position of the piece that holds the character.
    void posOfChar(int offset, int& x, int& y) const;
    // In document coordinates, on the row of the character at `from`: from the edge at which it begins to the edge at
    // which the characters before `to` end, within the piece that holds it. Right-to-left pieces begin at their right.
    // Null when no piece holds it.
    QLine stretchOfChars(int from, int to) const;
    SelectionState selectionState() const override { return m_selectionState; }
    // Gives the first letter, where it has one of its own, the same state.
    void setSelectionState(SelectionState state) override;
    RenderText* firstLetterText() const;

    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    Extent paintExtent() const override;
    void repaintOutline(int width) override;
    void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain) override;

private:
    // Where a line might end, counting the spaces of preformatted text too.
    int nextOpportunity(int pos) const;
    void transformText();
    void applyWhiteSpace();
    bool followsCollapsibleSpace() const;
    // The texts from `leaf` on in the lines, past floats and positioned boxes, whose leading spaces may now collapse
    // or show.
    static void leadingSpacesMayChangeFrom(RenderObject* leaf);
    // Whether the text begins with a space that collapses into one that ends the text before it in its lines, and
    // shows without it. Returns whether what it shows has changed.
    bool updateLeadingSpace();
    void neighbourEdgesMayChange();
    // The column at which the text begins in its line, as preformatted tabs count it: the characters shown since the
    // last line feed before it in its lines, or since a text with tabs that holds its own column.
    int columnBefore() const;
    bool countsTabColumn() const;
    // Gives a preformatted text with tabs its column anew. Returns whether what it shows has changed.
    bool updateTabColumn();
    // The texts from `leaf` on to the end of its line, whose tabs may now stop elsewhere.
    static void tabColumnsMayChangeFrom(RenderObject* leaf);
    bool isFirstContent() const;
    QPoint firstLetterOffset() const;
    const RenderStyle* lineStyle(bool firstLine) const;

    bool inInlineElement() const { return parent() && parent()->isInlineContent(); }
    bool opensElement(int from) const;
    bool closesElement(int to) const;
    bool beginsAt(int from) const;
    bool reachesEnd(int to) const;
    int leftEdge(int from, bool preferred = false) const;
    int rightEdge(int to, bool preferred = false) const;
    // The letters beyond the characters from `from` to `to` that the first and last of them join, in this text or in
    // the texts before and after it in the line, across the ends of inline elements.
    TextMetrics::Neighbours joinedNeighbours(int from, int to) const;

    // The pieces that meet the band, if each covers the rows `reach` around its y.
    std::span<const TextSlave> slavesIn(Extent band, Extent reach) const;
    // The rows of a piece's line that the text takes, its leading above and below the glyphs included: where the
    // pointer meets the text. A piece's y is the top of its glyphs.
    Extent lineRowsOf(const TextSlave& slave) const;
    const TextSlave* findTextSlave(int offset) const;
    // Also a reversed piece, where findTextSlave() resolves none.
    const TextSlave* pieceHolding(int offset) const;
    int offsetAt(const TextSlave& slave, int x) const;
    int widthUpTo(const TextSlave& slave, int offset) const;

    // An inline element that holds the text, on the way up to its block, and whether the text stands at its start and
    // at its end. The text's own parent is given by the text itself, whose style it shares: `box` tells its margins,
    // borders and padding, as the text reserves them in its pieces.
    struct EnclosingElement {
        const RenderObject* element;
        const RenderObject* box;
        bool atStart;
        bool atEnd;
    };
    using EnclosingElements = QVarLengthArray<EnclosingElement, 4>;
    // Innermost first.
    EnclosingElements enclosingElements() const;
    bool opens(const EnclosingElement& element, const TextSlave& slave) const
    {
        return element.atStart && beginsAt(slave.from);
    }
    bool closes(const EnclosingElement& element, const TextSlave& slave) const
    {
        return element.atEnd && reachesEnd(slave.end());
    }
    // The rows that the pointer meets: those of the line, and those that the piece and the boxes of its elements are
    // painted on where they reach past a line lower than the font.
    Extent hitRowsOf(const TextSlave& slave) const;
    Extent boxRowsOf(bool firstLine) const;
    // How far the padding box of `elements[index]` reaches out to the left and right of a piece: past the piece, its
    // own padding where it begins or ends, and the edges of the elements within it that begin or end there.
    QMargins reachOf(std::span<const EnclosingElement> elements, size_t index, const TextSlave& slave) const;
    int paddingBoxWidth(std::span<const EnclosingElement> elements, size_t index, const TextSlave& slave) const;

    BackgroundStrip backgroundStrip(
        std::span<const EnclosingElement> elements, size_t index, const TextSlave& first) const;
    static void measureBackgroundStrip(const RenderObject* element);

    Extent paintReach() const;
    int paintSides() const;
    void printSlave(QPainter* p, const TextSlave& slave, const QRect& area, QPoint origin,
        std::span<const EnclosingElement> elements, std::span<const BackgroundStrip> strips) const;
    void printElementBox(QPainter* p, std::span<const EnclosingElement> elements, size_t index, const TextSlave& slave,
        const QRect& font, const BackgroundStrip& strip) const;
    void printSelection(QPainter* p, const TextSlave& slave, const QRect& box, const QColor& color) const;
    void printOutlines(
        QPainter* p, std::span<const TextSlave> slaves, int tx, int ty, const RenderStyle* outlined) const;

    Ref<DOM::DOMStringImpl> m_source;
    Ref<DOM::DOMStringImpl> m_shown;
    // For each character shown, and for the end, its offset in the source; empty when the two are alike, or when each
    // character shown stands where its source does (m_offsetsHeldInText).
    std::vector<int> m_sourceOffsets;
    // Most texts make one piece, which then takes no memory of its own to make and to free.
    QVarLengthArray<TextSlave, 1> m_lines;
    WeakPtr<RenderObject> m_firstLetter;
    int m_start = 0;
    // Where a preformatted text with tabs begins within a tab stop of its line.
    int m_tabColumn = 0;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    int m_firstWordWidth = 0;
    int m_lastWordWidth = 0;
    SelectionState m_selectionState = SelectionNone;
    // For each element around the text whose background image is drawn: where this text's first piece begins in the
    // element's strip, and the strip's length, measured from the pieces of all the texts inside it as they stood at
    // `generation`.
    struct MeasuredStrip {
        const RenderObject* element;
        BackgroundStrip strip;
        uint64_t generation;
    };
    mutable std::vector<MeasuredStrip> m_strips;
    // The same for the boxes on the lines of the elements measured at `s_boxStripsGeneration`, by element and box;
    // an element measured without such boxes is there with a null box.
    struct BoxStripKey {
        const RenderObject* element;
        const RenderObject* box;
        bool operator==(const BoxStripKey&) const = default;
    };
    struct BoxStripHash {
        size_t operator()(const BoxStripKey& key) const
        {
            return std::hash<const void*>()(key.element) ^ (std::hash<const void*>()(key.box) << 1);
        }
    };
    static inline std::unordered_map<BoxStripKey, BackgroundStrip, BoxStripHash> s_boxStrips;
    static inline uint64_t s_boxStripsGeneration = 0;
    // Counts the changes to the pieces of all texts and to the places of the boxes on lines, so that a strip is
    // measured again once one changes.
    static inline uint64_t s_slaveGeneration = 1;
    static inline uint64_t s_enclosingSteps = 0;
    bool m_hasBidiText : 1 = false;
    bool m_hasTabs : 1 = false;
    bool m_hasBreakableChar : 1 = false;
    bool m_hasForcedBreak : 1 = false;
    bool m_dropsLeadingSpace : 1 = false;
    bool m_beginsWithBreak : 1 = false;
    bool m_endsWithBreak : 1 = false;
    // The offsets are those of the source, held within the text as a table of them would hold them.
    bool m_offsetsHeldInText : 1 = false;
};

} // namespace mirel
