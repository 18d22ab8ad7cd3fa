/*
 * Turns the attributes of BR and FONT into CSS hints on the element, and gives BR its own
 * renderer. Attributes not handled here go on to HTMLElementImpl.
 */
#include "mirel/html/htmlinlineelements.h"

#include "mirel/rendering/renderbr.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

constexpr int baseFontSize = 3;
constexpr std::array fontSizes = { CSSKeyword::XXSmall, CSSKeyword::XSmall, CSSKeyword::Small, CSSKeyword::Medium,
    CSSKeyword::Large, CSSKeyword::XLarge, CSSKeyword::XXLarge };

// The caller must rule out an empty size, since the first character is read. A sign counts from
// baseFontSize: "+1" gives 3 + 1 = 4, Large; "-5" gives -2, clamped to 0, XXSmall.
CSSKeyword fontSizeKeyword(const DOMString& size)
{
    const bool relative = size[0] == u'+' || size[0] == u'-';
    // Widened before the addition, which could overflow an int for a huge relative size.
    const int64_t number = int64_t { size.toInt() } + (relative ? baseFontSize : 0);
    return fontSizes[std::clamp<int64_t>(number, 0, fontSizes.size() - 1)];
}

} // namespace

void HTMLBRElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() != AttrId::Clear)
        return HTMLElementImpl::parseAttribute(attr);
    const DOMString& value = attr->value();
    // Null is kept apart from empty: only an empty value or "all" becomes "both".
    const bool both = !value.isNull() && (value.isEmpty() || value.equalsIgnoringCase("all"_L1));
    addCSSProperty(CSSProperty::Clear, both ? "both" : value);
}

mirel::RenderObject* HTMLBRElementImpl::createRenderer()
{
    auto* renderer = new mirel::RenderBR;
    renderer->setStyle(style());
    return renderer;
}

void HTMLFontElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Size:
        // Leaves no earlier size behind.
        if (value.isEmpty())
            return removeCSSProperty(CSSProperty::FontSize);
        return addCSSProperty(CSSProperty::FontSize, fontSizeKeyword(value));
    case AttrId::Color:
        addCSSProperty(CSSProperty::Color, value);
        return addCSSProperty(CSSProperty::TextDecorationColor, value);
    case AttrId::Face:
        return addCSSProperty(CSSProperty::FontFamily, value);
    default:
        return HTMLElementImpl::parseAttribute(attr);
    }
}

} // namespace DOM
