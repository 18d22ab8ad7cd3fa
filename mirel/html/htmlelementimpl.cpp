/*
 * Turns the attributes that HTML elements share into inline style hints, listeners and flags, and
 * reads or replaces an element's content as markup or text. parseAttribute() sends each attribute
 * to a setter. Setters that add a style ask styleRules() for the declaration, while those that
 * remove one touch inlineStyle() only if it exists. New content is built first, by the tokenizer
 * or as a text node, and then goes through replaceContent(), which checks that all of it fits
 * before the old children go.
 */
#include "mirel/html/htmlelementimpl.h"

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/htmleventlistener.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/htmltokenizer.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/html/tagset.h"
#include "mirel/limits.h"
#include "vylcore/vurl.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

// Handler attributes that need nothing but their event; parseAttribute() searches them when its
// switch has no case for the attribute.
constexpr struct {
    AttrId attribute;
    EventId event;
} handlerAttributes[] = {
    { AttrId::OnClick, EventId::ViewClick },
    { AttrId::OnDblClick, EventId::ViewDoubleClick },
    { AttrId::OnFocus, EventId::DOMFocusIn },
    { AttrId::OnMouseDown, EventId::MouseDown },
    { AttrId::OnMouseMove, EventId::MouseMove },
    { AttrId::OnMouseOut, EventId::MouseOut },
    { AttrId::OnMouseOver, EventId::MouseOver },
    { AttrId::OnMouseUp, EventId::MouseUp },
};

// An entry without a third value leaves floatSide empty, so that "top" only aligns, while "left"
// aligns to the top and floats as well.
constexpr struct {
    QLatin1StringView name;
    CSSKeyword verticalAlign;
    std::optional<CSSKeyword> floatSide = std::nullopt;
} imageAlignments[] = {
    { "absmiddle"_L1, CSSKeyword::Middle },
    { "absbottom"_L1, CSSKeyword::Bottom },
    { "left"_L1, CSSKeyword::Top, CSSKeyword::Left },
    { "right"_L1, CSSKeyword::Top, CSSKeyword::Right },
    { "top"_L1, CSSKeyword::Top },
    { "middle"_L1, CSSKeyword::WandBaselineMiddle },
    { "center"_L1, CSSKeyword::Middle },
    { "bottom"_L1, CSSKeyword::Baseline },
    { "texttop"_L1, CSSKeyword::TextTop },
};

// The content of these cannot be replaced as a whole.
constexpr TagSet structuralTags = { TagId::Col, TagId::ColGroup, TagId::FrameSet, TagId::Head, TagId::Html,
    TagId::Table, TagId::TBody, TagId::TFoot, TagId::THead, TagId::Tr };

// parseBodyContent() drops these from the top level of parsed markup, and setInnerHTML() refuses
// them as the element to fill. setInnerText() does not consult this set.
constexpr TagSet headOnlyTags = { TagId::Base, TagId::Link, TagId::Meta, TagId::Style, TagId::Title };

// Signs and letters are not among these, so for addCSSLength() "50em" ends after "50", and "-5"
// has no length at all.
bool isLengthCharacter(QChar c)
{
    return mirel::isMarkupDigit(c.unicode()) || c == u'.' || c == u'%' || c == u'*';
}

// An element whose end tag is forbidden can have no content, so there is nothing to replace.
bool hasReplaceableContent(TagId tag)
{
    return endTagKind(tag) != TagKind::Forbidden && !structuralTags.contains(tag);
}

// Head content has no effect inside the body, and no element there accepts it.
// The fragment is at most `height` deep, and is parsed as the content of an element of tag `context`.
Ref<DocumentFragmentImpl> parseBodyContent(DocumentPtr* document, const DOMString& html, TagId context, int height)
{
    const Ref fragment = makeRef<DocumentFragmentImpl>(document);
    mirel::HTMLTokenizer tokenizer(fragment, context, height);
    tokenizer.begin();
    tokenizer.write(html.string(), true);
    tokenizer.finish();

    // `next` moves on before the removal, since a removed child has no sibling to go on from. The
    // parent test ends the loop if `next` has itself left the fragment. Only the top level is
    // looked at.
    for (Ref<NodeImpl> next = fragment->firstChild(); next && next->parentNode() == fragment;) {
        const Ref child = std::exchange(next, next->nextSibling());
        int exceptioncode = 0;
        if (headOnlyTags.contains(child->id()))
            fragment->removeChild(child, exceptioncode);
    }
    return fragment;
}

} // namespace

