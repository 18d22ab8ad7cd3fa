#include "mirel/css/cssprimitivevalueimpl.h"

#include <QLatin1StringView>
#include <QString>

#include <cmath>
#include <iterator>

namespace DOM {

namespace {

// From CSS_NUMBER on.
constexpr const char* unitSuffixes[]
    = { "", "%", "em", "ex", "px", "cm", "mm", "in", "pt", "pc", "deg", "rad", "grad", "ms", "s", "hz", "khz" };
static_assert(std::size(unitSuffixes) == CSS_KHZ);

template<typename T, typename Variant>
T valueOr(const Variant& variant)
{
    const T* value = std::get_if<T>(&variant);
    return value ? *value : T {};
}

// Large whole numbers, as z-index has them, are written without an exponent.
QString numberText(float number)
{
    const bool isWhole = number == std::trunc(number) && std::abs(number) < 1e10f;
    return isWhole ? QString::number(qint64(number)) : QString::number(number);
}

} // namespace

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl() = default;

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl(CSSKeyword keyword)
    : m_type(CSS_IDENT)
    , m_value(keyword)
{
}

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl(float number, CSSUnitType unit)
    : m_type(unit)
    , m_value(number)
{
}

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl(const DOMString& text, CSSUnitType type)
    : m_type(type)
    , m_value(text)
{
}

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl(const QColor& color)
    : m_type(CSS_RGBCOLOR)
    , m_value(color)
{
}

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl(CounterImpl* counter)
    : m_type(CSS_COUNTER)
    , m_value(Ref(counter))
{
}

CSSPrimitiveValueImpl::CSSPrimitiveValueImpl(RectImpl* rect)
    : m_type(CSS_RECT)
    , m_value(Ref(rect))
{
}

CSSPrimitiveValueImpl::~CSSPrimitiveValueImpl() = default;

float CSSPrimitiveValueImpl::getFloatValue(uint16_t) const
{
    return valueOr<float>(m_value);
}

DOMString CSSPrimitiveValueImpl::getStringValue() const
{
    return valueOr<DOMString>(m_value);
}

CSSKeyword CSSPrimitiveValueImpl::getIdent() const
{
    return valueOr<CSSKeyword>(m_value);
}

const QColor* CSSPrimitiveValueImpl::getRGBColorValue() const
{
    return std::get_if<QColor>(&m_value);
}

CounterImpl* CSSPrimitiveValueImpl::getCounterValue() const
{
    return valueOr<Ref<CounterImpl>>(m_value);
}

RectImpl* CSSPrimitiveValueImpl::getRectValue() const
{
    return valueOr<Ref<RectImpl>>(m_value);
}

void CSSPrimitiveValueImpl::setFloatValue(uint16_t unit, float number, int& exceptioncode)
{
    const bool allowed = m_type <= CSS_DIMENSION && unit >= CSS_NUMBER && unit <= CSS_DIMENSION;
    exceptioncode = allowed ? 0 : cssSyntaxError;
    if (!allowed)
        return;
    m_type = CSSUnitType(unit);
    m_value = number;
}

void CSSPrimitiveValueImpl::setStringValue(uint16_t type, const DOMString& text, int& exceptioncode)
{
    const bool allowed
        = m_type >= CSS_STRING && m_type <= CSS_ATTR && (type == CSS_STRING || type == CSS_URI || type == CSS_ATTR);
    exceptioncode = allowed ? 0 : cssSyntaxError;
    if (!allowed)
        return;
    m_type = CSSUnitType(type);
    m_value = text;
}

DOMString CSSPrimitiveValueImpl::cssText() const
{
    if (m_type == CSS_NUMBER)
        return numberText(getFloatValue());
    if (m_type >= CSS_PERCENTAGE && m_type <= CSS_KHZ)
        return QString::number(getFloatValue()).append(QLatin1StringView(unitSuffixes[m_type - CSS_NUMBER]));
    if (m_type == CSS_URI)
        return getStringValue();
    if (const QColor* color = getRGBColorValue())
        return color->isValid() ? DOMString(color->name()) : getValueName(CSSKeyword::Transparent);
    return getValueName(getIdent());
}

CounterImpl::CounterImpl(DOMString identifier, DOMString listStyle, DOMString separator)
    : m_identifier(std::move(identifier))
    , m_listStyle(std::move(listStyle))
    , m_separator(std::move(separator))
{
}

RectImpl::RectImpl(CSSPrimitiveValueImpl* top, CSSPrimitiveValueImpl* right, CSSPrimitiveValueImpl* bottom,
    CSSPrimitiveValueImpl* left)
    : m_top(top)
    , m_right(right)
    , m_bottom(bottom)
    , m_left(left)
{
}

} // namespace DOM
