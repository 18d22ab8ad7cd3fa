// Nodes that are reached by name or by position: the interface, and the read-only map of a document type.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

#include <QHash>

#include <cstdint>
#include <vector>

namespace DOM {

class NamedNodeMapImpl : public DomShared {
public:
    virtual uint32_t length() const = 0;
    virtual NodeImpl* item(uint32_t index) const = 0;
    virtual NodeImpl* getNamedItem(const DOMString& name) const = 0;
    // Returns the node that was replaced, if any.
    virtual Ref<NodeImpl> setNamedItem(NodeImpl* node, int& exceptioncode) = 0;
    virtual Ref<NodeImpl> removeNamedItem(const DOMString& name, int& exceptioncode) = 0;
};

class GenericRONamedNodeMapImpl final : public NamedNodeMapImpl {
public:
    uint32_t length() const override { return static_cast<uint32_t>(m_contents.size()); }
    NodeImpl* item(uint32_t index) const override;
    NodeImpl* getNamedItem(const DOMString& name) const override;
    Ref<NodeImpl> setNamedItem(NodeImpl* node, int& exceptioncode) override;
    Ref<NodeImpl> removeNamedItem(const DOMString& name, int& exceptioncode) override;

    // The first node of a name wins.
    void addNode(const Ref<NodeImpl>& node);

private:
    std::vector<Ref<NodeImpl>> m_contents;
    QHash<QString, NodeImpl*> m_byName;
};

} // namespace DOM
