/*
 * Decides which elements belong to each kind of list and how the tree is walked to find them. The
 * general list in NodeListImpl is given the steps forward and back and the test for a match, and
 * each call works on the tree as it is then. The options of a SELECT and the controls of a form
 * skip the walk and are read from lists that those elements keep. Lookup by name is built on
 * item(), so it serves both sorts.
 */
#include "mirel/html/htmlcollectionimpl.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlselectelementimpl.h"
#include "mirel/html/namedelementindex.h"

namespace DOM {

namespace {

using Kind = HTMLCollectionImpl::Kind;

// A missing attribute and an empty one count alike, so an A with HREF="" is not among the links.
bool hasValue(const ElementImpl& element, AttrId attribute)
{
    return !element.getAttribute(attribute).isEmpty();
}

bool belongs(const ElementImpl& element, Kind kind)
{
    switch (kind) {
    case Kind::Images:
        return element.hasTag(TagId::Img);
    case Kind::Applets:
        return element.hasTag(TagId::Object) || element.hasTag(TagId::Applet);
    case Kind::Forms:
        return element.hasTag(TagId::Form);
    case Kind::Links:
        return (element.hasTag(TagId::A) || element.hasTag(TagId::Area)) && hasValue(element, AttrId::Href);
    case Kind::Anchors:
        // An ID makes an element of any tag an anchor, whereas NAME counts only on an A.
        return element.hasID() || (element.hasTag(TagId::A) && hasValue(element, AttrId::Name));
    case Kind::TableRows:
    case Kind::SectionRows:
        return element.hasTag(TagId::Tr);
    case Kind::TableBodies:
        return element.hasTag(TagId::TBody);
    case Kind::RowCells:
        return element.hasTag(TagId::Td) || element.hasTag(TagId::Th);
    case Kind::SelectOptions:
        return element.hasTag(TagId::Option);
    case Kind::MapAreas:
        return element.hasTag(TagId::Area);
    case Kind::All:
        return true;
    }
    // Every kind returns above; this line is for the compiler, as an enum can hold values without
    // a name.
    return false;
}

bool listsTableParts(Kind kind)
{
    return kind == Kind::TableRows || kind == Kind::TableBodies || kind == Kind::SectionRows || kind == Kind::RowCells;
}

const std::vector<HTMLElementImpl*>& controlsOf(const NodeImpl* form)
{
    // Gives the function something to refer to when there is no form. The tag is tested before the
    // cast because the base may be any node.
    static const std::vector<HTMLElementImpl*> none;
    return form && form->hasTag(TagId::Form) ? static_cast<const HTMLFormElementImpl*>(form)->listedControls() : none;
}

// A SELECT keeps a list of its options, which outlasts changes elsewhere in the tree. Null for other collections.
const std::vector<HTMLOptionElementImpl*>* optionsOf(NodeImpl* base, Kind kind)
{
    const bool ofSelect = kind == Kind::SelectOptions && base && base->hasTag(TagId::Select);
    return ofSelect ? &static_cast<HTMLSelectElementImpl*>(base)->options() : nullptr;
}

} // namespace

HTMLCollectionImpl::HTMLCollectionImpl(NodeImpl* base, Kind kind)
    : NodeListImpl(base)
    , m_kind(kind)
{
}

uint32_t HTMLCollectionImpl::length() const
{
    // length() and item() must choose the same source, or an index below the length could yield
    // null.
    const auto* options = optionsOf(base(), m_kind);
    return options ? uint32_t(options->size()) : NodeListImpl::length();
}

NodeImpl* HTMLCollectionImpl::item(uint32_t index) const
{
    if (const auto* options = optionsOf(base(), m_kind))
        return index < options->size() ? (*options)[index] : nullptr;
    return NodeListImpl::item(index);
}

NodeImpl* HTMLCollectionImpl::namedItem(const DOMString& name) const
{
    NamedElementIndex* index = base() ? NamedElementIndex::of(*base()) : nullptr;
    // The index can rule a name out, which saves walking the whole collection for names that occur
    // nowhere.
    if (name.isEmpty() || (index && !index->mayContain(name.string())))
        return nullptr;
    // Only the list of everything in the document may take the index's answer as it stands. Any
    // other list must check that the element is one of its members, and so searches them.
    if (index && m_kind == Kind::All && base() == base()->document())
        return index->find(name.string());
    // The ID pass covers the whole collection before NAME is tried: if the first member has
    // NAME="x" and the fifth has ID="x", the fifth is returned.
    NodeImpl* byId = findByAttribute(AttrId::Id, name);
    return byId ? byId : findByAttribute(AttrId::Name, name);
}

NodeImpl* HTMLCollectionImpl::findByAttribute(AttrId attribute, const DOMString& value) const
{
    // The null that item() returns past the end is what stops the loop. The cast below holds
    // because members are always elements.
    for (uint32_t index = 0; NodeImpl* member = item(index); ++index) {
        WalkCounter::step();
        if (static_cast<ElementImpl*>(member)->getAttribute(attribute) == value)
            return member;
    }
    return nullptr;
}

// The base is entered even if it is a table itself, or its own rows would never be found. For the
// rows of an outer table, the walk goes through its sections and cells but steps over a table
// nested in a cell; a list of images enters both.
bool HTMLCollectionImpl::enters(const NodeImpl* node) const
{
    return node == base() || (node->isElementNode() && !(node->hasTag(TagId::Table) && listsTableParts(m_kind)));
}

NodeImpl* HTMLCollectionImpl::nextCandidate(NodeImpl* node) const
{
    return enters(node) ? node->traverseNextNode(base()) : node->traverseNextSibling(base());
}

// Mirrors nextCandidate(): the node before this one is the deepest last descendant of the previous
// sibling, or the parent if there is no such sibling. Reaching the base ends the walk. The same
// enters() test is needed here, or the two directions would visit different nodes.
NodeImpl* HTMLCollectionImpl::previousCandidate(NodeImpl* node) const
{
    NodeImpl* previous = node->previousSibling();
    if (!previous)
        return node->parentNode() == base() ? nullptr : node->parentNode();
    while (enters(previous) && previous->lastChild())
        previous = previous->lastChild();
    return previous;
}

bool HTMLCollectionImpl::nodeMatches(NodeImpl* node) const
{
    return node->isElementNode() && belongs(*static_cast<ElementImpl*>(node), m_kind);
}

// The kind is only a filler, since length() and item() read the form's list and never walk. As it
// is not Kind::All, namedItem() searches that list too.
HTMLFormCollectionImpl::HTMLFormCollectionImpl(NodeImpl* form)
    : HTMLCollectionImpl(form, Kind {})
{
}

uint32_t HTMLFormCollectionImpl::length() const
{
    return uint32_t(controlsOf(base()).size());
}

NodeImpl* HTMLFormCollectionImpl::item(uint32_t index) const
{
    const std::vector<HTMLElementImpl*>& controls = controlsOf(base());
    return index < controls.size() ? controls[index] : nullptr;
}

} // namespace DOM
