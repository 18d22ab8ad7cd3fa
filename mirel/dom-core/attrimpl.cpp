/*
 * Implements attribute nodes and the map in which an element keeps them. An attribute is
 * identified by an AttrId if its name is known and by its own string otherwise. The map searches
 * its vector in order and, once large, uses an index that append() and reindex() keep in step with
 * it. Setting, replacing or removing an attribute of an element is reported through
 * AttributeChange, which lets the element parse before any listener runs. Filling a map and
 * attaching it parses the attributes but sends no events.
 */
#include "mirel/dom-core/attrimpl.h"

#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/namedelementindex.h"

#include <algorithm>
#include <utility>

namespace DOM {

namespace {

// The 33rd attribute makes append() build the index; up to 32 the vector is searched.
constexpr size_t maxUnindexedAttributes = 32;

// Tells an element, and then its listeners, about a change of its attributes, keeping it alive meanwhile. An element
// that nobody holds yet, as in its constructor, is not referenced, which would delete it, and gets no events.
class AttributeChange {
public:
    explicit AttributeChange(ElementImpl* element)
        : m_element(element)
        , m_heldElement(element->deleteMe() ? nullptr : element)
    {
    }

    // Reads the attribute as it stands, so the caller must have stored the new value first.
    void parse(AttrImpl* attr) const
    {
        if (attr->attrId() == AttrId::Id || attr->attrId() == AttrId::Name)
            m_element->docPtr()->raiseTreeVersion();
        NamedElementIndex::noteAttribute(*attr);
        m_element->parseAttribute(attr);
        m_element->setAttributesChanged();
    }

    // A listener may take the attribute out of its map, so the caller must hold a reference to it
    // across this call.
    void dispatch(AttrImpl* attr, uint16_t change, const DOMString& prevValue) const
    {
        const DocumentImpl* document = m_element->document();
        if (!m_heldElement || !document || !document->hasListenerType(DocumentImpl::ListenerType::AttrModified))
            return;
        const auto event = makeRef<MutationEventImpl>(
            EventId::DOMAttrModified, true, false, attr, prevValue, attr->value(), attr->name(), change);
        int ignored = 0;
        m_element->dispatchEvent(event, ignored);
    }

