// The scanner's states between "<" and ">".
#include "mirel/html/htmlscanner.h"

#include "dropin/vdebug.h"
#include "mirel/html/dtd.h"
#include "mirel/html/htmlparser.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/html/tagset.h"

#include <algorithm>
#include <iterator>

namespace mirel {

namespace {

using Input = HTMLScanner::Input;

constexpr DOM::TagSet rawTextTags = { TagId::Listing, TagId::Script, TagId::Style, TagId::TextArea };

constexpr auto isBlank = [](char16_t c) { return c <= ' '; };
// Names are Latin-1; anything beyond it, such as an ideographic space, separates them.
constexpr auto separatesNames = [](char16_t c) { return c <= ' ' || c > 0xFF; };

bool isQuote(char16_t c)
{
    return c == '"' || c == '\'';
}

// Attributes that hold text, as a field's value or a title, keep the line breaks that end a quoted value, and so
// do those of names the table does not know. The others hold a keyword, a number, a colour or an address, which
// such line breaks were never part of: "stylesheet" followed by one still names a style sheet, "hidden" a hidden
// field.
constexpr AttrId attributesOfText[] = { AttrId::None, AttrId::Abbr, AttrId::Alt, AttrId::Content, AttrId::Label,
    AttrId::Prompt, AttrId::Standby, AttrId::Summary, AttrId::Title, AttrId::Value };

bool keepsFinalLineBreaks(AttrId id)
{
    return std::ranges::find(attributesOfText, id) != std::end(attributesOfText);
}

// How a name is remembered for its tag. The element compares names ignoring the case of every letter, while the
// scanner lower-cases only ASCII ones and keeps the others as written.
std::u16string sameNameKey(std::u16string_view name)
{
    std::u16string key(name);
    for (char16_t& c : key)
        c = QChar(c).toLower().unicode();
    return key;
}

template<typename Predicate>
Input takeWhile(Input& input, Predicate belongs)
{
    size_t length = 0;
    while (length < input.size() && belongs(input[length]))
        ++length;
    const Input taken = input.substr(0, length);
    input.remove_prefix(length);
    return taken;
}

} // namespace

void HTMLScanner::scanTagOpen(Input& input)
{
    const char16_t c = input.front();
    if (isMarkupLetter(c) || c == '/' || c == '!') {
        startTag();
    } else if (c == '?') {
        m_quote = 0;
        m_state = State::Instruction;
    } else {
        addWord(u"<");
        m_state = State::Text;
    }
}

// Between the options of a list, white space is nothing.
void HTMLScanner::startTag()
{
    if (m_preformatted)
        addPending();
    m_pending = PendingSpace::None;

    m_state = State::TagName;
    m_name.clear();
    m_tag.attributes.clear();
    m_seenAttributes.reset();
    m_seenOwnNames.clear();
    handOverText();
}

void HTMLScanner::scanTagName(Input& input)
{
    for (; !input.empty(); input.remove_prefix(1)) {
        const char16_t c = input.front();
        if (separatesNames(c) || c == '>')
            return identifyTag();
        m_name += c;
        if (c == '-' && m_name == u"!--") {
            input.remove_prefix(1);
            return startComment();
        }
    }
}

void HTMLScanner::identifyTag()
{
    Input name = m_name;
    m_tag.kind = name.starts_with(u'/') ? Token::Kind::EndTag : Token::Kind::StartTag;
    if (m_tag.kind == Token::Kind::EndTag)
        name.remove_prefix(1);
    if (name.ends_with(u'/'))
        name.remove_suffix(1);
    m_tag.id = findTag(name);

    m_afterSpace = false;
    m_state = State::BeforeAttribute;
}

void HTMLScanner::scanBeforeAttribute(Input& input)
{
    if (!takeWhile(input, separatesNames).empty())
        m_afterSpace = true;
    if (input.empty())
        return;

    if (input.front() == '>') {
        input.remove_prefix(1);
        return endTag();
    }
    m_name.clear();
    m_value.clear();
    m_state = m_afterSpace && isQuote(input.front()) ? State::BeforeValue : State::AttributeName;
}

void HTMLScanner::scanAttributeName(Input& input)
{
    for (const char16_t c : takeWhile(input, [](char16_t c) { return !separatesNames(c) && c != '=' && c != '>'; }))
        m_name += toMarkupLower(c);
    if (!input.empty())
        m_state = State::BeforeEquals;
}

void HTMLScanner::scanBeforeEquals(Input& input)
{
    takeWhile(input, isBlank);
    if (input.empty())
        return;
    if (input.front() != '=')
        return endAttribute();
    input.remove_prefix(1);
    m_state = State::BeforeValue;
}

void HTMLScanner::scanBeforeValue(Input& input)
{
    takeWhile(input, isBlank);
    if (input.empty())
        return;
    m_state = isQuote(input.front()) ? State::QuotedValue : State::UnquotedValue;
    if (m_state == State::QuotedValue) {
        m_quote = input.front();
        m_valueAfterCarriageReturn = false;
        input.remove_prefix(1);
    }
}

// A value keeps its line breaks, read as in text: CR LF and a lone CR become LF. One that a reference names stays.
void HTMLScanner::scanQuotedValue(Input& input)
{
    if (std::exchange(m_valueAfterCarriageReturn, false) && input.front() == '\n')
        input.remove_prefix(1);
    const Input literal = takeWhile(input, [quote = m_quote](char16_t c) { return c != quote && c != '&'; });
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\r')
            m_value += literal[i];
        else if (i + 1 == literal.size() || literal[i + 1] != '\n')
            m_value += u'\n';
    }
    if (input.empty()) {
        m_valueAfterCarriageReturn = literal.ends_with(u'\r');
        return;
    }

