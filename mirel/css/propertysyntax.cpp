/*
 * Answers what values a CSS property takes and which long-hands a shorthand stands for. Two lists
 * of rows hold the facts, and the builders keywords(), numbers() and form() make the syntax of
 * each row. On the first question factsOf() spreads the rows over an array indexed by property,
 * and later questions share it. syntaxOf() and longhandsOf() hand out parts of that array, and
 * accepts() tests a keyword against a syntax found there. To change what a property accepts,
 * change its row.
 */
#include "mirel/css/propertysyntax.h"

#include <algorithm>
#include <vector>

using namespace DOM;

namespace mirel {

namespace {

using P = CSSProperty;
using K = CSSKeyword;
using S = PropertySyntax;

// For a property that takes keywords and nothing else: Simple would read other text as a number,
// and NoNumbers leaves no kind of number to accept. The initialiser goes by position, so it must
// follow the field order form, numbers, keywords.
constexpr S keywords(CSSKeywordRange a, CSSKeywordRange b = {}, CSSKeywordRange c = {})
{
    return { S::Simple, S::NoNumbers, { a, b, c } };
}

// The kinds are or-ed flags of PropertySyntax::Numbers; a combination is no single enumerator,
// hence the plain unsigned. Keywords may be left out.
constexpr S numbers(unsigned kinds, CSSKeywordRange a = {}, CSSKeywordRange b = {})
{
    return { S::Simple, kinds, { a, b, {} } };
}

// The keywords given here are accepted besides what the form itself reads: `cursor` takes an
// image, or a keyword from its range.
constexpr S form(S::Form kind, CSSKeywordRange a = {})
{
    return { kind, S::NoNumbers, { a, {}, {} } };
}

// Percentage 4 and Length 8 make 12. NotNegative is left out because margins and positions may be
// negative.
constexpr unsigned offset = S::Length | S::Percentage;
// The same kinds with NotNegative, 12 | 16 = 28, for sizes and paddings. `line-height` adds Number
// to it, which makes 30.
constexpr unsigned extent = offset | S::NotNegative;

// Properties with the same syntax share a row, so they cannot drift apart.
struct SyntaxRow {
    std::vector<CSSProperty> properties;
    PropertySyntax syntax;
};

// One property to a row, since the long-hands differ even where the syntax is the same.
struct ShorthandRow {
    CSSProperty property;
    PropertySyntax syntax;
    std::vector<CSSProperty> longhands;
};

// clang-format off
std::vector<SyntaxRow> syntaxRows()
{
    // A property belongs in one row: the rows are copied in order, so a second row would replace
    // the syntax from the first.
    return {
        { { P::BackgroundColor, P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor,
            P::Color, P::OutlineColor, P::TextDecorationColor, P::ScrollbarFaceColor, P::ScrollbarShadowColor,
            P::ScrollbarHighlightColor, P::Scrollbar3dLightColor, P::ScrollbarDarkShadowColor, P::ScrollbarTrackColor,
            P::ScrollbarArrowColor },
          form(S::Color) },
        { { P::BackgroundImage, P::ListStyleImage }, form(S::Image) },
        { { P::Cursor }, form(S::Image, { K::Auto, K::Help }) },
        { { P::BackgroundRepeat }, keywords({ K::Repeat, K::NoRepeat }) },
        { { P::BackgroundAttachment }, keywords({ K::Scroll }, { K::Fixed }) },
        { { P::BackgroundPositionX, P::BackgroundPositionY }, numbers(offset | S::Number) },
        { { P::BorderCollapse }, keywords({ K::Collapse }, { K::Separate }) },
        { { P::BorderSpacing }, numbers(S::Length | S::NotNegative) },
        { { P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle, P::OutlineStyle },
          keywords({ K::None, K::Outset }) },
        { { P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth, P::OutlineWidth },
          numbers(S::Length | S::NotNegative | S::NotKeyword, { K::Thick, K::Thin }, { K::Medium }) },
        { { P::Top, P::Right, P::Bottom, P::Left, P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft },
          numbers(offset, { K::Auto }) },
        { { P::Width, P::Height }, numbers(extent, { K::Auto }) },
        { { P::MaxWidth, P::MaxHeight }, numbers(extent, { K::None }) },
        { { P::MinWidth, P::MinHeight, P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft },
          numbers(extent) },
        { { P::CaptionSide }, keywords({ K::Left, K::Right }, { K::Top, K::Bottom }) },
        { { P::Clear }, keywords({ K::None }, { K::Left, K::Right }, { K::Both }) },
        { { P::Clip, P::Content, P::EmptyCells, P::FontStretch, P::Overflow, P::Page, P::PageBreakAfter,
            P::PageBreakBefore, P::PageBreakInside, P::Position, P::Quotes, P::Size, P::TableLayout, P::TextShadow,
            P::UnicodeBidi, P::WhiteSpace },
          keywords({ K::None, K::WandAroundFloats }) },
        { { P::CounterIncrement, P::CounterReset }, form(S::Counters, { K::None }) },
        { { P::Direction }, keywords({ K::Ltr, K::Rtl }) },
        { { P::Display }, keywords({ K::Inline, K::TableCaption }, { K::None }) },
        { { P::Float }, keywords({ K::Left, K::Center }, { K::None }) },
        { { P::FontFamily }, form(S::Families) },
        { { P::FontSize }, numbers(offset | S::NotKeyword, { K::XXSmall, K::Larger }) },
        { { P::FontSizeAdjust }, numbers(S::Number, { K::None }) },
        { { P::FontStyle }, keywords({ K::Normal }, { K::Italic, K::Oblique }) },
        { { P::FontVariant }, keywords({ K::SmallCaps, K::Normal }) },
        { { P::FontWeight }, form(S::FontWeight) },
        { { P::LetterSpacing, P::WordSpacing }, numbers(S::Length | S::NotKeyword, { K::Normal }) },
        { { P::LineHeight }, numbers(extent | S::Number, { K::Normal }) },
        { { P::ListStylePosition }, keywords({ K::Outside, K::Inside }) },
        { { P::ListStyleType }, keywords({ K::Disc, K::KatakanaIroha }, { K::None }) },
        { { P::MarkerOffset }, numbers(S::Length, { K::Auto }) },
        { { P::Orphans, P::Widows }, numbers(S::Integer) },
        { { P::TextAlign }, form(S::TextAlign, { K::Left, K::WandCenter }) },
        { { P::TextDecoration }, form(S::Decorations, { K::None }) },
        { { P::TextIndent }, numbers(offset) },
        { { P::TextTransform }, keywords({ K::Capitalize, K::Lowercase }, { K::None }) },
        { { P::VerticalAlign }, numbers(offset | S::NotKeyword, { K::Baseline, K::WandBaselineMiddle }) },
        { { P::Visibility }, keywords({ K::Visible, K::Collapse }, { K::Hidden }) },
        { { P::ZIndex }, numbers(S::Integer, { K::Auto }) },
        { { P::WandFlowMode }, keywords({ K::WandNormal, K::WandAroundFloats }) },
    };
}

// A long-hand may be a shorthand in turn, and nothing here unfolds it. `border` lists width, style
// and color, each of which lists four sides, so a full expansion ends at 3 x 4 = 12 properties.
// `background-position` within `background` is another such case.
std::vector<ShorthandRow> shorthandRows()
{
    // The FourSides rows keep the order top, right, bottom, left, in which CSS hands out up to
    // four values.
    return {
        { P::Background, form(S::AnyOrder),
          { P::BackgroundColor, P::BackgroundImage, P::BackgroundRepeat, P::BackgroundAttachment,
            P::BackgroundPosition } },
        { P::BackgroundPosition, form(S::Position), { P::BackgroundPositionX, P::BackgroundPositionY } },
        { P::Border, form(S::AnyOrder), { P::BorderWidth, P::BorderStyle, P::BorderColor } },
        { P::BorderTop, form(S::AnyOrder), { P::BorderTopWidth, P::BorderTopStyle, P::BorderTopColor } },
        { P::BorderRight, form(S::AnyOrder), { P::BorderRightWidth, P::BorderRightStyle, P::BorderRightColor } },
        { P::BorderBottom, form(S::AnyOrder), { P::BorderBottomWidth, P::BorderBottomStyle, P::BorderBottomColor } },
        { P::BorderLeft, form(S::AnyOrder), { P::BorderLeftWidth, P::BorderLeftStyle, P::BorderLeftColor } },
        { P::Outline, form(S::AnyOrder), { P::OutlineColor, P::OutlineStyle, P::OutlineWidth } },
        { P::ListStyle, form(S::AnyOrder), { P::ListStyleType, P::ListStylePosition, P::ListStyleImage } },
        { P::BorderColor, form(S::FourSides, { K::Transparent }),
          { P::BorderTopColor, P::BorderRightColor, P::BorderBottomColor, P::BorderLeftColor } },
        { P::BorderWidth, form(S::FourSides),
          { P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth } },
        { P::BorderStyle, form(S::FourSides),
          { P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle } },
        { P::Margin, form(S::FourSides), { P::MarginTop, P::MarginRight, P::MarginBottom, P::MarginLeft } },
        { P::Padding, form(S::FourSides), { P::PaddingTop, P::PaddingRight, P::PaddingBottom, P::PaddingLeft } },
        { P::Font, form(S::Font),
          { P::FontStyle, P::FontVariant, P::FontWeight, P::FontSize, P::LineHeight, P::FontFamily } },
    };
}
// clang-format on

struct PropertyFacts {
    PropertySyntax syntax;
    std::vector<CSSProperty> longhands;
};

// The reference may be kept, since it points into a static table that does not change once it is
// built.
const PropertyFacts& factsOf(CSSProperty property)
{
    // The lambda runs once, on the first call; C++ makes other threads that arrive meanwhile wait
    // for the result.
    static const auto table = [] {
        std::array<PropertyFacts, cssPropertyCount> facts;
        for (const SyntaxRow& row : syntaxRows()) {
            for (const CSSProperty member : row.properties)
                facts[size_t(member)].syntax = row.syntax;
        }
        // These rows come second and replace the whole entry, syntax and long-hands together. A
        // property in both lists would end up as the shorthand.
        for (const ShorthandRow& row : shorthandRows())
            facts[size_t(row.property)] = { row.syntax, row.longhands };
        return facts;
    }();
    // A number past the end of the table gets the entry of Invalid. No row fills that one, so the
    // answer is the default syntax with no long-hands, and nothing is read out of bounds.
    return table[size_t(property) < table.size() ? size_t(property) : size_t(CSSProperty::Invalid)];
}

} // namespace

bool PropertySyntax::accepts(CSSKeyword keyword) const
{
    // One fitting range is enough. The form and the kinds of numbers are not looked at, so false
    // does not yet mean that a value is refused: 10px is no keyword of `width`, but can still be
    // read as a length.
    return std::ranges::any_of(keywords, [keyword](CSSKeywordRange range) { return range.contains(keyword); });
}

const PropertySyntax& syntaxOf(CSSProperty property)
{
    return factsOf(property).syntax;
}

std::span<const CSSProperty> longhandsOf(CSSProperty property)
{
    // A view of the static table: the caller owns nothing and may keep it.
    return factsOf(property).longhands;
}

} // namespace mirel
