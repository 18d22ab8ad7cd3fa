// Finds a document's elements by ID or NAME. Scripts ask for every property of `document` and every unknown global,
// mostly while they change the tree, so a name that no element has ever had is answered without looking at the tree.
#pragma once

#include "mirel/dom-core/domstring.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstdint>
#include <unordered_map>

namespace DOM {

class AttrImpl;
class DocumentImpl;
class ElementImpl;
class NodeImpl;

class NamedElementIndex {
public:
    enum class Scope : uint8_t { AllElements, FormsAndImages };

    explicit NamedElementIndex(const DocumentImpl& document);

    // Null unless the node belongs to an HTML document.
    static NamedElementIndex* of(const NodeImpl& node);
    // To be told of each attribute that an element gets or changes, whether or not the element is in the tree.
    static void noteAttribute(const AttrImpl& attr);

    // False when no element of the document, in the tree or outside, can have this ID or NAME.
    bool mayContain(const QString& name) const { return m_entries.contains(name); }
    // The first element with this ID, or else the first with this NAME.
    ElementImpl* find(const QString& name, Scope scope = Scope::AllElements);

private:
    // The bearers of one value of one attribute, as far as the tree has been searched since it last changed.
    struct Bearers {
        ElementImpl*& first(Scope scope, uint64_t currentVersion);

        uint64_t treeVersion = 0;
        std::array<ElementImpl*, 2> firstByScope {};
        bool wasEverUsed = false;
    };
    struct Entry {
        Bearers byId;
        Bearers byName;
    };

    ElementImpl* search(Bearers& bearers, Scope scope);
    void enter(ElementImpl& element);

    const DocumentImpl& m_document;
    std::unordered_map<QString, Entry> m_entries;
    uint64_t m_treeVersion = 0;
    NodeImpl* m_nextNode = nullptr;
};

} // namespace DOM
