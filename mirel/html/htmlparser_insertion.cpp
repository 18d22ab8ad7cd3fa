// Where the tree builder puts a node, and how it repairs the tree when the current element refuses it.
#include "mirel/html/htmlparser.h"

#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/html/htmllistelements.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/html/tagset.h"
#include "mirel/rendering/renderobject.h"

#include <algorithm>

using namespace DOM;

namespace mirel {

namespace {

// Every other repair closes an element, so this bounds the retries for one token.
constexpr int maxParentsMade = 8;

constexpr TagSet headContent
    = { TagId::Base, TagId::Embed, TagId::Link, TagId::Meta, TagId::Object, TagId::Script, TagId::Style, TagId::Title };
constexpr TagSet tableSections = { TagId::TBody, TagId::TFoot, TagId::THead };
constexpr TagSet tableParts = tableSections | TagSet { TagId::Tr, TagId::Td, TagId::Th };
// Elements that belong inside one kind of parent, where a page drops the tag or makes the parent when they stand
// elsewhere.
constexpr TagSet partsOfParents = tableParts
    | TagSet { TagId::Area, TagId::Caption, TagId::Col, TagId::ColGroup, TagId::Dd, TagId::Dt, TagId::Frame,
          TagId::OptGroup, TagId::Option, TagId::Param };

bool isBlankText(const NodeImpl& node)
{
    const auto isBlank = [](QChar c) { return isMarkupSpace(c.unicode()) || c == QChar::Nbsp; };
    return node.isTextNode() && std::ranges::all_of(static_cast<const TextImpl&>(node).string()->view(), isBlank);
}

// The TABLE that holds the row through one of its sections.
NodeImpl* tableOfRow(const NodeImpl& row)
{
    const NodeImpl* section = row.parentNode();
    NodeImpl* table = section && tableSections.contains(section->id()) ? section->parentNode() : nullptr;
    return table && table->hasTag(TagId::Table) ? table : nullptr;
}

} // namespace

bool MirelParser::insertNode(Node& node, Placement placement)
{
    while (!m_stopped) {
        if (addTo(current(), node, placement))
            return true;
        Outcome outcome = repairForNode(node);
        if (outcome == Outcome::Continue)
            outcome = repairForCurrent(node);
        if (outcome != Outcome::Retry)
            return outcome == Outcome::Inserted;
    }
    return false;
}

bool MirelParser::addTo(Node& parent, Node& node, Placement placement)
{
    // The fragment takes any element, but its top level goes into the element that it is parsed for, which would
    // refuse the whole fragment over a stray part: such a part is repaired as in a page.
    if (&parent == m_fragment.get() && m_context != TagId::None && partsOfParents.contains(node.id())
        && !checkChild(m_context, node.id()))
        return false;
    if (!parent.addChild(&node))
        return false;
    if (placement == Placement::Open && tagPriority(node.id()) > 0 && hasRoomFor(node.id()))
        openElement(static_cast<Element&>(node));
    else
        completeNode(node);
    return true;
}

void MirelParser::attach(Node& node)
{
    // The parent is not attached when there is no view, or when a script has taken it out of the document.
    if (!m_stopped && !node.attached() && node.parentNode() && node.parentNode()->attached())
        node.attach();
}

void MirelParser::openElement(Element& element)
{
    pushBlock(element);
    attach(element);
    // No sheets follow. Applying them while the tree is still tiny saves styling the whole body twice.
    if (element.id() == TagId::Body && element.attached() && element.document())
        element.document()->updateRendering();

    if (element.id() == TagId::Body && m_waitingIsIndex)
        insertNode(*std::exchange(m_waitingIsIndex, nullptr), Placement::Flat);
}

void MirelParser::completeNode(Node& node)
{
    attach(node);
    if (RenderObject* renderer = node.renderer())
        renderer->close();
}

MirelParser::Outcome MirelParser::repairForNode(Node& node)
{
    const bool atRoot = m_blockStack.empty();
    switch (node.id()) {
    case TagId::Base:
    case TagId::Link:
    case TagId::Meta:
    case TagId::Style:
    case TagId::Title:
        return moveToHead(node);
    case TagId::Html:
        return atRoot ? Outcome::Continue : Outcome::GiveUp;
    case TagId::Body:
        if (doc()->body())
            return mergeIntoBody(static_cast<Element&>(node));
        return atRoot ? Outcome::Continue : Outcome::GiveUp;
    case TagId::Dd:
    case TagId::Dt:
        return makeParent(TagId::Dl) == Outcome::Retry ? Outcome::Retry : Outcome::Continue;
    case TagId::Area:
        return m_map && addTo(*m_map, node, Placement::Flat) ? Outcome::Inserted : Outcome::GiveUp;
    case TagId::Td:
    case TagId::Th:
        return popBlock(TagId::WandBlock) ? Outcome::Retry : Outcome::Continue;
    default:
        return Outcome::Continue;
    }
}

// In a fragment, head content goes to the top of the fragment.
MirelParser::Outcome MirelParser::moveToHead(Node& node)
{
    createHead();
    Node* head = m_fragment ? &root() : m_head.get();
    if (head && addTo(*head, node, Placement::Open))
        return Outcome::Inserted;
    if (tagPriority(node.id()) == 0 || !m_inBody)
        return Outcome::Continue;
    skipUntilEndOf(node.id());
    return Outcome::GiveUp;
}

void MirelParser::createHead()
{
    const Ref html(m_head || m_fragment ? nullptr : doc()->documentElement());
    if (!html)
        return;
    const Ref head = createElement(TagId::Head);
    int exceptioncode = 0;
    html->insertBefore(head, doc()->body(), exceptioncode);
    if (!exceptioncode)
        m_head = head;
}

// A second BODY tag only supplies the attributes that the body lacks.
MirelParser::Outcome MirelParser::mergeIntoBody(Element& secondBody)
{
    const Ref body(doc()->body());
    for (const Ref<AttrImpl>& attr : *secondBody.attributes()) {
        if (body->getAttributeNode(attr->name()))
            continue;
        body->setAttribute(attr->name(), attr->value());
        body->setChanged();
    }
    return Outcome::GiveUp;
}

MirelParser::Outcome MirelParser::repairForCurrent(Node& node)
{
    const TagId tag = currentTag();
    switch (tag) {
    case TagId::None:
        return m_fragment || doc()->hasChildNodes() ? Outcome::GiveUp : makeParent(TagId::Html);
    case TagId::Html:
        return repairInRoot(node);
    case TagId::Head:
        if (m_hasFrameSet)
            return Outcome::GiveUp;
        popBlock(TagId::Head);
        return makeBody();
    case TagId::Body:
    case TagId::Select:
        return Outcome::GiveUp;
    case TagId::WandBlock:
        return tableParts.contains(node.id()) ? closeAndRetry(tag) : Outcome::GiveUp;
    case TagId::Table:
    case TagId::TBody:
    case TagId::TFoot:
    case TagId::THead:
    case TagId::Tr:
        return repairInTable(node);
    case TagId::Object:
        skipUntilEndOf(node.id());
        m_skippingInObject = true;
        return Outcome::GiveUp;
    case TagId::Dir:
    case TagId::Menu:
    case TagId::Ol:
    case TagId::Ul:
        return isBlankText(node) ? Outcome::GiveUp : makeListItem();
    case TagId::Dl:
        return isBlankText(node) ? Outcome::GiveUp : closeAndRetry(tag);
    case TagId::Option:
        if (node.id() == TagId::Select)
            popBlock(TagId::Select);
        return node.id() == TagId::OptGroup ? closeAndRetry(tag) : Outcome::GiveUp;
    case TagId::Address:
    case TagId::ColGroup:
    case TagId::Dt:
    case TagId::Font:
    case TagId::H1:
    case TagId::H2:
    case TagId::H3:
    case TagId::H4:
    case TagId::H5:
    case TagId::H6:
    case TagId::P:
        return closeAndRetry(tag);
    default:
        return popInlineBlocks() ? Outcome::Retry : Outcome::GiveUp;
    }
}

MirelParser::Outcome MirelParser::repairInRoot(Node& node)
{
    if (headContent.contains(node.id()))
        return m_head ? Outcome::GiveUp : makeParent(TagId::Head);
    if (m_hasFrameSet)
        return Outcome::GiveUp;
    return node.id() == TagId::Frame ? makeParent(TagId::FrameSet) : makeBody();
}

MirelParser::Outcome MirelParser::repairInTable(Node& node)
{
    if (node.id() == TagId::Table)
        return closeAndRetry(TagId::Table);
    if (isBlankText(node))
        return Outcome::GiveUp;
    if (currentTag() != TagId::Tr)
        return makeParent(currentTag() == TagId::Table ? TagId::TBody : TagId::Tr);

    const Ref table(tableOfRow(current()));
    return table && table->parentNode() ? makeStrayContentBlock(*table) : makeParent(TagId::Td);
}

MirelParser::Outcome MirelParser::makeBody()
{
    m_inBody = true;
    return insertParent(*createElement(TagId::Body));
}

MirelParser::Outcome MirelParser::makeListItem()
{
    const Ref item = createElement(TagId::Li);
    static_cast<DOM::HTMLLIElementImpl&>(*item).setUnmarked();
    return insertParent(*item);
}

// What has no place among the table's parts goes into a block right before the table. Where the table's parent takes
// no such block (a table that stands in one itself, for one), it goes into a cell of the row instead.
MirelParser::Outcome MirelParser::makeStrayContentBlock(Node& table)
{
    if (!mayMakeParent(TagId::WandBlock))
        return Outcome::GiveUp;

    const Ref block = createElement(TagId::WandBlock);
    const Ref parent(table.parentNode());
    int exceptioncode = 0;
    parent->insertBefore(block, &table, exceptioncode);
    if (exceptioncode)
        return makeParent(TagId::Td);
    openElement(*block);
    return Outcome::Retry;
}

MirelParser::Outcome MirelParser::makeParent(TagId tag)
{
    const Ref parent = createElement(tag);
    noteElement(*parent);
    return insertParent(*parent);
}

MirelParser::Outcome MirelParser::insertParent(Element& parent)
{
    return mayMakeParent(parent.id()) && insertNode(parent) ? Outcome::Retry : Outcome::GiveUp;
}

bool MirelParser::mayMakeParent(TagId tag)
{
    return hasRoomFor(tag) && ++m_parentsMade <= maxParentsMade;
}

MirelParser::Outcome MirelParser::closeAndRetry(TagId tag)
{
    return popBlock(tag) ? Outcome::Retry : Outcome::GiveUp;
}

} // namespace mirel
