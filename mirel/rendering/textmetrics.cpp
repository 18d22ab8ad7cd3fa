#include "mirel/rendering/textmetrics.h"

#include "mirel/rendering/length.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>

namespace mirel {

QPainter* printpainter = nullptr;

namespace {

constexpr int fixedAdvance = 10;
constexpr int fixedAscent = 8;
constexpr int fixedDescent = 2;
bool fixedMetrics = false;

constexpr char16_t leftToRightMark = 0x200e;
constexpr char16_t popDirection = 0x202c;
constexpr char16_t leftToRightOverride = 0x202d;
constexpr char16_t rightToLeftOverride = 0x202e;
constexpr char16_t softHyphen = 0x00ad;

// The blocks of the scripts whose letters change their form or order with their neighbours.
constexpr struct {
    char16_t first, last;
} complexScripts[] = {
    { 0x0600, 0x109f }, // Arabic to Myanmar
    { 0x1100, 0x11ff }, // Hangul Jamo
    { 0x1700, 0x1cff }, // Tagalog to the Vedic extensions
    { 0xa800, 0xabff }, // Syloti Nagri to Meetei Mayek
    { 0xfb50, 0xfdff }, // Arabic presentation forms
    { 0xfe70, 0xfeff },
};

QHash<QFont, std::weak_ptr<const TextMetrics>>& metricsByFont()
{
    static QHash<QFont, std::weak_ptr<const TextMetrics>> metrics;
    return metrics;
}

bool isBlank(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
}

bool needsShaping(QChar character)
{
    if (character.isSurrogate() || character.isMark() || character.category() == QChar::Other_Format)
        return true;
    const char16_t code = character.unicode();
    return std::ranges::any_of(
        complexScripts, [code](auto block) { return block.first <= code && code <= block.last; });
}

// Without kerning and with full hinting, a glyph's advance is a whole number that does not depend on its neighbours.
QFont layoutFont(QFont font)
{
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    return printpainter ? QFont(font, printpainter->device()) : font;
}

// Whether the unit continues the character before it.
bool isSecondHalf(QStringView text, qsizetype index)
{
    return index > 0 && text[index].isLowSurrogate() && text[index - 1].isHighSurrogate();
}

int fixedWidth(QStringView text)
{
    int64_t characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        characters += !isSecondHalf(text, i);
    return saturate(characters * fixedAdvance);
}

// The codes that open and close embeddings, overrides and isolates. The text is already in the order that layout gave
// it, and drawn they would end or escape the direction that it is forced into.
bool isExplicitDirectionCode(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

// Keeps Qt from reordering text that layout has already put in order. The closing marks keep trailing spaces inside;
// they are left out after anything else, as a font that has no glyphs for the script draws each of them as a box.
QString withForcedDirection(QStringView text, Qt::LayoutDirection direction)
{
    QString result;
    result.reserve(text.size() + 3);
    result += QChar(direction == Qt::RightToLeft ? rightToLeftOverride : leftToRightOverride);
    for (const QChar character : text) {
        if (!isExplicitDirectionCode(character))
            result += isBlank(character) || character == QChar::LineSeparator ? QChar(u' ') : character;
    }
    if (result.back() == u' ') {
        result += QChar(popDirection);
        result += QChar(leftToRightMark);
    }
    return result;
}

// The text up to its first blank, or the blank that it begins with.
QStringView firstWord(QStringView text)
{
    const qsizetype wordLength = std::ranges::find_if(text, isBlank) - text.begin();
    return text.first(std::max<qsizetype>(wordLength, 1));
}

// The neighbours of `text` that `word`, a part of it, touches.
TextMetrics::Neighbours edgesOf(QStringView text, QStringView word, TextMetrics::Neighbours neighbours)
{
    if (isBlank(word.front()))
        return {};
    const bool first = word.data() == text.data();
    const bool last = word.data() + word.size() == text.data() + text.size();
    return { first ? neighbours.before : QChar(), last ? neighbours.after : QChar() };
}

// A word laid out between the letters that it joins, of which only its own glyphs are measured and drawn.
class JoinedWord {
public:
    JoinedWord(const QFont& font, QStringView word, TextMetrics::Neighbours edges, Qt::LayoutDirection direction)
    {
        QString text(QChar(direction == Qt::RightToLeft ? rightToLeftOverride : leftToRightOverride));
        if (!edges.before.isNull())
            text += edges.before;
        m_from = int(text.size());
        for (const QChar character : word) {
            if (!isExplicitDirectionCode(character))
                text += character;
        }
        m_length = int(text.size()) - m_from;
        if (!edges.after.isNull())
            text += edges.after;

        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        m_layout.setText(text);
        m_layout.setFont(font);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_layout.endLayout();
        // The whole line runs in the one direction, from one of its edges to the other; where the override meets
        // the first letter, the toolkit gives the edge of the override itself.
        const bool reversed = direction == Qt::RightToLeft;
        const qreal right = m_line.naturalTextWidth();
        const qreal start = edges.before.isNull() ? (reversed ? right : 0) : m_line.cursorToX(m_from);
        const qreal end = edges.after.isNull() ? (reversed ? 0 : right) : m_line.cursorToX(m_from + m_length);
        m_left = std::min(start, end);
        m_width = std::abs(end - start);
    }

    int width() const { return qRound(m_width); }

    void draw(QPainter* painter) const
    {
        for (const QGlyphRun& run : m_layout.glyphRuns(m_from, m_length))
            painter->drawGlyphRun({ -m_left, -m_line.ascent() }, run);
    }

private:
    QTextLayout m_layout;
    QTextLine m_line;
    int m_from = 0;
    int m_length = 0;
    qreal m_left = 0;
    qreal m_width = 0;
};

} // namespace

void setPrintPainter(QPainter* painter)
{
    printpainter = painter;
    TextMetrics::forgetAll();
}

QFontMetrics fontMetrics(const QFont& font)
{
    return printpainter ? QFontMetrics(font, printpainter->device()) : QFontMetrics(font);
}

TextMetrics::TextMetrics(const QFont& font)
    : m_font(layoutFont(font))
    , m_metrics(fontMetrics(m_font))
    , m_rawFont(fixedMetrics ? QRawFont() : QRawFont::fromFont(m_font))
    , m_ascent(fixedMetrics ? fixedAscent : m_metrics.ascent())
    , m_descent(fixedMetrics ? fixedDescent : m_metrics.descent())
    , m_xHeight(fixedMetrics ? fixedAscent : m_metrics.boundingRect(u'x').height())
    , m_pixelSize(fixedMetrics ? fixedAscent + fixedDescent : QFontInfo(m_font).pixelSize())
{
}

std::shared_ptr<const TextMetrics> TextMetrics::forFont(const QFont& font)
{
    auto& known = metricsByFont();
    if (auto metrics = known.value(font).lock())
        return metrics;

    if (known.size() == known.capacity())
        known.removeIf([](auto entry) { return entry.value().expired(); });
    std::shared_ptr<const TextMetrics> metrics(new TextMetrics(font));
    known.insert(font, metrics);
    return metrics;
}

void TextMetrics::useFixedMetrics(bool fixed)
{
    fixedMetrics = fixed;
    forgetAll();
}

void TextMetrics::forgetAll()
{
    ++s_generation;
    metricsByFont().clear();
}

const TextMetrics::Glyph& TextMetrics::newGlyph(char16_t character) const
{
    std::unique_ptr<GlyphPage>& page = m_pages[character >> 8];
    if (!page && character >= 0x100)
        page = std::make_unique<GlyphPage>();
    Glyph& glyph = (character < 0x100 ? m_latin1 : *page)[character & 0xff];
    if (glyph.advance == Glyph::unmeasured)
        glyph = measure(character);
    return glyph;
}

TextMetrics::Glyph TextMetrics::measure(char16_t character) const
{
    // No line is broken at a soft hyphen, so it never shows; shaped, the toolkit would draw it at the end of a text.
    if (character == softHyphen)
        return { 0, 0 };
    if (needsShaping(character))
        return { Glyph::needsShaping, 0 };
    const QString text(isBlank(character) || character == QChar::Nbsp ? u' ' : character);
    return { std::max(m_metrics.horizontalAdvance(text), 0), m_rawFont.glyphIndexesForString(text).value(0) };
}

int TextMetrics::width(QStringView text) const
{
    if (fixedMetrics)
        return fixedWidth(text);
    int64_t total = 0;
    bool standIn = false;
    for (const QChar character : text) {
        const Glyph& entry = glyph(character.unicode());
        if (entry.advance == Glyph::needsShaping)
            return shapedWidth(text);
        total += entry.advance;
        standIn |= entry.index == 0;
    }
    // Only a text that holds a character of another font is looked at again.
    return standIn && mixesStandIns(text) ? shapedWidth(text) : saturate(total);
}

// The toolkit draws the punctuation and digits that stand beside letters that this font lacks with the font that
// stands in for those letters, whose brackets can be wider or narrower than this font's.
bool TextMetrics::mixesStandIns(QStringView text) const
{
    bool standIn = false;
    bool own = false;
    for (const QChar character : text) {
        const Glyph& entry = glyph(character.unicode());
        if (entry.advance > 0 && !isBlank(character))
            (entry.index == 0 ? standIn : own) = true;
    }
    return standIn && own;
}

int TextMetrics::width(QStringView text, Neighbours neighbours) const
{
    if (neighbours.empty() || fixedMetrics)
        return width(text);
    int64_t total = 0;
    for (QStringView rest = text; !rest.isEmpty();) {
        const QStringView word = firstWord(rest);
        total += wordWidth(word, edgesOf(text, word, neighbours));
        rest = rest.sliced(word.size());
    }
    return saturate(total);
}

// Shapes word by word, so that the result does not depend on how many words are measured at a time.
int TextMetrics::shapedWidth(QStringView text) const
{
    int64_t total = 0;
    while (!text.isEmpty()) {
        const QStringView word = firstWord(text);
        total += wordWidth(word);
        text = text.sliced(word.size());
    }
    return saturate(total);
}

int TextMetrics::wordWidth(QStringView word, Neighbours edges) const
{
    if (!edges.empty() && std::ranges::any_of(word, needsShaping))
        return JoinedWord(m_font, shown(word), edges, Qt::RightToLeft).width();
    return std::ranges::any_of(word, needsShaping) || mixesStandIns(word) ? m_metrics.horizontalAdvance(shown(word))
                                                                          : width(word);
}

void TextMetrics::draw(QPainter* painter, int x, int baseline, QStringView text, Qt::LayoutDirection direction,
    Neighbours neighbours) const
{
    if (text.isEmpty())
        return;
    // Qt keeps glyph positions in 26 bits, which a long document exceeds.
    const QTransform transform = painter->worldTransform();
    painter->translate(x, baseline);
    if (fixedMetrics)
        drawBlocks(painter, text, direction);
    else if (direction == Qt::RightToLeft || !neighbours.empty() || !drawFromTable(painter, text))
        drawShaped(painter, text, direction, neighbours);
    painter->setWorldTransform(transform);
}

void TextMetrics::drawBlocks(QPainter* painter, QStringView text, Qt::LayoutDirection direction) const
{
    const bool reversed = direction == Qt::RightToLeft;
    int x = reversed ? width(text) - fixedAdvance : 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSecondHalf(text, i))
            continue;
        if (!text[i].isSpace())
            painter->fillRect(x, -m_ascent, fixedAdvance, height(), painter->pen().color());
        x = saturate(x + (reversed ? -fixedAdvance : fixedAdvance));
    }
}