    // Either attribute may be null. The element parses `notice`.
    void reportExchange(AttrImpl* removed, AttrImpl* added, AttrImpl* notice) const
    {
        // An HREF that comes or goes raises the version whatever its value, whereas setValue()
        // does so only when the value turns empty or stops being so.
        if (notice->attrId() == AttrId::Href)
            m_element->docPtr()->raiseTreeVersion();
        parse(notice);
        if (removed)
            dispatch(removed, MutationEvent::REMOVAL, removed->value());
        if (added)
            dispatch(added, MutationEvent::ADDITION, added->value());
        // Sent once, after both events: a replacement gives REMOVAL, ADDITION and then a single
        // subtree event.
        if (m_heldElement)
            m_element->dispatchSubtreeModifiedEvent();
    }

private:
    ElementImpl* m_element;
    // Null for an element that nobody holds, and so also the flag that forbids events.
    Ref<ElementImpl> m_heldElement;
};

} // namespace

AttrImpl::AttrImpl(DocumentPtr* document, const DOMString& name)
    : NodeImpl(document, NodeType::Attribute)
{
    setName(name);
}

AttrImpl::AttrImpl(DocumentPtr* document, AttrId id)
    : NodeImpl(document, NodeType::Attribute)
    , m_attrId(id)
{
}

// No element is set yet, so setValue() only stores the value and marks it as specified.
AttrImpl::AttrImpl(const DOMString& name, const DOMString& value, DocumentPtr* document)
    : AttrImpl(document, name)
{
    setValue(value);
}

AttrImpl::AttrImpl(AttrId id, const DOMString& value, DocumentPtr* document)
    : AttrImpl(document, id)
{
    setValue(value);
}

DOMString AttrImpl::name() const
{
    return m_attrId == AttrId::None ? m_name : getAttrName(m_attrId);
}

// A known name is kept as its id with a null m_name, any other as the string with AttrId::None. A
// null name leaves the id alone. The index of a map is not told, so call this before the attribute
// goes into one.
void AttrImpl::setName(const DOMString& name)
{
    if (!name.isNull())
        m_attrId = mirel::findAttr(name.view());
    m_name = m_attrId == AttrId::None ? name : DOMString();
}

void AttrImpl::setValue(const DOMString& value)
{
    // The copy is made before m_value is moved out, so `value` may refer to m_value itself.
    const DOMString prevValue = std::exchange(m_value, DOMString(value));
    m_specified = true;
    if (!m_element)
        return;

    // Going from "" to "a.html" raises the version here, going from "a.html" to "b.html" does not.
    if (m_attrId == AttrId::Href && prevValue.isEmpty() != m_value.isEmpty())
        m_element->docPtr()->raiseTreeVersion(); // An empty HREF makes no link.
    // A listener may remove the attribute and with it the last other reference.
    const Ref self(this);
    const AttributeChange change(m_element);
    change.parse(this);
    change.dispatch(this, MutationEvent::MODIFICATION, prevValue);
}

void AttrImpl::setNodeValue(const DOMString& value, int& exceptioncode)
{
    exceptioncode = 0;
    setValue(value);
}

Ref<NodeImpl> AttrImpl::cloneNode(bool, int&)
{
    return copyWithValue(m_value);
}

bool AttrImpl::childTypeAllowed(NodeType type) const
{
    return type == NodeType::Text || type == NodeType::EntityReference;
}

// Writes the fields directly because setValue() would force m_specified to true. The copy has no
// element and so can be put into any map.
Ref<AttrImpl> AttrImpl::copyWithValue(const DOMString& value) const
{
    auto copy = makeRef<AttrImpl>(docPtr(), m_attrId);
    copy->m_name = m_name;
    copy->m_value = value;
    copy->m_specified = m_specified;
    return copy;
}

NamedAttrMapImpl::NamedAttrMapImpl(ElementImpl* element)
    : m_element(element)
{
}

NamedAttrMapImpl::~NamedAttrMapImpl()
{
    clearAttrs();
}

AttrImpl* NamedAttrMapImpl::item(uint32_t index) const
{
    return index < length() ? m_attrs[index].get() : nullptr;
}

AttrImpl* NamedAttrMapImpl::getNamedItem(const DOMString& name) const
{
    return find(mirel::findAttr(name.view()), name);
}

AttrImpl* NamedAttrMapImpl::getIdItem(AttrId id) const
{
    return find(id, {});
}

// Unknown names are lowered so that "Foo" and "foo" share a key, in line with the strcasecmp() in
// search(). Known ones need only the id, and their string stays empty.
NamedAttrMapImpl::Key NamedAttrMapImpl::keyOf(AttrId id, const DOMString& ownName)
{
    if (id != AttrId::None || ownName.isNull())
        return { id, {} };
    return { id, ownName.implementation()->lower()->view().toString() };
}

AttrImpl* NamedAttrMapImpl::find(AttrId id, const DOMString& ownName) const
{
    if (!m_index)
        return search(id, ownName);
    const auto entry = m_index->find(keyOf(id, ownName));
    return entry == m_index->end() ? nullptr : entry->second;
}

AttrImpl* NamedAttrMapImpl::search(AttrId id, const DOMString& ownName) const
{
    for (const Ref<AttrImpl>& attr : m_attrs) {
        if (attr->m_attrId == id && (id != AttrId::None || strcasecmp(attr->m_name, ownName) == 0))
            return attr;
    }
    return nullptr;
}

void NamedAttrMapImpl::append(const Ref<AttrImpl>& attr)
{
    m_attrs.push_back(attr);
    if (m_index) {
        // emplace() leaves an existing key alone, so of two namesakes the earlier keeps the entry,
        // just as search() would return it.
        m_index->emplace(keyOf(attr->m_attrId, attr->m_name), attr);
    } else if (length() > maxUnindexedAttributes) {
        m_index = std::make_unique<Index>();
        for (const Ref<AttrImpl>& each : m_attrs)
            m_index->emplace(keyOf(each->m_attrId, each->m_name), each);
    }
}

// The attribute has left the map. Its replacement, or a namesake from the same start tag, takes its entry.
void NamedAttrMapImpl::reindex(const AttrImpl& attr)
{
    if (!m_index)
        return;
    const Key key = keyOf(attr.m_attrId, attr.m_name);
    if (AttrImpl* successor = search(attr.m_attrId, attr.m_name))
        (*m_index)[key] = successor;
    else
        m_index->erase(key);
}

Ref<NodeImpl> NamedAttrMapImpl::setNamedItem(NodeImpl* node, int& exceptioncode)
{
    // Without an element any node, even one of the wrong kind, goes on as null and gets
    // NOT_FOUND_ERR. With one, this test is what makes the cast below valid.
    if (m_element && !(node && node->isAttributeNode())) {
        exceptioncode = DOMException::HIERARCHY_REQUEST_ERR;
        return nullptr;
    }
    return setIdItem(m_element ? static_cast<AttrImpl*>(node) : nullptr, exceptioncode);
}

// Returns the attribute that was replaced, or null. An attribute that already belongs to an
// element, even this one, gives INUSE_ATTRIBUTE_ERR and must be removed first.
Ref<AttrImpl> NamedAttrMapImpl::setIdItem(AttrImpl* attr, int& exceptioncode)
{
    exceptioncode = 0;
    if (!m_element || !attr)
        exceptioncode = DOMException::NOT_FOUND_ERR;
    else if (attr->m_element)
        exceptioncode = DOMException::INUSE_ATTRIBUTE_ERR;
    if (exceptioncode)
        return nullptr;

    const Ref added(attr);
    const Ref replaced(find(attr->m_attrId, attr->m_name));
    // The new attribute takes the slot of the old one, so the order of the map is kept. reindex()
    // must follow the exchange, as it searches the vector for the successor.
    if (replaced) {
        replaced->m_element = nullptr;
        *std::find(m_attrs.begin(), m_attrs.end(), replaced.get()) = added;
        reindex(*replaced);
    } else {
        append(added);
    }
    // The map and both owners must be final before the report, since listeners can read or change
    // them.
    added->m_element = m_element;
    AttributeChange(m_element).reportExchange(replaced, added, added);
    return replaced;
}

Ref<NodeImpl> NamedAttrMapImpl::removeNamedItem(const DOMString& name, int& exceptioncode)
{
    return removeAttr(getNamedItem(name), exceptioncode);
}

Ref<AttrImpl> NamedAttrMapImpl::removeIdItem(AttrId id)
{
    int ignored = 0;
    return removeAttr(getIdItem(id), ignored);
}

Ref<AttrImpl> NamedAttrMapImpl::removeAttr(AttrImpl* attr, int& exceptioncode)
{
    // A failed lookup passes null, which matches no entry and so ends as NOT_FOUND_ERR.
    const auto position = std::find(m_attrs.begin(), m_attrs.end(), attr);
    exceptioncode = position == m_attrs.end() ? DOMException::NOT_FOUND_ERR : 0;
    if (exceptioncode)
        return nullptr;

    // Taken before erase(), which may drop the last other reference.
    const Ref removed(attr);
    m_attrs.erase(position);
    reindex(*removed);
    removed->m_element = nullptr;
    // The element parses a copy with a null value to learn that the attribute is gone, while
    // `removed` keeps its value for the event and the caller.
    if (m_element)
        AttributeChange(m_element).reportExchange(removed, nullptr, removed->copyWithValue({}));
    return removed;
}

// Of two attributes with the same known id the first wins. Unknown names are not compared, so
// namesakes can coexist. The owner is not set here; attachToElement() does that and has the value
// parsed.
void NamedAttrMapImpl::insertAttr(const Ref<AttrImpl>& attr)
{
    if (attr->m_attrId == AttrId::None || !getIdItem(attr->m_attrId))
        append(attr);
}

NamedAttrMapImpl& NamedAttrMapImpl::operator=(const NamedAttrMapImpl& other)
{
    // Assigning a map to itself would clear the source before it is copied.
    if (!m_element || &other == this)
        return *this;
    clearAttrs();
    m_attrs.reserve(other.length());
    // Copies are needed because an attribute belongs to one element at a time. They start without
    // an owner, so attachToElement() parses each.
    for (const Ref<AttrImpl>& attr : other)
        append(attr->copyWithValue(attr->value()));
    attachToElement(m_element);
    m_element->setChanged(true);
    return *this;
}

void NamedAttrMapImpl::clearAttrs()
{
    // Others may still hold these attributes, which must not go on pointing at the element.
    for (const Ref<AttrImpl>& attr : m_attrs)
        attr->m_element = nullptr;
    m_index.reset();
    m_attrs.clear();
}

void NamedAttrMapImpl::attachToElement(ElementImpl* element)
{
    m_element = element;
    if (element->parentNode())
        element->docPtr()->raiseTreeVersion();
    // By index: parsing one attribute may set another.
    for (uint32_t i = 0; i < length(); ++i) {
        const Ref<AttrImpl> attr = m_attrs[i];
        // An attribute that was set while another was being parsed already has its owner and has
        // been parsed by setIdItem().
        if (attr->m_element)
            continue;
        attr->m_element = element;
        NamedElementIndex::noteAttribute(*attr);
        element->parseAttribute(attr);
    }
}

// Sends no events and has nothing parsed. Afterwards setNamedItem() answers NOT_FOUND_ERR, as
// there is no element.
void NamedAttrMapImpl::detachFromElement()
{
    m_element = nullptr;
    clearAttrs();
}

} // namespace DOM
