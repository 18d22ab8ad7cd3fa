#include "mirel/dom-api/stylesheet.h"

#include "mirel/css/stylesheetimpl.h"

namespace DOM {

bool CSSStyleSheet::accepts(const StyleSheet& sheet)
{
    return sheet.handle()->isCSSStyleSheet();
}

} // namespace DOM
