// The properties of the HTML elements (DOM Level 1 HTML). The accessors of the element handles and the descriptions in
// elementproperty.h, through which scripts reach them, are both made from these rows. A row is one of:
//
//   Text, getter, setter, attribute       The attribute as written. Null stands for an absent one.
//   Boolean, getter, setter, attribute    Whether the attribute is present.
//   Integer, getter, setter, attribute    The attribute as a decimal number; 0 if it is absent or anything else.
//   TabIndex, getter, setter              A control's 16-bit tab index, -1 until set. It bypasses the attribute.
//   Inert, getter, setter                 Always a null string.
//   State, getter, setter, type           The handle's source file defines both functions.
//   Query, getter, type                   It defines the getter, and there is no setter.
//   ReadOnly, getter, setter, type        It defines the getter; the setter throws NO_MODIFICATION_ALLOWED_ERR.
#pragma once

// clang-format off
#define MIREL_COMMON_PROPERTIES(ROW) \
    ROW(Text, id, setId, Id) \
    ROW(Text, title, setTitle, Title) \
    ROW(Text, lang, setLang, Lang) \
    ROW(Text, dir, setDir, Dir) \
    ROW(Text, className, setClassName, Class) \
    ROW(State, innerHTML, setInnerHTML, DOMString) \
    ROW(State, innerText, setInnerText, DOMString)

// tabIndex is an Integer row here, unlike that of the form controls: it reads and writes the
// attribute, so it is 0 when absent, where a control gives -1 until set. href is text as written,
// so a relative address stays relative.
#define MIREL_ANCHOR_PROPERTIES(ROW) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Text, charset, setCharset, Charset) \
    ROW(Text, coords, setCoords, Coords) \
    ROW(Text, href, setHref, Href) \
    ROW(Text, hreflang, setHreflang, HrefLang) \
    ROW(Text, name, setName, Name) \
    ROW(Text, rel, setRel, Rel) \
    ROW(Text, rev, setRev, Rev) \
    ROW(Text, shape, setShape, Shape) \
    ROW(Integer, tabIndex, setTabIndex, TabIndex) \
    ROW(Text, target, setTarget, Target) \
    ROW(Text, type, setType, Type)

// Sizes and spacing are Text so that units survive: a width of "50%" reads back as "50%", where an
// Integer row would give 0.
#define MIREL_APPLET_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, alt, setAlt, Alt) \
    ROW(Text, archive, setArchive, Archive) \
    ROW(Text, code, setCode, Code) \
    ROW(Text, codeBase, setCodeBase, CodeBase) \
    ROW(Text, height, setHeight, Height) \
    ROW(Text, hspace, setHspace, HSpace) \
    ROW(Text, name, setName, Name) \
    ROW(Text, object, setObject, Object) \
    ROW(Text, vspace, setVspace, VSpace) \
    ROW(Text, width, setWidth, Width)

// noHref looks at presence alone, so nohref="false" still reads true. setNoHref(false) passes a
// null string, which stands for an absent attribute.
#define MIREL_AREA_PROPERTIES(ROW) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Text, alt, setAlt, Alt) \
    ROW(Text, coords, setCoords, Coords) \
    ROW(Text, href, setHref, Href) \
    ROW(Boolean, noHref, setNoHref, NoHref) \
    ROW(Text, shape, setShape, Shape) \
    ROW(Integer, tabIndex, setTabIndex, TabIndex) \
    ROW(Text, target, setTarget, Target)

// Two Text rows, so the handle needs no functions in a source file.
#define MIREL_BASE_PROPERTIES(ROW) \
    ROW(Text, href, setHref, Href) \
    ROW(Text, target, setTarget, Target)

// size is Text because it may be relative: "+1" keeps its sign, which a number would lose.
#define MIREL_BASEFONT_PROPERTIES(ROW) \
    ROW(Text, color, setColor, Color) \
    ROW(Text, face, setFace, Face) \
    ROW(Text, size, setSize, Size)

