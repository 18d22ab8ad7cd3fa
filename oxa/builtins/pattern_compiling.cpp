/*
 * Turns the text of a regular expression into instructions by recursive descent. Each rule takes
 * its part off the front of m_rest and returns a piece of code, which the caller joins to its own,
 * while sets and slots collect in m_pattern. Jumps are relative, so a finished piece can be copied
 * elsewhere without repair. A fault sets a flag and empties the text, which lets the rules return
 * without passing an error up. Pattern::compile() runs a second pass when the first has met a
 * numbered escape outside a character class.
 */
#include "oxa/builtins/pattern.h"
#include "oxa/syntax/lexer.h"

#include <algorithm>
#include <utility>

namespace Oxa {

namespace {

constexpr size_t maxPatternSize = 1 << 16;
// Each nested group takes a round of recursion from groupBody() back to itself, so this bounds the
// stack used here. It bounds the matcher's too, which recurses into nested lookaheads.
constexpr int maxNesting = 250;

constexpr UnitRange lineEnds[] = { { '\n', '\n' }, { '\r', '\r' }, { 0x2028, 0x2029 } };
constexpr UnitRange digits[] = { { '0', '9' } };
constexpr UnitRange wordUnits[] = { { '0', '9' }, { 'A', 'Z' }, { '_', '_' }, { 'a', 'z' } };
constexpr UnitRange spaces[] = { { '\t', '\r' }, { ' ', ' ' }, { 0xa0, 0xa0 }, { 0x1680, 0x1680 }, { 0x2000, 0x200a },
    { 0x2028, 0x2029 }, { 0x202f, 0x202f }, { 0x205f, 0x205f }, { 0x3000, 0x3000 } };

struct ClassEscape {
    std::u16string_view text;
    std::span<const UnitRange> ranges;
    bool isNegated;
};

constexpr ClassEscape classEscapes[] = {
    { u"\\d", digits, false },
    { u"\\D", digits, true },
    { u"\\s", spaces, false },
    { u"\\S", spaces, true },
    { u"\\w", wordUnits, false },
    { u"\\W", wordUnits, true },
};

// These take no quantifier: term() returns one at once, so in ^* the star is met at the start of
// the next term and fails.
struct Assertion {
    std::u16string_view text;
    Instruction::Kind kind;
};

constexpr Assertion assertions[] = {
    { u"^", Instruction::LineStart },
    { u"$", Instruction::LineEnd },
    { u"\\b", Instruction::WordBoundary },
    { u"\\B", Instruction::NotWordBoundary },
};

const ClassEscape* classEscapeAt(std::u16string_view text)
{
    for (const ClassEscape& escape : classEscapes) {
        if (text.starts_with(escape.text))
            return &escape;
    }
    return nullptr;
}

using Code = std::vector<Instruction>;

void append(Code& code, const Code& more)
{
    code.insert(code.end(), more.begin(), more.end());
}

int sizeOf(const Code& code)
{
    return int(code.size());
}

// Serves for one pass over one text. A fault ends the text, so that every rule returns soon.
class PatternCompiler {
public:
    // Only back references can see what groups have matched. With `groupCount` 0 there are none, and nothing is saved.
    PatternCompiler(std::u16string_view text, PatternFlags flags, int groupCount)
        : m_rest(text)
        , m_groupCount(groupCount)
        , m_pattern { {}, {}, 2 * groupCount, flags }
    {
    }

    std::optional<Pattern> compile();
    int groupsSeen() const { return m_groupsSeen; }
    bool sawNumberEscape() const { return m_sawNumberEscape; }

private:
    Code disjunction();
    Code alternative();
    Code term();
    Code atom();
    Code group();
    Code groupBody();
    Code loop(const Code& body, Quantifier quantifier, int groupsBefore);
    Code characterClass();
    Code oneOf(UnitRanges ranges, bool isNegated = false);

