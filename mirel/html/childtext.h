// The text of elements whose content is plain text, such as TITLE and TEXTAREA. Children of other kinds do not count.
#pragma once

#include "mirel/dom-core/domstring.h"

namespace DOM {

class ElementImpl;

// The text children, joined. Never null.
DOMString childText(const ElementImpl& element);
// Replaces the text children by one text node, which comes first. Mutation listeners may run.
void setChildText(ElementImpl& element, const DOMString& text);

} // namespace DOM
