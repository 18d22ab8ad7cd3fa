/*
 * Turns script text into tokens, one for each call of lex(). A call first skips white space, line
 * breaks and comments, then picks a scanner by the character it has reached, and the scanner moves
 * m_position behind the token. m_position, m_line and m_atLineStart carry over from call to call,
 * and m_tokenStart lets scanRegExp() go back over the token just read. Malformed input comes out
 * as a Bad token, or as an empty optional from scanRegExp(). The static helpers for digits and
 * escapes touch none of this state and work on whatever text they are given.
 */
#include "oxa/syntax/lexer.h"

#include "oxa/interpreter.h"
#include "oxa/lookup.h"

#include <algorithm>
#include <limits>
#include <span>

namespace Oxa {

namespace {

struct Spelling {
    std::u16string_view text;
    TokenType type;
    Operator op {};
};

// mainTable() stores the index of a row, so the rows may stand in any order. A word listed here
// does not come out as a Name; the two that are operators have type Binary and carry their
// Operator along.
constexpr Spelling keywords[] = {
    { u"abstract", TokenType::Reserved },
    { u"boolean", TokenType::Reserved },
    { u"break", TokenType::Break },
    { u"byte", TokenType::Reserved },
    { u"case", TokenType::Case },
    { u"catch", TokenType::Catch },
    { u"char", TokenType::Reserved },
    { u"class", TokenType::Reserved },
    { u"const", TokenType::Reserved },
    { u"continue", TokenType::Continue },
    { u"debugger", TokenType::Reserved },
    { u"default", TokenType::Default },
    { u"delete", TokenType::Delete },
    { u"do", TokenType::Do },
    { u"double", TokenType::Reserved },
    { u"else", TokenType::Else },
    { u"enum", TokenType::Reserved },
    { u"export", TokenType::Reserved },
    { u"extends", TokenType::Reserved },
    { u"false", TokenType::False },
    { u"final", TokenType::Reserved },
    { u"finally", TokenType::Finally },
    { u"float", TokenType::Reserved },
    { u"for", TokenType::For },
    { u"function", TokenType::Function },
    { u"goto", TokenType::Reserved },
    { u"if", TokenType::If },
    { u"implements", TokenType::Reserved },
    { u"import", TokenType::Reserved },
    { u"in", TokenType::Binary, Operator::In },
    { u"instanceof", TokenType::Binary, Operator::InstanceOf },
    { u"int", TokenType::Reserved },
    { u"interface", TokenType::Reserved },
    { u"long", TokenType::Reserved },
    { u"native", TokenType::Reserved },
    { u"new", TokenType::New },
    { u"null", TokenType::Null },
    { u"package", TokenType::Reserved },
    { u"private", TokenType::Reserved },
    { u"protected", TokenType::Reserved },
    { u"public", TokenType::Reserved },
    { u"return", TokenType::Return },
    { u"short", TokenType::Reserved },
    { u"static", TokenType::Reserved },
    { u"super", TokenType::Reserved },
    { u"switch", TokenType::Switch },
    { u"synchronized", TokenType::Reserved },
    { u"this", TokenType::This },
    { u"throw", TokenType::Throw },
    { u"throws", TokenType::Reserved },
    { u"transient", TokenType::Reserved },
    { u"true", TokenType::True },
    { u"try", TokenType::Try },
    { u"typeof", TokenType::TypeOf },
    { u"var", TokenType::Var },
    { u"void", TokenType::Void },
    { u"volatile", TokenType::Reserved },
    { u"while", TokenType::While },
    { u"with", TokenType::With },
};

// Sorted by text, since punctuatorsStartingWith() uses binary search and scanPunctuator() counts
// on a prefix standing before its extensions. A compound assignment carries the operator that it
// applies: ">>>=" has ShiftRightUnsigned.
constexpr Spelling punctuators[] = {
    { u"!", TokenType::LogicalNot },
    { u"!=", TokenType::Binary, Operator::NotEqual },
    { u"!==", TokenType::Binary, Operator::StrictNotEqual },
    { u"%", TokenType::Binary, Operator::Remainder },
    { u"%=", TokenType::CompoundAssign, Operator::Remainder },
    { u"&", TokenType::Binary, Operator::BitAnd },
    { u"&&", TokenType::Binary, Operator::And },
    { u"&=", TokenType::CompoundAssign, Operator::BitAnd },
    { u"(", TokenType::OpenParen },
    { u")", TokenType::CloseParen },
    { u"*", TokenType::Binary, Operator::Multiply },
    { u"*=", TokenType::CompoundAssign, Operator::Multiply },
    { u"+", TokenType::Binary, Operator::Add },
    { u"++", TokenType::Increment },
    { u"+=", TokenType::CompoundAssign, Operator::Add },
    { u",", TokenType::Comma },
    { u"-", TokenType::Binary, Operator::Subtract },
    { u"--", TokenType::Decrement },
    { u"-=", TokenType::CompoundAssign, Operator::Subtract },
    { u".", TokenType::Dot },
    { u"/", TokenType::Binary, Operator::Divide },
    { u"/=", TokenType::CompoundAssign, Operator::Divide },
    { u":", TokenType::Colon },
    { u";", TokenType::Semicolon },
    { u"<", TokenType::Binary, Operator::Less },
    { u"<<", TokenType::Binary, Operator::ShiftLeft },
    { u"<<=", TokenType::CompoundAssign, Operator::ShiftLeft },
    { u"<=", TokenType::Binary, Operator::LessOrEqual },
    { u"=", TokenType::Assign },
    { u"==", TokenType::Binary, Operator::Equal },
    { u"===", TokenType::Binary, Operator::StrictEqual },
    { u">", TokenType::Binary, Operator::Greater },
    { u">=", TokenType::Binary, Operator::GreaterOrEqual },
    { u">>", TokenType::Binary, Operator::ShiftRight },
    { u">>=", TokenType::CompoundAssign, Operator::ShiftRight },
    { u">>>", TokenType::Binary, Operator::ShiftRightUnsigned },
    { u">>>=", TokenType::CompoundAssign, Operator::ShiftRightUnsigned },
    { u"?", TokenType::Question },
    { u"[", TokenType::OpenBracket },
    { u"]", TokenType::CloseBracket },
    { u"^", TokenType::Binary, Operator::BitXor },
    { u"^=", TokenType::CompoundAssign, Operator::BitXor },
    { u"{", TokenType::OpenBrace },
    { u"|", TokenType::Binary, Operator::BitOr },
    { u"|=", TokenType::CompoundAssign, Operator::BitOr },
    { u"||", TokenType::Binary, Operator::Or },
    { u"}", TokenType::CloseBrace },
    { u"~", TokenType::BitwiseNot },
};

static_assert(std::ranges::is_sorted(punctuators, {}, &Spelling::text));

// Rows with the same first character are neighbours in the sorted table, so two searches bound
// them: '=' gives "=", "==" and "===". A character that starts no punctuator gives an empty span.
std::span<const Spelling> punctuatorsStartingWith(UChar first)
{
    const auto initial = [](const Spelling& row) { return row.text[0]; };
    return { std::ranges::lower_bound(punctuators, first, {}, initial),
        std::ranges::upper_bound(punctuators, first, {}, initial) };
}

// Gives a keyword's row.
const HashTable2& mainTable()
{
    constexpr size_t bucketCount = 41;
    // Filled on the first call and shared by all lexers. The stored number is the row's index,
    // through which scanWord() gets at both the type and the operator.
    static const HashTable2 table = [] {
        HashTable2 filled(bucketCount);
        for (int row = 0; row < std::ssize(keywords); ++row)
            filled.add(keywords[row].text, row);
        return filled;
    }();
    return table;
}

} // namespace

Lexer* Lexer::curr()
{
    Q_ASSERT(OxaScriptImp::current());
    return &OxaScriptImp::current()->lexer();
}

// Assigning a fresh lexer drops what the last text left behind: lines count from 1 again, and the
// start of the text counts as the start of a line.
void Lexer::setCode(std::u16string_view text)
{
    *this = {};
    m_text = text;
}

UChar Lexer::singleEscape(UChar c)
{
    // The two strings are paired by position and must stay equally long: 'n' is at index 2, where
    // the other has the line feed. A character not listed, such as a quote, stands for itself.
    constexpr std::u16string_view letters = u"btnvfr";
    constexpr std::u16string_view controls = u"\b\t\n\v\f\r";
    const size_t index = letters.find(c);
    return index == letters.npos ? c : controls[index];
}

UChar Lexer::takeOctalEscape(std::u16string_view& text)
{
    // Three digits are allowed only after a first digit up to 3, which keeps the value within 255:
    // "101" gives 65, but "777" gives 63 and leaves the last 7 as ordinary text. The text must not
    // be empty.
    const std::u16string_view longest = text.substr(0, text.front() <= '3' ? 3 : 2);
    std::u16string_view unread = longest;
    const double value = takeDigits(unread, 8);
    text.remove_prefix(longest.size() - unread.size());
    return UChar(value);
}

std::optional<UChar> Lexer::convertHex(std::u16string_view text, size_t digits)
{
    if (text.size() < digits)
        return std::nullopt;
    text = text.substr(0, digits);
    const double value = takeDigits(text, 16);
    // takeDigits() stops at the first character that is no hexadecimal digit, so anything left
    // over means failure: "4G" leaves the "G".
    return text.empty() ? std::optional(UChar(value)) : std::nullopt;
}

double Lexer::takeDigits(std::u16string_view& text, int radix)
{
    long double value = 0; // Exact up to 64 bits, so that such a number is rounded only once.
    for (; !text.empty() && digitValue(text.front()) < radix; text.remove_prefix(1)) {
        // Digits beyond the range of a double are no longer added, but the loop still removes
        // them, so that the whole number is consumed.
        if (value <= std::numeric_limits<double>::max()) // Arithmetic on an infinite long double is very slow.
            value = value * radix + digitValue(text.front());
    }
    return double(value);
}

Token Lexer::lex()
{
    Token token;
    const int previousLine = m_line;
    const bool commentsAreClosed = skipBlanks();
    // Compared before scan() runs, because a string with an escaped line break moves m_line too. A
    // break inside a skipped block comment does count.
    token.followsLineBreak = m_line != previousLine;
    // From here to the next line break, "<!--" and "-->" are read as operators.
    m_atLineStart = false;
    m_tokenStart = m_position;
    token.type = commentsAreClosed ? scan(token) : TokenType::Bad;
    token.source = textFrom(m_tokenStart);
    return token;
}

void Lexer::skipWhile(bool (*test)(UChar))
{
    // The test for the end is needed beside the other one: peek() gives 0 there, which the test
    // for line comments in skipBlanks() accepts.
    while (!atEnd() && test(peek()))
        ++m_position;
}

// Gives false only for a block comment that is never closed. Otherwise it stops at the first
// character that belongs to a token, or at the end.
bool Lexer::skipBlanks()
{
    while (true) {
        skipWhile(isWhiteSpace);
        if (isLineTerminator(peek())) {
            skipLineBreak();
            m_atLineStart = true;
        } else if (atLineComment()) {
            skipWhile([](UChar c) { return !isLineTerminator(c); });
        } else if (!rest().starts_with(u"/*")) {
            return true;
        } else if (!skipBlockComment()) {
            return false;
        }
    }
}

bool Lexer::atLineComment() const
{
    const std::u16string_view text = rest();
    // The HTML forms count only where nothing but white space precedes them on the line. So
    // "x-->0" still compares x-- with 0.
    return text.starts_with(u"//") || (m_atLineStart && (text.starts_with(u"<!--") || text.starts_with(u"-->")));
}

bool Lexer::skipBlockComment()
{
    m_atLineStart = false;
    m_position += 2;
    while (!atEnd()) {
        if (peek() == '*' && peek(1) == '/') {
            m_position += 2;
            return true;
        }
        if (isLineTerminator(peek()))
            skipLineBreak();
        else
            ++m_position;
    }
    return false;
}

void Lexer::skipLineBreak()
{
    // A carriage return with a line feed behind it is one break, so it advances m_line once.
    m_position += peek() == '\r' && peek(1) == '\n' ? 2 : 1;
    ++m_line;
}

TokenType Lexer::scan(Token& token)
{
    // Must come first, as peek() gives 0 both at the end and for a null character in the text.
    if (atEnd())
        return TokenType::End;
    const UChar c = peek();
    if (isIdentLetter(c))
        return scanWord(token);
    // Tested ahead of the punctuators, or ".5" would become a Dot and the number 5.
    if (isDecimalDigit(c) || (c == '.' && isDecimalDigit(peek(1))))
        return scanNumber(token);
    if (c == '"' || c == '\'')
        return scanString(token);
    return scanPunctuator(token);
}

TokenType Lexer::scanWord(Token& token)
{
    // Takes the longest run before looking it up, so "index" is a Name and not the operator "in"
    // with a rest.
    skipWhile([](UChar c) { return isIdentLetter(c) || isDecimalDigit(c); });
    const std::u16string_view word = textFrom(m_tokenStart);
    const int row = Lookup::find(&mainTable(), word.data(), unsigned(word.size()));
    if (row == Lookup::notFound)
        return TokenType::Name;
    token.op = keywords[row].op;
    return keywords[row].type;
}

TokenType Lexer::scanPunctuator(Token& token)
{
    // A prefix sorts before what it begins, so the last match is the longest.
    const Spelling* longest = nullptr;
    // For ">>=1" the rows ">", ">>" and ">>=" match in this order, and the last one stays.
    for (const Spelling& punctuator : punctuatorsStartingWith(peek())) {
        if (rest().starts_with(punctuator.text))
            longest = &punctuator;
    }
    // Nothing is consumed here, so the Bad token has an empty source.
    if (!longest)
        return TokenType::Bad;
    m_position += longest->text.size();
    token.op = longest->op;
    return longest->type;
}

TokenType Lexer::scanNumber(Token& token)
{
    std::optional<double> value;
    // A leading 0 chooses the radix unless a fraction or an exponent follows: "0.5" is decimal,
    // "0x1F" is 31 and "010" is 8. A lone "0" takes the octal path with no digits left, which
    // gives 0.
    if (peek() != '0' || peek(1) == '.' || peek(1) == 'e' || peek(1) == 'E')
        value = scanDecimal();
    else if (peek(1) == 'x' || peek(1) == 'X')
        value = scanInteger(2, 16);
    else
        value = scanInteger(1, 8);
    // A number may not run straight into a word, so "3px" is Bad rather than a number and a name.
    if (!value || isIdentLetter(peek()))
        return TokenType::Bad;
    token.number = *value;
    return TokenType::NumberLiteral;
}

double Lexer::scanInteger(size_t prefixSize, int radix)
{
    std::u16string_view text = rest().substr(prefixSize);
    const double value = takeDigits(text, radix);
    // The text left over is always a tail of m_text, so its length tells the new position.
    // scanEscape() does the same after octal digits.
    m_position = m_text.size() - text.size();
    return value;
}

std::optional<double> Lexer::scanDecimal()
{
    skipWhile(isDecimalDigit);
    if (peek() == '.') {
        ++m_position;
        skipWhile(isDecimalDigit);
    }
    if (peek() == 'e' || peek() == 'E') {
        // Skips the sign together with the letter. At least one digit has to follow, so "1e5" and
        // "1e+5" pass and "1e+" fails.
        m_position += peek(1) == '+' || peek(1) == '-' ? 2 : 1;
        if (!isDecimalDigit(peek()))
            return std::nullopt;
        skipWhile(isDecimalDigit);
    }
    // The steps above only find where the literal ends; the value comes from the whole span at
    // once, read from m_tokenStart.
    std::u16string_view text = textFrom(m_tokenStart);
    return takeDecimal(text);
}

TokenType Lexer::scanString(Token& token)
{
    const UChar quote = m_text[m_position++];
    token.string = "";
    while (true) {
        const size_t start = m_position;
        while (!atEnd() && peek() != quote && peek() != '\\' && !isLineTerminator(peek()))
            ++m_position;
        // Appends the plain characters between two escapes in one piece.
        token.string.append(textFrom(start));
        if (atEnd() || isLineTerminator(peek()))
            return TokenType::Bad;
        // The inner loop can only have stopped at the quote or at a backslash by now, so whatever
        // is not the quote starts an escape.
        if (m_text[m_position++] == quote)
            return TokenType::StringLiteral;
        // scanEscape() needs a character to look at, so a backslash that ends the text is caught
        // first.
        if (atEnd() || !scanEscape(token.string, quote))
            return TokenType::Bad;
    }
}

// Starts behind the backslash.
bool Lexer::scanEscape(UString& value, UChar quote)
{
    const UChar c = peek();
    if (isOctalDigit(c)) {
        std::u16string_view text = rest();
        value.append(takeOctalEscape(text));
        m_position = m_text.size() - text.size();
        return true;
    }
    if (isLineTerminator(c)) {
        skipLineBreak();
        // An escaped line break stays in the value as its last unit: a carriage return with a line
        // feed adds just the line feed.
        value.append(m_text[m_position - 1]);
        return true;
    }
    ++m_position;
    if (c != 'x' && c != 'u') {
        value.append(singleEscape(c));
        return true;
    }
    const size_t digits = c == 'x' ? 2 : 4;
    if (const std::optional<UChar> unit = convertHex(rest(), digits)) {
        m_position += digits;
        value.append(*unit);
        return true;
    }
    value.append(c);
    if (peek() == quote)
        return true;
    if (c == 'u' || atEnd())
        return false;
    value.append(m_text[m_position++]); // Whatever follows a malformed \x stands for itself.
    return true;
}

std::optional<Lexer::RegExpLiteral> Lexer::scanRegExp()
{
    // Goes back to just behind the slash, so that the "=" of a "/=" token becomes part of the
    // pattern.
    const size_t patternStart = m_tokenStart + 1;
    m_position = patternStart;
    for (bool isEscaped = false; isEscaped || peek() != '/'; ++m_position) {
        if (atEnd() || isLineTerminator(peek()))
            return std::nullopt;
        // A backslash that is itself escaped does not escape what follows, so the slash ends the
        // pattern in "\\/" but not in "\/".
        isEscaped = !isEscaped && peek() == '\\';
    }
    const UString pattern(textFrom(patternStart));
    // Steps over the closing slash. The flags are taken as they stand, without a check of which
    // letters they are.
    const size_t flagsStart = ++m_position;
    skipWhile(isIdentLetter);
    return RegExpLiteral { pattern, UString(textFrom(flagsStart)) };
}

} // namespace Oxa
