/*
 * Runs a small state machine over a script, one character per call. Code, strings, regular
 * expressions and comments have their own states, and so does a slash until the next character
 * shows what it began. Whether that is a pattern or a division depends on the code that came
 * before the slash.
 */
#include "mirel/html/scriptcontext.h"

#include "mirel/html/markupcharacters.h"

namespace mirel {

namespace {

// "<" is missing because the slash of an end tag follows it.
constexpr std::u16string_view beforeOperand = u"([{,;:=!&|?";

} // namespace

void ScriptContext::advance(std::u16string_view text)
{
    const char16_t c = text.back();
    if (m_state == State::BlockComment) {
        if (text.substr(m_commentStart).ends_with(u"*/"))
            m_state = State::Code;
    } else if (isLineBreak(c)) {
        m_state = State::Code;
    } else if (m_state == State::Code) {
        advanceInCode(text);
    } else if (m_state == State::Slash) {
        advanceAfterSlash(text);
    } else if (m_state != State::LineComment && !m_escaped) {
        advanceInLiteral(c);
    }
    // Of two backslashes in a row the second is itself escaped, so a quote that follows them still
    // closes the string.
    m_escaped = c == '\\' && !m_escaped;
}

void ScriptContext::advanceInCode(std::u16string_view text)
{
    const char16_t c = text.back();
    if (isMarkupSpace(c))
        return;
    if (c == '/') {
        // m_expectsOperand keeps its value from before the slash, for advanceAfterSlash() to read.
        m_state = State::Slash;
        return;
    }

    if ((c == '"' || c == '\'') && !m_escaped) {
        m_state = State::String;
        m_quote = c;
    } else if (c == '-' && text.ends_with(u"<!--")) {
        m_state = State::LineComment;
    }
    m_expectsOperand = beforeOperand.find(c) != std::u16string_view::npos || (c == 'n' && text.ends_with(u"return"));
}

void ScriptContext::advanceAfterSlash(std::u16string_view text)
{
    const char16_t c = text.back();
    if (c == '/') {
        m_state = State::LineComment;
    } else if (c == '*') {
        m_state = State::BlockComment;
        m_commentStart = text.size();
    } else if (m_expectsOperand) {
        m_state = State::Pattern;
        m_expectsOperand = false;
        // This character is already the pattern's first, and may open a class as in /[/]/, where
        // the inner slash ends nothing.
        advanceInLiteral(c);
    } else {
        m_state = State::Code;
        advanceInCode(text);
    }
}

void ScriptContext::advanceInLiteral(char16_t c)
{
    if ((m_state == State::String && c == m_quote) || (m_state == State::Pattern && c == '/'))
        m_state = State::Code;
    else if (m_state == State::Pattern && c == '[')
        m_state = State::PatternClass;
    else if (m_state == State::PatternClass && c == ']')
        m_state = State::Pattern;
}

} // namespace mirel
