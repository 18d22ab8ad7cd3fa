// The properties whose text sets several long-hands. Each sets the long-hands that its text leaves out to their
// initial values, with the same priority, so that it replaces all that an earlier rule gave them.
#include "mirel/css/valueparser.h"

#include "dropin/gui/vglobalsettings.h"
#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/css/cssscanner.h"
#include "mirel/css/fontparser.h"

#include <QFont>
#include <QFontInfo>

#include <algorithm>
#include <bitset>
#include <optional>
#include <utility>

using namespace DOM;
using namespace Qt::StringLiterals;

namespace mirel {

namespace {

// For each number of words, the word that gives the top, right, bottom and left side.
constexpr int wordOfSide[4][4] = { { 0, 0, 0, 0 }, { 0, 1, 0, 1 }, { 0, 1, 2, 1 }, { 0, 1, 2, 3 } };

constexpr CSSKeywordRange systemFonts { CSSKeyword::Caption, CSSKeyword::StatusBar };
constexpr CSSKeywordRange numericKeywords { CSSKeyword::Weight100, CSSKeyword::Weight900 };

CSSKeyword positionKeyword(QStringView word)
{
    const CSSKeyword keyword = findValue(word);
    return numericKeywords.contains(keyword) ? CSSKeyword::Invalid : keyword;
}

std::optional<float> percentageAlong(CSSKeyword keyword, CSSKeyword start, CSSKeyword end)
{
    if (keyword == CSSKeyword::Center)
        return 50;
    if (keyword == start || keyword == end)
        return keyword == start ? 0 : 100;
    return {};
}

QFont systemFont(CSSKeyword keyword)
{
    if (keyword == CSSKeyword::Caption)
        return VGlobalSettings::windowTitleFont();
    return keyword == CSSKeyword::Menu ? VGlobalSettings::menuFont() : VGlobalSettings::generalFont();
}

} // namespace

// Each word goes to the first long-hand that accepts it. A word that none accepts ends the reading, but what was read
// before it stands.
bool ValueParser::parseShortHand(QStringView text, Longhands longhands)
{
    const CSSPieces allWords = splitWords(text.first(findDelimiter(text, u";")));
    std::span<const QStringView> words = allWords;
    std::bitset<maxLonghands> given;
    // Only the first long-hand is not offered a second word: the second "none" of a list style is its image.
    size_t firstOffered = 0;
    while (!words.empty()) {
        size_t index = firstOffered;
        size_t taken = 0;
        while (index < longhands.size() && !(taken = parseLonghand(longhands[index], words)))
            ++index;
        if (!taken)
            break;
        given.set(index);
        if (index == 0)
            firstOffered = 1;
        words = words.subspan(taken);
    }
    if (given.none())
        return false;
    for (size_t index = 0; index < longhands.size(); ++index) {
        if (!given.test(index))
            setInitialValue(longhands[index]);
    }
    // A position of one length, or of a length and a keyword, gives only the horizontal offset; the vertical one is
    // left out as well.
    const auto hasEntry = [this](CSSProperty property) {
        return std::ranges::find(m_entries, property, &CSSPropertyEntry::id) != m_entries.end();
    };
    if (hasEntry(CSSProperty::BackgroundPositionX) && !hasEntry(CSSProperty::BackgroundPositionY))
        setInitialValue(CSSProperty::BackgroundPositionY);
    return true;
}

// Through the long-hands of a long-hand that is itself a shorthand, such as the colours of "border".
void ValueParser::setInitialValue(CSSProperty longhand)
{
    const Longhands parts = longhandsOf(longhand);
    if (parts.empty())
        setParsedValue(longhand, makeRef<CSSInitialValueImpl>());
    for (const CSSProperty part : parts)
        setInitialValue(part);
}

// The number of words that the long-hand took.
size_t ValueParser::parseLonghand(CSSProperty longhand, std::span<const QStringView> words)
{
    if (longhand == CSSProperty::BackgroundPosition && words.size() > 1) {
        const CSSKeyword second = positionKeyword(words[1]);
        const bool continuesPosition = percentageAlong(second, CSSKeyword::Left, CSSKeyword::Right)
            || percentageAlong(second, CSSKeyword::Top, CSSKeyword::Bottom)
            || (parseUnit(words[1], syntaxOf(CSSProperty::BackgroundPositionY).numbers) && !parseColor(words[1]));
        if (continuesPosition && parsePosition(words.first(2)))
            return 2;
    }
    return parseValue(longhand, words.front()) ? 1 : 0;
}

bool ValueParser::parse4Values(QStringView text, Longhands sides)
{
    const CSSPieces words = splitWords(text);
    if (words.isEmpty() || size_t(words.size()) > sides.size())
        return false;
    Value values[4];
    for (size_t side = 0; side < sides.size(); ++side) {
        const int word = wordOfSide[words.size() - 1][side];
        if (!setParsedValue(sides[side], values[word]) && !parseValue(sides[side], words[word]))
            return false;
        values[word] = m_entries.back().value;
    }
    return true;
}

// Either numbers or keywords: a second word of the other kind is ignored.
bool ValueParser::parsePosition(std::span<const QStringView> words)
{
    CSSKeyword first = positionKeyword(words.front());
    if (first == CSSKeyword::Invalid) {
        if (!parseValue(CSSProperty::BackgroundPositionX, words.front()))
            return false;
        if (words.size() > 1)
            parseValue(CSSProperty::BackgroundPositionY, words[1]);
        return true;
    }

    CSSKeyword second = words.size() > 1 ? positionKeyword(words[1]) : CSSKeyword::Invalid;
    if (second == CSSKeyword::Invalid)
        second = CSSKeyword::Center;
    if (second == CSSKeyword::Left || second == CSSKeyword::Right || first == CSSKeyword::Top
        || first == CSSKeyword::Bottom)
        std::swap(first, second);
    const std::optional<float> x = percentageAlong(first, CSSKeyword::Left, CSSKeyword::Right);
    const std::optional<float> y = percentageAlong(second, CSSKeyword::Top, CSSKeyword::Bottom);
    if (!x || !y)
        return false;
    setParsedValue(CSSProperty::BackgroundPositionX, makeRef<CSSPrimitiveValueImpl>(*x, CSS_PERCENTAGE));
    setParsedValue(CSSProperty::BackgroundPositionY, makeRef<CSSPrimitiveValueImpl>(*y, CSS_PERCENTAGE));
    return true;
}

// A piece that its long-hand refuses is left out; only a text that does not fit the grammar fails.
bool ValueParser::parseFont(QStringView text)
{
    if (const CSSKeyword keyword = findValue(text); systemFonts.contains(keyword)) {
        const QFont font = systemFont(keyword);
        parseValue(CSSProperty::FontStyle, font.italic() ? u"italic"_s : u"normal"_s);
        parseValue(CSSProperty::FontWeight, font.bold() ? u"bold"_s : u"normal"_s);
        parseValue(CSSProperty::FontSize, u"%1px"_s.arg(QFontInfo(font).pixelSize()));
        parseValue(CSSProperty::FontFamily, font.family());
        setInitialValue(CSSProperty::FontVariant);
        setInitialValue(CSSProperty::LineHeight);
        return true;
    }

    const std::optional<FontParser::Font> font = FontParser(text, m_options.strict).matchRealFont();
    if (!font)
        return false;
    const std::pair<CSSProperty, QStringView> pieces[] = {
        { CSSProperty::FontStyle, font->style },
        { CSSProperty::FontVariant, font->variant },
        { CSSProperty::FontWeight, font->weight },
        { CSSProperty::FontSize, font->size },
        { CSSProperty::LineHeight, font->lineHeight },
        { CSSProperty::FontFamily, font->families },
    };
    for (const auto& [longhand, piece] : pieces) {
        if (piece.isEmpty())
            setInitialValue(longhand);
        else
            parseValue(longhand, piece);
    }
    return true;
}

} // namespace mirel