// The address of the source as written. It is null, not empty, when the attribute is absent.
#define MIREL_BLOCKQUOTE_PROPERTIES(ROW) \
    ROW(Text, cite, setCite, Cite)

// In the row of text, the first Text is the kind of row and the last one the attribute: the kind
// is pasted into the name of the accessor macro, the attribute becomes AttrId::Text. Colors stay
// text, so "red" and "#ff0000" read back differently.
#define MIREL_BODY_PROPERTIES(ROW) \
    ROW(Text, aLink, setALink, ALink) \
    ROW(Text, background, setBackground, Background) \
    ROW(Text, bgColor, setBgColor, BgColor) \
    ROW(Text, link, setLink, Link) \
    ROW(Text, text, setText, Text) \
    ROW(Text, vLink, setVLink, VLink)

#define MIREL_BR_PROPERTIES(ROW) \
    ROW(Text, clear, setClear, Clear)

// value is Text here but State for an input: a button hands out its attribute directly. tabIndex
// is stored as 16 bits, so setting 40000 stores 40000 - 65536 = -25536. HTMLFormElement has to be
// declared wherever these rows are expanded.
#define MIREL_BUTTON_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Text, name, setName, Name) \
    ROW(TabIndex, tabIndex, setTabIndex) \
    ROW(Query, type, DOMString) \
    ROW(Text, value, setValue, Value)

// The same single row serves the definition list, and the menu, ordered and unordered lists have
// it too. compact="no" still reads true, as presence alone counts.
#define MIREL_DIRECTORY_PROPERTIES(ROW) \
    ROW(Boolean, compact, setCompact, Compact)

// Reads what this element's own attribute says. Alignment that comes from a style sheet or a
// parent does not show here.
#define MIREL_DIV_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align)

#define MIREL_DLIST_PROPERTIES(ROW) \
    ROW(Boolean, compact, setCompact, Compact)

// With Query as its one row, the handle has a getter to be defined in the source file and no
// setter.
#define MIREL_FIELDSET_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement)

// The rows match those of BASEFONT but stand apart, so one element can gain a property without the
// other.
#define MIREL_FONT_PROPERTIES(ROW) \
    ROW(Text, color, setColor, Color) \
    ROW(Text, face, setFace, Face) \
    ROW(Text, size, setSize, Size)

// elements and length are computed and have no setter. The rest is raw text: a form without a
// method attribute gives null, not "get", so a caller has to apply the default itself.
#define MIREL_FORM_PROPERTIES(ROW) \
    ROW(Query, elements, HTMLCollection) \
    ROW(Query, length, int32_t) \
    ROW(Text, name, setName, Name) \
    ROW(Text, acceptCharset, setAcceptCharset, AcceptCharset) \
    ROW(Text, action, setAction, Action) \
    ROW(Text, enctype, setEnctype, EncType) \
    ROW(Text, method, setMethod, Method) \
    ROW(Text, target, setTarget, Target)

// Margins are Text, so an absent one is null and can be told from "0". An Integer row would read 0
// for both.
#define MIREL_FRAME_PROPERTIES(ROW) \
    ROW(Text, frameBorder, setFrameBorder, FrameBorder) \
    ROW(Text, longDesc, setLongDesc, LongDesc) \
    ROW(Text, marginHeight, setMarginHeight, MarginHeight) \
    ROW(Text, marginWidth, setMarginWidth, MarginWidth) \
    ROW(Text, name, setName, Name) \
    ROW(Boolean, noResize, setNoResize, NoResize) \
    ROW(Text, scrolling, setScrolling, Scrolling) \
    ROW(Text, src, setSrc, Src)

// Both hold lists such as "20%,*", which no number could stand for, hence Text.
#define MIREL_FRAMESET_PROPERTIES(ROW) \
    ROW(Text, cols, setCols, Cols) \
    ROW(Text, rows, setRows, Rows)

#define MIREL_HEAD_PROPERTIES(ROW) \
    ROW(Text, profile, setProfile, Profile)

#define MIREL_HEADING_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align)

