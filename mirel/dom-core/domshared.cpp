#include "mirel/dom-core/domshared.h"

namespace DOM {

void DomShared::releaseLast()
{
    m_refCount = 0;
    if (deleteMe())
        delete this;
}

} // namespace DOM
