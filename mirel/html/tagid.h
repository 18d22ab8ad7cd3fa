// The identifiers of the HTML tags, and the lookups between them and their names.
#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <cstddef>
#include <cstdint>

// clang-format off
#define MIREL_HTML_TAGS(ROW) \
    ROW(A, "A") \
    ROW(Abbr, "ABBR") \
    ROW(Acronym, "ACRONYM") \
    ROW(Address, "ADDRESS") \
    ROW(Applet, "APPLET") \
    ROW(Area, "AREA") \
    ROW(B, "B") \
    ROW(Base, "BASE") \
    ROW(BaseFont, "BASEFONT") \
    ROW(Bdo, "BDO") \
    ROW(Big, "BIG") \
    ROW(Blockquote, "BLOCKQUOTE") \
    ROW(Body, "BODY") \
    ROW(Br, "BR") \
    ROW(Button, "BUTTON") \
    ROW(Caption, "CAPTION") \
    ROW(Center, "CENTER") \
    ROW(Cite, "CITE") \
    ROW(Code, "CODE") \
    ROW(Col, "COL") \
    ROW(ColGroup, "COLGROUP") \
    ROW(Dd, "DD") \
    ROW(Del, "DEL") \
    ROW(Dfn, "DFN") \
    ROW(Dir, "DIR") \
    ROW(Div, "DIV") \
    ROW(Dl, "DL") \
    ROW(Dt, "DT") \
    ROW(Em, "EM") \
    ROW(Embed, "EMBED") \
    ROW(FieldSet, "FIELDSET") \
    ROW(Font, "FONT") \
    ROW(Form, "FORM") \
    ROW(Frame, "FRAME") \
    ROW(FrameSet, "FRAMESET") \
    ROW(H1, "H1") \
    ROW(H2, "H2") \
    ROW(H3, "H3") \
    ROW(H4, "H4") \
    ROW(H5, "H5") \
    ROW(H6, "H6") \
    ROW(Head, "HEAD") \
    ROW(Hr, "HR") \
    ROW(Html, "HTML") \
    ROW(I, "I") \
    ROW(IFrame, "IFRAME") \
    ROW(Img, "IMG") \
    ROW(Input, "INPUT") \
    ROW(Ins, "INS") \
    ROW(IsIndex, "ISINDEX") \
    ROW(Kbd, "KBD") \
    ROW(KeyGen, "KEYGEN") \
    ROW(WandBlock, "-WANDBLOCK") \
    ROW(Label, "LABEL") \
    ROW(Layer, "LAYER") \
    ROW(Legend, "LEGEND") \
    ROW(Li, "LI") \
    ROW(Link, "LINK") \
    ROW(Listing, "LISTING") \
    ROW(Map, "MAP") \
    ROW(Menu, "MENU") \
    ROW(Meta, "META") \
    ROW(NoEmbed, "NOEMBED") \
    ROW(NoFrames, "NOFRAMES") \
    ROW(NoScript, "NOSCRIPT") \
    ROW(NoLayer, "NOLAYER") \
    ROW(Object, "OBJECT") \
    ROW(Ol, "OL") \
    ROW(OptGroup, "OPTGROUP") \
    ROW(Option, "OPTION") \
    ROW(P, "P") \
    ROW(Param, "PARAM") \
    ROW(Plain, "PLAIN") \
    ROW(Pre, "PRE") \
    ROW(Q, "Q") \
    ROW(S, "S") \
    ROW(Samp, "SAMP") \
    ROW(Script, "SCRIPT") \
    ROW(Select, "SELECT") \
    ROW(Small, "SMALL") \
    ROW(Span, "SPAN") \
    ROW(Strike, "STRIKE") \
    ROW(Strong, "STRONG") \
    ROW(Style, "STYLE") \
    ROW(Sub, "SUB") \
    ROW(Sup, "SUP") \
    ROW(Table, "TABLE") \
    ROW(TBody, "TBODY") \
    ROW(Td, "TD") \
    ROW(TextArea, "TEXTAREA") \
    ROW(TFoot, "TFOOT") \
    ROW(Th, "TH") \
    ROW(THead, "THEAD") \
    ROW(Title, "TITLE") \
    ROW(Tr, "TR") \
    ROW(Tt, "TT") \
    ROW(U, "U") \
    ROW(Ul, "UL") \
    ROW(Var, "VAR")
// clang-format on

namespace DOM {

class DOMString;

enum class TagId : uint16_t {
    None,
#define MIREL_TAG_ENUMERATOR(id, name) id,
    MIREL_HTML_TAGS(MIREL_TAG_ENUMERATOR)
#undef MIREL_TAG_ENUMERATOR
        Text,
    Comment,
    // The document numbers the element names that are not HTML from here on.
    FirstForeign = 1000,
};

// The size of a table that has a row for each identifier up to TagId::Comment.
inline constexpr size_t tagCount = static_cast<size_t>(TagId::Comment) + 1;

// Whether the identifier is that of an HTML tag, and not of text, a comment or a foreign name.
constexpr bool isHTMLTag(TagId id)
{
    return id > TagId::None && id < TagId::Text;
}

constexpr bool isForeignTag(TagId id)
{
    return id >= TagId::FirstForeign;
}

// The upper-case name; empty for TagId::None and for foreign names.
QLatin1StringView tagName(TagId id);
DOMString getTagName(TagId id);

} // namespace DOM

namespace mirel {

using DOM::TagId;

// Looks up a lower-case name; TagId::None when it is not an HTML tag.
TagId getTagID(const char* name, int length);
// The same for a name in any letter case.
TagId findTag(QStringView name);

} // namespace mirel
