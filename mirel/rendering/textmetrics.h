// Measures and draws the text of one font. All text in the render tree goes through this class, so that widths add up
// (a line is as wide as its words and spaces together) and glyphs are painted where layout put them.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class QPainter;

namespace mirel {

// The painter of the printer; null except while a document is being printed.
extern QPainter* printpainter;
void setPrintPainter(QPainter* painter);

// The toolkit's metrics of a font on the screen or, while printing, on the printer.
QFontMetrics fontMetrics(const QFont& font);

class TextMetrics {
public:
    // Equal fonts share one object. Renderers get theirs from RenderStyle::metrics().
    static std::shared_ptr<const TextMetrics> forFont(const QFont& font);

    // For tests that must not depend on the installed fonts: in every font each character is 10 wide, the ascent is 8,
    // the descent 2, and all but spaces are drawn as filled blocks.
    static void useFixedMetrics(bool fixed);

    // False once the output device has changed; forFont() then gives another object.
    bool isCurrent() const { return m_generation == s_generation; }
    // Changes whenever all text must be measured again.
    static unsigned generation() { return s_generation; }

    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int height() const { return m_ascent + m_descent; }
    int xHeight() const { return m_xHeight; }
    int pixelSize() const { return m_pixelSize; }

    // Tabs, line feeds and carriage returns count as spaces. Do not cut `text` inside a surrogate pair. The widths of
    // the parts of a text add up to that of the whole, except inside a word whose script joins or combines characters,
    // or whose letters this font lacks beside characters that it has.
    int width(QStringView text) const;

    // The letters beyond the two ends of a text that its first and last letters join, such as those of the rest of a
    // word that an element splits; null where there is none.
    struct Neighbours {
        QChar before;
        QChar after;
        bool empty() const { return before.isNull() && after.isNull(); }
    };
    // The width of the text's own glyphs when it is shaped together with its neighbours.
    int width(QStringView text, Neighbours neighbours) const;

    // Draws `text`, which is in logical order, in the pen's colour over x to x + width(text). All of it runs in the one
    // direction given; right to left, brackets are mirrored. The painter's font is neither used nor changed.
    void draw(QPainter* painter, int x, int baseline, QStringView text, Qt::LayoutDirection direction = Qt::LeftToRight,
        Neighbours neighbours = {}) const;

private:
    struct Glyph {
        static constexpr int unmeasured = -1;
        static constexpr int needsShaping = -2;

        int advance = unmeasured;
        uint32_t index = 0; // 0 when the glyph comes from a fallback font.
    };
    using GlyphPage = std::array<Glyph, 256>;

    explicit TextMetrics(const QFont& font);

    friend void setPrintPainter(QPainter* painter);
    static void forgetAll();

    // Inline, since every character that layout measures passes here; only the first sight of one goes further.
    const Glyph& glyph(char16_t character) const
    {
        if (const GlyphPage* page = character < 0x100 ? &m_latin1 : m_pages[character >> 8].get()) {
            const Glyph& known = (*page)[character & 0xff];
            if (known.advance != Glyph::unmeasured)
                return known;
        }
        return newGlyph(character);
    }
    const Glyph& newGlyph(char16_t character) const;
    Glyph measure(char16_t character) const;
    int shapedWidth(QStringView text) const;
    bool mixesStandIns(QStringView text) const;
    int wordWidth(QStringView word, Neighbours edges = {}) const;
    QString shown(QStringView text) const;
    void drawBlocks(QPainter* painter, QStringView text, Qt::LayoutDirection direction) const;
    bool drawFromTable(QPainter* painter, QStringView text) const;
    std::pair<qreal, qreal> visibleSpan(QPainter* painter) const;
    void drawShaped(QPainter* painter, QStringView text, Qt::LayoutDirection direction, Neighbours neighbours) const;
    bool hasAllLetters(QStringView text) const;
    void drawShapedWord(
        QPainter* painter, QStringView word, Qt::LayoutDirection direction, Neighbours edges = {}) const;

    static inline unsigned s_generation = 0;

    unsigned m_generation = s_generation;
    QFont m_font;
    QFontMetrics m_metrics;
    QRawFont m_rawFont;
    int m_ascent;
    int m_descent;
    int m_xHeight;
    int m_pixelSize;
    mutable GlyphPage m_latin1; // Held here, as nearly all text begins with these.
    mutable std::array<std::unique_ptr<GlyphPage>, 256> m_pages; // The rest, allocated as they are met.
};

} // namespace mirel
