// The tree builder's handling of tokens, and its stack of open elements.
#include "mirel/html/htmlparser.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementfactory.h"
#include "mirel/html/htmlheadcontent.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/html/tagset.h"
#include "mirel/html/token.h"
#include "mirel/limits.h"
#include "mirel/mirel_part.h"
#include "mirel/rendering/renderobject.h"

#include <algorithm>

using namespace DOM;

namespace mirel {

namespace {

// They stay open to the end of the input, and a fragment has none of them.
constexpr TagSet documentTags = { TagId::Html, TagId::Head, TagId::Body };

// How many elements must be open inside an open element of the tag before its text is accepted: the parents that
// repairInTable and makeListItem make, and the OPTION that holds the text of a SELECT or an OPTGROUP.
int levelsNeededBelow(TagId tag)
{
    switch (tag) {
    case TagId::Table:
        return 3;
    case TagId::TBody:
    case TagId::TFoot:
    case TagId::THead:
        return 2;
    case TagId::Tr:
    case TagId::Dir:
    case TagId::Menu:
    case TagId::Ol:
    case TagId::Ul:
    case TagId::Select:
    case TagId::OptGroup:
        return 1;
    default:
        return 0;
    }
}

} // namespace

MirelParser::MirelParser(DocumentPtr* document)
    : m_document(document)
{
}

MirelParser::MirelParser(DocumentFragmentImpl* fragment, TagId context, int height)
    : m_document(fragment->docPtr())
    , m_fragment(fragment)
    , m_context(context)
    , m_mostOpen(size_t(std::clamp(height - 1, 0, maxTreeDepth)))
    , m_inBody(true)
{
}

MirelParser::~MirelParser() = default;

void MirelParser::reset()
{
    freeBlock();
    *this = MirelParser(m_document);
}

HTMLDocumentImpl* MirelParser::doc() const
{
    return static_cast<HTMLDocumentImpl*>(m_document->document());
}

void MirelParser::parseToken(const Token& token)
{
    if (m_stopped || skips(token))
        return;

    m_parentsMade = 0;
    if (token.id == TagId::Text) {
        processText(token);
    } else if (token.kind == Token::Kind::StartTag || (token.id == TagId::Br && !doc()->inStrictMode())) {
        processStartTag(token);
    } else {
        processCloseTag(token.id);
    }
}

bool MirelParser::skips(const Token& token)
{
    if (!skipMode())
        return false;
    if (token.kind != Token::Kind::EndTag)
        return true;

    const bool closesObject = m_skippingInObject && token.id == TagId::Object;
    if (closesObject || token.id == m_skipUntil)
        m_skipUntil = TagId::None;
    return !closesObject;
}

void MirelParser::skipUntilEndOf(TagId tag)
{
    m_skipUntil = tag;
    m_skippingInObject = false;
}

void MirelParser::processText(const Token& token)
{
    // Code set as the content of a SCRIPT comes with no start tag.
    const TagId parent = m_fragment && m_blockStack.empty() ? m_context : currentTag();
    const bool inCodeElement = parent == TagId::Script || parent == TagId::Style;
    if (token.kind == Token::Kind::Code && !inCodeElement)
        return;

    const bool blank = token.kind == Token::Kind::Text
        && std::ranges::all_of(token.text.string(), [](QChar c) { return isMarkupSpace(c.unicode()); });
    if (blank)
        return processWhiteSpace(token);
    if (m_inBody)
        m_bodyIsDisposable = false;
    // Text that comes before the body makes the body, which then holds it.
    if (insertNode(*makeRef<TextImpl>(m_document, token.text)) && m_inBody)
        m_bodyIsDisposable = false;
}

// White space goes where text may go, and between the parts of tables and lists, which a sheet may show inline; the
// renderer shows it or not as the style says. Elsewhere it separates nothing, and never opens the body or repairs the
// markup.
void MirelParser::processWhiteSpace(const Token& token)
{
    if (!m_inBody)
        return;
    // At a fragment's top level it is judged by the element that the fragment is for, which would refuse the whole
    // fragment over it; a list keeps it between its items, as in a page.
    if (m_fragment && m_blockStack.empty() && m_context != TagId::None && !checkChild(m_context, TagId::Text)
        && !takesSpaceBetweenParts(m_context))
        return;
    const Ref text = makeRef<TextImpl>(m_document, token.text);
    if (addTo(current(), *text, Placement::Flat) || !takesSpaceBetweenParts(currentTag()))
        return;
    static_cast<Element&>(current()).addChildUnchecked(text);
    completeNode(*text);
}

void MirelParser::processStartTag(const Token& token)
{
    if (token.id == TagId::IsIndex)
        return processIsIndex(token);
    if (!admits(token.id))
        return;

    closeImpliedElements(token.id);
    const Ref element = createElement(token.id);
    noteElement(*element);
    setAttributes(*element, token);
    popExcluding(token.id);

    // Left open, an empty anchor would outrank the end tag of its heading, which would then take in what follows.
    if (!insertNode(*element, token.isEmptyAnchor() ? Placement::Flat : Placement::Open)) {
        if (m_form == element)
            m_form = nullptr;
        if (m_map == element)
            m_map = nullptr;
    }
}

void MirelParser::processCloseTag(TagId tag)
{
    if (documentTags.contains(tag))
        return;

    if (tag == TagId::Form)
        m_form = nullptr;
    else if (tag == TagId::Map)
        m_map = nullptr;
    else if (tag == TagId::Title && currentTag() == TagId::Title && !m_fragment)
        static_cast<HTMLTitleElementImpl&>(current()).setTitle();
    else if (tag == TagId::OptGroup && currentTag() == TagId::Option && current().parentNode()
        && current().parentNode()->hasTag(TagId::OptGroup))
        popBlock(TagId::Option); // Whose end tag may be left out.
    popBlock(tag);
}

// ISINDEX stands for a small search form.
void MirelParser::processIsIndex(const Token& token)
{
    const Ref block = createElement(m_form ? TagId::Div : TagId::Form);
    const Ref field = createHTMLElement(m_document, TagId::IsIndex, m_form ? m_form : block);
    field->setAttribute(AttrId::Type, "mirel_isindex");
    const DOMString prompt = token.attribute(AttrId::Prompt);
    const DOMString label
        = prompt.isNull() ? DOMString(i18n("This is a searchable index. Enter search keywords: ")) : prompt + " ";

    setAttributes(*block, token);
    block->addChild(createElement(TagId::Hr));
    block->addChild(makeRef<TextImpl>(m_document, label));
    block->addChild(field);
    block->addChild(createElement(TagId::Hr));

    if (!m_inBody) {
        m_waitingIsIndex = block;
        return;
    }
    popExcluding(TagId::IsIndex);
    insertNode(*block, Placement::Flat);
}

// Whether a start tag makes an element here.
bool MirelParser::admits(TagId tag)
{
    if (m_fragment && (documentTags.contains(tag) || tag == TagId::FrameSet))
        return false;

    switch (tag) {
    case TagId::Head:
        return !m_head && currentTag() == TagId::Html;
    case TagId::Body:
        return !m_hasFrameSet;
    case TagId::FrameSet:
        return admitsFrameSet();
    case TagId::NoEmbed:
    case TagId::NoFrames:
        skipUntilEndOf(tag);
        return false;
    case TagId::NoScript:
        if (const MirelPart* part = m_fragment ? nullptr : doc()->part(); part && part->jScriptEnabled())
            skipUntilEndOf(tag);
        return false;
    case TagId::KeyGen:
    case TagId::WandBlock:
        vdDebug() << "Unknown tag " << int(tag) << "!\n";
        return false;
    case TagId::Bdo:
    case TagId::NoLayer:
    case TagId::Plain:
        return false;
    default:
        return true;
    }
}

bool MirelParser::admitsFrameSet()
{
    popBlock(TagId::Head);
    if (m_inBody && m_bodyIsDisposable && !m_hasFrameSet) {
        popBlock(TagId::Body);
        doc()->setBody(nullptr);
        m_inBody = false;
    }
    return !m_hasFrameSet || currentTag() != TagId::Html;
}

// Closes the elements that a start tag ends although they have had no end tag.
void MirelParser::closeImpliedElements(TagId tag)
{
    switch (tag) {
    case TagId::A:
    case TagId::Form:
        popBlock(tag);
        break;
    case TagId::Body:
        popBlock(TagId::Head);
        break;
    case TagId::Dd:
    case TagId::Dt:
        popBlock(tag == TagId::Dd ? TagId::Dt : TagId::Dd);
        popBlock(tag);
        break;
    case TagId::Td:
    case TagId::Th:
        popBlock(TagId::Th);
        popBlock(TagId::Td);
        break;
    case TagId::TBody:
    case TagId::TFoot:
    case TagId::THead:
        popToTable();
        break;
    case TagId::OptGroup:
        if (currentTag() == TagId::Option)
            popBlock(TagId::Option);
        if (currentTag() == TagId::OptGroup)
            popBlock(TagId::OptGroup);
        break;
    default:
        break;
    }
    if (endTagKind(tag) == TagKind::Optional)
        popBlock(tag);
}

// What follows from an element's having been made, wherever it ends up.
void MirelParser::noteElement(Element& element)
{
    switch (element.id()) {
    case TagId::Form:
        m_form = &element;
        break;
    case TagId::Map:
        m_map = &element;
        break;
    case TagId::Head:
        m_head = &element;
        break;
    case TagId::Li:
        // An item at a fragment's top level ends up in the element that the fragment is parsed for.
        if (const TagId parent = m_blockStack.empty() ? m_context : currentTag();
            parent != TagId::Ul && parent != TagId::Ol)
            element.addCSSProperty(CSSProperty::ListStylePosition, CSSKeyword::Inside);
        break;
    case TagId::FrameSet:
        m_hasFrameSet = true;
        [[fallthrough]];
    case TagId::Body:
        m_inBody = true;
        m_bodyIsDisposable = false;
        break;
    default:
        break;
    }
}

Ref<HTMLElementImpl> MirelParser::createElement(TagId tag) const
{
    return createHTMLElement(m_document, tag, m_form);
}

void MirelParser::setAttributes(Element& element, const Token& token) const
{
    if (token.attributes.empty())
        return;
    const Ref map = makeRef<NamedAttrMapImpl>();
    for (const auto& [id, ownName, value] : token.attributes) {
        map->insertAttr(id == AttrId::None ? makeRef<AttrImpl>(ownName, value, m_document)
                                           : makeRef<AttrImpl>(id, value, m_document));
    }
    element.setAttributeMap(map);
}

NodeImpl& MirelParser::root() const
{
    if (m_fragment)
        return *m_fragment;
    return *doc();
}

NodeImpl& MirelParser::current() const
{
    return m_blockStack.empty() ? root() : *m_blockStack.back().element;
}

TagId MirelParser::currentTag() const
{
    return m_blockStack.empty() ? TagId::None : m_blockStack.back().id;
}

// Some content is refused until the parser has made elements for it below the current one: text in a table needs
// a section, a row and a cell (or a block beside the table, which is opened above the row), text in a list an item,
// and text in a SELECT an OPTION. An element is opened only where those fit too, so that nothing it is given is
// dropped for want of depth.
bool MirelParser::hasRoomFor(TagId tag) const
{
    return m_blockStack.size() + 1 + size_t(levelsNeededBelow(tag)) <= m_mostOpen;
}

void MirelParser::pushBlock(Element& element)
{
    const TagId id = element.id();
    m_blockStack.push_back({ &element, id, tagPriority(id) });
    ++m_openCounts[size_t(id)];
    m_forbidden.addForbidden(id);
}

void MirelParser::popOneBlock()
{
    const OpenElement top = std::move(m_blockStack.back());
    m_blockStack.pop_back();
    --m_openCounts[size_t(top.id)];
    m_forbidden.removeForbidden(top.id);

    if (RenderObject* renderer = top.element->renderer(); renderer && !m_stopped)
        renderer->close();
}

// Closes the innermost open element of the tag, unless one of higher priority has been opened inside it.
bool MirelParser::popBlock(TagId tag)
{
    if (!isOpen(tag))
        return false;

    const int level = tagPriority(tag);
    size_t index = m_blockStack.size() - 1;
    for (; m_blockStack[index].id != tag; --index) {
        if (m_blockStack[index].level > level)
            return false;
    }
    while (m_blockStack.size() > index)
        popOneBlock();
    return true;
}

bool MirelParser::popInlineBlocks()
{
    const size_t oldSize = m_blockStack.size();
    // A FONT takes blocks, so that the closing ends there.
    while (!m_blockStack.empty() && currentTag() != TagId::Font && isInline(current()))
        popOneBlock();
    return m_blockStack.size() != oldSize;
}

void MirelParser::popToTable()
{
    while (isOpen(TagId::Table) && currentTag() != TagId::Table)
        popOneBlock();
}

// Closes the open elements that allow the tag nowhere inside them.
void MirelParser::popExcluding(TagId tag)
{
    while (m_forbidden.contains(tag))
        popOneBlock();
}

void MirelParser::freeBlock()
{
    while (!m_blockStack.empty())
        popOneBlock();
}

// The tag decides, not the style: a sheet may arrive before or after any byte of the page, and what the tree holds
// must not depend on when it did. A script, which is never shown, does not interrupt a line either.
bool MirelParser::isInline(const Node& node) const
{
    return isInlineTag(node.id());
}

} // namespace mirel
