// A single CSS value: a number with its unit, a string, a keyword, a colour, a counter or a rectangle.
#pragma once

#include "mirel/css/csskeyword.h"
#include "mirel/css/cssvalueimpl.h"

#include <QColor>

#include <cstdint>
#include <variant>

namespace DOM {

class CounterImpl;
class RectImpl;

// DOM Level 2 Style, CSSPrimitiveValue.
enum CSSUnitType : uint16_t {
    CSS_UNKNOWN,
    CSS_NUMBER,
    CSS_PERCENTAGE,
    CSS_EMS,
    CSS_EXS,
    CSS_PX,
    CSS_CM,
    CSS_MM,
    CSS_IN,
    CSS_PT,
    CSS_PC,
    CSS_DEG,
    CSS_RAD,
    CSS_GRAD,
    CSS_MS,
    CSS_S,
    CSS_HZ,
    CSS_KHZ,
    CSS_DIMENSION,
    CSS_STRING,
    CSS_URI,
    CSS_IDENT,
    CSS_ATTR,
    CSS_COUNTER,
    CSS_RECT,
    CSS_RGBCOLOR,
};

class CSSPrimitiveValueImpl : public CSSValueImpl {
public:
    CSSPrimitiveValueImpl();
    explicit CSSPrimitiveValueImpl(CSSKeyword keyword);
    CSSPrimitiveValueImpl(float number, CSSUnitType unit);
    CSSPrimitiveValueImpl(const DOMString& text, CSSUnitType type);
    // The invalid colour stands for "transparent".
    explicit CSSPrimitiveValueImpl(const QColor& color);
    explicit CSSPrimitiveValueImpl(CounterImpl* counter);
    explicit CSSPrimitiveValueImpl(RectImpl* rect);
    ~CSSPrimitiveValueImpl() override;

    CSSUnitType primitiveType() const { return m_type; }
    bool isLength() const { return m_type >= CSS_EMS && m_type <= CSS_PC; }

    // Each getter gives its null value when the value is of another kind. Units are never converted.
    float getFloatValue(uint16_t unit = CSS_UNKNOWN) const;
    DOMString getStringValue() const;
    CSSKeyword getIdent() const;
    const QColor* getRGBColorValue() const;
    CounterImpl* getCounterValue() const;
    RectImpl* getRectValue() const;

    // A number can only become another number, a string or keyword only a string; otherwise cssSyntaxError.
    void setFloatValue(uint16_t unit, float number, int& exceptioncode);
    void setStringValue(uint16_t type, const DOMString& text, int& exceptioncode);

    CSSValueType valueType() const override { return CSS_PRIMITIVE_VALUE; }
    DOMString cssText() const override;
    bool isPrimitiveValue() const override { return true; }
    virtual bool isImageValue() const { return false; }

private:
    CSSUnitType m_type = CSS_UNKNOWN;
    std::variant<std::monostate, float, DOMString, CSSKeyword, QColor, Ref<CounterImpl>, Ref<RectImpl>> m_value;
};

class CounterImpl final : public DomShared {
public:
    CounterImpl(DOMString identifier, DOMString listStyle, DOMString separator);

    DOMString identifier() const { return m_identifier; }
    DOMString listStyle() const { return m_listStyle; }
    DOMString separator() const { return m_separator; }

private:
    DOMString m_identifier;
    DOMString m_listStyle;
    DOMString m_separator;
};

class RectImpl final : public DomShared {
public:
    RectImpl() = default;
    RectImpl(CSSPrimitiveValueImpl* top, CSSPrimitiveValueImpl* right, CSSPrimitiveValueImpl* bottom,
        CSSPrimitiveValueImpl* left);

    CSSPrimitiveValueImpl* top() const { return m_top.get(); }
    CSSPrimitiveValueImpl* right() const { return m_right.get(); }
    CSSPrimitiveValueImpl* bottom() const { return m_bottom.get(); }
    CSSPrimitiveValueImpl* left() const { return m_left.get(); }

private:
    Ref<CSSPrimitiveValueImpl> m_top;
    Ref<CSSPrimitiveValueImpl> m_right;
    Ref<CSSPrimitiveValueImpl> m_bottom;
    Ref<CSSPrimitiveValueImpl> m_left;
};

} // namespace DOM
