// Creates the element of the class that belongs to an HTML tag.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/html/tagid.h"

namespace DOM {

class DocumentPtr;
class HTMLElementImpl;

// Serves every tag, for the tree builder and for cloning. A form control joins the given FORM element.
Ref<HTMLElementImpl> createHTMLElement(DocumentPtr* document, TagId tag, HTMLElementImpl* form = nullptr);

// Whether a document's createElement() makes elements of this tag.
bool isCreatableByName(TagId tag);

} // namespace DOM
