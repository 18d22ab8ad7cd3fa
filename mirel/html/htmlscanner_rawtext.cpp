// The scanner's states in which markup means nothing: the content of SCRIPT, STYLE, TEXTAREA and LISTING, comments
// and processing instructions.
#include "mirel/html/htmlscanner.h"

#include "mirel/html/htmlparser.h"
#include "mirel/html/markupcharacters.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace mirel {

namespace {

// The copy owns its characters, so it outlasts later changes to m_value, which the view points
// into.
QString toQString(HTMLScanner::Input text)
{
    return QStringView(text).toString();
}

} // namespace

// Expects m_tag to hold the element's start tag, since every later step reads the element from
// there. The marker is put in lower case because completesEndMarker() lower-cases the input before
// it compares: for SCRIPT it is "</script", eight characters.
void HTMLScanner::startRawText()
{
    m_endMarker = u"</";
    for (const char c : DOM::tagName(m_tag.id))
        m_endMarker += toMarkupLower(char16_t(c));
    m_markerMatched = 0;
    m_firstQuotedMarker.reset();
    m_scriptContext = {};
    m_value.clear();
    m_state = State::RawText;
    m_leadingBreak = m_tag.id == TagId::TextArea ? LeadingBreak::Expected : LeadingBreak::Passed;
}

// Servers write a line break right after the start tag of a TEXTAREA, so that its text can begin on a line of its
// own: one literal CR LF, CR or LF there is not part of the text.
bool HTMLScanner::skipsLeadingBreak(char16_t c)
{
    // Whatever the character is, the wait ends here, unless it is a CR, whose LF may come in the
    // next piece. So CR LF is skipped as one break, while in CR CR the second is kept.
    const LeadingBreak state = std::exchange(m_leadingBreak, LeadingBreak::Passed);
    if (state == LeadingBreak::Expected && c == '\r')
        m_leadingBreak = LeadingBreak::AfterCarriageReturn;
    return (state == LeadingBreak::Expected && isLineBreak(c))
        || (state == LeadingBreak::AfterCarriageReturn && c == '\n');
}

void HTMLScanner::scanRawText(Input& input)
{
    while (!input.empty()) {
        const char16_t c = input.front();
        input.remove_prefix(1);
        if (m_leadingBreak != LeadingBreak::Passed && skipsLeadingBreak(c))
            continue;
        if (c == '&' && m_tag.id == TagId::TextArea) {
            // Forgetting the marker under way keeps the characters before and after a reference
            // from joining into an end tag.
            m_markerMatched = 0;
            return startReference();
        }
        if (!m_rawTextToEnd && (m_markerMatched || c == '<') && completesEndMarker(c)) {
            if (!m_scriptContext.inString() || !m_quotesHideMarker)
                return endRawText(m_markerBegin);
            // The marker so far is already in the content, and its ">" is added below, hence the
            // one. After a='  the marker begins at 3, the size is 11 at the ">", and the span ends
            // at 12. Only the first such place is remembered, for recoverScript().
            if (!m_firstQuotedMarker)
                m_firstQuotedMarker = Span { m_markerBegin, m_value.size() + 1 };
        }
        m_value += c;
        if (m_tag.id == TagId::Script)
            m_scriptContext.advance(m_value);
    }
}

bool HTMLScanner::completesEndMarker(char16_t c)
{
    // Any character that does not carry the match on starts it over, as the last one of
    // "</scripts" does. White space is accepted only once the whole name has matched, and that
    // test comes before the lookup in the marker, which would otherwise run past its end.
    const size_t matched = std::exchange(m_markerMatched, 0);
    if (c == '<' && !m_scriptContext.isEscaped()) {
        m_markerBegin = m_value.size();
        m_markerMatched = 1;
    } else if (matched == m_endMarker.size()) {
        if (isMarkupSpace(c))
            m_markerMatched = matched;
        return c == '>';
    } else if (matched && toMarkupLower(c) == m_endMarker[matched]) {
        m_markerMatched = matched + 1;
    }
    return false;
}

void HTMLScanner::endRawText(size_t length)
{
    const TagId tag = m_tag.id;
    const Input content = Input(m_value).substr(0, length);
    // The script's source is copied before addRawText() converts its line breaks.
    if (tag == TagId::Script)
        m_script = Script { m_tag, toQString(content) };

    m_state = State::Text;
    addRawText(content);
    handOverText(tag == TagId::Script || tag == TagId::Style ? Token::Kind::Code : Token::Kind::Text);
    m_parser.parseToken({ Token::Kind::EndTag, tag, {}, {} });
}

