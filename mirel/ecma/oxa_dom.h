// The wrappers of the DOM's core: nodes of every kind but text, their lists and maps, and the implementation object.
#pragma once

#include "mirel/dom-api/document.h"
#include "mirel/ecma/oxa_binding.h"

class MirelPart;

namespace Oxa {

OxaO getDOMNode(const DOM::Node& node);
OxaO getDOMNodeList(const DOM::NodeList& list);
OxaO getDOMNamedNodeMap(const DOM::NamedNodeMap& map);
OxaO getDOMDOMImplementation(const DOM::DOMImplementation& implementation);

template<>
struct Family<DOM::NodeImpl> : FamilyOf<DOM::Node, getDOMNode> {
};
template<>
struct Family<DOM::NodeListImpl> : FamilyOf<DOM::NodeList, getDOMNodeList> {
};
template<>
struct Family<DOM::NamedNodeMapImpl> : FamilyOf<DOM::NamedNodeMap, getDOMNamedNodeMap> {
};
template<>
struct Family<DOM::DOMImplementationImpl> : FamilyOf<DOM::DOMImplementation, getDOMDOMImplementation> {
};

// Null unless the value wraps a node.
inline DOM::Node toNode(const OxaO& value)
{
    return fromScript<DOM::Node>(value);
}

// The part that shows the node's document. Null once it shows another, which may be another site's.
MirelPart* partShowing(const DOM::Node& node);

OxaO getNodePrototype();
OxaO getDOMExceptionPrototype();

class DOMNode : public Wrapper<DOM::Node> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }

    OxaO toPrimitive(Type = UndefinedType) const override { return String(toString()); }
    UString toString() const override;

    // Each call gives a new object over the list of the last call, which remembers its length and position. A loop that
    // asks for the list in every turn so stays linear.
    OxaO childNodes();
    OxaO getElementsByTagName(const DOM::DOMString& name);

protected:
    void tryPut(const Identifier& name, const OxaO& value) override;

private:
    DOM::NodeList m_children;
    DOM::NodeList m_searchResult;
    DOM::DOMString m_searchedName;
};

class DOMElement : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMAttr final : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMDocument : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMDocumentType final : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMProcessingInstruction final : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMNotation final : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMEntity final : public DOMNode {
public:
    using DOMNode::DOMNode;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

// Its items can also be read by index, and HTML elements by their ID.
class DOMNodeList final : public Wrapper<DOM::NodeList> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }

private:
    OxaO tryGet(const Identifier& name) const override;
};

// Its items can also be read by index.
class DOMNamedNodeMap final : public Wrapper<DOM::NamedNodeMap> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }

private:
    OxaO tryGet(const Identifier& name) const override;
};

class DOMDOMImplementation final : public Wrapper<DOM::DOMImplementation> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa
