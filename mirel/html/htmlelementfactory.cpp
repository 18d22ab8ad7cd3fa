/*
 * Creates the element object that fits a tag. A list pairs tags with classes, and from it a table
 * indexed by tag is built at compile time, so that creating an element takes one lookup and one
 * call. The make() template gives all the classes a common signature, whatever their constructors
 * take. Apart from this, a small set of tags marks those that can be created here but are refused
 * when asked for by name.
 */
#include "mirel/html/htmlelementfactory.h"

#include "mirel/html/htmlanchorelementimpl.h"
#include "mirel/html/htmlblockelements.h"
#include "mirel/html/htmlbodyelementimpl.h"
#include "mirel/html/htmlbuttonelementimpl.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlframeelements.h"
#include "mirel/html/htmlheadcontent.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/html/htmlinlineelements.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmllinkelementimpl.h"
#include "mirel/html/htmllistelements.h"
#include "mirel/html/htmlmapelementimpl.h"
#include "mirel/html/htmlobjectelements.h"
#include "mirel/html/htmlselectelementimpl.h"
#include "mirel/html/htmlstyleelementimpl.h"
#include "mirel/html/htmltableelementimpl.h"
#include "mirel/html/htmltextareaelementimpl.h"
#include "mirel/html/tagset.h"

#include <array>
#include <type_traits>

