/*
 * Compares the feature name without regard to case; the version must be "1.0" exactly, or empty or
 * null.
 */
#include "mirel/dom-core/domimplementationimpl.h"

using namespace Qt::StringLiterals;

namespace DOM {

bool DOMImplementationImpl::hasFeature(const DOMString& feature, const DOMString& version) const
{
    return (feature.equalsIgnoringCase("html"_L1) || feature.equalsIgnoringCase("xml"_L1))
        && (version.isEmpty() || version == "1.0");
}

} // namespace DOM
