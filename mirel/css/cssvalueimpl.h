// The values that declarations hold: the base class, "inherit", the initial value and lists. See also
// cssprimitivevalueimpl.h.
#pragma once

#include "mirel/css/stylebaseimpl.h"

#include <cstdint>
#include <vector>

namespace DOM {

// DOM Level 2 Style, CSSValue.
enum CSSValueType : uint16_t { CSS_INHERIT, CSS_PRIMITIVE_VALUE, CSS_VALUE_LIST, CSS_CUSTOM };

class CSSValueImpl : public StyleBaseImpl {
public:
    virtual CSSValueType valueType() const = 0;
    uint16_t cssValueType() const { return valueType(); }

    virtual DOMString cssText() const { return {}; }
    void setCssText(const DOMString&) {}

    bool isValue() const override { return true; }
};

class CSSInheritedValueImpl final : public CSSValueImpl {
public:
    CSSValueType valueType() const override { return CSS_INHERIT; }
    DOMString cssText() const override;
};

// What a shorthand gives each long-hand that its text leaves out: the long-hand's initial value, whatever the cascade
// gave it before. No text parses to it, and it writes no text.
class CSSInitialValueImpl final : public CSSValueImpl {
public:
    CSSValueType valueType() const override { return CSS_CUSTOM; }
};

class CSSValueListImpl final : public CSSValueImpl {
public:
    CSSValueType valueType() const override { return CSS_VALUE_LIST; }
    bool isValueList() const override { return true; }

    void append(Ref<CSSValueImpl> value) { m_values.push_back(std::move(value)); }
    uint32_t length() const { return uint32_t(m_values.size()); }
    CSSValueImpl* item(uint32_t index) const { return index < length() ? m_values[index].get() : nullptr; }
    const std::vector<Ref<CSSValueImpl>>& values() const { return m_values; }

private:
    std::vector<Ref<CSSValueImpl>> m_values;
};

} // namespace DOM
