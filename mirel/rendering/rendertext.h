// The renderer of a text node. It has no box: inline layout cuts it into pieces, one for each run on a line. Offsets
// count from the start of the node's text.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/rendering/renderobject.h"

#include <QStringView>

#include <cstdint>
#include <span>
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

    // The characters as they are shown, after text-transform.
    void setText(DOM::DOMStringImpl* text);
    QStringView text() const;
    int length() const final;

    // The first letter of an element with such a style is shown by an inline flow just before the text, which the text
    // owns. What the text shows itself begins at start().
    void updateFirstLetter();
    void dropFirstLetter();
    int start() const { return m_start; }

    // Breaking. Unless the text is preformatted, line feeds and tabs are spaces.
    bool isPreformatted() const { return style()->whiteSpace() == EWhiteSpace::Pre; }
    bool isForcedBreak(int pos) const;
    bool isDroppableSpace(int pos) const;
    // The first place from `pos` on where a line may end, or length().
    int nextBreak(int pos) const;
    // Steps over both halves of a surrogate pair.
    int nextCharacter(int pos) const;
    bool hasBidiText() const { return m_hasBidiText; }

    // Measuring. At the ends of an inline element, widths include its margin, border and padding.
    const TextMetrics& metrics(bool firstLine) const { return lineStyle(firstLine)->metrics(); }
    const QFont& font() const { return style()->font(); }
    virtual int width(int from, int len, bool firstLine) const;
    int lineHeight(bool firstLine) const;
    int lineHeight() const override { return lineHeight(false); }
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

    // The pieces, from top to bottom and within a line from left to right.
    void layout() override;
    void position(int x, int y, int from, int len, int width, bool reverse, bool firstLine) override;
    void deleteSlaves()
    {
        m_lines.clear();
        ++s_slaveGeneration;
    }
    std::span<const TextSlave> slaves() const { return m_lines; }

    // Relative to the containing block: the first piece, and the left edge of the leftmost one.
    int xPos() const override { return m_lines.empty() ? 0 : m_lines.front().x; }
    int yPos() const override { return m_lines.empty() ? 0 : m_lines.front().y; }
    int minXPos() const;
    int width() const override;
    int height() const override;
    bool absolutePosition(int& x, int& y, bool fixed = false) const override;

    // (tx, ty) is the position of the containing block.
    bool checkPoint(int x, int y, int tx, int ty) const;
    DOM::SelectionPoint checkSelectionPoint(int x, int y, int tx, int ty, int& offset) const;
    void cursorPos(int offset, int& x, int& y, int& height) const override;
    // The document position of the piece that holds the character.
    void posOfChar(int offset, int& x, int& y) const;
    SelectionState selectionState() const override { return m_selectionState; }
    void setSelectionState(SelectionState state) override;

    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    Extent paintExtent() const override;
    void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain) override;

private:
    // Where a line might end, counting the spaces of preformatted text too.
    int nextOpportunity(int pos) const;
    void transformText();
    bool isFirstContent() const;
    RenderText* firstLetterText() const;
    QPoint firstLetterOffset() const;
    const RenderStyle* lineStyle(bool firstLine) const;

    bool inInlineElement() const { return parent() && parent()->isInlineContent(); }
    bool opensElement(int from) const;
    bool closesElement(int to) const;
    int leftEdge(int from) const;
    int rightEdge(int to) const;

    // The pieces that meet the band, if each covers the rows `reach` around its y.
    std::span<const TextSlave> slavesIn(Extent band, Extent reach) const;
    const TextSlave* findTextSlave(int offset) const;
    int offsetAt(const TextSlave& slave, int x) const;
    int widthUpTo(const TextSlave& slave, int offset) const;

    // Where a piece's padding box begins in the strip that the parent's background image is placed in, and the
    // strip's length; a length of 0 when no image is drawn.
    struct BackgroundStrip {
        int offset = 0;
        int length = 0;
    };
    BackgroundStrip backgroundStrip(const TextSlave& first) const;
    void measureBackgroundStrips() const;
    int paddingBoxWidth(const TextSlave& slave) const;

    Extent paintReach() const;
    void printSlave(
        QPainter* p, const TextSlave& slave, const QRect& area, QPoint origin, const BackgroundStrip& strip) const;
    void printSlaveBox(QPainter* p, const TextSlave& slave, QRect box, const BackgroundStrip& strip) const;
    void printSelection(QPainter* p, const TextSlave& slave, const QRect& box, const QColor& color) const;
    void printOutlines(QPainter* p, std::span<const TextSlave> slaves, int tx, int ty) const;

    Ref<DOM::DOMStringImpl> m_source;
    Ref<DOM::DOMStringImpl> m_shown;
    std::vector<TextSlave> m_lines;
    WeakPtr<RenderObject> m_firstLetter;
    int m_start = 0;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    SelectionState m_selectionState = SelectionNone;
    // Where this text's first piece begins in the strip of its element, and the strip's length, measured from the
    // pieces of all the element's texts as they stood at m_stripGeneration.
    mutable BackgroundStrip m_strip;
    mutable uint64_t m_stripGeneration = 0;
    // Counts the changes to the pieces of all texts, so that a strip is measured again once a piece changes.
    static inline uint64_t s_slaveGeneration = 1;
    bool m_hasBidiText : 1 = false;
    bool m_hasBreakableChar : 1 = false;
    bool m_hasForcedBreak : 1 = false;
};

} // namespace mirel
