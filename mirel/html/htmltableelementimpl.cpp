/*
 * Turns the attributes of TABLE into CSS hints and keeps its parts and rows in order. Four raw
 * pointers, to the caption, head, foot and first body, decide where new parts go; childrenChanged
 * drops one once its node has left. The parser's children come through addChild, other insertions
 * through insertBefore, replaceChild and appendChild, which run the base class first and then let
 * adoptParts record new parts. Row operations look up an index in a collection of the table's
 * rows.
 */
#include "mirel/html/htmltableelementimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/htmlcollectionimpl.h"

namespace DOM {

namespace {

constexpr int32_t atEnd = -1;

NodeImpl* firstChildWithTag(const NodeImpl& parent, TagId tag)
{
    NodeImpl* child = parent.firstChild();
    while (child && !child->hasTag(tag))
        child = child->nextSibling();
    return child;
}

NodeImpl* lastChildWithTag(const NodeImpl& parent, TagId tag)
{
    NodeImpl* child = parent.lastChild();
    while (child && !child->hasTag(tag))
        child = child->previousSibling();
    return child;
}

} // namespace

// Pages that are not strict expect a table to start afresh with the body's font and colour.
HTMLTableElementImpl::HTMLTableElementImpl(DocumentPtr* owner)
    : HTMLElementImpl(owner, TagId::Table)
{
    if (!document() || document()->inStrictMode())
        return;
    addCSSProperty(CSSProperty::FontSize, CSSKeyword::Medium);
    addCSSProperty(CSSProperty::Color, CSSKeyword::Text);
    addCSSProperty(CSSProperty::FontFamily, "wand_default");
}

void HTMLTableElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Width:
        return addCSSLength(CSSProperty::Width, value);
    case AttrId::Height:
        return addCSSLength(CSSProperty::Height, value);
    case AttrId::Border:
        // m_hasBorder has to be set first, because the cells read it through hasBorder() when the
        // borders are passed on.
        setBorder(value);
        return passBordersToCells();
    case AttrId::BorderColor:
        addCSSProperty(CSSProperty::BorderColor, value);
        addCSSProperty(CSSProperty::BorderStyle, value.isEmpty() ? DOMString() : "solid");
        return passBordersToCells();
    case AttrId::BgColor:
        return addCSSProperty(CSSProperty::BackgroundColor, value);
    case AttrId::Background:
        return addBackgroundImage(mirel::parseURL(value));
    case AttrId::CellSpacing:
        return addCSSLength(CSSProperty::BorderSpacing, value);
    case AttrId::CellPadding:
        return setCellPadding(value);
    case AttrId::Align:
        return addCSSProperty(CSSProperty::Float, value);
    case AttrId::VAlign:
        return addCSSProperty(CSSProperty::VerticalAlign, value);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

// BORDER without a value means 1 pixel; a removed BORDER arrives as null and gives 0, as does text
// that is no number. So an empty value gives 1, "3" gives 3 and "none" gives 0.
void HTMLTableElementImpl::setBorder(const DOMString& width)
{
    const bool withoutValue = width.isEmpty() && !width.isNull();
    const int pixels = withoutValue ? 1 : parseInteger(width).value_or(0);
    m_hasBorder = pixels != 0;
    addCSSLength(CSSProperty::BorderWidth, QString::number(pixels));
}

// The cells take their borders from BORDER and BORDERCOLOR as they are made. A change after that reaches the cells
// that are there, but not those of the tables inside them, which have their own.
void HTMLTableElementImpl::passBordersToCells()
{
    // Cells that are attached later call takeBordersFromTable themselves, in their own attach().
    if (!attached())
        return;
    for (NodeImpl* node = firstChild(); node;) {
        if (node->hasTag(TagId::Table)) {
            node = node->traverseNextSibling(this);
            continue;
        }
        if (node->hasTag(TagId::Td) || node->hasTag(TagId::Th))
            static_cast<HTMLTableCellElementImpl*>(node)->takeBordersFromTable();
        node = node->traverseNextNode(this);
    }
}

void HTMLTableElementImpl::setCellPadding(const DOMString& padding)
{
    using enum CSSProperty;
    for (const CSSProperty side : { PaddingTop, PaddingLeft, PaddingBottom, PaddingRight })
        addCSSLength(side, padding);
}

// Null means that the table refuses the child, as it does with text, with a row outside a section
// and with columns that come after a section.
NodeImpl* HTMLTableElementImpl::addChild(NodeImpl* newChild)
{
    switch (newChild->isHTMLElement() ? newChild->id() : TagId::None) {
    case TagId::Caption:
        return addPart(m_caption, newChild, firstChild());
    case TagId::Col:
    case TagId::ColGroup:
        return m_head || m_foot || m_firstBody ? nullptr : HTMLElementImpl::addChild(newChild);
    case TagId::THead:
        // The foot stands before the bodies as well, so a late head goes in front of the foot if
        // there is one, and otherwise in front of the first body.
        return addPart(m_head, newChild, m_foot ? m_foot : m_firstBody);
    case TagId::TFoot:
        return addPart(m_foot, newChild, m_firstBody);
    case TagId::TBody:
        return addPart(m_firstBody, newChild, nullptr);
    default:
        return nullptr;
    }
}

// The first part of a kind goes to its place; any further one is appended.
template<typename Part>
NodeImpl* HTMLTableElementImpl::addPart(Part*& reference, NodeImpl* child, NodeImpl* before)
{
    if (!reference && before)
        return place(reference, static_cast<Part*>(child), before) ? child : nullptr;
    addChildUnchecked(child);
    if (!reference)
        reference = static_cast<Part*>(child);
    return child;
}

// Replaces the present part of the kind, or inserts before the given node if there is none; a null
// node appends. Null comes back only if the insertion reports an error: a part that a listener
// took out at once is still returned, but not recorded.
template<typename Part>
Ref<Part> HTMLTableElementImpl::place(Part*& reference, Part* part, NodeImpl* before)
{
    // Listeners that run during the insertion may drop the last other references to the table or
    // the part, so both are held.
    const Ref self(this);
    const Ref placed(part);
    int exceptioncode = 0;
    if (reference)
        replaceChild(part, reference, exceptioncode);
    else
        insertBefore(part, before, exceptioncode);
    if (exceptioncode)
        return nullptr;
    // A listener may have taken it out again.
    if (part->parentNode() == this)
        reference = part;
    return placed;
}

// The pointers do not own their nodes and could dangle after a removal. A second caption, head or
// foot does not move up: with two THEADs, taking out the first leaves tHead() null until another
// head is inserted.
void HTMLTableElementImpl::childrenChanged()
{
    const auto forgetIfGone = [this](auto*& part) {
        if (part && part->parentNode() != this)
            part = nullptr;
    };
    forgetIfGone(m_caption);
    forgetIfGone(m_head);
    forgetIfGone(m_foot);
    // The head and the foot go before the first body, so another body takes its place.
    if (m_firstBody && m_firstBody->parentNode() != this)
        m_firstBody = static_cast<Section*>(firstChildWithTag(*this, TagId::TBody));
}

namespace {

// The nodes that an insertion of this node puts in.
std::vector<Ref<NodeImpl>> insertedNodes(NodeImpl* node)
{
    // Inserting a fragment empties it, so its children are noted beforehand, with references that
    // keep them alive while listeners run.
    std::vector<Ref<NodeImpl>> nodes;
    if (node && node->nodeType() == NodeType::DocumentFragment) {
        for (NodeImpl* child = node->firstChild(); child; child = child->nextSibling())
            nodes.emplace_back(child);
    } else if (node) {
        nodes.emplace_back(node);
    }
    return nodes;
}

// Of two children of one parent. Seeks from the front, where a table's first body lies.
bool comesFirst(const NodeImpl* child, const NodeImpl* other)
{
    // The walk stops at whichever of the two it meets first; it ends because both are children of
    // this parent.
    const NodeImpl* node = child->parentNode()->firstChild();
    while (node != child && node != other)
        node = node->nextSibling();
    return node == child;
}

} // namespace

Ref<NodeImpl> HTMLTableElementImpl::insertBefore(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode)
{
    const auto inserted = insertedNodes(newChild);
    Ref<NodeImpl> result = HTMLElementImpl::insertBefore(newChild, refChild, exceptioncode);
    if (result)
        adoptParts(inserted);
    return result;
}

Ref<NodeImpl> HTMLTableElementImpl::replaceChild(NodeImpl* newChild, NodeImpl* oldChild, int& exceptioncode)
{
    const auto inserted = insertedNodes(newChild);
    Ref<NodeImpl> result = HTMLElementImpl::replaceChild(newChild, oldChild, exceptioncode);
    if (result)
        adoptParts(inserted);
    return result;
}

Ref<NodeImpl> HTMLTableElementImpl::appendChild(NodeImpl* newChild, int& exceptioncode)
{
    const auto inserted = insertedNodes(newChild);
    Ref<NodeImpl> result = HTMLElementImpl::appendChild(newChild, exceptioncode);
    if (result)
        adoptParts(inserted);
    return result;
}

// Listeners may have taken some of them out again.
void HTMLTableElementImpl::adoptParts(const std::vector<Ref<NodeImpl>>& inserted)
{
    for (const Ref<NodeImpl>& node : inserted) {
        if (node->parentNode() != this || !node->isHTMLElement())
            continue;
        // A recorded caption, head or foot stays. Only a body can displace the recorded one, by
        // standing before it: a body inserted in front of the first of two becomes m_firstBody.
        if (node->id() == TagId::Caption && !m_caption)
            m_caption = static_cast<Caption*>(node.get());
        else if (node->id() == TagId::THead && !m_head)
            m_head = static_cast<Section*>(node.get());
        else if (node->id() == TagId::TFoot && !m_foot)
            m_foot = static_cast<Section*>(node.get());
        else if (node->id() == TagId::TBody && (!m_firstBody || comesFirst(node.get(), m_firstBody)))
            m_firstBody = static_cast<Section*>(node.get());
    }
}

Ref<HTMLTableCaptionElementImpl> HTMLTableElementImpl::setCaption(Caption* caption)
{
    return place(m_caption, caption, firstChild());
}

Ref<HTMLTableSectionElementImpl> HTMLTableElementImpl::setTHead(Section* head)
{
    return place(m_head, head, m_foot ? m_foot : m_firstBody);
}

Ref<HTMLTableSectionElementImpl> HTMLTableElementImpl::setTFoot(Section* foot)
{
    return place(m_foot, foot, m_firstBody);
}

Ref<HTMLTableCaptionElementImpl> HTMLTableElementImpl::createCaption()
{
    return m_caption ? Ref(m_caption) : setCaption(makeRef<Caption>(docPtr()));
}

Ref<HTMLTableSectionElementImpl> HTMLTableElementImpl::createTHead()
{
    return m_head ? Ref(m_head) : setTHead(makeRef<Section>(docPtr(), TagId::THead));
}

Ref<HTMLTableSectionElementImpl> HTMLTableElementImpl::createTFoot()
{
    return m_foot ? Ref(m_foot) : setTFoot(makeRef<Section>(docPtr(), TagId::TFoot));
}

void HTMLTableElementImpl::deleteCaption()
{
    removePart(m_caption);
}

void HTMLTableElementImpl::deleteTHead()
{
    removePart(m_head);
}

void HTMLTableElementImpl::deleteTFoot()
{
    removePart(m_foot);
}

// The pointer is a copy, so the member is cleared in childrenChanged and not here. Null, for a
// table without that part, does nothing.
void HTMLTableElementImpl::removePart(NodeImpl* part)
{
    int ignored = 0;
    if (part)
        removeChild(part, ignored);
}

Ref<HTMLTableRowElementImpl> HTMLTableElementImpl::insertRow(int32_t index, int& exceptioncode)
{
    exceptioncode = 0;
    const Ref self(this);
    const Ref next(rowAt(index));
    // Allows -1, 0 and the positions up to one after the last row. In a table of three rows, 3 has
    // no row but 2 has, so the new row is appended; 4 fails, and so does -2.
    if (!next && index != atEnd && index != 0 && (index < 0 || !rowAt(index - 1))) {
        exceptioncode = DOMException::INDEX_SIZE_ERR;
        return nullptr;
    }

    const Ref row = makeRef<HTMLTableRowElementImpl>(docPtr());
    // The new row joins the parent of the row it precedes, be that a section or the table itself.
    // parentForLastRow may create a body, so it is called only once the index has passed.
    const Ref parent = next ? Ref(next->parentNode()) : parentForLastRow();
    return parent && parent->insertBefore(row, next, exceptioncode) ? row : nullptr;
}

void HTMLTableElementImpl::deleteRow(int32_t index, int& exceptioncode)
{
    exceptioncode = 0;
    // In a table without rows, -1 does nothing and reports no error; any other index without a row
    // is an error.
    if (NodeImpl* row = index == atEnd ? lastRow() : rowAt(index))
        row->parentNode()->removeChild(row, exceptioncode);
    else if (index != atEnd)
        exceptioncode = DOMException::INDEX_SIZE_ERR;
}

NodeImpl* HTMLTableElementImpl::rowAt(int32_t index)
{
    const Ref self(this);
    return index < 0 ? nullptr : makeRef<HTMLCollectionImpl>(this, HTMLCollectionImpl::Kind::TableRows)->item(index);
}

// Looks only at the table's children and at their children, so rows of tables inside cells are not
// found. An empty last body is passed over, and the rows of the body before it count.
NodeImpl* HTMLTableElementImpl::lastRow() const
{
    for (NodeImpl* child = lastChild(); child; child = child->previousSibling()) {
        if (NodeImpl* row = child->hasTag(TagId::Tr) ? child : lastChildWithTag(*child, TagId::Tr))
            return row;
    }
    return nullptr;
}

// The section of the last row; in a table without rows, the last body or a new one.
Ref<NodeImpl> HTMLTableElementImpl::parentForLastRow()
{
    if (const NodeImpl* row = lastRow())
        return row->parentNode();
    if (NodeImpl* body = lastChildWithTag(*this, TagId::TBody))
        return body;
    // With no body among the children, m_firstBody is null here, so place() appends the new body
    // instead of replacing one, and records it.
    return place(m_firstBody, makeRef<Section>(docPtr(), TagId::TBody).get(), nullptr).get();
}

} // namespace DOM