// noShade is the one presence flag. size and width are text, so a width of "80%" stays whole.
#define MIREL_HR_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align) \
    ROW(Boolean, noShade, setNoShade, NoShade) \
    ROW(Text, size, setSize, Size) \
    ROW(Text, width, setWidth, Width)

#define MIREL_HTML_PROPERTIES(ROW) \
    ROW(Text, version, setVersion, Version)

// The rows of a frame without noResize, and with align, height and width added, as an inline frame
// is laid out within the page.
#define MIREL_IFRAME_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, frameBorder, setFrameBorder, FrameBorder) \
    ROW(Text, height, setHeight, Height) \
    ROW(Text, longDesc, setLongDesc, LongDesc) \
    ROW(Text, marginHeight, setMarginHeight, MarginHeight) \
    ROW(Text, marginWidth, setMarginWidth, MarginWidth) \
    ROW(Text, name, setName, Name) \
    ROW(Text, scrolling, setScrolling, Scrolling) \
    ROW(Text, src, setSrc, Src) \
    ROW(Text, width, setWidth, Width)

// lowSrc is Inert: it reads as a null string even if the page wrote the attribute, and setting it
// stores nothing. isMap is a flag, while useMap is text that names a map, such as "#nav".
#define MIREL_IMAGE_PROPERTIES(ROW) \
    ROW(Inert, lowSrc, setLowSrc) \
    ROW(Text, name, setName, Name) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, alt, setAlt, Alt) \
    ROW(Text, border, setBorder, Border) \
    ROW(Text, height, setHeight, Height) \
    ROW(Text, hspace, setHspace, HSpace) \
    ROW(Boolean, isMap, setIsMap, IsMap) \
    ROW(Text, longDesc, setLongDesc, LongDesc) \
    ROW(Text, src, setSrc, Src) \
    ROW(Text, useMap, setUseMap, UseMap) \
    ROW(Text, vspace, setVspace, VSpace) \
    ROW(Text, width, setWidth, Width)

// defaultValue and defaultChecked are bound to the value and checked attributes, while value and
// checked are State. Were value a Text row too, setting it would overwrite the default. maxLength
// reads 0 when absent, the same as for maxlength="0". size is Text here but Integer for a select.
#define MIREL_INPUT_PROPERTIES(ROW) \
    ROW(Text, defaultValue, setDefaultValue, Value) \
    ROW(Boolean, defaultChecked, setDefaultChecked, Checked) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, accept, setAccept, Accept) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, alt, setAlt, Alt) \
    ROW(State, checked, setChecked, bool) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Integer, maxLength, setMaxLength, MaxLength) \
    ROW(Text, name, setName, Name) \
    ROW(Boolean, readOnly, setReadOnly, ReadOnly) \
    ROW(Text, size, setSize, Size) \
    ROW(Text, src, setSrc, Src) \
    ROW(TabIndex, tabIndex, setTabIndex) \
    ROW(Query, type, DOMString) \
    ROW(Text, useMap, setUseMap, UseMap) \
    ROW(State, value, setValue, DOMString)

// prompt is the attribute alone: null when the page gives none, with no default wording filled in.
#define MIREL_ISINDEX_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, prompt, setPrompt, Prompt)

// The attribute is called "for", which is a C++ keyword, so the accessor has the DOM name htmlFor.
// It holds the id as text; form() is what follows it to a control.
#define MIREL_LABEL_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Text, htmlFor, setHtmlFor, For)

// form() is computed and read-only; accessKey and align are attribute text.
#define MIREL_LEGEND_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Text, align, setAlign, Align)

// An item without a value attribute reads 0, the same as value="0", so this does not give the
// number shown beside the item.
#define MIREL_LI_PROPERTIES(ROW) \
    ROW(Text, type, setType, Type) \
    ROW(Integer, value, setValue, Value)

// disabled reflects the presence of the attribute. sheet has no setter and returns a StyleSheet, a
// type that has to be declared where the rows are expanded.
#define MIREL_LINK_PROPERTIES(ROW) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Text, charset, setCharset, Charset) \
    ROW(Text, href, setHref, Href) \
    ROW(Text, hreflang, setHreflang, HrefLang) \
    ROW(Text, media, setMedia, Media) \
    ROW(Text, rel, setRel, Rel) \
    ROW(Text, rev, setRev, Rev) \
    ROW(Text, target, setTarget, Target) \
    ROW(Text, type, setType, Type) \
    ROW(Query, sheet, StyleSheet)

// areas is a collection computed from the map, without a setter. name is the text that an image's
// useMap refers to.
#define MIREL_MAP_PROPERTIES(ROW) \
    ROW(Query, areas, HTMLCollection) \
    ROW(Text, name, setName, Name)

#define MIREL_MENU_PROPERTIES(ROW) \
    ROW(Boolean, compact, setCompact, Compact)

// httpEquiv stands for the attribute written "http-equiv", whose hyphen no C++ name can have.
// content is handed out unparsed.
#define MIREL_META_PROPERTIES(ROW) \
    ROW(Text, content, setContent, Content) \
    ROW(Text, httpEquiv, setHttpEquiv, HttpEquiv) \
    ROW(Text, name, setName, Name) \
    ROW(Text, scheme, setScheme, Scheme)

// dateTime is the text of the attribute. Nothing here checks that it is a valid date.
#define MIREL_MOD_PROPERTIES(ROW) \
    ROW(Text, cite, setCite, Cite) \
    ROW(Text, dateTime, setDateTime, DateTime)

// Although an object can have a form, its tabIndex is an Integer row as for a link: the attribute
// itself, 0 when absent and not cut to 16 bits. declare is true for any value of its attribute.
#define MIREL_OBJECT_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, code, setCode, Code) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, archive, setArchive, Archive) \
    ROW(Text, border, setBorder, Border) \
    ROW(Text, codeBase, setCodeBase, CodeBase) \
    ROW(Text, codeType, setCodeType, CodeType) \
    ROW(Text, data, setData, Data) \
    ROW(Boolean, declare, setDeclare, Declare) \
    ROW(Text, height, setHeight, Height) \
    ROW(Text, hspace, setHspace, HSpace) \
    ROW(Text, name, setName, Name) \
    ROW(Text, standby, setStandby, Standby) \
    ROW(Integer, tabIndex, setTabIndex, TabIndex) \
    ROW(Text, type, setType, Type) \
    ROW(Text, useMap, setUseMap, UseMap) \
    ROW(Text, vspace, setVspace, VSpace) \
    ROW(Text, width, setWidth, Width)

// start reads 0 when absent, though such a list is numbered from 1, so 0 does not mean that the
// list begins there.
#define MIREL_OLIST_PROPERTIES(ROW) \
    ROW(Boolean, compact, setCompact, Compact) \
    ROW(Integer, start, setStart, Start) \
    ROW(Text, type, setType, Type)

// Disabling a group sets the attribute of the group itself; the disabled property of its options
// reads their own attribute and stays as it was.
#define MIREL_OPTGROUP_PROPERTIES(ROW) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Text, label, setLabel, Label)

// value is the attribute alone: null when absent, with no fallback to the option's text.
// defaultSelected is the selected attribute, selected the current state. index is ReadOnly, so
// setIndex() exists and throws, whereas text is a Query and has no setter at all.
#define MIREL_OPTION_PROPERTIES(ROW) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Boolean, defaultSelected, setDefaultSelected, Selected) \
    ROW(Query, text, DOMString) \
    ROW(ReadOnly, index, setIndex, int32_t) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Text, label, setLabel, Label) \
    ROW(State, selected, setSelected, bool) \
    ROW(Text, value, setValue, Value)

#define MIREL_PARAGRAPH_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align)

// value is the raw text whatever valueType says, so a reader has to look at both.
#define MIREL_PARAM_PROPERTIES(ROW) \
    ROW(Text, name, setName, Name) \
    ROW(Text, type, setType, Type) \
    ROW(Text, value, setValue, Value) \
    ROW(Text, valueType, setValueType, ValueType)

// Unlike the Text widths of other elements, this one counts characters: width="80" reads 80, and
// "80%" reads 0.
#define MIREL_PRE_PROPERTIES(ROW) \
    ROW(Integer, width, setWidth, Width)

// The same row as for BLOCKQUOTE, under its own name because the list of handles below pairs each
// handle with its own set.
#define MIREL_QUOTE_PROPERTIES(ROW) \
    ROW(Text, cite, setCite, Cite)

// text is State since it is the content of the element, not an attribute. htmlFor and event are
// Inert: they read as null strings even where the page wrote those attributes, and setting them
// has no effect.
#define MIREL_SCRIPT_PROPERTIES(ROW) \
    ROW(State, text, setText, DOMString) \
    ROW(Inert, htmlFor, setHtmlFor) \
    ROW(Inert, event, setEvent) \
    ROW(Text, charset, setCharset, Charset) \
    ROW(Boolean, defer, setDefer, Defer) \
    ROW(Text, src, setSrc, Src) \
    ROW(Text, type, setType, Type)

// size is an Integer row, so it reads 0 when absent, while multiple is true as soon as its
// attribute is there. length is a Query, so options cannot be added or cut off by setting it; the
// handle has add() and remove() for that.
#define MIREL_SELECT_PROPERTIES(ROW) \
    ROW(Query, type, DOMString) \
    ROW(State, selectedIndex, setSelectedIndex, int32_t) \
    ROW(State, value, setValue, DOMString) \
    ROW(Query, length, int32_t) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Query, options, HTMLCollection) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Boolean, multiple, setMultiple, Multiple) \
    ROW(Text, name, setName, Name) \
    ROW(Integer, size, setSize, Size) \
    ROW(TabIndex, tabIndex, setTabIndex)

// As for a link, disabled is the attribute and sheet is computed, without a setter.
#define MIREL_STYLE_PROPERTIES(ROW) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Text, media, setMedia, Media) \
    ROW(Text, type, setType, Type) \
    ROW(Query, sheet, StyleSheet)

#define MIREL_TABLE_CAPTION_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align)

// colSpan and rowSpan read 0 when absent, although such a cell spans one column and one row. ch
// and chOff are the DOM names for the "char" and "charoff" attributes; char itself is a C++
// keyword. cellIndex is computed, and its setter throws.
#define MIREL_TABLE_CELL_PROPERTIES(ROW) \
    ROW(ReadOnly, cellIndex, setCellIndex, int32_t) \
    ROW(Text, abbr, setAbbr, Abbr) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, axis, setAxis, Axis) \
    ROW(Text, bgColor, setBgColor, BgColor) \
    ROW(Text, ch, setCh, Char) \
    ROW(Text, chOff, setChOff, CharOff) \
    ROW(Integer, colSpan, setColSpan, ColSpan) \
    ROW(Text, headers, setHeaders, Headers) \
    ROW(Text, height, setHeight, Height) \
    ROW(Boolean, noWrap, setNoWrap, NoWrap) \
    ROW(Integer, rowSpan, setRowSpan, RowSpan) \
    ROW(Text, scope, setScope, Scope) \
    ROW(Text, vAlign, setVAlign, VAlign) \
    ROW(Text, width, setWidth, Width)

// span gives 0 for a column without the attribute, which still counts as one column.
#define MIREL_TABLE_COL_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, ch, setCh, Char) \
    ROW(Text, chOff, setChOff, CharOff) \
    ROW(Integer, span, setSpan, Span) \
    ROW(Text, vAlign, setVAlign, VAlign) \
    ROW(Text, width, setWidth, Width)

