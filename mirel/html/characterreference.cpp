#include "mirel/html/characterreference.h"

#include "mirel/html/markupcharacters.h"
#include "vylcore/entities.h"

#include <QChar>

#include <algorithm>

namespace mirel {

namespace {

// Counting the "&". The longest number that fits cannot overflow.
constexpr size_t maxLength = 10;

constexpr char32_t lastLatin1 = 0xFF;

// Above every base for a character that is no digit.
char32_t digitValue(char16_t c)
{
    if (isMarkupDigit(c))
        return c - '0';
    return isMarkupLetter(c) ? toMarkupLower(c) - 'a' + 10 : 36;
}

} // namespace

void CharacterReference::start(bool inAttribute)
{
    m_text = u'&';
    m_number = 0;
    m_form = Form::Name;
    m_inAttribute = inAttribute;
}

bool CharacterReference::consume(std::u16string_view& input)
{
    while (!input.empty() && m_text.size() < maxLength && accept(input.front())) {
        m_text += input.front();
        input.remove_prefix(1);
    }
    if (input.empty())
        return false;

    const bool beforeSemicolon = input.front() == ';';
    if (resolve(beforeSemicolon) && beforeSemicolon)
        input.remove_prefix(1);
    return true;
}

bool CharacterReference::accept(char16_t c)
{
    if (c == '#' && m_text == u"&") {
        m_form = Form::Decimal;
        return true;
    }
    if (toMarkupLower(c) == 'x' && m_text == u"&#") {
        m_form = Form::Hexadecimal;
        return true;
    }
    if (m_form == Form::Name)
        return isMarkupLetter(c) || isMarkupDigit(c);

    const char32_t base = m_form == Form::Decimal ? 10 : 16;
    const char32_t digit = digitValue(c);
    if (digit >= base)
        return false;
    m_number = m_number * base + digit;
    return true;
}

bool CharacterReference::resolve(bool beforeSemicolon)
{
    const char32_t code = m_form == Form::Name ? namedCharacter(beforeSemicolon) : m_number;
    if (!code)
        return false;

    if (code > QChar::LastValidCodePoint)
        m_text = char16_t(QChar::ReplacementCharacter);
    else if (QChar::requiresSurrogates(code))
        m_text = { QChar::highSurrogate(code), QChar::lowSurrogate(code) };
    else
        m_text = mapStrayCharacter(char16_t(code));
    return true;
}

char32_t CharacterReference::namedCharacter(bool beforeSemicolon) const
{
    char name[maxLength];
    std::transform(m_text.begin() + 1, m_text.end(), name, [](char16_t c) { return char(c); });
    const Entity* entity = findEntity(name, unsigned(m_text.size() - 1));
    if (!entity)
        return 0;

    // In "?a=1&euro=2" the name is that of a query parameter.
    const char32_t code = char32_t(entity->code);
    return m_inAttribute && code > lastLatin1 && !beforeSemicolon ? 0 : code;
}

} // namespace mirel
