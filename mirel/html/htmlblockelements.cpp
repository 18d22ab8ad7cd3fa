/*
 * Turns presentational attributes of the two elements into CSS properties and leaves the other
 * attributes to the base class.
 */
#include "mirel/html/htmlblockelements.h"

using namespace Qt::StringLiterals;

namespace DOM {

void HTMLDivElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() != AttrId::Align)
        return HTMLElementImpl::parseAttribute(attr);
    const DOMString& value = attr->value();
    // Only "center" is translated; other values are handed on as written.
    addCSSProperty(CSSProperty::TextAlign, value.equalsIgnoringCase("center"_L1) ? "-wand-center" : value);
}

void HTMLHRElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Align:
        return setAlignment(value);
    case AttrId::Size:
        return setThickness(value);
    case AttrId::Width:
        // A width of 0 becomes 1, while a value that yields no number is passed on unchanged.
        return addCSSLength(CSSProperty::Width, parseInteger(value) == 0 ? "1" : value);
    case AttrId::NoShade:
        // The attribute counts by its presence, whatever its value.
        return addCSSProperty(CSSProperty::BorderStyle, value.isNull() ? value : "solid");
    case AttrId::Color:
        return addCSSProperty(CSSProperty::BorderColor, value);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

// An auto margin takes up the free space on its side. "left" gives 1px and auto, "right" gives
// auto and 1px, and other values give auto twice, which centres the rule. Null stays null for both
// margins.
void HTMLHRElementImpl::setAlignment(const DOMString& side)
{
    const auto marginAt = [&side](QLatin1StringView edge) {
        return side.isNull() ? side : DOMString(side.equalsIgnoringCase(edge) ? "1px" : "auto");
    };
    addCSSProperty(CSSProperty::MarginLeft, marginAt("left"_L1));
    addCSSProperty(CSSProperty::MarginRight, marginAt("right"_L1));
}

// The rule consists of its top and bottom borders. The top one gets the odd pixel.
void HTMLHRElementImpl::setThickness(const DOMString& size)
{
    const auto pixels = [&size](int count) { return size.isNull() ? size : DOMString(u"%1px"_s.arg(count)); };
    // A size of 5 gives 3px and 2px, a size of 1 gives 1px and 0px, and text without a number
    // counts as 0.
    const int thickness = parseInteger(size).value_or(0);
    addCSSProperty(CSSProperty::BorderTopWidth, pixels(thickness / 2 + (thickness % 2 != 0)));
    addCSSProperty(CSSProperty::BorderBottomWidth, pixels(thickness / 2));
}

} // namespace DOM
