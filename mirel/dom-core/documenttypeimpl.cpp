/*
 * Gives the node two maps of its own, created with it, and refuses cloning, deep or not, with an
 * exception code and null.
 */
#include "mirel/dom-core/documenttypeimpl.h"

#include "mirel/dom-api/domexception.h"

namespace DOM {

DocumentTypeImpl::DocumentTypeImpl(DocumentPtr* document)
    : NodeImpl(document, NodeType::DocumentType)
    , m_entities(makeRef<GenericRONamedNodeMapImpl>())
    , m_notations(makeRef<GenericRONamedNodeMapImpl>())
{
}

Ref<NodeImpl> DocumentTypeImpl::cloneNode(bool, int& exceptioncode)
{
    exceptioncode = DOMException::NOT_SUPPORTED_ERR;
    return nullptr;
}

} // namespace DOM