HTMLElementImpl::HTMLElementImpl(DocumentPtr* document, TagId id)
    : ElementImpl(document, id)
{
}

void HTMLElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Align:
        // text-align has no "middle", so that value becomes "center". Others go on as they are,
        // and a null one removes the hint.
        return addCSSProperty(CSSProperty::TextAlign, value.equalsIgnoringCase("middle"_L1) ? "center" : value);
    case AttrId::Class:
        return setHasClass(true);
    case AttrId::Id:
        return setHasID(true);
    case AttrId::Dir:
        return addCSSProperty(CSSProperty::Direction, value);
    case AttrId::Style:
        return setStyleAttribute(value);
    case AttrId::TabIndex:
        return setTabIndexAttribute(value);
    case AttrId::OnKeyDown:
    case AttrId::OnKeyPress:
    case AttrId::OnKeyUp:
        return setHasEvents(true);
    default:
        for (const auto& [attribute, event] : handlerAttributes) {
            if (attribute == attr->attrId())
                return setEventHandler(event, value);
        }
    }
}

void HTMLElementImpl::setStyleAttribute(const DOMString& declarations)
{
    // The entries of an earlier STYLE go first, because addCSSProperty() merges the new block into
    // what is there. A null or empty value therefore just clears them.
    setHasStyle(true);
    if (inlineStyle())
        inlineStyle()->removeStyleEntries();
    if (!declarations.isEmpty())
        addCSSProperty(declarations);
}

void HTMLElementImpl::setTabIndexAttribute(const DOMString& index)
{
    using Limits = std::numeric_limits<int16_t>;
    // Null resets the index to -1 and an empty value leaves it alone. Numbers are clamped before
    // the cast: 40000 becomes 32767, where a bare cast to 16 bits would give -25536.
    if (index.isNull())
        setTabIndex(-1);
    else if (!index.isEmpty())
        setTabIndex(int16_t(std::clamp<int>(index.toInt(), Limits::min(), Limits::max())));
}

void HTMLElementImpl::setEventHandler(EventId event, const DOMString& code, bool useCurrentTarget)
{
    // The old listener goes in every case, so setting the attribute twice leaves one handler, and
    // a null value leaves none.
    removeHTMLEventListener(event);
    if (!code.isNull() && document())
        addEventListener(event, makeRef<HTMLEventListener>(document(), code.string(), useCurrentTarget), false);
}

