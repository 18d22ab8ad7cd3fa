/*
 * Rewrites a regular expression from ECMAScript's syntax into a Perl-compatible one.
 * translateAll() goes from left to right over terms and quantifiers, taking units off the front of
 * m_rest and appending their translation to m_result. Literal units are written as hexadecimal
 * escapes, so none of them can act as syntax in the result. Where a step finds the text malformed,
 * it returns false or nothing, and that refuses the whole pattern.
 */
#include "oxa/builtins/patterntranslator.h"

#include "oxa/syntax/lexer.h"

#include <algorithm>
#include <utility>

namespace Oxa {

using namespace Qt::StringLiterals;

namespace {

constexpr auto notLineEnd = R"([^\n\r\x{2028}\x{2029}])"_L1;

struct ClassEscape {
    std::u16string_view text;
    QLatin1StringView members;
};

// The members are written to stand between brackets. \s and \S are spelled out, and each lists
// exactly what the other leaves out, so a change to one needs the matching change to the other.
constexpr ClassEscape classEscapes[] = {
    { u"\\d", R"(\d)"_L1 },
    { u"\\D", R"(\D)"_L1 },
    { u"\\w", R"(\w)"_L1 },
    { u"\\W", R"(\W)"_L1 },
    { u"\\s", R"(\t-\r \xa0\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})"_L1 },
    { u"\\S",
        R"(\x00-\x08\x0e-\x1f!-\x9f\xa1-\x{167f}\x{1681}-\x{1fff}\x{200b}-\x{2027}\x{202a}-\x{202e})"
        R"(\x{2030}-\x{205e}\x{2060}-\x{2fff}\x{3001}-\x{ffff})"_L1 },
};

const ClassEscape* classEscapeAt(std::u16string_view text)
{
    for (const ClassEscape& escape : classEscapes) {
        if (text.starts_with(escape.text))
            return &escape;
    }
    return nullptr;
}

// Digits that run to the end give the size and not npos, with which substr() would throw.
size_t skipDigits(std::u16string_view text, size_t position)
{
    return std::min(text.find_first_not_of(u"0123456789", position), text.size());
}

// The size of the {n}, {n,} or {n,m} at the start of the text, or 0.
size_t countedRepeatSize(std::u16string_view text)
{
    size_t end = text.starts_with(u'{') ? skipDigits(text, 1) : 0;
    // {} and {,3} have no first digit and are not repeats. In {2,5} the digits end at 2, then at
    // 4, and the size is 5.
    if (end <= 1)
        return 0;
    if (text.substr(end).starts_with(u','))
        end = skipDigits(text, end + 1);
    return text.substr(end).starts_with(u'}') ? end + 1 : 0;
}

} // namespace

std::optional<QString> PatternTranslator::translate(std::u16string_view pattern, bool multiline)
{
    // Whether \1 is a back reference depends on the number of groups, which takes a pass of its own.
    PatternTranslator counter(pattern, multiline, 0);
    // This pass serves for its count of groups alone, so its verdict on the text is not looked at.
    counter.translateAll();
    PatternTranslator translator(pattern, multiline, counter.m_groups);
    return translator.translateAll() ? std::optional(translator.m_result) : std::nullopt;
}

bool PatternTranslator::translateAll()
{
    while (!m_rest.empty()) {
        const std::u16string_view quantifier = takeQuantifier();
        // A quantifier may follow a term but not another quantifier, so it clears the flag for the
        // next round, and a** is refused. A term begins with the flag set; translateTerm() clears
        // it after what cannot be repeated.
        const bool followsAtom = std::exchange(m_canRepeat, quantifier.empty());
        if (quantifier.empty() ? !translateTerm() : !followsAtom)
            return false;
        m_result += QStringView(quantifier.data(), qsizetype(quantifier.size()));
    }
    return m_depth == 0;
}

std::u16string_view PatternTranslator::takeQuantifier()
{
    const std::u16string_view start = m_rest;
    if (const size_t size = countedRepeatSize(m_rest))
        m_rest.remove_prefix(size);
    else if (!accept(u"*") && !accept(u"+") && !accept(u"?"))
        return {};
    accept(u"?");
    return start.substr(0, start.size() - m_rest.size());
}

bool PatternTranslator::translateTerm()
{
    if (classEscapeAt(m_rest)) {
        m_result += u'[';
        translateClassEscape();
        m_result += u']';
        return true;
    }
    const UChar unit = take();
    m_canRepeat = unit != '^' && unit != '$' && unit != '|' && unit != '(';
    switch (unit) {
    case '^':
        // The double negative, not behind a unit that is no line end, also holds at the start of
        // the text, where no unit stands before.
        m_result += m_multiline ? u"(?<!%1)"_s.arg(notLineEnd) : uR"(\A)"_s;
        return true;
    case '$':
        // \z holds at the very end alone, whereas a $ in the result's syntax would also hold
        // before a final line feed.
        m_result += m_multiline ? u"(?!%1)"_s.arg(notLineEnd) : uR"(\z)"_s;
        return true;
    case '.':
        m_result += notLineEnd;
        return true;
    case '|':
        m_result += u'|';
        return true;
    case '(':
        return openGroup();
    case ')':
        m_result += u')';
        return --m_depth >= 0;
    case '[':
        return translateClass();
    case '\\':
        return translateEscape();
    default:
        writeUnit(unit);
        return true;
    }
}

bool PatternTranslator::openGroup()
{
    ++m_depth;
    m_result += u'(';
    if (!accept(u"?")) {
        // The groups that the translation adds do not capture, so numbers in the result agree with
        // those in the pattern.
        ++m_groups;
        return true;
    }
    const UChar kind = take();
    m_result.append(u'?').append(kind);
    return kind == ':' || kind == '=' || kind == '!';
}

bool PatternTranslator::translateEscape()
{
    if (m_rest.starts_with(u'b') || m_rest.starts_with(u'B')) {
        m_result.append(u'\\').append(take());
        m_canRepeat = false;
        return true;
    }
    if (translateBackReference())
        return true;
    const std::optional<UChar> unit = takeEscapedUnit();
    if (unit)
        writeUnit(*unit);
    return unit.has_value();
}

bool PatternTranslator::translateBackReference()
{
    // Works on a copy, so that a refused number is still there for takeEscapedUnit() to read.
    std::u16string_view rest = m_rest;
    const double group = Lexer::takeDigits(rest, 10);
    if (m_rest.starts_with(u'0') || group < 1 || group > m_totalGroups)
        return false;
    m_rest = rest;
    m_result += uR"((?:(?(%1)\g{%1})))"_s.arg(int(group)); // A group that has not matched counts as empty.
    return true;
}

bool PatternTranslator::translateClass()
{
    const bool isNegated = accept(u"^");
    // In the result's syntax a ] right after [ would be a member, so the class that matches
    // nothing and the one that matches each unit need a spelling of their own.
    if (accept(u"]")) {
        m_result += isNegated ? R"([\d\D])"_L1 : R"([^\d\D])"_L1;
        return true;
    }
    m_result += isNegated ? "[^"_L1 : "["_L1;
    while (!accept(u"]")) {
        if (translateClassEscape())
            continue;
        const std::optional<UChar> first = takeClassUnit();
        const bool isRange = m_rest.starts_with(u'-') && !m_rest.starts_with(u"-]") && !classEscapeAt(m_rest.substr(1));
        const std::optional<UChar> last = isRange && accept(u"-") ? takeClassUnit() : first;
        // An unclosed class ends here too, as takeClassUnit() gives nothing at the end of the
        // text. The order is judged by the units as written, before matcherUnit() is applied.
        if (!first || !last || *first > *last)
            return false;
        writeRange(*first, *last);
    }
    m_result += u']';
    return true;
}

bool PatternTranslator::translateClassEscape()
{
    const ClassEscape* escape = classEscapeAt(m_rest);
    if (escape) {
        m_rest.remove_prefix(escape->text.size());
        m_result += escape->members;
    }
    return escape;
}

std::optional<UChar> PatternTranslator::takeClassUnit()
{
    if (m_rest.empty())
        return std::nullopt;
    // Inside a class \b is no assertion and \1 no back reference, so both are taken as plain
    // escapes.
    return accept(u"\\") ? takeEscapedUnit() : take();
}

// Starts behind the backslash. An unknown or incomplete escape stands for its letter.
std::optional<UChar> PatternTranslator::takeEscapedUnit()
{
    if (m_rest.empty())
        return std::nullopt;
    if (Lexer::isOctalDigit(m_rest.front()))
        return Lexer::takeOctalEscape(m_rest);
    const UChar letter = take();
    if (letter == 'c' && !m_rest.empty() && Lexer::isAsciiLetter(m_rest.front()))
        return UChar(take() % 32);
    if (letter == 'x' || letter == 'u') {
        const size_t digits = letter == 'x' ? 2 : 4;
        if (const std::optional<UChar> unit = Lexer::convertHex(m_rest, digits)) {
            m_rest.remove_prefix(digits);
            return unit;
        }
    }
    return Lexer::singleEscape(letter);
}

void PatternTranslator::writeUnit(UChar unit)
{
    m_result += R"(\x{)"_L1 + QString::number(matcherUnit(unit), 16) + u'}';
}

// The braces in the call of std::minmax matter: they make it return copies, where the form with
// two arguments would return references to temporaries that are gone by the next statement.
void PatternTranslator::writeRange(UChar first, UChar last)
{
    // Moving a surrogate can turn the range around.
    const auto [low, high] = std::minmax({ matcherUnit(first), matcherUnit(last) });
    writeUnit(low);
    if (low != high) {
        m_result += u'-';
        writeUnit(high);
    }
}

bool PatternTranslator::accept(std::u16string_view text)
{
    if (!m_rest.starts_with(text))
        return false;
    m_rest.remove_prefix(text.size());
    return true;
}

// Gives 0 at the end.
UChar PatternTranslator::take()
{
    if (m_rest.empty())
        return 0;
    const UChar unit = m_rest.front();
    m_rest.remove_prefix(1);
    return unit;
}

} // namespace Oxa
