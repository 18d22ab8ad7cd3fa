// The wrappers of HTML documents, elements and collections, and the window's Option and Image constructors.
#pragma once

#include "mirel/dom-api/htmlcollection.h"
#include "mirel/ecma/oxa_dom.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace DOM {
class DocumentImpl;
class NodeImpl;
struct ElementProperty;
} // namespace DOM

namespace Oxa {

// Each call gives a new object. That of a SELECT element's options also takes writes.
OxaO getHTMLCollection(const DOM::HTMLCollection& collection);

template<>
struct Family<DOM::HTMLCollectionImpl> : FamilyOf<DOM::HTMLCollection, getHTMLCollection> {
};

// Each call gives a new constructor. What it makes belongs to the document, which may be null.
OxaO getOptionConstructor(const DOM::Document& document);
OxaO getImageConstructor(const DOM::Document& document);

// The first element of an HTML document with this ID, or else with this NAME. It is cheap to ask for any name.
DOM::Node findNamedElement(const DOM::Node& document, const Identifier& name);

// An index or a length by the 32-bit conversion, except that what is no number is negative and so names no item.
// Undefined is 0.
int32_t toPosition(const OxaO& value);

// Takes text and nodes that the running script puts into the document against the allowance of its page (see
// DOM::DocumentImpl::admitScriptText). Past it, nothing is put in, the run ends, and the status bar tells why.
bool admitScriptText(DOM::DocumentImpl& document, qsizetype added, qsizetype replaced = 0);
// How many changes have been taken so far, which tells whether listeners counted any during a change.
uint64_t scriptTextChanges();
// The measures of that allowance: a node counts the characters of its value and its attributes' values and
// mirel::scriptNodeWeight; markup counts its characters and that for each start tag.
qsizetype scriptWeightOfNode(const DOM::NodeImpl* node); // Without its children.
qsizetype scriptWeight(QStringView markup);
// Each node's own weight is in the count at most once (DOM::NodeImpl::scriptCounted): from when a script puts it into
// a tree, or changes it apart from one, until a script takes it out again. Nodes that came with the page are not in
// it. These weigh the nodes of a subtree that are, or are not, in the count, and mark them so; a fragment never stays
// in a tree, and is not counted itself. Marking returns the nodes that it changed.
qsizetype scriptWeightOfSubtree(const DOM::NodeImpl* node, bool counted);
std::vector<DOM::Ref<DOM::NodeImpl>> markScriptCounted(DOM::NodeImpl* node, bool counted);

// Makes a script's change of a node's value or attributes that adds at most `growth` to them, and then counts what it
// added or took away; a node that is not yet counted, and is apart from the document's tree, counts whole. An
// attribute's change is its element's.
void countScriptChange(DOM::NodeImpl* node, qsizetype growth, const std::function<void()>& change);
// Puts a node in by other means than the DOM's own methods, counted as an appended child is: what of it is not yet
// counted counts, and is marked.
void putCounted(DOM::DocumentImpl* document, DOM::NodeImpl* node, const std::function<void()>& put);
// Takes a node out by other means than removeChild, giving back what is marked in it as removeChild does. It is weighed
// once it is out, as listeners may change it on its way.
void removeCounted(const DOM::Node& node, const std::function<void()>& remove);

class HTMLDocument final : public DOMDocument {
public:
    using DOMDocument::DOMDocument;
    static const Interface members;
    const Interface& interface() const override { return members; }

    template<DOM::HTMLCollection::Kind kind>
    OxaO collection();

private:
    OxaO tryGet(const Identifier& name) const override;
    bool tryHasProperty(const Identifier& name, bool recursive) const override;

    // A collection remembers its length and position, so a loop that reads `images` in every turn stays linear.
    std::map<DOM::HTMLCollection::Kind, DOM::HTMLCollection> m_collections;
};

// The properties are those of DOM::ElementProperty; the interface of the element's tag adds the methods.
class HTMLElement final : public DOMElement {
public:
    using DOMElement::DOMElement;
    static const Interface members;
    const Interface& interface() const override;

    // The controls of an input's form that have its name, such as a group of radio buttons.
    const std::vector<DOM::Node>& namesakes() const;

    // A form also hands itself out through its controls, which the parser may put outside it, as in a table.
    bool isHeldByTheDom() const override;

private:
    // What searches among a form's controls have found. It holds until the tree or a name changes.
    struct FoundControls {
        uint64_t treeVersion = 0;
        std::unordered_map<Identifier, DOM::Node> byName;
        std::optional<std::vector<DOM::Node>> namesakes;
    };

    OxaO tryGet(const Identifier& name) const override;
    void tryPut(const Identifier& name, const OxaO& value) override;
    bool tryHasProperty(const Identifier& name, bool recursive) const override;
    uint32_t ownReferences() const override;

    DOM::TagId tag() const;
    OxaO read(const DOM::ElementProperty& property) const;
    FoundControls& foundControls() const;
    DOM::Node namedControl(const Identifier& name) const;
    // Empty unless the name is an index that the element answers.
    OxaO indexedItem(const Identifier& name) const;

    // Kept for the same reason as the document's.
    mutable std::vector<std::pair<const DOM::ElementProperty*, DOM::HTMLCollection>> m_collections;
    mutable std::unique_ptr<FoundControls> m_foundControls;
};

// Its items can also be read by index, ID or NAME.
class HTMLCollection : public Wrapper<DOM::HTMLCollection> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }

    // Null if the text is neither the index, the ID nor the NAME of an item.
    DOM::Node find(const Identifier& text) const;

private:
    OxaO tryGet(const Identifier& name) const override;
};

} // namespace Oxa