namespace DOM {

namespace {

using Factory = HTMLElementImpl* (*)(DocumentPtr*, TagId, HTMLElementImpl* form);

// Gives the constructor what it takes: a form control gets its form, a class that serves several tags gets the tag.
template<typename Element>
HTMLElementImpl* make(DocumentPtr* document, TagId tag, HTMLElementImpl* form)
{
    // The first constructor that fits is used: HTMLButtonElementImpl takes the document and a
    // form, HTMLHeadingElementImpl the document and a tag, HTMLPreElementImpl the document alone.
    // A class that fits none of the three does not compile. The cast is not checked, so the form
    // passed in must be null or a real HTMLFormElementImpl; classes that take no form ignore it.
    if constexpr (std::is_constructible_v<Element, DocumentPtr*, HTMLFormElementImpl*>)
        return new Element(document, static_cast<HTMLFormElementImpl*>(form));
    else if constexpr (std::is_constructible_v<Element, DocumentPtr*, TagId>)
        return new Element(document, tag);
    else
        return new Element(document);
}

// The order of the rows does not matter, because each is placed by its tag. If a tag had two rows,
// the later would win.
struct ElementClass {
    TagId tag;
    // An instance of make(). A class that serves several tags, such as HTMLHeadingElementImpl for
    // H1 to H6, has the same function in each of its rows and learns the tag from the call.
    Factory factory;
};

// A tag without a row makes an HTMLGenericElementImpl.
constexpr ElementClass elementClasses[] = {
    { TagId::A, make<HTMLAnchorElementImpl> },
    { TagId::Applet, make<HTMLAppletElementImpl> },
    { TagId::Area, make<HTMLAreaElementImpl> },
    { TagId::Base, make<HTMLBaseElementImpl> },
    { TagId::BaseFont, make<HTMLBaseFontElementImpl> },
    { TagId::Blockquote, make<HTMLBlockquoteElementImpl> },
    { TagId::Body, make<HTMLBodyElementImpl> },
    { TagId::Br, make<HTMLBRElementImpl> },
    { TagId::Button, make<HTMLButtonElementImpl> },
    { TagId::Caption, make<HTMLTableCaptionElementImpl> },
    { TagId::Col, make<HTMLTableColElementImpl> },
    { TagId::ColGroup, make<HTMLTableColElementImpl> },
    { TagId::Del, make<HTMLModElementImpl> },
    { TagId::Dir, make<HTMLDirectoryElementImpl> },
    { TagId::Div, make<HTMLDivElementImpl> },
    { TagId::Dl, make<HTMLDListElementImpl> },
    { TagId::Embed, make<HTMLEmbedElementImpl> },
    { TagId::FieldSet, make<HTMLFieldSetElementImpl> },
    { TagId::Font, make<HTMLFontElementImpl> },
    { TagId::Form, make<HTMLFormElementImpl> },
    { TagId::Frame, make<HTMLFrameElementImpl> },
    { TagId::FrameSet, make<HTMLFrameSetElementImpl> },
    { TagId::H1, make<HTMLHeadingElementImpl> },
    { TagId::H2, make<HTMLHeadingElementImpl> },
    { TagId::H3, make<HTMLHeadingElementImpl> },
    { TagId::H4, make<HTMLHeadingElementImpl> },
    { TagId::H5, make<HTMLHeadingElementImpl> },
    { TagId::H6, make<HTMLHeadingElementImpl> },
    { TagId::Head, make<HTMLHeadElementImpl> },
    { TagId::Hr, make<HTMLHRElementImpl> },
    { TagId::Html, make<HTMLHtmlElementImpl> },
    { TagId::IFrame, make<HTMLIFrameElementImpl> },
    { TagId::Img, make<HTMLImageElementImpl> },
    { TagId::Input, make<HTMLInputElementImpl> },
    { TagId::Ins, make<HTMLModElementImpl> },
    { TagId::IsIndex, make<HTMLIsIndexElementImpl> },
    { TagId::Label, make<HTMLLabelElementImpl> },
    { TagId::Layer, make<HTMLLayerElementImpl> },
    { TagId::Legend, make<HTMLLegendElementImpl> },
    { TagId::Li, make<HTMLLIElementImpl> },
    { TagId::Link, make<HTMLLinkElementImpl> },
    { TagId::Map, make<HTMLMapElementImpl> },
    { TagId::Menu, make<HTMLMenuElementImpl> },
    { TagId::Meta, make<HTMLMetaElementImpl> },
    { TagId::Object, make<HTMLObjectElementImpl> },
    { TagId::Ol, make<HTMLOListElementImpl> },
    { TagId::OptGroup, make<HTMLOptGroupElementImpl> },
    { TagId::Option, make<HTMLOptionElementImpl> },
    { TagId::P, make<HTMLParagraphElementImpl> },
    { TagId::Param, make<HTMLParamElementImpl> },
    { TagId::Pre, make<HTMLPreElementImpl> },
    { TagId::Q, make<HTMLQuoteElementImpl> },
    { TagId::Script, make<HTMLScriptElementImpl> },
    { TagId::Select, make<HTMLSelectElementImpl> },
    { TagId::Style, make<HTMLStyleElementImpl> },
    { TagId::Table, make<HTMLTableElementImpl> },
    { TagId::TBody, make<HTMLTableSectionElementImpl> },
    { TagId::Td, make<HTMLTableCellElementImpl> },
    { TagId::TextArea, make<HTMLTextAreaElementImpl> },
    { TagId::TFoot, make<HTMLTableSectionElementImpl> },
    { TagId::Th, make<HTMLTableCellElementImpl> },
    { TagId::THead, make<HTMLTableSectionElementImpl> },
    { TagId::Title, make<HTMLTitleElementImpl> },
    { TagId::Tr, make<HTMLTableRowElementImpl> },
    { TagId::Ul, make<HTMLUListElementImpl> },
};

// Built as a constant, the table is ready before any code runs, and a row whose tag lay outside it
// would stop the compilation.
constexpr auto factories = [] {
    std::array<Factory, tagCount> table {};
    // The generic maker goes in first and the rows then overwrite their own places. No entry is
    // left null, so the caller can call what it finds without a test.
    table.fill(make<HTMLGenericElementImpl>);
    for (const ElementClass& row : elementClasses)
        table[size_t(row.tag)] = row.factory;
    return table;
}();

// Of these, Embed and Layer have classes of their own in the list above; the others get the
// generic element. Being in this set does not keep createHTMLElement() from making them.
constexpr TagSet markupOnlyTags = { TagId::Bdo, TagId::Embed, TagId::KeyGen, TagId::WandBlock, TagId::Layer,
    TagId::Listing, TagId::NoEmbed, TagId::NoFrames, TagId::NoScript, TagId::NoLayer, TagId::Plain };

} // namespace

Ref<HTMLElementImpl> createHTMLElement(DocumentPtr* document, TagId tag, HTMLElementImpl* form)
{
    // The tag is used directly as an index, so callers must pass only HTML tags. The assertion
    // checks this in debug builds alone.
    Q_ASSERT(isHTMLTag(tag));
    // The new object goes straight into the Ref that is returned, so the caller holds it from the
    // start.
    return factories[size_t(tag)](document, tag, form);
}

// Does not consult the table of classes: Div is accepted, Layer is refused although it has a row,
// and an HTML tag without a row is accepted unless it is in the set.
bool isCreatableByName(TagId tag)
{
    return isHTMLTag(tag) && !markupOnlyTags.contains(tag);
}

} // namespace DOM