// Where glyphs can show, from the left to the right, in the painter's coordinates.
std::pair<qreal, qreal> TextMetrics::visibleSpan(QPainter* painter) const
{
    QRectF visible = painter->worldTransform().inverted().mapRect(QRectF(painter->window()));
    if (painter->hasClipping())
        visible &= painter->clipBoundingRect();
    // A glyph may reach beyond its advance.
    return { visible.left() - height(), visible.right() + height() };
}

// False, with nothing drawn, if the text needs shaping or a fallback font. Only the glyphs that can show are passed
// on, so that a word of millions of letters costs no more memory to draw than the part of it in view.
bool TextMetrics::drawFromTable(QPainter* painter, QStringView text) const
{
    const auto [left, right] = visibleSpan(painter);

    QList<quint32> indexes;
    QList<QPointF> positions;
    qreal x = 0;
    for (const QChar character : text) {
        const Glyph& entry = glyph(character.unicode());
        if (entry.advance == 0)
            continue;
        if (entry.index == 0)
            return false;
        if (x + entry.advance >= left && x <= right) {
            indexes.append(entry.index);
            positions.append({ x, 0 });
        }
        x += entry.advance;
    }

    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter->drawGlyphRun({}, run);
    return true;
}

// Leaves out what was measured as taking no room, such as control characters, which the toolkit would draw wider. The
// toolkit's string measurement also stops at U+009C, which it reads as the end of one of several variants of a text.
QString TextMetrics::shown(QStringView text) const
{
    QString result;
    result.reserve(text.size());
    for (const QChar character : text) {
        if (glyph(character.unicode()).advance != 0)
            result += character;
    }
    return result;
}

