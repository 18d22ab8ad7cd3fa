// Reads the selector text of a style rule.
#pragma once

#include "mirel/css/cssselector.h"

#include <QStringView>

namespace DOM {
class DocumentImpl;
}

namespace mirel {

// The comma-separated selectors of the text; empty if any of them is malformed. Names are those of HTML unless the
// document, which may be null, is an XML document.
DOM::CSSSelectorList parseSelector(QStringView text, DOM::DocumentImpl* document);

} // namespace mirel