// caption, tHead and tFoot are child elements, not attributes, so they are State and their setters
// take a handle by const reference. Their types have to be declared before the rows are expanded.
// rows and tBodies are computed collections without setters.
#define MIREL_TABLE_PROPERTIES(ROW) \
    ROW(State, caption, setCaption, HTMLTableCaptionElement) \
    ROW(State, tHead, setTHead, HTMLTableSectionElement) \
    ROW(State, tFoot, setTFoot, HTMLTableSectionElement) \
    ROW(Query, rows, HTMLCollection) \
    ROW(Query, tBodies, HTMLCollection) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, bgColor, setBgColor, BgColor) \
    ROW(Text, border, setBorder, Border) \
    ROW(Text, cellPadding, setCellPadding, CellPadding) \
    ROW(Text, cellSpacing, setCellSpacing, CellSpacing) \
    ROW(Text, frame, setFrame, Frame) \
    ROW(Text, rules, setRules, Rules) \
    ROW(Text, summary, setSummary, Summary) \
    ROW(Text, width, setWidth, Width)

// The two indexes and cells are ReadOnly: their setters exist and throw. rows of a table or a
// section is a Query instead, with no setter to call.
#define MIREL_TABLE_ROW_PROPERTIES(ROW) \
    ROW(ReadOnly, rowIndex, setRowIndex, int32_t) \
    ROW(ReadOnly, sectionRowIndex, setSectionRowIndex, int32_t) \
    ROW(ReadOnly, cells, setCells, HTMLCollection) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, bgColor, setBgColor, BgColor) \
    ROW(Text, ch, setCh, Char) \
    ROW(Text, chOff, setChOff, CharOff) \
    ROW(Text, vAlign, setVAlign, VAlign)

// rows is a Query, so the source file of the handle has to define it; the other rows expand to
// complete inline accessors.
#define MIREL_TABLE_SECTION_PROPERTIES(ROW) \
    ROW(Text, align, setAlign, Align) \
    ROW(Text, ch, setCh, Char) \
    ROW(Text, chOff, setChOff, CharOff) \
    ROW(Text, vAlign, setVAlign, VAlign) \
    ROW(Query, rows, HTMLCollection)

// A text area has no value attribute, its default being its content, so defaultValue is State
// where an input has a Text row. cols and rows read 0 when absent, not the size that is shown.
#define MIREL_TEXTAREA_PROPERTIES(ROW) \
    ROW(State, defaultValue, setDefaultValue, DOMString) \
    ROW(Query, form, HTMLFormElement) \
    ROW(Text, accessKey, setAccessKey, AccessKey) \
    ROW(Integer, cols, setCols, Cols) \
    ROW(Boolean, disabled, setDisabled, Disabled) \
    ROW(Text, name, setName, Name) \
    ROW(Boolean, readOnly, setReadOnly, ReadOnly) \
    ROW(Integer, rows, setRows, Rows) \
    ROW(TabIndex, tabIndex, setTabIndex) \
    ROW(Query, type, DOMString) \
    ROW(State, value, setValue, DOMString)

// text is the content of the element, so both functions are defined in a source file.
#define MIREL_TITLE_PROPERTIES(ROW) \
    ROW(State, text, setText, DOMString)

// type is the text as written, null when absent, and not the bullet in use.
#define MIREL_ULIST_PROPERTIES(ROW) \
    ROW(Boolean, compact, setCompact, Compact) \
    ROW(Text, type, setType, Type)

