// Follows just enough of a script's syntax to tell whether an end tag met in its text lies inside a string literal.
#pragma once

#include <cstdint>
#include <string_view>

namespace mirel {

class ScriptContext {
public:
    // Takes the whole text so far, and looks at its last character: the one that is new.
    void advance(std::u16string_view text);

    bool inString() const { return m_state == State::String; }
    // Whether the next character follows a backslash.
    bool isEscaped() const { return m_escaped; }

private:
    enum class State : uint8_t { Code, Slash, String, Pattern, PatternClass, LineComment, BlockComment };

    void advanceAfterSlash(std::u16string_view text);
    void advanceInCode(std::u16string_view text);
    void advanceInLiteral(char16_t c);

    State m_state = State::Code;
    char16_t m_quote = 0;
    size_t m_commentStart = 0;
    bool m_escaped = false;
    bool m_expectsOperand = true; // A slash here would begin a regular expression, not a division.
};

} // namespace mirel
