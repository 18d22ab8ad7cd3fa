// Live lists of the elements of one kind below a node, such as a document's images or a table's rows.
#pragma once

#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/html/attrid.h"

namespace DOM {

class HTMLCollectionImpl : public NodeListImpl {
public:
    // The four table kinds leave out what lies in nested tables.
    enum class Kind : uint8_t {
        Images,
        Applets,
        Forms,
        Links,
        Anchors,
        TableRows,
        TableBodies,
        SectionRows,
        RowCells,
        SelectOptions,
        MapAreas,
        All,
    };

    HTMLCollectionImpl(NodeImpl* base, Kind kind);

    NodeImpl* base() const { return rootNode(); }
    Kind kind() const { return m_kind; }

    uint32_t length() const override;
    NodeImpl* item(uint32_t index) const override;
    // The first member with this ID, or else the first with this NAME.
    NodeImpl* namedItem(const DOMString& name) const;

private:
    NodeImpl* nextCandidate(NodeImpl* node) const override;
    NodeImpl* previousCandidate(NodeImpl* node) const override;
    bool nodeMatches(NodeImpl* node) const override;

    bool enters(const NodeImpl* node) const;
    NodeImpl* findByAttribute(AttrId attribute, const DOMString& value) const;

    Kind m_kind;
};

// The controls of a FORM element, wherever they lie in the tree. Empty over any other node.
class HTMLFormCollectionImpl final : public HTMLCollectionImpl {
public:
    explicit HTMLFormCollectionImpl(NodeImpl* form);

    uint32_t length() const override;
    NodeImpl* item(uint32_t index) const override;
};

} // namespace DOM