// Each specific handle with its properties.
#define MIREL_ELEMENT_HANDLES(ROW) \
    ROW(HTMLAnchorElement, MIREL_ANCHOR_PROPERTIES) \
    ROW(HTMLAppletElement, MIREL_APPLET_PROPERTIES) \
    ROW(HTMLAreaElement, MIREL_AREA_PROPERTIES) \
    ROW(HTMLBaseElement, MIREL_BASE_PROPERTIES) \
    ROW(HTMLBaseFontElement, MIREL_BASEFONT_PROPERTIES) \
    ROW(HTMLBlockquoteElement, MIREL_BLOCKQUOTE_PROPERTIES) \
    ROW(HTMLBodyElement, MIREL_BODY_PROPERTIES) \
    ROW(HTMLBRElement, MIREL_BR_PROPERTIES) \
    ROW(HTMLButtonElement, MIREL_BUTTON_PROPERTIES) \
    ROW(HTMLDirectoryElement, MIREL_DIRECTORY_PROPERTIES) \
    ROW(HTMLDivElement, MIREL_DIV_PROPERTIES) \
    ROW(HTMLDListElement, MIREL_DLIST_PROPERTIES) \
    ROW(HTMLFieldSetElement, MIREL_FIELDSET_PROPERTIES) \
    ROW(HTMLFontElement, MIREL_FONT_PROPERTIES) \
    ROW(HTMLFormElement, MIREL_FORM_PROPERTIES) \
    ROW(HTMLFrameElement, MIREL_FRAME_PROPERTIES) \
    ROW(HTMLFrameSetElement, MIREL_FRAMESET_PROPERTIES) \
    ROW(HTMLHeadElement, MIREL_HEAD_PROPERTIES) \
    ROW(HTMLHeadingElement, MIREL_HEADING_PROPERTIES) \
    ROW(HTMLHRElement, MIREL_HR_PROPERTIES) \
    ROW(HTMLHtmlElement, MIREL_HTML_PROPERTIES) \
    ROW(HTMLIFrameElement, MIREL_IFRAME_PROPERTIES) \
    ROW(HTMLImageElement, MIREL_IMAGE_PROPERTIES) \
    ROW(HTMLInputElement, MIREL_INPUT_PROPERTIES) \
    ROW(HTMLIsIndexElement, MIREL_ISINDEX_PROPERTIES) \
    ROW(HTMLLabelElement, MIREL_LABEL_PROPERTIES) \
    ROW(HTMLLegendElement, MIREL_LEGEND_PROPERTIES) \
    ROW(HTMLLIElement, MIREL_LI_PROPERTIES) \
    ROW(HTMLLinkElement, MIREL_LINK_PROPERTIES) \
    ROW(HTMLMapElement, MIREL_MAP_PROPERTIES) \
    ROW(HTMLMenuElement, MIREL_MENU_PROPERTIES) \
    ROW(HTMLMetaElement, MIREL_META_PROPERTIES) \
    ROW(HTMLModElement, MIREL_MOD_PROPERTIES) \
    ROW(HTMLObjectElement, MIREL_OBJECT_PROPERTIES) \
    ROW(HTMLOListElement, MIREL_OLIST_PROPERTIES) \
    ROW(HTMLOptGroupElement, MIREL_OPTGROUP_PROPERTIES) \
    ROW(HTMLOptionElement, MIREL_OPTION_PROPERTIES) \
    ROW(HTMLParagraphElement, MIREL_PARAGRAPH_PROPERTIES) \
    ROW(HTMLParamElement, MIREL_PARAM_PROPERTIES) \
    ROW(HTMLPreElement, MIREL_PRE_PROPERTIES) \
    ROW(HTMLQuoteElement, MIREL_QUOTE_PROPERTIES) \
    ROW(HTMLScriptElement, MIREL_SCRIPT_PROPERTIES) \
    ROW(HTMLSelectElement, MIREL_SELECT_PROPERTIES) \
    ROW(HTMLStyleElement, MIREL_STYLE_PROPERTIES) \
    ROW(HTMLTableCaptionElement, MIREL_TABLE_CAPTION_PROPERTIES) \
    ROW(HTMLTableCellElement, MIREL_TABLE_CELL_PROPERTIES) \
    ROW(HTMLTableColElement, MIREL_TABLE_COL_PROPERTIES) \
    ROW(HTMLTableElement, MIREL_TABLE_PROPERTIES) \
    ROW(HTMLTableRowElement, MIREL_TABLE_ROW_PROPERTIES) \
    ROW(HTMLTableSectionElement, MIREL_TABLE_SECTION_PROPERTIES) \
    ROW(HTMLTextAreaElement, MIREL_TEXTAREA_PROPERTIES) \
    ROW(HTMLTitleElement, MIREL_TITLE_PROPERTIES) \
    ROW(HTMLUListElement, MIREL_ULIST_PROPERTIES)
// clang-format on
