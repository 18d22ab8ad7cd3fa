// The handle of a block of CSS declarations (DOM Level 2 Style).
#pragma once

#include "mirel/dom-api/handle.h"

namespace DOM {

class CSSStyleDeclarationImpl;

class CSSStyleDeclaration : public Handle<CSSStyleDeclarationImpl> {
public:
    using Handle::Handle;
};

} // namespace DOM