    const char16_t c = input.front();
    input.remove_prefix(1);
    if (c == '&')
        return startReference();
    if (!keepsFinalLineBreaks(findAttr(m_name))) {
        while (!m_value.empty() && isLineBreak(m_value.back()))
            m_value.pop_back();
    }
    endAttribute();
}

void HTMLScanner::scanUnquotedValue(Input& input)
{
    m_value += takeWhile(input, [](char16_t c) { return !isBlank(c) && c != '>' && c != '&'; });
    if (input.empty())
        return;
    if (input.front() != '&')
        return endAttribute();
    input.remove_prefix(1);
    startReference();
}

void HTMLScanner::endAttribute()
{
    m_afterSpace = false;
    m_state = State::BeforeAttribute;
    if (m_name.empty() || m_tag.id == TagId::None)
        return;

    // The first of two namesakes wins, whether the table knows the name or not. A slash is no name: the one before
    // the ">" marks an element written empty, however many came before it.
    const AttrId id = findAttr(m_name);
    const bool seen = id == AttrId::None ? m_name != u"/" && !m_seenOwnNames.insert(sameNameKey(m_name)).second
                                         : m_seenAttributes.test(size_t(id));
    if (seen)
        return;
    m_seenAttributes.set(size_t(id));
    const DOM::DOMString ownName = id == AttrId::None ? DOM::DOMString(QStringView(m_name)) : DOM::DOMString();
    m_tag.attributes.push_back({ id, ownName, DOM::DOMString(QStringView(m_value)) });
}

void HTMLScanner::startContentOf(TagId tag)
{
    if (!rawTextTags.contains(tag))
        return;
    m_tag = Token { Token::Kind::StartTag, tag, {}, {} };
    startRawText();
    m_leadingBreak = LeadingBreak::Passed;
    m_rawTextToEnd = true;
}

void HTMLScanner::endTag()
{
    m_state = State::Text;
    if (m_tag.id == TagId::None)
        return;
    m_parser.parseToken(m_tag);

    const bool isStartTag = m_tag.kind == Token::Kind::StartTag;
    if (m_preformatted && isStartTag && !DOM::checkChild(TagId::Pre, m_tag.id)) {
        vdDebug() << " not allowed in <pre> " << int(m_tag.id) << "\n";
        m_preformatted = false;
    }
    if (m_tag.id == TagId::Pre) {
        m_preformatted = isStartTag;
        m_column = 0;
    }
    if (!m_parser.isOpen(TagId::Pre))
        m_preformatted = false;

    if (isStartTag && rawTextTags.contains(m_tag.id))
        startRawText();
}

} // namespace mirel
