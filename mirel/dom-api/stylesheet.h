// The handles of style sheets and of a document's list of them (DOM Level 2 Style).
#pragma once

#include "mirel/dom-api/handle.h"

namespace DOM {

class CSSStyleSheetImpl;
class StyleSheetImpl;
class StyleSheetListImpl;

class StyleSheet : public Handle<StyleSheetImpl> {
public:
    using Handle::Handle;
};

class CSSStyleSheet : public TypedHandle<CSSStyleSheet, StyleSheet, CSSStyleSheetImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const StyleSheet& sheet);
};

class StyleSheetList : public Handle<StyleSheetListImpl> {
public:
    using Handle::Handle;
};

} // namespace DOM
