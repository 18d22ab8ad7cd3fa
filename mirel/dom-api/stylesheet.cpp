#include "mirel/dom-api/stylesheet.h"

#include "mirel/css/stylesheetimpl.h"

namespace DOM {

bool CSSStyleSheet::accepts(const StyleSheetImpl& sheet)
{
    return sheet.isCSSStyleSheet();
}

} // namespace DOM