// Line breaks become line feeds, except in STYLE, where they become spaces. A final one is dropped, except in a
// TEXTAREA, whose text is a value that goes back to the server.
void HTMLScanner::addRawText(Input text, bool keepsLastBreak)
{
    const QScopedValueRollback preformatted(m_preformatted, true);
    // A discard left from before the element must not touch its content, and is back in force when
    // this returns.
    const QScopedValueRollback discard(m_discard, Discard::None);
    const bool flattens = m_tag.id == TagId::Style;
    const bool isValue = m_tag.id == TagId::TextArea;
    m_column = 0;

    if (!isValue && !keepsLastBreak && text.ends_with(u'\n'))
        text.remove_suffix(1);
    // With the line above this takes both halves of a CR LF, but just one of two LFs.
    if (!isValue && !keepsLastBreak && text.ends_with(u'\r'))
        text.remove_suffix(1);

    const auto isConverted = [isValue](char16_t c) { return isLineBreak(c) || (c == '\t' && !isValue); };
    while (!text.empty()) {
        const size_t length = size_t(std::find_if(text.begin(), text.end(), isConverted) - text.begin());
        if (length) {
            addWord(text.substr(0, length));
            text.remove_prefix(length);
        } else {
            addCharacter(flattens ? u' ' : text.front());
            text.remove_prefix(text.starts_with(u"\r\n") ? 2 : 1);
            // A CR LF was taken whole above, so in CR LF LF the last LF is a break of its own.
            m_afterCarriageReturn = false;
        }
    }
    addPending();
}

void HTMLScanner::startComment()
{
    m_value.clear();
    m_state = m_commentEnd == CommentEnd::AtOnce ? State::Text : State::Comment;
}

void HTMLScanner::scanComment(Input& input)
{
    const size_t length = std::min(input.find(u'>'), input.size());
    m_value += input.substr(0, length);
    input.remove_prefix(length);
    if (input.empty())
        return;

    // The hyphens are looked for in all that was collected, as they may have come in an earlier
    // piece. Those of the opening "<!--" are not in it, so "<!-->" closes nothing.
    if (m_commentEnd == CommentEnd::AtBracket || m_value.ends_with(u"--"))
        m_state = State::Text;
    // The bracket is kept so that recoverComment() can find the first one passed.
    m_value += u'>';
    input.remove_prefix(1);
}

// A ">" inside quotes is passed over, unless a "?" stands right before it: "?>" ends the
// instruction even when a quote was left open.
void HTMLScanner::scanInstruction(Input& input)
{
    while (m_state == State::Instruction && !input.empty()) {
        const char16_t c = input.front();
        input.remove_prefix(1);
        if (c == '"' || c == '\'') {
            m_quote = m_quote == c ? 0 : c;
        } else if (c == '>' && (!m_quote || m_afterQuestionMark)) {
            m_discard = Discard::LineFeed;
            m_state = State::Text;
        }
        m_afterQuestionMark = c == '?';
    }
}

std::optional<QString> HTMLScanner::recover()
{
    if (m_state == State::Comment)
        return recoverComment();
    if (m_state == State::RawText && m_firstQuotedMarker)
        return recoverScript();
    return std::nullopt;
}

// From " a > b" this gives " b", and later comments end at their first bracket. One that is then
// still open has no bracket at all, so its whole text is scanned again and later ones end at once.
QString HTMLScanner::recoverComment()
{
    m_state = State::Text;
    const size_t bracket = m_value.find(u'>');
    if (bracket == Input::npos) {
        m_commentEnd = CommentEnd::AtOnce;
        return toQString(m_value);
    }
    m_commentEnd = CommentEnd::AtBracket;
    return toQString(Input(m_value).substr(bracket + 1));
}

QString HTMLScanner::recoverScript()
{
    // This stays off for the scripts that follow, so each ends at its first end marker and the
    // rest is not searched again and again.
    m_quotesHideMarker = false;
    const QString rest = toQString(Input(m_value).substr(m_firstQuotedMarker->end));
    endRawText(m_firstQuotedMarker->begin);
    return rest;
}

} // namespace mirel
