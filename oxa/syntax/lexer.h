// Splits script text into tokens, and holds the character classes of the language.
#pragma once

#include "oxa/syntax/operatornodes.h"
#include "oxa/ustring.h"

#include <optional>
#include <string_view>

namespace Oxa {

enum class TokenType {
    End,
    Bad,
    Name,
    NumberLiteral,
    StringLiteral,

    Break,
    Case,
    Catch,
    Continue,
    Default,
    Delete,
    Do,
    Else,
    False,
    Finally,
    For,
    Function,
    If,
    New,
    Null,
    Reserved,
    Return,
    Switch,
    This,
    Throw,
    True,
    Try,
    TypeOf,
    Var,
    Void,
    While,
    With,

    Binary, // Also "in", "instanceof", the signs, and the "/" that opens a regular expression.
    CompoundAssign,
    Assign,
    Increment,
    Decrement,
    LogicalNot,
    BitwiseNot,
    Question,
    Colon,
    Semicolon,
    Comma,
    Dot,
    OpenParen,
    CloseParen,
    OpenBracket,
    CloseBracket,
    OpenBrace,
    CloseBrace,
};

struct Token {
    bool is(Operator wanted) const { return type == TokenType::Binary && op == wanted; }

    TokenType type = TokenType::End;
    Operator op {}; // For Binary and CompoundAssign.
    bool followsLineBreak = false;
    std::u16string_view source;
    double number = 0;
    UString string;
};

// Does not own the text. A copy reads on by itself, which is how the parser looks ahead.
class Lexer {
public:
    struct RegExpLiteral {
        UString pattern;
        UString flags;
    };

    static Lexer* curr(); // That of the current interpreter, which must exist.

    void setCode(std::u16string_view text);
    Token lex();
    // Reads the last token, a "/" or "/=", again as the start of a regular expression.
    std::optional<RegExpLiteral> scanRegExp();
    int lineNo() const { return m_line; }

    static bool isWhiteSpace(UChar c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
    static bool isLineTerminator(UChar c) { return c == '\n' || c == '\r'; }
    static bool isAsciiLetter(UChar c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
    static bool isIdentLetter(UChar c) { return isAsciiLetter(c) || c == '$' || c == '_'; }
    static bool isDecimalDigit(UChar c) { return c >= '0' && c <= '9'; }
    static bool isOctalDigit(UChar c) { return c >= '0' && c <= '7'; }
    static bool isHexDigit(UChar c) { return digitValue(c) < 16; }

    // The value of a digit in the radixes up to 36; 36 for any other character.
    static int digitValue(UChar c)
    {
        return isDecimalDigit(c) ? c - '0' : isAsciiLetter(c) ? (c | 0x20) - 'a' + 10 : 36;
    }
    // The unit that the first `digits` characters denote, if there are as many and all are hexadecimal.
    static std::optional<UChar> convertHex(std::u16string_view text, size_t digits);
    // The unit that a backslash makes of the character, or of the octal digits with which the text starts.
    static UChar singleEscape(UChar c);
    static UChar takeOctalEscape(std::u16string_view& text);
    // Reads a run of digits and removes it from the text. An empty run gives 0.
    static double takeDigits(std::u16string_view& text, int radix);

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    UChar peek(size_t offset = 0) const
    {
        return m_position + offset < m_text.size() ? m_text[m_position + offset] : 0;
    }
    std::u16string_view rest() const { return m_text.substr(m_position); }
    std::u16string_view textFrom(size_t start) const { return m_text.substr(start, m_position - start); }
    void skipWhile(bool (*test)(UChar));

    bool skipBlanks();
    bool atLineComment() const;
    bool skipBlockComment();
    void skipLineBreak();

    TokenType scan(Token& token);
    TokenType scanWord(Token& token);
    TokenType scanPunctuator(Token& token);
    TokenType scanNumber(Token& token);
    double scanInteger(size_t prefixSize, int radix);
    std::optional<double> scanDecimal();
    TokenType scanString(Token& token);
    bool scanEscape(UString& value, UChar quote);

    std::u16string_view m_text;
    size_t m_position = 0;
    size_t m_tokenStart = 0;
    int m_line = 1;
    bool m_atLineStart = true;
};

} // namespace Oxa