std::optional<int> HTMLElementImpl::parseInteger(const DOMString& value)
{
    // `ok` tells a real "0" from text that is no number. A null value has no implementation to
    // ask, so it skips the call and leaves `ok` false.
    bool ok = false;
    const int number = value.isNull() ? 0 : value.implementation()->toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

void HTMLElementImpl::addCSSProperty(CSSProperty id, const DOMString& value)
{
    // The last argument of setProperty() marks the value as a hint, like nonCSSHint in the
    // overload that takes a name. removeCSSProperty() passes the same mark, so that it takes out
    // what was added here.
    if (value.isNull())
        removeCSSProperty(id);
    else if (CSSStyleDeclarationImpl* declaration = styleRules())
        declaration->setProperty(id, value, false, true);
}

void HTMLElementImpl::addCSSProperty(CSSProperty id, CSSKeyword value)
{
    if (CSSStyleDeclarationImpl* declaration = styleRules())
        declaration->setProperty(id, value, false, true);
}

void HTMLElementImpl::addCSSLength(CSSProperty id, const DOMString& value)
{
    // Keeps the leading run of length characters. "50%" is used whole, "50em" is passed on as a
    // new string "50", and "auto" gives an empty run, which removes the hint.
    const QStringView text = value.view();
    const QStringView length(text.begin(), std::ranges::find_if_not(text, isLengthCharacter));
    if (length.isEmpty())
        removeCSSProperty(id);
    else if (CSSStyleDeclarationImpl* declaration = styleRules())
        declaration->setLengthProperty(id, length.size() == text.size() ? value : DOMString(length), false, true);
}

void HTMLElementImpl::addHTMLAlignment(const DOMString& value)
{
    // Both hints go before the search, so that a change from "left" to "top" leaves no float
    // behind, and an unknown or null value leaves neither hint.
    removeCSSProperty(CSSProperty::Float);
    removeCSSProperty(CSSProperty::VerticalAlign);
    for (const auto& [name, verticalAlign, floatSide] : imageAlignments) {
        if (!value.equalsIgnoringCase(name))
            continue;
        if (floatSide)
            addCSSProperty(CSSProperty::Float, *floatSide);
        addCSSProperty(CSSProperty::VerticalAlign, verticalAlign);
    }
}

void HTMLElementImpl::addBackgroundImage(const DOMString& url)
{
    if (url.isEmpty() || !document())
        return removeCSSProperty(CSSProperty::BackgroundImage);
    QString resolved = VURL(VURL(document()->baseURL().string()), url.string()).url();
    // The URL is put between single quotes below, where an apostrophe of its own would end it
    // early.
    resolved.replace(u'\'', "%27"_L1);
    addCSSProperty(CSSProperty::BackgroundImage, u"url('%1')"_s.arg(resolved));
}

void HTMLElementImpl::removeCSSProperty(CSSProperty id)
{
    if (inlineStyle())
        inlineStyle()->removeProperty(id, true);
}

DOMString HTMLElementImpl::getCSSProperty(CSSProperty id) const
{
    return inlineStyle() ? inlineStyle()->getPropertyValue(id) : DOMString();
}

void HTMLElementImpl::addCSSProperty(const DOMString& declarations)
{
    if (CSSStyleDeclarationImpl* declaration = styleRules())
        declaration->setProperty(declarations);
}

void HTMLElementImpl::addCSSProperty(const DOMString& property, const DOMString& value, bool nonCSSHint)
{
    if (CSSStyleDeclarationImpl* declaration = styleRules())
        declaration->setProperty(property, value, false, nonCSSHint);
}

void HTMLElementImpl::removeCSSProperty(const DOMString& property)
{
    if (!inlineStyle())
        return;
    // A property can be there as a declaration and as a hint, so both are removed.
    for (const bool nonCSSHint : { false, true })
        inlineStyle()->removeProperty(property, nonCSSHint);
}

DOMString HTMLElementImpl::innerHTML() const
{
    return DOMString(QStringView(toHTML()));
}

DOMString HTMLElementImpl::innerText() const
{
    QString text;
    // Visits all descendants in document order without leaving this element. The text nodes are
    // joined as they are, with nothing put between them.
    for (const NodeImpl* node = firstChild(); node; node = node->traverseNextNode(this)) {
        if (node->isTextNode())
            text += node->nodeValue().view();
    }
    return DOMString(QStringView(text));
}

bool HTMLElementImpl::setInnerHTML(const DOMString& html)
{
    // Keeps the element alive while its children are replaced.
    const Ref self(this);
    if (!hasReplaceableContent(id()) || headOnlyTags.contains(id()) || !document() || !document()->isHTMLDocument())
        return false;
    // Content that would reach deeper than a tree may go is flattened, as in a page.
    return replaceContent(parseBodyContent(docPtr(), html, id(), mirel::maxTreeDepth - depth()));
}

bool HTMLElementImpl::setInnerText(const DOMString& text)
{
    const Ref self(this);
    return hasReplaceableContent(id()) && replaceContent(makeRef<TextImpl>(docPtr(), text));
}

// The order matters: if the check came after the removal, refused content would leave the element
// empty. `content` is not owned here; the caller's temporary reference keeps it alive until this
// returns.
bool HTMLElementImpl::replaceContent(NodeImpl* content)
{
    if (!acceptsContent(*content))
        return false;
    removeChildren();
    // An empty fragment stands for empty content, so removing the old children was all there is to
    // do.
    if (content->nodeType() == NodeType::DocumentFragment && !content->firstChild())
        return true;
    int exceptioncode = 0;
    appendChild(content, exceptioncode);
    return exceptioncode == 0;
}

// Inserting a fragment inserts its children in its place, so each child is checked instead of the
// fragment. checkFits() returns true for a node that does not fit, and a single one refuses the
// whole content.
bool HTMLElementImpl::acceptsContent(NodeImpl& content)
{
    int exceptioncode = 0;
    if (content.nodeType() != NodeType::DocumentFragment)
        return !checkFits(&content, exceptioncode);
    for (NodeImpl* child = content.firstChild(); child; child = child->nextSibling()) {
        if (checkFits(child, exceptioncode))
            return false;
    }
    return true;
}

HTMLGenericElementImpl::HTMLGenericElementImpl(DocumentPtr* document, TagId id)
    : HTMLElementImpl(document, id)
{
}

DOMString HTMLGenericElementImpl::nodeName() const
{
    // Without a document the name stays as the base class gives it.
    const DOMString name = HTMLElementImpl::nodeName();
    return document() && !document()->isHTMLDocument() ? DOMString(name.implementation()->lower()) : name;
}

} // namespace DOM
