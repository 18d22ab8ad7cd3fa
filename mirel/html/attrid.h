// The identifiers of the HTML attributes, and the lookups between them and their names.
#pragma once

#include <QLatin1StringView>
#include <QStringView>

#include <cstdint>

// clang-format off
#define MIREL_HTML_ATTRIBUTES(ROW) \
    ROW(Abbr, "ABBR") \
    ROW(AcceptCharset, "ACCEPT-CHARSET") \
    ROW(Accept, "ACCEPT") \
    ROW(AccessKey, "ACCESSKEY") \
    ROW(Action, "ACTION") \
    ROW(Align, "ALIGN") \
    ROW(ALink, "ALINK") \
    ROW(Alt, "ALT") \
    ROW(Archive, "ARCHIVE") \
    ROW(AutoComplete, "AUTOCOMPLETE") \
    ROW(Axis, "AXIS") \
    ROW(Background, "BACKGROUND") \
    ROW(BgColor, "BGCOLOR") \
    ROW(BgProperties, "BGPROPERTIES") \
    ROW(Border, "BORDER") \
    ROW(BorderColor, "BORDERCOLOR") \
    ROW(CellPadding, "CELLPADDING") \
    ROW(CellSpacing, "CELLSPACING") \
    ROW(Char, "CHAR") \
    ROW(CharOff, "CHAROFF") \
    ROW(Charset, "CHARSET") \
    ROW(Checked, "CHECKED") \
    ROW(Cite, "CITE") \
    ROW(Class, "CLASS") \
    ROW(ClassId, "CLASSID") \
    ROW(Clear, "CLEAR") \
    ROW(Code, "CODE") \
    ROW(CodeBase, "CODEBASE") \
    ROW(CodeType, "CODETYPE") \
    ROW(Color, "COLOR") \
    ROW(Cols, "COLS") \
    ROW(ColSpan, "COLSPAN") \
    ROW(Compact, "COMPACT") \
    ROW(Content, "CONTENT") \
    ROW(Coords, "COORDS") \
    ROW(Data, "DATA") \
    ROW(DateTime, "DATETIME") \
    ROW(Declare, "DECLARE") \
    ROW(Defer, "DEFER") \
    ROW(Dir, "DIR") \
    ROW(Disabled, "DISABLED") \
    ROW(EncType, "ENCTYPE") \
    ROW(Face, "FACE") \
    ROW(For, "FOR") \
    ROW(Frame, "FRAME") \
    ROW(FrameBorder, "FRAMEBORDER") \
    ROW(Headers, "HEADERS") \
    ROW(Height, "HEIGHT") \
    ROW(Hidden, "HIDDEN") \
    ROW(Href, "HREF") \
    ROW(HrefLang, "HREFLANG") \
    ROW(HSpace, "HSPACE") \
    ROW(Html, "HTML") \
    ROW(HttpEquiv, "HTTP-EQUIV") \
    ROW(Id, "ID") \
    ROW(IsMap, "ISMAP") \
    ROW(Label, "LABEL") \
    ROW(Lang, "LANG") \
    ROW(Language, "LANGUAGE") \
    ROW(Left, "LEFT") \
    ROW(Link, "LINK") \
    ROW(LongDesc, "LONGDESC") \
    ROW(MarginHeight, "MARGINHEIGHT") \
    ROW(MarginWidth, "MARGINWIDTH") \
    ROW(MaxLength, "MAXLENGTH") \
    ROW(Media, "MEDIA") \
    ROW(Method, "METHOD") \
    ROW(Multiple, "MULTIPLE") \
    ROW(Name, "NAME") \
    ROW(NoHref, "NOHREF") \
    ROW(NoResize, "NORESIZE") \
    ROW(NoShade, "NOSHADE") \
    ROW(NoWrap, "NOWRAP") \
    ROW(Object, "OBJECT") \
    ROW(OnBlur, "ONBLUR") \
    ROW(OnChange, "ONCHANGE") \
    ROW(OnClick, "ONCLICK") \
    ROW(OnDblClick, "ONDBLCLICK") \
    ROW(OnFocus, "ONFOCUS") \
    ROW(OnKeyDown, "ONKEYDOWN") \
    ROW(OnKeyPress, "ONKEYPRESS") \
    ROW(OnKeyUp, "ONKEYUP") \
    ROW(OnLoad, "ONLOAD") \
    ROW(OnMouseDown, "ONMOUSEDOWN") \
    ROW(OnMouseMove, "ONMOUSEMOVE") \
    ROW(OnMouseOut, "ONMOUSEOUT") \
    ROW(OnMouseOver, "ONMOUSEOVER") \
    ROW(OnMouseUp, "ONMOUSEUP") \
    ROW(OnReset, "ONRESET") \
    ROW(OnSelect, "ONSELECT") \
    ROW(OnSubmit, "ONSUBMIT") \
    ROW(OnUnload, "ONUNLOAD") \
    ROW(OverSrc, "OVERSRC") \
    ROW(PageX, "PAGEX") \
    ROW(PageY, "PAGEY") \
    ROW(Plain, "PLAIN") \
    ROW(PluginPage, "PLUGINPAGE") \
    ROW(PluginsPage, "PLUGINSPAGE") \
    ROW(PluginUrl, "PLUGINURL") \
    ROW(Profile, "PROFILE") \
    ROW(Prompt, "PROMPT") \
    ROW(ReadOnly, "READONLY") \
    ROW(Rel, "REL") \
    ROW(Rev, "REV") \
    ROW(Rows, "ROWS") \
    ROW(RowSpan, "ROWSPAN") \
    ROW(Rules, "RULES") \
    ROW(Scheme, "SCHEME") \
    ROW(Scope, "SCOPE") \
    ROW(Scrolling, "SCROLLING") \
    ROW(Selected, "SELECTED") \
    ROW(Shape, "SHAPE") \
    ROW(Size, "SIZE") \
    ROW(Span, "SPAN") \
    ROW(Src, "SRC") \
    ROW(Standby, "STANDBY") \
    ROW(Start, "START") \
    ROW(Style, "STYLE") \
    ROW(Summary, "SUMMARY") \
    ROW(TabIndex, "TABINDEX") \
    ROW(Target, "TARGET") \
    ROW(Text, "TEXT") \
    ROW(Title, "TITLE") \
    ROW(Top, "TOP") \
    ROW(Type, "TYPE") \
    ROW(Unknown, "UNKNOWN") \
    ROW(UseMap, "USEMAP") \
    ROW(VAlign, "VALIGN") \
    ROW(Value, "VALUE") \
    ROW(ValueType, "VALUETYPE") \
    ROW(Version, "VERSION") \
    ROW(Visibility, "VISIBILITY") \
    ROW(VLink, "VLINK") \
    ROW(VSpace, "VSPACE") \
    ROW(Width, "WIDTH") \
    ROW(Wrap, "WRAP") \
    ROW(ZIndex, "Z-INDEX")
// clang-format on

namespace DOM {

class DOMString;

enum class AttrId : uint16_t {
    None, // An attribute that is not in the table, and keeps its own name.
#define MIREL_ATTRIBUTE_ENUMERATOR(id, name) id,
    MIREL_HTML_ATTRIBUTES(MIREL_ATTRIBUTE_ENUMERATOR)
#undef MIREL_ATTRIBUTE_ENUMERATOR
};

// The upper-case name; empty for AttrId::None.
QLatin1StringView attrName(AttrId id);
DOMString getAttrName(AttrId id);

} // namespace DOM

namespace mirel {

using DOM::AttrId;

// Looks up a lower-case name; AttrId::None when it is not in the table.
AttrId getAttrID(const char* name, int length);
// The same for a name in any letter case.
AttrId findAttr(QStringView name);

} // namespace mirel
