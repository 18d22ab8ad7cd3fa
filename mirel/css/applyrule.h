// Applies one declaration entry to the style that is being computed.
#pragma once

#include "mirel/css/cssproperty.h"
#include "mirel/css/fontfamilies.h"

class MirelSettings;

namespace DOM {
class CSSValueImpl;
class ElementImpl;
} // namespace DOM

namespace mirel {

class RenderStyle;

struct StyleContext {
    RenderStyle& style;
    const RenderStyle* parent; // May be null. That of a pseudo-element is the style of its element.
    const DOM::ElementImpl& element; // Its document is shown in a view.
    const MirelSettings& settings;
    FontFamilies& families;
};

// A value that the property cannot use changes nothing. Hints and scripts bypass the parser, so any value can occur.
void applyRule(const StyleContext& context, DOM::CSSProperty property, const DOM::CSSValueImpl& value);

} // namespace mirel
