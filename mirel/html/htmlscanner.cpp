/*
 * Turns the characters of a page into text tokens for the MirelParser, and picks the scanner for
 * each kind of markup. The state, the reference being read and the white space that waits are
 * members, so the input may break off at any character and go on in a later call of step(). Words
 * and white space gather in m_text, but in preformatted text and in a SELECT the last white space
 * waits in m_pending until it is known what follows. handOverLines() passes on finished lines
 * early, handOverText() passes on what is there, and flush() settles what the end of the input
 * left open.
 */
#include "mirel/html/htmlscanner.h"

#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlparser.h"
#include "mirel/html/markupcharacters.h"

#include <algorithm>

namespace mirel {

namespace {

constexpr size_t tabWidth = 8;

bool isWordCharacter(char16_t c)
{
    return c != '<' && c != '&' && !isMarkupSpace(c) && mapStrayCharacter(c) == c;
}

// The words at the front of the input, with the single spaces between them: text that is taken as it stands.
size_t plainRunLength(HTMLScanner::Input input)
{
    // "ab cd  e" yields 5: the space before "cd" is taken, but the first of two spaces ends the
    // run. A space at the very end of the input is left too, as what follows it is not known yet.
    const char16_t* const begin = input.data();
    const char16_t* const end = begin + input.size();
    const char16_t* position = begin;
    while (position != end && isWordCharacter(*position)) {
        ++position;
        if (end - position > 1 && *position == ' ' && isWordCharacter(position[1]))
            ++position;
    }
    return size_t(position - begin);
}

} // namespace

HTMLScanner::HTMLScanner(MirelParser& parser)
    : m_parser(parser)
{
}

void HTMLScanner::step(Input& input)
{
    switch (m_state) {
    case State::Text:
        return scanText(input);
    case State::Reference:
        return scanReference(input);
    case State::TagOpen:
        return scanTagOpen(input);
    case State::TagName:
        return scanTagName(input);
    case State::BeforeAttribute:
        return scanBeforeAttribute(input);
    case State::AttributeName:
        return scanAttributeName(input);
    case State::BeforeEquals:
        return scanBeforeEquals(input);
    case State::BeforeValue:
        return scanBeforeValue(input);
    case State::QuotedValue:
        return scanQuotedValue(input);
    case State::UnquotedValue:
        return scanUnquotedValue(input);
    case State::RawText:
        return scanRawText(input);
    case State::Comment:
        return scanComment(input);
    case State::Instruction:
        return scanInstruction(input);
    }
}

// An unfinished reference yields what it has and a lone "<" becomes text, but a tag or comment
// that was cut off yields nothing.
void HTMLScanner::flush()
{
    if (m_state == State::Reference) {
        m_reference.finish();
        endReference();
    } else if (m_state == State::TagOpen) {
        addWord(u"<");
    }
    const bool inRawText = m_state == State::RawText;
    m_state = State::Text;
    // The text must go before the end tag below, since the parser takes Code only while a SCRIPT
    // or STYLE is the current element. The end tag is sent even when there is no text to hand
    // over.
    if (inRawText && std::exchange(m_rawTextToEnd, false)) {
        addRawText(m_value, true);
        const bool isCode = m_tag.id == TagId::Script || m_tag.id == TagId::Style;
        handOverText(isCode ? Token::Kind::Code : Token::Kind::Text);
    }
    handOverText();
    if (inRawText)
        m_parser.parseToken({ Token::Kind::EndTag, m_tag.id, {}, {} });
}

void HTMLScanner::handOverLines()
{
    if (m_state != State::Text)
        return;
    // Preformatted text keeps the line break that waits for what follows, as before a tag. Without one, the last
    // line may go on.
    if (m_preformatted && m_pending == PendingSpace::LineFeed)
        addPending();
    // Only what came since the last look is searched: a long line that comes in many pieces is not searched again.
    const size_t searched = std::min(std::exchange(m_searchedForLines, m_text.size()), m_text.size());
    DOM::WalkCounter::search(m_text.size() - searched);
    const qsizetype lastLineFeed = QStringView(m_text).sliced(qsizetype(searched)).lastIndexOf(u'\n');
    // With its only line feed at the very front, the text has no finished line before it, and the
    // token would be empty or a bare line break.
    if (lastLineFeed < 0 || searched + size_t(lastLineFeed) == 0)
        return;
    // "ab\ncd" hands over "ab" and keeps "\ncd", while "ab\n" goes as a whole.
    const size_t lineEnd = m_text.ends_with(u'\n') ? m_text.size() : searched + size_t(lastLineFeed);
    const Token token { Token::Kind::Text, TagId::Text, {},
        DOM::DOMString(QStringView(m_text).first(qsizetype(lineEnd))) };
    m_text.erase(0, lineEnd);
    m_searchedForLines = m_text.size();
    m_parser.parseToken(token);
}

void HTMLScanner::scanText(Input& input)
{
    while (m_state == State::Text && !input.empty()) {
        if (const size_t length = plainRunLength(input)) {
            addWord(input.substr(0, length));
            input.remove_prefix(length);
            continue;
        }

        const char16_t c = input.front();
        input.remove_prefix(1);
        if (c == '<') {
            m_afterCarriageReturn = false;
            // A line break due to be dropped is spared once a tag or a word has come before it.
            m_discard = Discard::None;
            m_state = State::TagOpen;
        } else if (c == '&') {
            m_afterCarriageReturn = false;
            startReference();
        } else {
            addCharacter(c);
        }
    }
}

void HTMLScanner::addCharacter(char16_t c)
{
    // The flag outlives the call, so a "\r\n" split between two pieces of input still makes one
    // line break.
    const bool afterCarriageReturn = std::exchange(m_afterCarriageReturn, c == '\r');
    if (c == '\n' && afterCarriageReturn)
        return;

    if (isLineBreak(c)) {
        addLineBreak();
    } else if (isMarkupSpace(c)) {
        addBlank(c == '\t' ? PendingSpace::Tab : PendingSpace::Space);
    } else {
        const char16_t shown = mapStrayCharacter(c);
        addWord({ &shown, 1 });
    }
}

// White space stays as it is, for the renderer to collapse or keep as the style says. Only preformatted text expands
// its tabs, and the label of an option is one line with single spaces.
void HTMLScanner::addLineBreak()
{
    if (std::exchange(m_discard, Discard::None) == Discard::LineFeed)
        return;
    if (m_preformatted) {
        // Only the latest white space waits; what waited before it is written first, so none is
        // lost.
        addPending();
        m_pending = PendingSpace::LineFeed;
    } else if (m_parser.selectMode()) {
        if (m_pending == PendingSpace::None)
            m_pending = PendingSpace::LineFeed;
    } else {
        m_text += u'\n';
    }
}

void HTMLScanner::addBlank(PendingSpace blank)
{
    if (m_preformatted)
        addPending();
    if (m_preformatted || m_parser.selectMode())
        m_pending = blank;
    else
        m_text += blank == PendingSpace::Tab ? u'\t' : u' ';
}

void HTMLScanner::addWord(Input word)
{
    addPending();
    m_discard = Discard::None;
    m_afterCarriageReturn = false;
    m_column += word.size();
    m_text += word;
}

void HTMLScanner::addPending()
{
    const PendingSpace pending = std::exchange(m_pending, PendingSpace::None);
    if (pending == PendingSpace::None)
        return;

    // Inside a SELECT, whatever waits becomes one space, even a line feed.
    const bool keepsForm = m_preformatted && !m_parser.selectMode();
    if (keepsForm && pending == PendingSpace::LineFeed) {
        m_text += u'\n';
        m_column = 0;
        return;
    }
    // A tab reaches to the next multiple of 8: at column 3 it is 5 wide, at column 8 it is 8 wide.
    // A tab that is kept as a character still moves the column by that width.
    const size_t width = keepsForm && pending == PendingSpace::Tab ? tabWidth - m_column % tabWidth : 1;
    if (keepsForm && pending == PendingSpace::Tab && m_keepsTabs)
        m_text += u'\t';
    else
        m_text.append(width, u' ');
    m_column += width;
}

void HTMLScanner::startReference()
{
    // This must come before the state is replaced, as it tells the reference whether it stands in
    // an attribute's value.
    m_reference.start(m_state == State::QuotedValue || m_state == State::UnquotedValue);
    m_stateAroundReference = std::exchange(m_state, State::Reference);
}

void HTMLScanner::scanReference(Input& input)
{
    if (m_reference.consume(input))
        endReference();
}

// What a reference yields is never taken for markup.
void HTMLScanner::endReference()
{
    m_state = m_stateAroundReference;
    if (m_state != State::Text) {
        m_value += m_reference.text();
        return;
    }
    // addCharacter() does not look for markup, so a "<" from a reference ends up as text, while
    // white space is treated like any other.
    for (const char16_t c : m_reference.text())
        addCharacter(c);
}

void HTMLScanner::handOverText(Token::Kind kind)
{
    if (m_text.empty())
        return;
    const Token token { kind, TagId::Text, {}, DOM::DOMString(QStringView(m_text)) };
    m_text.clear();
    // The count is an offset into m_text. Left at 50, it would hide a line feed among the first 50
    // characters of the next text.
    m_searchedForLines = 0;
    m_parser.parseToken(token);
}

} // namespace mirel
