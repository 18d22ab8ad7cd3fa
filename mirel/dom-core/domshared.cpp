#include "mirel/dom-core/domshared.h"

namespace DOM {

void DomShared::releaseLast()
{
    m_refCount = 0;
    if (!deleteMe())
        return;
    m_refCount = 1; // What the last call takes and drops does not delete the object again.
    willBeDeleted();
    m_refCount = 0;
    delete this;
}

} // namespace DOM
