// An attribute, known by its identifier if HTML has one for it and by its name otherwise, and an element's map of
// attributes. Every change reaches the element's parseAttribute().
#pragma once

#include "mirel/dom-core/namednodemapimpl.h"
#include "mirel/dom-core/nodeimpl.h"
#include "mirel/html/attrid.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace DOM {

class ElementImpl;

class AttrImpl final : public NodeImpl {
public:
    // Without a value, and not specified.
    AttrImpl(DocumentPtr* document, const DOMString& name);
    AttrImpl(DocumentPtr* document, AttrId id);
    AttrImpl(const DOMString& name, const DOMString& value, DocumentPtr* document);
    AttrImpl(AttrId id, const DOMString& value, DocumentPtr* document);

    // AttrId::None for a name that HTML does not have.
    AttrId attrId() const { return m_attrId; }
    // Upper case for the names that HTML has; otherwise as it was given.
    DOMString name() const;
    void setName(const DOMString& name);
    // In parseAttribute(), a null value means that the attribute is being removed.
    const DOMString& value() const { return m_value; }
    DOMStringImpl* val() const { return m_value.implementation(); }
    void setValue(const DOMString& value);
    bool specified() const { return m_specified; }
    ElementImpl* ownerElement() const { return m_element; }

    DOMString nodeName() const override { return name(); }
    DOMString nodeValue() const override { return m_value; }
    void setNodeValue(const DOMString& value, int& exceptioncode) override;
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
    bool childTypeAllowed(NodeType type) const override;

private:
    friend class NamedAttrMapImpl;

    // Hidden, because it is easily mistaken for attrId().
    using NodeImpl::id;

    // A free attribute of the same name, with the given value.
    Ref<AttrImpl> copyWithValue(const DOMString& value) const;

    AttrId m_attrId = AttrId::None;
    bool m_specified = false;
    DOMString m_name;
    DOMString m_value;
    ElementImpl* m_element = nullptr;
};

class NamedAttrMapImpl final : public NamedNodeMapImpl {
public:
    explicit NamedAttrMapImpl(ElementImpl* element = nullptr);
    ~NamedAttrMapImpl() override;

    ElementImpl* element() const { return m_element; }
    uint32_t length() const override { return static_cast<uint32_t>(m_attrs.size()); }
    AttrImpl* item(uint32_t index) const override;
    auto begin() const { return m_attrs.begin(); }
    auto end() const { return m_attrs.end(); }

    // Names match in any letter case.
    AttrImpl* getNamedItem(const DOMString& name) const override;
    AttrImpl* getIdItem(AttrId id) const;

    Ref<NodeImpl> setNamedItem(NodeImpl* node, int& exceptioncode) override;
    // Adds an attribute, with or without an identifier. Returns the one that it replaces, if any.
    Ref<AttrImpl> setIdItem(AttrImpl* attr, int& exceptioncode);
    Ref<NodeImpl> removeNamedItem(const DOMString& name, int& exceptioncode) override;
    Ref<AttrImpl> removeIdItem(AttrId id);
    Ref<AttrImpl> removeAttr(AttrImpl* attr, int& exceptioncode);

    // The tokenizer's append, for a map that has no element yet. The first attribute of an identifier wins.
    void insertAttr(const Ref<AttrImpl>& attr);
    // Replaces the attributes by copies of the other map's, without events.
    NamedAttrMapImpl& operator=(const NamedAttrMapImpl& other);
    // Tells the element nothing.
    void clearAttrs();

    // Gives the map and its attributes to the element, which parses each.
    void attachToElement(ElementImpl* element);
    void detachFromElement();

private:
    // The identifier, or else the name in lower case.
    using Key = std::pair<AttrId, QString>;
    using Index = std::map<Key, AttrImpl*>;

    static Key keyOf(AttrId id, const DOMString& ownName);
    AttrImpl* find(AttrId id, const DOMString& ownName) const;
    AttrImpl* search(AttrId id, const DOMString& ownName) const;
    void append(const Ref<AttrImpl>& attr);
    void reindex(const AttrImpl& attr);

    ElementImpl* m_element;
    std::vector<Ref<AttrImpl>> m_attrs;
    // The first attribute of each name. Only a map that is too long to search has one.
    std::unique_ptr<Index> m_index;
};

} // namespace DOM
