/*
 * Turns one CSS value into a change of the style being computed for an element. applyRule() finds
 * the row of the property in a table built at compile time and calls one of its functions,
 * depending on whether the value is inherit, initial or an ordinary one. Many rows pair a getter
 * and a setter of the style with a converter, which returns nothing for a value it cannot use, so
 * that the field keeps what it had. Converters read the style as it stands, so the font must be
 * settled before lengths in em, and the colour before the text decoration.
 */
#include "mirel/css/applyrule.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssimagevalueimpl.h"
#include "mirel/css/propertysyntax.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/mirel_settings.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderstyle.h"
#include "mirel/rendering/textmetrics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

using namespace DOM;

namespace mirel {

namespace {

using Context = const StyleContext&;
using Primitive = const CSSPrimitiveValueImpl&;
using K = CSSKeyword;
using P = CSSProperty;
using Style = RenderStyle;

const CSSPrimitiveValueImpl* asPrimitive(const CSSValueImpl& value)
{
    return value.isPrimitiveValue() ? static_cast<const CSSPrimitiveValueImpl*>(&value) : nullptr;
}

// The resolution as the device reports it. lengthResolution() adjusts it for lengths, while
// setFontSize() gets it unchanged.
int dpiOf(Context context)
{
    return context.element.document()->logicalDpiY();
}

// Converters. Each gives what a value means for a field of the style, or nothing if it cannot be used.

template<typename Result>
std::optional<Result> lookUp(Primitive value, std::initializer_list<std::pair<K, Result>> meanings)
{
    // A keyword missing from the list gives nothing, which leaves the field of the style alone.
    const auto found = std::ranges::find(meanings, value.getIdent(), &std::pair<K, Result>::first);
    return found == meanings.end() ? std::nullopt : std::optional(found->second);
}

// For an enumeration that is in the order of its keywords, and may have an enumerator for "none" besides.
template<typename Enum, K first, K last>
std::optional<Enum> toEnum(Context, Primitive value)
{
    constexpr CSSKeywordRange range { first, last };
    if constexpr (requires { Enum::None; }) {
        // Tested before the range, since the keyword none need not lie between first and last.
        if (value.getIdent() == K::None)
            return Enum::None;
    }
    // The distance from first becomes the number of the enumerator: with first = K::Repeat,
    // K::Repeat gives 0 and the keyword after it 1. A keyword added or moved in one of the two
    // lists must therefore be matched in the other.
    return range.contains(value.getIdent()) ? std::optional(Enum(range.offsetOf(value.getIdent()))) : std::nullopt;
}

// Two keywords for a bool field. A third one gives nothing rather than false.
template<K yes, K no>
std::optional<bool> toFlag(Context, Primitive value)
{
    return lookUp<bool>(value, { { yes, true }, { no, false } });
}

constexpr auto toBorderStyle = toEnum<EBorderStyle, K::None, K::Outset>;

std::optional<bool> toAttachment(Context context, Primitive value)
{
    // The view is told of a fixed background when the style already has an image, so the image has
    // to be applied before the attachment for this call to happen.
    if (value.getIdent() == K::Fixed && context.style.backgroundImage())
        context.element.document()->view()->useSlowRepaints();
    // The field is true for a background that scrolls along and false for a fixed one.
    return toFlag<K::Scroll, K::Fixed>(context, value);
}

std::optional<ECaptionSide> toCaptionSide(Context, Primitive value)
{
    using enum ECaptionSide;
    return lookUp<ECaptionSide>(
        value, { { K::Top, Top }, { K::Bottom, Bottom }, { K::Left, Left }, { K::Right, Right } });
}

std::optional<EClear> toClear(Context, Primitive value)
{
    using enum EClear;
    return lookUp<EClear>(value, { { K::None, None }, { K::Left, Left }, { K::Right, Right }, { K::Both, Both } });
}

std::optional<EDisplay> toDisplay(Context context, Primitive value)
{
    // Turned away before toEnum() sees them, so the element keeps the display it had so far.
    constexpr CSSKeywordRange unsupported { K::RunIn, K::Marker };
    if (unsupported.contains(value.getIdent()))
        return {};
    return toEnum<EDisplay, K::Inline, K::TableCaption>(context, value);
}

std::optional<EFloat> toFloat(Context, Primitive value)
{
    using enum EFloat;
    // Center is accepted but means no float, so it overrides an earlier left or right instead of
    // being ignored.
    return lookUp<EFloat>(value, { { K::None, None }, { K::Left, Left }, { K::Right, Right }, { K::Center, None } });
}

std::optional<EFontVariant> toFontVariant(Context, Primitive value)
{
    using enum EFontVariant;
    return lookUp<EFontVariant>(value, { { K::Normal, Normal }, { K::SmallCaps, SmallCaps } });
}

std::optional<EPosition> toPosition(Context context, Primitive value)
{
    using enum EPosition;
    // The request goes out as soon as the value is seen. Nothing here takes it back if a later
    // declaration gives the element another position.
    if (value.getIdent() == K::Fixed)
        context.element.document()->view()->useSlowRepaints();
    return lookUp<EPosition>(
        value, { { K::Static, Static }, { K::Relative, Relative }, { K::Absolute, Absolute }, { K::Fixed, Fixed } });
}

std::optional<EVisiblity> toVisibility(Context, Primitive value)
{
    using enum EVisiblity;
    return lookUp<EVisiblity>(value, { { K::Visible, Visible }, { K::Hidden, Hidden }, { K::Collapse, Collapse } });
}

std::optional<EWhiteSpace> toWhiteSpace(Context, Primitive value)
{
    using enum EWhiteSpace;
    // Without a keyword the field is left alone, but a keyword other than pre and nowrap counts as
    // normal. If this test were missing, a length would reset the field to normal as well.
    if (value.getIdent() == K::Invalid)
        return {};
    return lookUp<EWhiteSpace>(value, { { K::Pre, Pre }, { K::NoWrap, NoWrap } }).value_or(Normal);
}

std::optional<QColor> toColor(Context, Primitive value)
{
    // Null when the value has no colour. A colour can also be present and yet invalid, which
    // toInkColor() has to tell apart.
    const QColor* color = value.getRGBColorValue();
    return color ? std::optional(*color) : std::nullopt;
}

// In a border or text the invalid colour means the default one, so "transparent" must be a real colour.
std::optional<QColor> toInkColor(Context context, Primitive value)
{
    const std::optional<QColor> color = toColor(context, value);
    // Qt::transparent is a valid colour with alpha 0, so it is not mistaken for the default one. A
    // value without a colour stays empty and changes nothing.
    return value.getIdent() == K::Transparent || (color && !color->isValid()) ? QColor(Qt::transparent) : color;
}

std::optional<QColor> toTextColor(Context context, Primitive value)
{
    // The keyword text stands for the colour of the enclosing body, so it is looked up in the tree
    // and not in the value.
    if (value.getIdent() != K::Text)
        return toInkColor(context, value);
    // The search begins at the parent, so a body that uses the keyword itself does not find its
    // own unfinished style.
    const NodeImpl* body = context.element.parentNode();
    while (body && !body->hasTag(TagId::Body))
        body = body->parentNode();
    // With no body above, or before that body has a style, the colour stays as it was.
    return body && body->style() ? std::optional(body->style()->color()) : std::nullopt;
}

std::optional<CachedImage*> toImage(Context, Primitive value)
{
    // The kind is tested because the cast below does no check of its own. An empty result and a
    // null pointer differ: the first leaves the field alone, the second would be stored.
    if (!value.isImageValue())
        return {};
    return static_cast<const CSSImageValueImpl&>(value).image();
}

std::optional<int> toPixels(Context context, Primitive value)
{
    // Em and ex are measured with the font already in the style, so the font properties must be
    // applied first, or the length comes from the old font. The result is cut towards zero: 1.9px
    // gives 1.
    return value.isLength() ? std::optional(computeLength(&value, &context.style, dpiOf(context))) : std::nullopt;
}

std::optional<Length> toLength(Context context, Primitive value)
{
    // A percentage is stored as such, not resolved here, and loses its fraction: 33.3% is kept as
    // 33.
    if (value.primitiveType() == CSS_PERCENTAGE)
        return Length(truncated(value.getFloatValue()), LengthType::Percent);
    const std::optional<int> pixels = toPixels(context, value);
    return pixels ? std::optional(Length(*pixels, LengthType::Fixed)) : std::nullopt;
}

template<K automatic>
std::optional<Length> toLengthOr(Context context, Primitive value)
{
    // One keyword stands for the default Length(): auto for sizes, offsets and margins, none for
    // the maximum width and height.
    return value.getIdent() == automatic ? Length() : toLength(context, value);
}

constexpr auto toAutoLength = toLengthOr<K::Auto>;

std::optional<Length> toOffset(Context context, Primitive value)
{
    // The static position gets a length type of its own, so that it can be told apart from a real
    // offset of 0.
    return value.getIdent() == K::StaticPosition ? Length(0, LengthType::Static) : toAutoLength(context, value);
}

// The parser reads a bare 0 as a number here.
std::optional<Length> toBackgroundOffset(Context context, Primitive value)
{
    const bool isZero = value.primitiveType() == CSS_NUMBER && value.getFloatValue() == 0;
    // Zero needs no unit to be a length. Another bare number, say 5, goes on to toLength(), which
    // has no use for it.
    return isZero ? Length(0, LengthType::Fixed) : toLength(context, value);
}

// A number is inherited as it stands, and multiplies the font size of each element; a percentage is a length from the
// element's own font size, which its children inherit.
std::optional<Length> toLineHeight(Context context, Primitive value)
{
    if (value.getIdent() == K::Normal)
        return Length();
    // The factor becomes a percentage: 1.5 gives 150. Rounding comes before the cut, so that a
    // product like 114.9999 ends as 115 and not as 114.
    if (value.primitiveType() == CSS_NUMBER)
        return Length(truncated(std::round(value.getFloatValue() * 100)), LengthType::Percent);
    // Resolved at once against the element's own font: 120% at 16 pixels is 19.2, stored as 19.
    // The font size must have been applied by then.
    if (value.primitiveType() == CSS_PERCENTAGE) {
        const float fontSize = float(pixelSizeOf(context.style.font()));
        return Length(truncated(value.getFloatValue() * fontSize / 100), LengthType::Fixed);
    }
    return toLength(context, value);
}

std::optional<int> toBorderWidth(Context context, Primitive value)
{
    const std::optional<int> pixels = toPixels(context, value);
    // Zero is a width, a negative length is not. A negative one falls through to the keywords,
    // matches none of them and so changes nothing.
    if (pixels && *pixels >= 0)
        return pixels;
    return lookUp<int>(value, { { K::Thin, 1 }, { K::Medium, 3 }, { K::Thick, 5 } });
}

std::optional<int> toSpacing(Context context, Primitive value)
{
    // Negative spacing is let through, unlike a negative border width.
    return value.getIdent() == K::Normal ? 0 : toPixels(context, value);
}

std::optional<int> toZIndex(Context, Primitive value)
{
    using Limits = std::numeric_limits<int>;
    // NaN is turned away because std::clamp() would pass it on, and converting it to int is
    // undefined.
    if (value.primitiveType() != CSS_NUMBER || std::isnan(value.getFloatValue()))
        return {};
    // The limits are compared as double because a float cannot hold the largest int exactly.
    // 3000000000 becomes 2147483647, and 1.9 becomes 1.
    return int(std::clamp<double>(value.getFloatValue(), Limits::min(), Limits::max()));
}

// Properties that set more than one plain field.

void inheritVerticalAlign(Context context)
{
    // The length travels with the alignment, as EVerticalAlign::Length says nothing without it.
    context.style.setVerticalAlign(context.parent->verticalAlign());
    context.style.setVerticalAlignLength(context.parent->verticalAlignLength());
}

void applyVerticalAlign(Context context, const CSSValueImpl& value)
{
    const CSSPrimitiveValueImpl* primitive = asPrimitive(value);
    if (!primitive)
        return;
    // A value without a keyword is a length or percentage and needs both fields: 50% stores
    // EVerticalAlign::Length and a Length of 50 percent.
    if (primitive->getIdent() == K::Invalid) {
        context.style.setVerticalAlign(EVerticalAlign::Length);
        context.style.setVerticalAlignLength(toLength(context, *primitive).value_or(Length()));
    } else if (const auto align = toEnum<EVerticalAlign, K::Baseline, K::WandBaselineMiddle>(context, *primitive)) {
        context.style.setVerticalAlign(*align);
    }
}

void applyCursor(Context context, const CSSValueImpl& value)
{
    const CSSPrimitiveValueImpl* primitive = asPrimitive(value);
    if (!primitive)
        return;
    if (primitive->isImageValue() && primitive->primitiveType() == CSS_URI) {
        // toImage() cannot come back empty here, as the value has just been tested to be an image,
        // so the result is dereferenced without a check.
        context.style.setCursorImage(*toImage(context, *primitive));
    } else if (const auto cursor = toEnum<ECursor, K::Auto, K::Help>(context, *primitive)) {
        context.style.setCursor(*cursor);
    }
}

// Handles a single keyword and, by calling itself for the items, a list. An empty result means
// that something was not understood, whereas none is a proper result that clears the decoration.
std::optional<int> decorationBits(const CSSValueImpl& value)
{
    if (const CSSPrimitiveValueImpl* primitive = asPrimitive(value)) {
        return lookUp<int>(*primitive,
            { { K::None, TextDecoration::None }, { K::Underline, TextDecoration::Underline },
                { K::Overline, TextDecoration::Overline }, { K::LineThrough, TextDecoration::LineThrough },
                { K::Blink, TextDecoration::Blink } });
    }
    if (!value.isValueList())
        return {};
    int bits = TextDecoration::None;
    for (const CSSValueImpl* item : static_cast<const CSSValueListImpl&>(value).values()) {
        const std::optional<int> bit = decorationBits(*item);
        // One unknown item spoils the whole list, so a declaration is never applied by halves.
        if (!bit)
            return {};
        // None drops what was collected before it: underline, none, overline ends with overline
        // alone.
        bits = *bit == TextDecoration::None ? *bit : bits | *bit;
    }
    return bits;
}

void inheritDecoration(Context context)
{
    context.style.setTextDecoration(context.parent->textDecoration());
    context.style.setTextDecorationColor(context.parent->textDecorationColor());
}

void applyDecoration(Context context, const CSSValueImpl& value)
{
    if (const std::optional<int> bits = decorationBits(value)) {
        context.style.setTextDecoration(*bits);
        // The lines take the text colour of this moment, so the colour must be applied before
        // this, and a decoration colour of its own after it, or it would be overwritten here.
        context.style.setTextDecorationColor(QColor(context.style.color()));
    }
}

// Gives one colour to one or more palette roles; the track needs two of them, Mid and Window.
template<QPalette::ColorRole... roles>
void applyScrollbarColor(Context context, const CSSValueImpl& value)
{
    const QColor* color = value.isPrimitiveValue() ? asPrimitive(value)->getRGBColorValue() : nullptr;
    if (!color)
        return;
    // The disabled group is not in the list and keeps its colours.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        (context.style.setPaletteColor(group, roles, *color), ...);
}

// Sends the same value through applyRule() once for each longhand, so that each one uses its own
// row, with its own conversion and its own treatment of inherit.
template<P shorthand>
void applyToLonghands(Context context, const CSSValueImpl& value)
{
    for (const P longhand : longhandsOf(shorthand))
        applyRule(context, longhand, value);
}

template<P shorthand>
void inheritLonghands(Context context)
{
    // The type of this temporary value steers applyRule() to the inherit function of each
    // longhand.
    applyToLonghands<shorthand>(context, CSSInheritedValueImpl());
}

// Fonts.

float keywordFontSize(Context context, K keyword)
{
    // The sizes in the settings are in points. On screen, 12 points at 96 dpi give 12 * 96 / 72 =
    // 16 pixels; while printing, a point counts as one pixel.
    const float pixelsPerPoint = printpainter ? 1 : lengthResolution(dpiOf(context)) / 72.0f;
    // The keywords from xx-small on serve as indexes, so the list of sizes has to be in their
    // order.
    return context.settings.fontSizes().value(CSSKeywordRange { K::XXSmall }.offsetOf(keyword)) * pixelsPerPoint;
}

int parentFontSize(Context context)
{
    // Without a parent, percentages and the keywords larger and smaller start from the medium
    // size.
    return context.parent ? pixelSizeOf(context.parent->font()) : int(keywordFontSize(context, K::Medium));
}

// Not positive for a value that is no size.
float fontSizeOf(Context context, Primitive value)
{
    // From a parent of 20 pixels, larger gives 24 and smaller 16.67, which resizeFont() cuts to
    // 16.
    constexpr double step = 1.2;
    if (CSSKeywordRange { K::XXSmall, K::XXLarge }.contains(value.getIdent()))
        return keywordFontSize(context, value.getIdent());
    if (value.getIdent() == K::Smaller)
        return parentFontSize(context) / step;
    if (value.getIdent() == K::Larger)
        return parentFontSize(context) * step;
    if (value.primitiveType() == CSS_PERCENTAGE)
        return value.getFloatValue() * parentFontSize(context) / 100;
    // An em in a font size refers to the parent's font, not to the element's own, which is about
    // to be replaced. A value that is no length gives -1, which resizeFont() ignores.
    return computeLengthFloat(&value, context.parent ? context.parent : &context.style, dpiOf(context));
}

void resizeFont(Context context, float size)
{
    // Written as a negation so that NaN is refused along with zero and less.
    if (!(size > 0))
        return;
    QFont font = context.style.font();
    // The fraction goes first, then the minimum applies: 6.9 with a minimum of 8 gives 8.
    // setFontSize() looks at the sizes that the font offers as it is now, so a family, weight or
    // slant set later is not taken into account.
    setFontSize(font, std::max(truncated(size), context.settings.minFontSize()), dpiOf(context));
    context.style.setFont(font);
}

void inheritFontSize(Context context)
{
    // Goes through resizeFont() instead of copying the number, so the minimum holds here too and
    // the size is fitted to this element's own family.
    resizeFont(context, parentFontSize(context));
}

void applyFontSize(Context context, const CSSValueImpl& value)
{
    if (const CSSPrimitiveValueImpl* primitive = asPrimitive(value))
        resizeFont(context, fontSizeOf(context, *primitive));
}

// The families alone: size, style and weight have properties of their own.
void inheritFontFamily(Context context)
{
    const QFont& inherited = context.parent->font();
    QFont font = context.style.font();
    font.setFamilies(inherited.families());
    // The hint influences which family gets matched, so it moves along with the list.
    font.setStyleHint(inherited.styleHint());
    context.style.setFont(font);
}

void applyFontFamily(Context context, const CSSValueImpl& value)
{
    if (!value.isValueList())
        return;
    // The first name that resolves to a family wins. The others are passed over, and if none
    // resolves the font stays as it was.
    for (const CSSValueImpl* item : static_cast<const CSSValueListImpl&>(value).values()) {
        const DOMString name = item->isPrimitiveValue() ? asPrimitive(*item)->getStringValue() : DOMString();
        const QString family = context.families.resolve(name.string(), context.settings);
        if (family.isEmpty())
            continue;
        QFont font = context.style.font();
        font.setFamily(family);
        font.setStyleHint(QFont::AnyStyle); // The inherited hint would outrank an alias such as "courier".
        context.style.setFont(font);
        return;
    }
}

std::optional<bool> toItalic(Context, Primitive value)
{
    // The flag has two states, so oblique is treated as italic.
    return lookUp<bool>(value, { { K::Normal, false }, { K::Italic, true }, { K::Oblique, true } });
}

// Two weights are in use, so lighter and bolder are fixed values that do not depend on the weight
// of the parent.
std::optional<QFont::Weight> toWeight(Context, Primitive value)
{
    return lookUp<QFont::Weight>(value,
        { { K::Normal, QFont::Normal }, { K::Lighter, QFont::Normal }, { K::Bold, QFont::Bold },
            { K::Bolder, QFont::Bold } });
}

// The table.

struct PropertyRule {
    // A row left at its defaults has no functions. applyRule() tests each pointer before the call,
    // so such a row does nothing.
    P property = P::Invalid;
    void (*inherit)(Context) = nullptr; // Called only when there is a parent; null if "inherit" is ignored.
    // Takes the values other than inherit and initial. Null for a shorthand whose values the
    // parser has already expanded.
    void (*apply)(Context, const CSSValueImpl&) = nullptr;
    // Sets the initial value; null where inheriting from the default style does that.
    void (*initial)(Context) = nullptr;
};

// The accessors are template arguments and not data, so each instance is a plain function whose
// address fits into the constexpr table.
template<auto get, auto set>
void inheritField(Context context)
{
    (context.style.*set)((context.parent->*get)());
}

template<auto set, auto convert>
void applyField(Context context, const CSSValueImpl& value)
{
    // A list, or a value that the converter refuses, ends here without touching the field.
    if (const auto converted = value.isPrimitiveValue() ? convert(context, *asPrimitive(value)) : std::nullopt)
        (context.style.*set)(*converted);
}

// No initial function is set, so applyRule() obtains the initial value by running the inherit
// function with the default style as parent.
template<auto get, auto set, auto convert>
constexpr PropertyRule field(P property)
{
    return { property, inheritField<get, set>, applyField<set, convert> };
}

// With no getter there is nothing to copy from, so inherit and initial both leave the field alone.
template<auto set, auto convert>
constexpr PropertyRule fieldWithoutInherit(P property)
{
    return { property, nullptr, applyField<set, convert> };
}

// Inherit is ignored, but the getter lets the initial value be copied from the default style. That
// takes a function of its own, because a null inherit function closes the usual way through the
// default style.
template<auto get, auto set, auto convert>
constexpr PropertyRule fieldWithoutInherit(P property)
{
    constexpr auto initial = [](Context context) { (context.style.*set)((RenderStyle::defaultStyle().*get)()); };
    return { property, nullptr, applyField<set, convert>, initial };
}

// The font is copied, changed in one attribute and stored again, so the other attributes survive.
template<auto set, typename Value>
void changeFont(Context context, Value value)
{
    QFont font = context.style.font();
    (font.*set)(value);
    context.style.setFont(font);
}

template<auto get, auto set, auto convert>
constexpr PropertyRule fontField(P property)
{
    // The accessors belong to QFont here and not to the style, so the value is read from the
    // parent's font and written by changeFont(). Lambdas without captures convert to the function
    // pointers of the row.
    return { property, [](Context context) { changeFont<set>(context, (context.parent->font().*get)()); },
        [](Context context, const CSSValueImpl& value) {
            if (const auto converted = value.isPrimitiveValue() ? convert(context, *asPrimitive(value)) : std::nullopt)
                changeFont<set>(context, *converted);
        } };
}

// Their getters give the width in use, which is 0 without a style, while the initial width is medium whatever the
// style.
template<auto get, auto set>
constexpr PropertyRule borderWidthField(P property)
{
    // Begins as an ordinary field and then gains an initial function, which applyRule() prefers to
    // inheriting from the default style.
    PropertyRule rule = field<get, set, toBorderWidth>(property);
    rule.initial = [](Context context) { (context.style.*set)(BorderValue().width); };
    return rule;
}

// The parser expands every other value of a shorthand.
template<P property>
constexpr PropertyRule shorthand { property, inheritLonghands<property>, nullptr };

// A property without a row has no effect.
// clang-format off
constexpr PropertyRule propertyRules[] = {
    field<&Style::backgroundAttachment, &Style::setBackgroundAttachment, toAttachment>(P::BackgroundAttachment),
    field<&Style::backgroundColor, &Style::setBackgroundColor, toColor>(P::BackgroundColor),
    field<&Style::backgroundImage, &Style::setBackgroundImage, toImage>(P::BackgroundImage),
    field<&Style::backgroundRepeat, &Style::setBackgroundRepeat,
          toEnum<EBackgroundRepeat, K::Repeat, K::NoRepeat>>(P::BackgroundRepeat),
    fieldWithoutInherit<&Style::backgroundXPosition, &Style::setBackgroundXPosition,
                        toBackgroundOffset>(P::BackgroundPositionX),
    fieldWithoutInherit<&Style::backgroundYPosition, &Style::setBackgroundYPosition,
                        toBackgroundOffset>(P::BackgroundPositionY),

    field<&Style::borderTopColor, &Style::setBorderTopColor, toInkColor>(P::BorderTopColor),
    field<&Style::borderRightColor, &Style::setBorderRightColor, toInkColor>(P::BorderRightColor),
    field<&Style::borderBottomColor, &Style::setBorderBottomColor, toInkColor>(P::BorderBottomColor),
    field<&Style::borderLeftColor, &Style::setBorderLeftColor, toInkColor>(P::BorderLeftColor),
    field<&Style::borderTopStyle, &Style::setBorderTopStyle, toBorderStyle>(P::BorderTopStyle),
    field<&Style::borderRightStyle, &Style::setBorderRightStyle, toBorderStyle>(P::BorderRightStyle),
    field<&Style::borderBottomStyle, &Style::setBorderBottomStyle, toBorderStyle>(P::BorderBottomStyle),
    field<&Style::borderLeftStyle, &Style::setBorderLeftStyle, toBorderStyle>(P::BorderLeftStyle),
    borderWidthField<&Style::borderTopWidth, &Style::setBorderTopWidth>(P::BorderTopWidth),
    borderWidthField<&Style::borderRightWidth, &Style::setBorderRightWidth>(P::BorderRightWidth),
    borderWidthField<&Style::borderBottomWidth, &Style::setBorderBottomWidth>(P::BorderBottomWidth),
    borderWidthField<&Style::borderLeftWidth, &Style::setBorderLeftWidth>(P::BorderLeftWidth),
    field<&Style::outlineColor, &Style::setOutlineColor, toColor>(P::OutlineColor),
    field<&Style::outlineStyle, &Style::setOutlineStyle, toBorderStyle>(P::OutlineStyle),
    borderWidthField<&Style::outlineWidth, &Style::setOutlineWidth>(P::OutlineWidth),

    field<&Style::top, &Style::setTop, toOffset>(P::Top),
    field<&Style::right, &Style::setRight, toOffset>(P::Right),
    field<&Style::bottom, &Style::setBottom, toAutoLength>(P::Bottom),
    field<&Style::left, &Style::setLeft, toOffset>(P::Left),
    field<&Style::width, &Style::setWidth, toAutoLength>(P::Width),
    field<&Style::height, &Style::setHeight, toAutoLength>(P::Height),
    field<&Style::minWidth, &Style::setMinWidth, toAutoLength>(P::MinWidth),
    field<&Style::minHeight, &Style::setMinHeight, toAutoLength>(P::MinHeight),
    field<&Style::maxWidth, &Style::setMaxWidth, toLengthOr<K::None>>(P::MaxWidth),
    field<&Style::maxHeight, &Style::setMaxHeight, toLengthOr<K::None>>(P::MaxHeight),
    field<&Style::marginTop, &Style::setMarginTop, toAutoLength>(P::MarginTop),
    field<&Style::marginRight, &Style::setMarginRight, toAutoLength>(P::MarginRight),
    field<&Style::marginBottom, &Style::setMarginBottom, toAutoLength>(P::MarginBottom),
    field<&Style::marginLeft, &Style::setMarginLeft, toAutoLength>(P::MarginLeft),
    field<&Style::paddingTop, &Style::setPaddingTop, toLength>(P::PaddingTop),
    field<&Style::paddingRight, &Style::setPaddingRight, toLength>(P::PaddingRight),
    field<&Style::paddingBottom, &Style::setPaddingBottom, toLength>(P::PaddingBottom),
    field<&Style::paddingLeft, &Style::setPaddingLeft, toLength>(P::PaddingLeft),

    field<&Style::clear, &Style::setClear, toClear>(P::Clear),
    field<&Style::display, &Style::setDisplay, toDisplay>(P::Display),
    field<&Style::floating, &Style::setFloating, toFloat>(P::Float),
    field<&Style::position, &Style::setPosition, toPosition>(P::Position),
    field<&Style::visiblity, &Style::setVisiblity, toVisibility>(P::Visibility),
    field<&Style::zIndex, &Style::setZIndex, toZIndex>(P::ZIndex),
    field<&Style::flowAroundFloats, &Style::setFlowAroundFloats,
          toFlag<K::WandAroundFloats, K::WandNormal>>(P::WandFlowMode),

    field<&Style::borderCollapse, &Style::setBorderCollapse, toFlag<K::Collapse, K::Separate>>(P::BorderCollapse),
    fieldWithoutInherit<&Style::setBorderSpacing, toPixels>(P::BorderSpacing),
    field<&Style::captionSide, &Style::setCaptionSide, toCaptionSide>(P::CaptionSide),

    field<&Style::listStyleImage, &Style::setListStyleImage, toImage>(P::ListStyleImage),
    field<&Style::listStylePosition, &Style::setListStylePosition,
          toEnum<EListStylePosition, K::Outside, K::Inside>>(P::ListStylePosition),
    field<&Style::listStyleType, &Style::setListStyleType,
          toEnum<EListStyleType, K::Disc, K::KatakanaIroha>>(P::ListStyleType),

    field<&Style::color, &Style::setColor, toTextColor>(P::Color),
    field<&Style::direction, &Style::setDirection, toEnum<EDirection, K::Ltr, K::Rtl>>(P::Direction),
    field<&Style::letterSpacing, &Style::setLetterSpacing, toSpacing>(P::LetterSpacing),
    field<&Style::wordSpacing, &Style::setWordSpacing, toSpacing>(P::WordSpacing),
    field<&Style::lineHeight, &Style::setLineHeight, toLineHeight>(P::LineHeight),
    field<&Style::textAlign, &Style::setTextAlign, toEnum<ETextAlign, K::Left, K::WandCenter>>(P::TextAlign),
    field<&Style::textIndent, &Style::setTextIndent, toLength>(P::TextIndent),
    field<&Style::textTransform, &Style::setTextTransform,
          toEnum<ETextTransform, K::Capitalize, K::Lowercase>>(P::TextTransform),
    field<&Style::whiteSpace, &Style::setWhiteSpace, toWhiteSpace>(P::WhiteSpace),
    { P::VerticalAlign, inheritVerticalAlign, applyVerticalAlign },
    { P::TextDecoration, inheritDecoration, applyDecoration },
    fieldWithoutInherit<&Style::setTextDecorationColor, toColor>(P::TextDecorationColor),
    { P::Cursor, inheritField<&Style::cursor, &Style::setCursor>, applyCursor },

    { P::FontFamily, inheritFontFamily, applyFontFamily },
    { P::FontSize, inheritFontSize, applyFontSize },
    fontField<&QFont::italic, &QFont::setItalic, toItalic>(P::FontStyle),
    fontField<&QFont::weight, &QFont::setWeight, toWeight>(P::FontWeight),
    field<&Style::fontVariant, &Style::setFontVariant, toFontVariant>(P::FontVariant),

    { P::ScrollbarFaceColor, nullptr, applyScrollbarColor<QPalette::Button> },
    { P::ScrollbarShadowColor, nullptr, applyScrollbarColor<QPalette::Shadow> },
    { P::ScrollbarHighlightColor, nullptr, applyScrollbarColor<QPalette::Light> },
    { P::ScrollbarDarkShadowColor, nullptr, applyScrollbarColor<QPalette::Dark> },
    { P::ScrollbarTrackColor, nullptr, applyScrollbarColor<QPalette::Mid, QPalette::Window> },
    { P::ScrollbarArrowColor, nullptr, applyScrollbarColor<QPalette::ButtonText> },

    shorthand<P::Background>, shorthand<P::Margin>, shorthand<P::Padding>,
    shorthand<P::Border>, shorthand<P::BorderStyle>, shorthand<P::BorderWidth>,
    shorthand<P::BorderTop>, shorthand<P::BorderRight>, shorthand<P::BorderBottom>, shorthand<P::BorderLeft>,
    shorthand<P::ListStyle>, shorthand<P::Outline>,
    { P::BorderColor, inheritLonghands<P::BorderColor>, applyToLonghands<P::BorderColor> }, // For "transparent".
};
// clang-format on

constexpr auto rulesByProperty = [] {
    // Indexed by the number of the property, so that applyRule() needs no search.
    std::array<PropertyRule, cssPropertyCount> table;
    // A second row for the same property would silently replace the first. An index beyond the
    // table would not compile, as this runs in a constant expression.
    for (const PropertyRule& rule : propertyRules)
        table[size_t(rule.property)] = rule;
    return table;
}();

} // namespace

void applyRule(const StyleContext& context, CSSProperty property, const CSSValueImpl& value)
{
    // The index is used unchecked below, so a number outside the table has to stop here. A
    // negative one would become huge in the cast and is caught by the same test.
    if (size_t(property) >= rulesByProperty.size())
        return;
    const PropertyRule& rule = rulesByProperty[size_t(property)];
    switch (value.valueType()) {
    case CSS_INHERIT:
        // Without a parent, inherit has no effect. The inherit functions rely on this test where
        // they dereference the parent.
        if (rule.inherit && context.parent)
            rule.inherit(context);
        break;
    case CSS_CUSTOM: // The initial value.
        // A function for the initial value goes first. Otherwise the inherit function runs in a
        // context that differs in its parent alone: with the default style there, copying from the
        // parent yields the initial value. This parent cannot be null, so it needs no test.
        if (rule.initial)
            rule.initial(context);
        else if (rule.inherit)
            rule.inherit(
                { context.style, &RenderStyle::defaultStyle(), context.element, context.settings, context.families });
        break;
    default:
        // Null for a property without a row, which therefore drops the value.
        if (rule.apply)
            rule.apply(context, value);
    }
}

} // namespace mirel