// Shaped whole, a run of words would take the blanks between them from the font that the toolkit falls back on for
// letters that this font lacks, whose blank can be narrower or wider than the one measured. Such a run is drawn word by
// word, each where it was measured, and only the words that can show.
void TextMetrics::drawShaped(
    QPainter* painter, QStringView text, Qt::LayoutDirection direction, Neighbours neighbours) const
{
    if (neighbours.empty() && hasAllLetters(text))
        return drawShapedWord(painter, text, direction);

    const QStringView whole = text;
    const auto [left, right] = visibleSpan(painter);
    QVarLengthArray<int, 64> advances;
    int64_t total = 0;
    for (QStringView rest = text; !rest.isEmpty();) {
        const QStringView word = firstWord(rest);
        advances.append(wordWidth(word, edgesOf(whole, word, neighbours)));
        total += advances.back();
        rest = rest.sliced(word.size());
    }
    const bool reversed = direction == Qt::RightToLeft;
    int64_t x = reversed ? total : 0;
    for (const int advance : advances) {
        const QStringView word = firstWord(text);
        if (reversed)
            x -= advance;
        if (reversed ? x + advance < left : x > right)
            break;
        if (!isBlank(word.front()) && x + advance >= left && x <= right) {
            painter->translate(qreal(x), 0);
            drawShapedWord(painter, word, direction, edgesOf(whole, word, neighbours));
            painter->translate(-qreal(x), 0);
        }
        if (!reversed)
            x += advance;
        text = text.sliced(word.size());
    }
}

// Whether this font has a glyph for every character that is drawn.
bool TextMetrics::hasAllLetters(QStringView text) const
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSecondHalf(text, i) || isBlank(text[i]) || glyph(text[i].unicode()).advance == 0)
            continue;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (!m_rawFont.supportsCharacter(pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode()))
            return false;
    }
    return true;
}

void TextMetrics::drawShapedWord(
    QPainter* painter, QStringView word, Qt::LayoutDirection direction, Neighbours edges) const
{
    if (!edges.empty() && std::ranges::any_of(word, needsShaping))
        return JoinedWord(m_font, shown(word), edges, direction).draw(painter);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);

    QTextLayout layout(withForcedDirection(shown(word), direction), m_font);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    line.draw(painter, { 0, -line.ascent() });
}

} // namespace mirel
