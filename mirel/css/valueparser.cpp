#include "mirel/css/valueparser.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssimagevalueimpl.h"
#include "mirel/css/cssscanner.h"
#include "mirel/css/fontparser.h"
#include "mirel/css/namedcolor.h"

#include <QColor>

#include <algorithm>
#include <limits>

using namespace DOM;

namespace mirel {

namespace {

using Syntax = PropertySyntax;

// Only the start of a unit is compared, so "12pxx" is 12 pixels. No property takes an angle, time or frequency.
constexpr struct {
    QStringView prefix;
    CSSUnitType unit;
    Syntax::Numbers kind;
} units[] = {
    { u"px", CSS_PX, Syntax::Length },
    { u"%", CSS_PERCENTAGE, Syntax::Percentage },
    { u"em", CSS_EMS, Syntax::Length },
    { u"ex", CSS_EXS, Syntax::Length },
    { u"pt", CSS_PT, Syntax::Length },
    { u"pc", CSS_PC, Syntax::Length },
    { u"cm", CSS_CM, Syntax::Length },
    { u"mm", CSS_MM, Syntax::Length },
    { u"in", CSS_IN, Syntax::Length },
};

CSSUnitType findUnit(QStringView text, unsigned kinds)
{
    for (const auto& entry : units) {
        if ((kinds & entry.kind) && text.startsWith(entry.prefix))
            return entry.unit;
    }
    return CSS_UNKNOWN;
}

Ref<CSSValueImpl> keywordValue(CSSKeyword keyword)
{
    return makeRef<CSSPrimitiveValueImpl>(keyword);
}

Ref<CSSValueImpl> stringValue(const QString& text)
{
    return makeRef<CSSPrimitiveValueImpl>(DOMString(text), CSS_STRING);
}

// Whether a text that starts with "url(" is that one function and nothing more. A list such as
// url(a), url(b) is refused, so that an earlier declaration stays in force. A url( that is never
// closed is left to the URL clean-up as it stands.
bool isSingleUrl(QStringView text)
{
    qsizetype at = 4;
    const auto skipBlanks = [&] {
        while (at < text.size() && text[at].isSpace())
            ++at;
    };
    skipBlanks();
    if (at < text.size() && (text[at] == u'"' || text[at] == u'\'')) {
        const QChar quote = text[at++];
        while (at < text.size() && text[at] != quote)
            at += text[at] == u'\\' ? 2 : 1;
        if (at >= text.size())
            return true;
        ++at;
    }
    // Parentheses inside an unquoted address pair up, as in url(a(1).png).
    for (int depth = 0; at < text.size(); ++at) {
        if (text[at] == u'\\')
            ++at;
        else if (text[at] == u'(')
            ++depth;
        else if (text[at] == u')' && depth-- == 0)
            break;
    }
    if (at >= text.size())
        return true;
    ++at;
    skipBlanks();
    return at >= text.size();
}

Ref<CSSValueImpl> unlessEmpty(const Ref<CSSValueListImpl>& list)
{
    return list->length() ? list.get() : nullptr;
}

// Fonts have two weights only.
Ref<CSSValueImpl> parseFontWeight(CSSKeyword keyword)
{
    if (CSSKeywordRange { CSSKeyword::Weight100, CSSKeyword::Weight500 }.contains(keyword))
        return keywordValue(CSSKeyword::Normal);
    if (CSSKeywordRange { CSSKeyword::Weight600, CSSKeyword::Weight900 }.contains(keyword))
        return keywordValue(CSSKeyword::Bold);
    return keyword == CSSKeyword::Invalid ? nullptr : keywordValue(keyword);
}

Ref<CSSValueImpl> parseCounters(QStringView text)
{
    const auto list = makeRef<CSSValueListImpl>();
    for (QStringView name : text.split(u',')) {
        name = trimSpace(name);
        if (name.isEmpty())
            break;
        if (name.startsWith(u'"'))
            name = name.sliced(1);
        if (name.endsWith(u'"'))
            name.chop(1);
        list->append(stringValue(name.toString().toLower()));
    }
    return unlessEmpty(list);
}

Ref<CSSValueImpl> parseDecorations(QStringView text)
{
    const auto list = makeRef<CSSValueListImpl>();
    for (const QStringView word : splitWords(text)) {
        if (const CSSKeyword keyword = findValue(word); keyword != CSSKeyword::Invalid)
            list->append(keywordValue(keyword));
    }
    return unlessEmpty(list);
}

} // namespace

CSSPropertyList ValueParser::parse(
    CSSProperty property, QStringView text, const StyleBaseImpl& context, Options options)
{
    ValueParser parser(context, options);
    // An HTML attribute's value is no CSS text: a backslash in it is a backslash.
    const QString unescaped = !options.nonCSSHint && text.contains(u'\\') ? unescapeNames(text) : QString();
    if (!unescaped.isNull())
        text = unescaped;
    if (property == CSSProperty::Invalid || !parser.parseValue(property, trimSpace(text)))
        return {};
    return std::move(parser.m_entries);
}

ValueParser::ValueParser(const StyleBaseImpl& context, Options options)
    : m_context(context)
    , m_options(options)
{
}

bool ValueParser::parseValue(CSSProperty property, QStringView text)
{
    if (text.isEmpty())
        return false;
    const Syntax& syntax = syntaxOf(property);
    const CSSKeyword keyword = findValue(text);
    const bool isKeyword = keyword != CSSKeyword::Invalid;
    if (keyword == CSSKeyword::Inherit)
        return setInherited(property);
    if (syntax.accepts(keyword))
        return setParsedValue(property, keywordValue(keyword));

    switch (syntax.form) {
    case Syntax::Simple:
        if (isKeyword && (syntax.numbers & Syntax::NotKeyword))
            return false;
        return setParsedValue(property, parseUnit(text, syntax.numbers));
    case Syntax::Color:
        if (keyword == CSSKeyword::Transparent
            || (keyword == CSSKeyword::Invert && property == CSSProperty::OutlineColor))
            return setParsedValue(property, makeRef<CSSPrimitiveValueImpl>(QColor()));
        return setParsedValue(property, parseColor(text));
    case Syntax::Image:
        return setParsedValue(property, parseImage(text));
    case Syntax::Position:
        return parsePosition(splitWords(text));
    case Syntax::Counters:
        return setParsedValue(property, parseCounters(text));
    case Syntax::Families:
        return setParsedValue(property, parseFamilies(text));
    case Syntax::FontWeight:
        return setParsedValue(property, parseFontWeight(keyword));
    case Syntax::TextAlign:
        return !isKeyword && setParsedValue(property, stringValue(text.toString()));
    case Syntax::Decorations:
        return setParsedValue(property, parseDecorations(text));
    case Syntax::AnyOrder:
        return parseShortHand(text, longhandsOf(property));
    case Syntax::FourSides:
        return parse4Values(text, longhandsOf(property));
    case Syntax::Font:
        return parseFont(text);
    }
    return false;
}

bool ValueParser::inheritsAsLonghands(CSSProperty property)
{
    return property == CSSProperty::Font || property == CSSProperty::Background;
}

// "font" is applied before every other property, but most of its long-hands after, and "background" after its image:
// their long-hands inherit each in its own place of the cascade, as though they had been written out, so that a default
// sheet's weight does not outrank them, nor an image inherited by a less specific rule a more specific rule's own.
// They share one value, which tells the shorthand's inherit from long-hands that were written out.
bool ValueParser::setInherited(CSSProperty property)
{
    const Value inherited = makeRef<CSSInheritedValueImpl>();
    if (!inheritsAsLonghands(property))
        return setParsedValue(property, inherited);
    for (const CSSProperty longhand : longhandsOf(property))
        setParsedValue(longhand, inherited);
    return true;
}

// False for a null value, which is how the readers of single values refuse a text.
bool ValueParser::setParsedValue(CSSProperty property, Value value)
{
    if (!value)
        return false;
    std::erase_if(m_entries, [property](const CSSPropertyEntry& entry) { return entry.id == property; });
    m_entries.push_back({ property, m_options.important, m_options.nonCSSHint, std::move(value) });
    return true;
}

ValueParser::Value ValueParser::parseUnit(QStringView text, unsigned kinds) const
{
    const auto endsNumber = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
    const QStringView digits(text.begin(), std::find_if(text.rbegin(), text.rend(), endsNumber).base());
    bool isNumber = false;
    const double number = digits.toDouble(&isNumber);
    if (!isNumber || (number < 0 && (kinds & Syntax::NotNegative)))
        return nullptr;

    CSSUnitType unit = CSS_UNKNOWN;
    if (digits.size() < text.size())
        unit = findUnit(text.sliced(digits.size()), kinds);
    else if ((kinds & Syntax::Number) || ((kinds & Syntax::Integer) && !digits.contains(u'.')))
        unit = CSS_NUMBER;
    else if ((kinds & Syntax::Length) && (number == 0 || !m_options.strict))
        unit = CSS_PX;
    if (unit == CSS_UNKNOWN)
        return nullptr;

    constexpr double largest = std::numeric_limits<float>::max();
    return makeRef<CSSPrimitiveValueImpl>(float(std::clamp(number, -largest, largest)), unit);
}

ValueParser::Value ValueParser::parseColor(QStringView text) const
{
    QColor color;
    setNamedColor(color, text);
    // Old pages write the hexadecimal colours without their '#': attributes in the long and the short form, lenient
    // sheets in the long one only.
    const bool bareHex = text.size() == 6 || (text.size() == 3 && m_options.nonCSSHint);
    if (!color.isValid() && bareHex && (m_options.nonCSSHint || !m_options.strict))
        setNamedColor(color, text.toString().prepend(u'#'));
    return color.isValid() ? makeRef<CSSPrimitiveValueImpl>(color) : nullptr;
}

ValueParser::Value ValueParser::parseImage(QStringView text) const
{
    if (findValue(text) == CSSKeyword::None)
        return makeRef<CSSImageValueImpl>();
    if (!text.startsWith(u"url(") || !isSingleUrl(text))
        return nullptr;
    return makeRef<CSSImageValueImpl>(parseURL(text.toString()), m_context.baseUrl(), &m_context);
}

ValueParser::Value ValueParser::parseFamilies(QStringView text) const
{
    const auto list = makeRef<CSSValueListImpl>();
    for (const QString& name : FontParser(text, m_options.strict).matchFontFamily())
        list->append(stringValue(name.toLower()));
    return unlessEmpty(list);
}

} // namespace mirel
