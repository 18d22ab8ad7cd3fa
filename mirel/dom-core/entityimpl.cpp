/*
 * Builds the nodes of a document type from the strings they are given, and decides which of them
 * can be copied: an entity reference can, while an entity and a notation report NOT_SUPPORTED_ERR
 * and return null, whatever the deep flag says.
 */
#include "mirel/dom-core/entityimpl.h"

#include "mirel/dom-api/domexception.h"

namespace DOM {

EntityImpl::EntityImpl(DocumentPtr* document, const DOMString& name)
    : NodeBaseImpl(document, NodeType::Entity)
    , m_name(name)
{
}

EntityImpl::EntityImpl(
    DocumentPtr* document, const DOMString& publicId, const DOMString& systemId, const DOMString& notationName)
    : NodeBaseImpl(document, NodeType::Entity)
    , m_publicId(publicId)
    , m_systemId(systemId)
    , m_notationName(notationName)
{
}

Ref<NodeImpl> EntityImpl::cloneNode(bool, int& exceptioncode)
{
    exceptioncode = DOMException::NOT_SUPPORTED_ERR;
    return nullptr;
}

EntityReferenceImpl::EntityReferenceImpl(DocumentPtr* document, const DOMString& entityName)
    : NodeBaseImpl(document, NodeType::EntityReference)
    , m_entityName(entityName)
{
}

Ref<NodeImpl> EntityReferenceImpl::cloneNode(bool deep, int& exceptioncode)
{
    const auto clone = makeRef<EntityReferenceImpl>(docPtr(), m_entityName);
    if (deep)
        cloneChildNodes(clone, exceptioncode);
    // The code is tested after a shallow copy too, so the caller must pass it in as zero: a value
    // left from an earlier call would drop a good clone. When copying the children fails, the
    // half-filled clone is dropped.
    return exceptioncode ? nullptr : clone.get();
}

NotationImpl::NotationImpl(
    DocumentPtr* document, const DOMString& name, const DOMString& publicId, const DOMString& systemId)
    : NodeBaseImpl(document, NodeType::Notation)
    , m_name(name)
    , m_publicId(publicId)
    , m_systemId(systemId)
{
}

Ref<NodeImpl> NotationImpl::cloneNode(bool, int& exceptioncode)
{
    exceptioncode = DOMException::NOT_SUPPORTED_ERR;
    return nullptr;
}

} // namespace DOM
