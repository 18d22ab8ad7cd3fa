/*
 * Makes fragments and copies them, with their children if asked.
 */
#include "mirel/dom-core/documentfragmentimpl.h"

namespace DOM {

DocumentFragmentImpl::DocumentFragmentImpl(DocumentPtr* document)
    : NodeBaseImpl(document, NodeType::DocumentFragment)
{
}

Ref<NodeImpl> DocumentFragmentImpl::cloneNode(bool deep, int& exceptioncode)
{
    const auto clone = makeRef<DocumentFragmentImpl>(docPtr());
    if (deep)
        cloneChildNodes(clone, exceptioncode);
    // A code that was already set on entry gives null too.
    return exceptioncode ? nullptr : clone.get();
}

} // namespace DOM
