/*
 * Writes the inherited value as the name of its keyword.
 */
#include "mirel/css/cssvalueimpl.h"

#include "mirel/css/csskeyword.h"

namespace DOM {

DOMString CSSInheritedValueImpl::cssText() const
{
    return getValueName(CSSKeyword::Inherit);
}

} // namespace DOM
