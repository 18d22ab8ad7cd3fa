// The keyword values of computed styles. Where CSS lists keywords, the enumerators keep the order of that list.
#pragma once

#include <cstdint>

namespace mirel {

// Among a table's sections, TableGrid puts the first with TableHeaderGroup ahead of the rest and
// the first with TableFooterGroup behind them; a second of either keeps its place among the
// bodies.
enum class EDisplay : uint8_t {
    Inline,
    Block,
    ListItem,
    RunIn,
    Compact,
    Marker,
    WandRuler,
    Table,
    InlineTable,
    TableRowGroup,
    TableHeaderGroup,
    TableFooterGroup,
    TableRow,
    TableColumnGroup,
    TableColumn,
    TableCell,
    TableCaption,
    None,
};

// None comes last, so a zeroed value means Disc and not the absence of a marker.
enum class EListStyleType : uint8_t {
    Disc,
    Circle,
    Square,
    Decimal,
    DecimalLeadingZero,
    LowerRoman,
    UpperRoman,
    LowerGreek,
    LowerAlpha,
    LowerLatin,
    UpperAlpha,
    UpperLatin,
    Hebrew,
    Armenian,
    Georgian,
    CjkIdeographic,
    Hiragana,
    Katakana,
    HiraganaIroha,
    KatakanaIroha,
    None,
};

enum class ECursor : uint8_t {
    Auto,
    Crosshair,
    Default,
    Pointer,
    Move,
    EResize,
    NeResize,
    NwResize,
    NResize,
    SeResize,
    SwResize,
    SResize,
    WResize,
    Text,
    Wait,
    Help,
};

enum class EVerticalAlign : uint8_t {
    Baseline,
    Middle,
    Sub,
    Super,
    TextTop,
    TextBottom,
    Top,
    Bottom,
    WandBaselineMiddle,
    Length, // See RenderStyle::verticalAlignLength().
};

enum class EBorderStyle : uint8_t { None, Hidden, Dotted, Dashed, Solid, Double, Groove, Ridge, Inset, Outset };
enum class EBackgroundRepeat : uint8_t { Repeat, RepeatX, RepeatY, NoRepeat };
enum class ECaptionSide : uint8_t { Top, Bottom, Left, Right };
// As Left is 1, Right 2 and Both 3, a side can be tested as a bit after a cast to an integer; a
// new enumerator between them would break this.
enum class EClear : uint8_t { None, Left, Right, Both }; // Both is Left | Right.
enum class EDirection : uint8_t { Ltr, Rtl };
enum class EFloat : uint8_t { None, Left, Right };
enum class EFontVariant : uint8_t { Normal, SmallCaps };
enum class EListStylePosition : uint8_t { Outside, Inside };
enum class EPosition : uint8_t { Static, Relative, Absolute, Fixed };
enum class ETextAlign : uint8_t { Left, Right, Center, Justify, WandCenter };
// Unlike in EBorderStyle, where None is 0, a zeroed value here means Capitalize.
enum class ETextTransform : uint8_t { Capitalize, Uppercase, Lowercase, None };
enum class EVisiblity : uint8_t { Visible, Hidden, Collapse };
enum class EWhiteSpace : uint8_t { Normal, Pre, NoWrap };

enum class PseudoId : uint8_t { NOPSEUDO, FIRST_LINE, FIRST_LETTER };

// The bits of RenderStyle::textDecoration().
struct TextDecoration {
    // A plain enum inside a struct keeps the names scoped and still lets the bits combine without
    // casts: Underline | LineThrough is 5.
    enum Bit { None = 0, Underline = 1, Overline = 2, LineThrough = 4, Blink = 8 };
};

} // namespace mirel
