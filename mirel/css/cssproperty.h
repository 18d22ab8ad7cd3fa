// The CSS properties that the engine knows, and the lookups between their names and identifiers.
#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>

// clang-format off
#define MIREL_CSS_PROPERTIES(X) \
    X(BackgroundColor, "background-color") \
    X(BackgroundImage, "background-image") \
    X(BackgroundRepeat, "background-repeat") \
    X(BackgroundAttachment, "background-attachment") \
    X(BackgroundPosition, "background-position") \
    X(BackgroundPositionX, "background-position-x") \
    X(BackgroundPositionY, "background-position-y") \
    X(BorderCollapse, "border-collapse") \
    X(BorderSpacing, "border-spacing") \
    X(BorderTopColor, "border-top-color") \
    X(BorderRightColor, "border-right-color") \
    X(BorderBottomColor, "border-bottom-color") \
    X(BorderLeftColor, "border-left-color") \
    X(BorderTopStyle, "border-top-style") \
    X(BorderRightStyle, "border-right-style") \
    X(BorderBottomStyle, "border-bottom-style") \
    X(BorderLeftStyle, "border-left-style") \
    X(BorderTopWidth, "border-top-width") \
    X(BorderRightWidth, "border-right-width") \
    X(BorderBottomWidth, "border-bottom-width") \
    X(BorderLeftWidth, "border-left-width") \
    X(Bottom, "bottom") \
    X(CaptionSide, "caption-side") \
    X(Clear, "clear") \
    X(Clip, "clip") \
    X(Color, "color") \
    X(Content, "content") \
    X(CounterIncrement, "counter-increment") \
    X(CounterReset, "counter-reset") \
    X(Cursor, "cursor") \
    X(Direction, "direction") \
    X(Display, "display") \
    X(EmptyCells, "empty-cells") \
    X(Float, "float") \
    X(FontFamily, "font-family") \
    X(FontSize, "font-size") \
    X(FontSizeAdjust, "font-size-adjust") \
    X(FontStretch, "font-stretch") \
    X(FontStyle, "font-style") \
    X(FontVariant, "font-variant") \
    X(FontWeight, "font-weight") \
    X(Height, "height") \
    X(Left, "left") \
    X(LetterSpacing, "letter-spacing") \
    X(LineHeight, "line-height") \
    X(ListStyleImage, "list-style-image") \
    X(ListStylePosition, "list-style-position") \
    X(ListStyleType, "list-style-type") \
    X(MarginTop, "margin-top") \
    X(MarginRight, "margin-right") \
    X(MarginBottom, "margin-bottom") \
    X(MarginLeft, "margin-left") \
    X(MarkerOffset, "marker-offset") \
    X(MaxHeight, "max-height") \
    X(MaxWidth, "max-width") \
    X(MinHeight, "min-height") \
    X(MinWidth, "min-width") \
    X(Orphans, "orphans") \
    X(OutlineColor, "outline-color") \
    X(OutlineStyle, "outline-style") \
    X(OutlineWidth, "outline-width") \
    X(Overflow, "overflow") \
    X(PaddingTop, "padding-top") \
    X(PaddingRight, "padding-right") \
    X(PaddingBottom, "padding-bottom") \
    X(PaddingLeft, "padding-left") \
    X(Page, "page") \
    X(PageBreakAfter, "page-break-after") \
    X(PageBreakBefore, "page-break-before") \
    X(PageBreakInside, "page-break-inside") \
    X(Position, "position") \
    X(Quotes, "quotes") \
    X(Right, "right") \
    X(Size, "size") \
    X(TableLayout, "table-layout") \
    X(TextAlign, "text-align") \
    X(TextDecoration, "text-decoration") \
    X(TextDecorationColor, "text-decoration-color") \
    X(TextIndent, "text-indent") \
    X(TextShadow, "text-shadow") \
    X(TextTransform, "text-transform") \
    X(Top, "top") \
    X(UnicodeBidi, "unicode-bidi") \
    X(VerticalAlign, "vertical-align") \
    X(Visibility, "visibility") \
    X(WhiteSpace, "white-space") \
    X(Widows, "widows") \
    X(Width, "width") \
    X(WordSpacing, "word-spacing") \
    X(ZIndex, "z-index") \
    X(Background, "background") \
    X(Border, "border") \
    X(BorderColor, "border-color") \
    X(BorderStyle, "border-style") \
    X(BorderTop, "border-top") \
    X(BorderRight, "border-right") \
    X(BorderBottom, "border-bottom") \
    X(BorderLeft, "border-left") \
    X(BorderWidth, "border-width") \
    X(Font, "font") \
    X(ListStyle, "list-style") \
    X(Margin, "margin") \
    X(Outline, "outline") \
    X(Padding, "padding") \
    X(ScrollbarFaceColor, "scrollbar-face-color") \
    X(ScrollbarShadowColor, "scrollbar-shadow-color") \
    X(ScrollbarHighlightColor, "scrollbar-highlight-color") \
    X(Scrollbar3dLightColor, "scrollbar-3dlight-color") \
    X(ScrollbarDarkShadowColor, "scrollbar-darkshadow-color") \
    X(ScrollbarTrackColor, "scrollbar-track-color") \
    X(ScrollbarArrowColor, "scrollbar-arrow-color") \
    X(WandFlowMode, "-wand-flow-mode")
// clang-format on

namespace DOM {

class DOMString;

enum class CSSProperty : uint16_t {
    Invalid,
#define MIREL_ENUMERATOR(id, name) id,
    MIREL_CSS_PROPERTIES(MIREL_ENUMERATOR)
#undef MIREL_ENUMERATOR
};

// The size of an array indexed by property, the slot of Invalid included.
inline constexpr size_t cssPropertyCount = size_t(CSSProperty::WandFlowMode) + 1;

// Names are matched exactly, in lower case; any other text gives Invalid.
CSSProperty getPropertyID(QStringView name);
CSSProperty getPropertyID(const char* name, int length);

// Null for Invalid and for numbers that are no property.
DOMString getPropertyName(CSSProperty property);

} // namespace DOM
