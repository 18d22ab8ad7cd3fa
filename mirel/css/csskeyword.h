// The CSS keywords that the engine knows. Kindred keywords stand together, in the order of the style enumerations
// that they select: the parser accepts them by range, and the cascade converts them by their offset in it.
#pragma once

#include <QStringView>

#include <cstdint>

// clang-format off
#define MIREL_CSS_KEYWORDS(X) \
    X(Inherit, "inherit") \
    X(None, "none") \
    X(Hidden, "hidden") \
    X(Dotted, "dotted") \
    X(Dashed, "dashed") \
    X(Solid, "solid") \
    X(Double, "double") \
    X(Groove, "groove") \
    X(Ridge, "ridge") \
    X(Inset, "inset") \
    X(Outset, "outset") \
    X(Caption, "caption") \
    X(Icon, "icon") \
    X(Menu, "menu") \
    X(MessageBox, "message-box") \
    X(SmallCaption, "small-caption") \
    X(StatusBar, "status-bar") \
    X(Italic, "italic") \
    X(Oblique, "oblique") \
    X(SmallCaps, "small-caps") \
    X(Normal, "normal") \
    X(Bold, "bold") \
    X(Bolder, "bolder") \
    X(Lighter, "lighter") \
    X(Weight100, "100") \
    X(Weight200, "200") \
    X(Weight300, "300") \
    X(Weight400, "400") \
    X(Weight500, "500") \
    X(Weight600, "600") \
    X(Weight700, "700") \
    X(Weight800, "800") \
    X(Weight900, "900") \
    X(XXSmall, "xx-small") \
    X(XSmall, "x-small") \
    X(Small, "small") \
    X(Medium, "medium") \
    X(Large, "large") \
    X(XLarge, "x-large") \
    X(XXLarge, "xx-large") \
    X(Smaller, "smaller") \
    X(Larger, "larger") \
    X(Wider, "wider") \
    X(Narrower, "narrower") \
    X(UltraCondensed, "ultra-condensed") \
    X(ExtraCondensed, "extra-condensed") \
    X(Condensed, "condensed") \
    X(SemiCondensed, "semi-condensed") \
    X(SemiExpanded, "semi-expanded") \
    X(Expanded, "expanded") \
    X(ExtraExpanded, "extra-expanded") \
    X(UltraExpanded, "ultra-expanded") \
    X(Serif, "serif") \
    X(SansSerif, "sans-serif") \
    X(Cursive, "cursive") \
    X(Fantasy, "fantasy") \
    X(Monospace, "monospace") \
    X(Transparent, "transparent") \
    X(Repeat, "repeat") \
    X(RepeatX, "repeat-x") \
    X(RepeatY, "repeat-y") \
    X(NoRepeat, "no-repeat") \
    X(Baseline, "baseline") \
    X(Middle, "middle") \
    X(Sub, "sub") \
    X(Super, "super") \
    X(TextTop, "text-top") \
    X(TextBottom, "text-bottom") \
    X(Top, "top") \
    X(Bottom, "bottom") \
    X(WandBaselineMiddle, "-wand-baseline-middle") \
    X(Left, "left") \
    X(Right, "right") \
    X(Center, "center") \
    X(Justify, "justify") \
    X(WandCenter, "-wand-center") \
    X(Outside, "outside") \
    X(Inside, "inside") \
    X(Disc, "disc") \
    X(Circle, "circle") \
    X(Square, "square") \
    X(Decimal, "decimal") \
    X(DecimalLeadingZero, "decimal-leading-zero") \
    X(LowerRoman, "lower-roman") \
    X(UpperRoman, "upper-roman") \
    X(LowerGreek, "lower-greek") \
    X(LowerAlpha, "lower-alpha") \
    X(LowerLatin, "lower-latin") \
    X(UpperAlpha, "upper-alpha") \
    X(UpperLatin, "upper-latin") \
    X(Hebrew, "hebrew") \
    X(Armenian, "armenian") \
    X(Georgian, "georgian") \
    X(CjkIdeographic, "cjk-ideographic") \
    X(Hiragana, "hiragana") \
    X(Katakana, "katakana") \
    X(HiraganaIroha, "hiragana-iroha") \
    X(KatakanaIroha, "katakana-iroha") \
    X(Inline, "inline") \
    X(Block, "block") \
    X(ListItem, "list-item") \
    X(RunIn, "run-in") \
    X(Compact, "compact") \
    X(Marker, "marker") \
    X(WandRuler, "-wand-ruler") \
    X(Table, "table") \
    X(InlineTable, "inline-table") \
    X(TableRowGroup, "table-row-group") \
    X(TableHeaderGroup, "table-header-group") \
    X(TableFooterGroup, "table-footer-group") \
    X(TableRow, "table-row") \
    X(TableColumnGroup, "table-column-group") \
    X(TableColumn, "table-column") \
    X(TableCell, "table-cell") \
    X(TableCaption, "table-caption") \
    X(Auto, "auto") \
    X(Crosshair, "crosshair") \
    X(Default, "default") \
    X(Pointer, "pointer") \
    X(Move, "move") \
    X(EResize, "e-resize") \
    X(NeResize, "ne-resize") \
    X(NwResize, "nw-resize") \
    X(NResize, "n-resize") \
    X(SeResize, "se-resize") \
    X(SwResize, "sw-resize") \
    X(SResize, "s-resize") \
    X(WResize, "w-resize") \
    X(Text, "text") \
    X(Wait, "wait") \
    X(Help, "help") \
    X(Ltr, "ltr") \
    X(Rtl, "rtl") \
    X(Capitalize, "capitalize") \
    X(Uppercase, "uppercase") \
    X(Lowercase, "lowercase") \
    X(Visible, "visible") \
    X(Collapse, "collapse") \
    X(Above, "above") \
    X(Absolute, "absolute") \
    X(Always, "always") \
    X(Avoid, "avoid") \
    X(Below, "below") \
    X(BidiOverride, "bidi-override") \
    X(Blink, "blink") \
    X(Both, "both") \
    X(CloseQuote, "close-quote") \
    X(Crop, "crop") \
    X(Cross, "cross") \
    X(Embed, "embed") \
    X(Fixed, "fixed") \
    X(Hand, "hand") \
    X(Hide, "hide") \
    X(Higher, "higher") \
    X(Invert, "invert") \
    X(Landscape, "landscape") \
    X(Level, "level") \
    X(LineThrough, "line-through") \
    X(Loud, "loud") \
    X(Lower, "lower") \
    X(Mix, "mix") \
    X(NoCloseQuote, "no-close-quote") \
    X(NoOpenQuote, "no-open-quote") \
    X(NoWrap, "nowrap") \
    X(OpenQuote, "open-quote") \
    X(Overline, "overline") \
    X(Portrait, "portrait") \
    X(Pre, "pre") \
    X(Relative, "relative") \
    X(Scroll, "scroll") \
    X(Separate, "separate") \
    X(Show, "show") \
    X(Static, "static") \
    X(StaticPosition, "static-position") \
    X(Thick, "thick") \
    X(Thin, "thin") \
    X(Underline, "underline") \
    X(WandNormal, "-wand-normal") \
    X(WandAroundFloats, "-wand-around-floats")
// clang-format on

namespace DOM {

class DOMString;

enum class CSSKeyword : uint16_t {
    Invalid,
#define MIREL_ENUMERATOR(id, name) id,
    MIREL_CSS_KEYWORDS(MIREL_ENUMERATOR)
#undef MIREL_ENUMERATOR
};

// A run of consecutive keywords, both ends included.
struct CSSKeywordRange {
    CSSKeyword first = CSSKeyword::Invalid;
    CSSKeyword last = first;

    constexpr bool contains(CSSKeyword keyword) const
    {
        return keyword != CSSKeyword::Invalid && keyword >= first && keyword <= last;
    }
    constexpr int offsetOf(CSSKeyword keyword) const { return int(keyword) - int(first); }
};

// Names are matched exactly, in lower case; any other text gives Invalid.
CSSKeyword findValue(QStringView name);

// Null for Invalid and for numbers that are no keyword.
DOMString getValueName(CSSKeyword keyword);

} // namespace DOM