    std::optional<Quantifier> takeQuantifier();
    std::optional<Quantifier> takeCounts();
    std::optional<int> takeCount();
    std::optional<int> takeBackReference();
    bool takeClassEscape(UnitRanges& ranges);
    UChar takeLiteral();
    UChar take();
    bool accept(std::u16string_view text);
    void fail();

    std::u16string_view m_rest;
    int m_groupCount;
    Pattern m_pattern;
    int m_groupsSeen = 0;
    int m_depth = 0;
    bool m_sawNumberEscape = false;
    bool m_hasFailed = false;
};

std::optional<Pattern> PatternCompiler::compile()
{
    m_pattern.code = disjunction();
    m_pattern.code.push_back({ Instruction::Accept });
    // An unmatched ) stops disjunction() early and leaves text behind. The flag is needed as well,
    // because a fault leaves none.
    if (m_hasFailed || !m_rest.empty())
        return std::nullopt;
    return std::move(m_pattern);
}

// Each branch but the last becomes a Fork to the next branch, its own code and a Jump to the end,
// so branches are tried from left to right. For a|b that is Fork +3, a, Jump +2, b.
Code PatternCompiler::disjunction()
{
    Code code;
    std::vector<int> jumpsToEnd;
    Code branch = alternative();
    for (; accept(u"|"); branch = alternative()) {
        code.push_back({ Instruction::Fork, 0, sizeOf(branch) + 2 });
        append(code, branch);
        jumpsToEnd.push_back(sizeOf(code));
        code.push_back({ Instruction::Jump });
    }
    append(code, branch);
    for (const int jump : jumpsToEnd)
        code[jump].distance = sizeOf(code) - jump;
    return code;
}

Code PatternCompiler::alternative()
{
    Code code;
    while (!m_rest.empty() && m_rest.front() != '|' && m_rest.front() != ')')
        append(code, term());
    return code;
}

Code PatternCompiler::term()
{
    for (const Assertion& assertion : assertions) {
        if (accept(assertion.text))
            return { { assertion.kind } };
    }
    // Nothing stands before this quantifier to be repeated, as at the second star of a** or at the
    // ? of an unknown kind of group.
    if (takeQuantifier())
        fail();
    const int groupsBefore = m_groupsSeen;
    Code code = atom();
    const std::optional<Quantifier> quantifier = takeQuantifier();
    if (!quantifier)
        return code;
    // A single set of units takes the quantifier itself, and the matcher then runs over the units
    // within one instruction, without slots or turns. (?:a)* qualifies too, since its group adds
    // no code; (?:a+)* does not, as its instruction already has a quantifier.
    const bool isOneUnit = code.size() == 1 && code[0].kind == Instruction::Units && code[0].quantifier.min == 1
        && code[0].quantifier.max == 1;
    if (!isOneUnit)
        return loop(code, *quantifier, groupsBefore);
    code[0].quantifier = *quantifier;
    return code;
}

Code PatternCompiler::atom()
{
    if (accept(u"("))
        return group();
    if (accept(u"["))
        return characterClass();
    if (accept(u"."))
        return oneOf({ std::begin(lineEnds), std::end(lineEnds) }, true);
    if (UnitRanges ranges; takeClassEscape(ranges))
        return oneOf(std::move(ranges));
    if (const std::optional<int> index = takeBackReference())
        return { { Instruction::BackReference, 2 * *index } };
    const UChar unit = takeLiteral();
    return oneOf({ { unit, unit } });
}

Code PatternCompiler::group()
{
    if (accept(u"?:"))
        return groupBody();
    if (const bool isNegative = accept(u"?!"); isNegative || accept(u"?=")) {
        const Code body = groupBody();
        // The distance leads past the body and its Accept: (?=a) gives Lookahead +3, a, Accept.
        Code code { { isNegative ? Instruction::NegativeLookahead : Instruction::Lookahead, 0, sizeOf(body) + 2 } };
        append(code, body);
        code.push_back({ Instruction::Accept });
        return code;
    }
    // Numbered before the body is compiled, so that groups count by their opening parenthesis: in
    // (a(b)) the outer group has slots 0 and 1, the inner one 2 and 3.
    const int slot = 2 * m_groupsSeen++;
    Code code = groupBody();
    if (m_groupCount > 0) {
        code.insert(code.begin(), { Instruction::SavePosition, slot });
        code.push_back({ Instruction::SavePosition, slot + 1 });
    }
    return code;
}

Code PatternCompiler::groupBody()
{
    if (++m_depth > maxNesting)
        fail();
    Code code = disjunction();
    if (!accept(u")"))
        fail();
    --m_depth;
    return code;
}

// Each loop takes a pair of slots of its own, so nested loops do not disturb each other's count.
// For (?:ab)* without back references the turn is SavePosition, a, b. BeginTurn stands at 1 and
// leaves by +5 to 6, just past EndTurn, which stands at 5 and goes back by -4 to 1.
Code PatternCompiler::loop(const Code& body, Quantifier quantifier, int groupsBefore)
{
    const int slot = std::exchange(m_pattern.slotCount, m_pattern.slotCount + 2);
    Code turn { { Instruction::SavePosition, slot + 1 } };
    // The groups inside the repeated atom have the indices from groupsBefore up to m_groupsSeen.
    // They are unset as each turn starts, so a back reference cannot see text left over from an
    // earlier turn.
    if (m_groupCount > 0)
        turn.push_back({ Instruction::ForgetGroups, 2 * groupsBefore, 2 * (m_groupsSeen - groupsBefore) });
    append(turn, body);

    Code code { { Instruction::EnterLoop, slot }, { Instruction::BeginTurn, slot, sizeOf(turn) + 2, quantifier } };
    append(code, turn);
    code.push_back({ Instruction::EndTurn, slot, -sizeOf(turn) - 1, quantifier });
    return code;
}

Code PatternCompiler::characterClass()
{
    const bool isNegated = accept(u"^");
    UnitRanges ranges;
    // Without the test for failure an unclosed class would loop for ever, since the emptied text
    // never yields a ].
    while (!m_hasFailed && !accept(u"]")) {
        if (takeClassEscape(ranges))
            continue;
        const UChar first = takeLiteral();
        // A hyphen before ] or before a class escape stands for itself and is taken as the next
        // literal, as in [a-] and [a-\d].
        const bool isRange = m_rest.starts_with(u'-') && !m_rest.starts_with(u"-]") && !classEscapeAt(m_rest.substr(1));
        const UChar last = isRange && accept(u"-") ? takeLiteral() : first;
        if (first > last)
            fail();
        else
            ranges.push_back({ first, last });
    }
    return oneOf(std::move(ranges), isNegated);
}

Code PatternCompiler::oneOf(UnitRanges ranges, bool isNegated)
{
    m_pattern.sets.emplace_back(std::move(ranges), isNegated, m_pattern.flags.ignoreCase);
    return { { Instruction::Units, int(m_pattern.sets.size()) - 1 } };
}

std::optional<Quantifier> PatternCompiler::takeQuantifier()
{
    std::optional<Quantifier> quantifier;
    if (accept(u"*"))
        quantifier = { 0, Quantifier::unbounded };
    else if (accept(u"+"))
        quantifier = { 1, Quantifier::unbounded };
    else if (accept(u"?"))
        quantifier = { 0, 1 };
    else
        quantifier = takeCounts();
    if (quantifier)
        quantifier->isGreedy = !accept(u"?");
    return quantifier;
}

// {n}, {n,} or {n,m}. Any other "{" stands for itself.
std::optional<Quantifier> PatternCompiler::takeCounts()
{
    const std::u16string_view start = m_rest;
    if (const std::optional<int> min = accept(u"{") ? takeCount() : std::nullopt) {
        const int max = accept(u",") ? takeCount().value_or(Quantifier::unbounded) : *min;
        if (accept(u"}")) {
            if (*min > max)
                fail();
            return Quantifier { *min, max };
        }
    }
    m_rest = start;
    return std::nullopt;
}

std::optional<int> PatternCompiler::takeCount()
{
    if (m_rest.empty() || !Lexer::isDecimalDigit(m_rest.front()))
        return std::nullopt;
    // The digits are read as a double, so a long number does not overflow; it is cut to the
    // largest int, which as a maximum means unbounded.
    return int(std::min(Lexer::takeDigits(m_rest, 10), double(Quantifier::unbounded)));
}

// Gives the group's index from 0. A number that no group has is an octal escape.
std::optional<int> PatternCompiler::takeBackReference()
{
    const std::u16string_view start = m_rest;
    const std::optional<int> number = !m_rest.starts_with(u"\\0") && accept(u"\\") ? takeCount() : std::nullopt;
    // Noted even when no group has the number, because the first pass knows of no groups and must
    // tell Pattern::compile() that a second may be needed.
    m_sawNumberEscape |= number.has_value();
    if (number && *number <= m_groupCount)
        return *number - 1;
    m_rest = start;
    return std::nullopt;
}

bool PatternCompiler::takeClassEscape(UnitRanges& ranges)
{
    const ClassEscape* escape = classEscapeAt(m_rest);
    if (!escape)
        return false;
    m_rest.remove_prefix(escape->text.size());
    // The complement is worked out here and not left to the set, because a class may mix escapes
    // and units, as in [\D5].
    const UnitRanges members
        = escape->isNegated ? complementOf(escape->ranges) : UnitRanges(escape->ranges.begin(), escape->ranges.end());
    ranges.insert(ranges.end(), members.begin(), members.end());
    return true;
}

// An unknown or incomplete escape stands for its letter.
UChar PatternCompiler::takeLiteral()
{
    if (!accept(u"\\"))
        return take();
    if (!m_rest.empty() && Lexer::isOctalDigit(m_rest.front()))
        return Lexer::takeOctalEscape(m_rest);
    const UChar letter = take();
    // \cJ and \cj both give 10: 74 and 106 leave the same remainder.
    if (letter == 'c' && !m_rest.empty() && Lexer::isAsciiLetter(m_rest.front()))
        return UChar(take() % 32);
    if (letter == 'x' || letter == 'u') {
        const size_t size = letter == 'x' ? 2 : 4;
        // Nothing is taken until the digits have proved complete, so \x4 reads as x followed by 4.
        if (const std::optional<UChar> unit = Lexer::convertHex(m_rest, size)) {
            m_rest.remove_prefix(size);
            return *unit;
        }
    }
    return Lexer::singleEscape(letter);
}

UChar PatternCompiler::take()
{
    if (m_rest.empty()) {
        fail();
        return 0;
    }
    const UChar unit = m_rest.front();
    m_rest.remove_prefix(1);
    return unit;
}

bool PatternCompiler::accept(std::u16string_view text)
{
    if (!m_rest.starts_with(text))
        return false;
    m_rest.remove_prefix(text.size());
    return true;
}

void PatternCompiler::fail()
{
    m_hasFailed = true;
    m_rest = {};
}

} // namespace

std::optional<Pattern> Pattern::compile(std::u16string_view text, PatternFlags flags)
{
    if (text.size() > maxPatternSize)
        return std::nullopt;
    // This pass reads \1 as an octal escape. Without numbered escapes its code is final, and
    // groups save no positions.
    PatternCompiler compiler(text, flags, 0);
    std::optional<Pattern> pattern = compiler.compile();
    // Whether \1 is a back reference depends on the number of groups, which only a whole pass can tell.
    if (pattern && compiler.sawNumberEscape())
        return PatternCompiler(text, flags, compiler.groupsSeen()).compile();
    return pattern;
}

} // namespace Oxa
