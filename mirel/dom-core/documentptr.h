// The holder through which nodes reach their document. Nodes can outlive the document; they then find it null.
#pragma once

#include "mirel/dom-core/domshared.h"

#include <cstdint>

namespace DOM {

class DocumentImpl;

class DocumentPtr final : public DomShared {
public:
    DocumentImpl* document() const { return m_document; }

    // Changes whenever a node is linked or unlinked, an ID or NAME attribute changes, or an HREF comes or goes.
    // Live lists may keep plain node pointers for as long as it stands still. It is never 0.
    uint64_t treeVersion() const { return m_treeVersion; }
    void raiseTreeVersion() { ++m_treeVersion; }

    // The same, for lists that look at no attribute: it changes only when a node is linked or unlinked.
    uint64_t structureVersion() const { return m_structureVersion; }
    void raiseStructureVersion() { m_structureVersion = ++m_treeVersion; }

private:
    friend class DocumentImpl;

    DocumentImpl* m_document = nullptr;
    uint64_t m_treeVersion = 1;
    uint64_t m_structureVersion = 1;
};

} // namespace DOM
