// The wrappers of the DOM's core: nodes of every kind but text, their lists and maps, and the implementation object.
#pragma once

#include "mirel/dom-api/document.h"
#include "mirel/ecma/oxa_binding.h"
#include "mirel/ecma/oxa_events.h"

#include <QHash>

#include <vector>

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

    // Each call gives a new object over the list of an earlier call, which remembers its length and position. A loop
    // that asks for its lists in every turn so stays linear.
    OxaO childNodes();
    OxaO getElementsByTagName(const DOM::DOMString& name);

    // A parent holds its children without a reference, and a child can give its parent: what holds the root of the
    // tree holds every node in it.
    bool isHeldByTheDom() const override;
    const void* holder() const override;
    // Scripts that reach one node of a tree that only wrappers hold reach all of it.
    void mark() const override;

    // The node holds the listeners, and this wrapper their functions: a listener's function that reaches its own node
    // leaves with the node, rather than holding it for as long as the page lives.
    void addEventListener(const DOM::DOMString& type, const OxaO& function, bool useCapture);
    void removeEventListener(const DOM::DOMString& type, const OxaO& function, bool useCapture);

protected:
    void tryPut(const Identifier& name, const OxaO& value) override;
    uint32_t ownReferences() const override;
    // Whether something besides the wrappers holds the tree of the node.
    static bool isTreeHeld(const DOM::NodeImpl* node);

private:
    struct Search {
        DOM::DOMString name;
        DOM::NodeList result;
    };

    struct Registration {
        DOM::DOMString type;
        bool useCapture;
        DOM::Ref<JSEventListener> listener;
    };

    DOM::NodeList m_children;
    std::vector<Search> m_searches; // The last few, oldest first.
    std::vector<Registration> m_listeners;
    // How many of those each listener has, once there are more than a search is cheap for: one with none is added
    // without a search for an equal registration. Empty while there are few.
    static constexpr size_t searchedUpTo = 16;
    QHash<const JSEventListener*, uint32_t> m_registrationsOf;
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

class DOMDOMImplementation final : public Wrapper<DOM::DOMImplementation> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa
