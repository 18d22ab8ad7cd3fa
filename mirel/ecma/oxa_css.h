// The wrappers of style declarations and style sheets.
#pragma once

#include "mirel/dom-api/cssstyledeclaration.h"
#include "mirel/dom-api/stylesheet.h"
#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

OxaO getDOMCSSStyleDeclaration(const DOM::CSSStyleDeclaration& declaration);
// Chooses between the CSS table and the plain one by the kind of the sheet.
OxaO getDOMStyleSheet(const DOM::StyleSheet& sheet);
OxaO getDOMStyleSheetList(const DOM::StyleSheetList& list);

// toScript() and fromScript() choose these by a handle's RootImpl, so code whose tables take or
// give such handles needs this header.
template<>
struct Family<DOM::CSSStyleDeclarationImpl> : FamilyOf<DOM::CSSStyleDeclaration, getDOMCSSStyleDeclaration> {
};
template<>
struct Family<DOM::StyleSheetImpl> : FamilyOf<DOM::StyleSheet, getDOMStyleSheet> {
};
template<>
struct Family<DOM::StyleSheetListImpl> : FamilyOf<DOM::StyleSheetList, getDOMStyleSheetList> {
};

} // namespace Oxa
