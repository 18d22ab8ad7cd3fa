// The state machine that cuts HTML text into tokens for the tree builder. All of its state survives between calls,
// so the input may be cut anywhere. It knows nothing of where the input comes from: see HTMLTokenizer.
#pragma once

#include "mirel/html/characterreference.h"
#include "mirel/html/scriptcontext.h"
#include "mirel/html/token.h"

#include <QString>

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace mirel {

class MirelParser;

class HTMLScanner {
public:
    using Input = std::u16string_view;

    // A SCRIPT element whose end tag has been read.
    struct Script {
        Token startTag;
        QString code;
    };

    explicit HTMLScanner(MirelParser& parser);

    // Works on the front of the input, which must not be empty, and removes what it used. Returns at the latest when
    // it has handed over a tag.
    void step(Input& input);

    bool isBetweenTokens() const { return m_state == State::Text; }
    bool hasScript() const { return m_script.has_value(); }
    Script takeScript() { return *std::exchange(m_script, std::nullopt); }

    // For the end of the input: closes a comment or script that is still open at the best place it has passed, and
    // gives the text after that place, which must be scanned again. Nothing when there is no such place.
    std::optional<QString> recover();
    // Hands over the last text. An unfinished tag is dropped, and so is the content of an unfinished raw-text
    // element, which ends there, unless that content began with the input.
    void flush();
    // Hands over the text before its last line break; the line that may go on stays.
    void handOverLines();
    // Preformatted text keeps its tabs, which the renderer takes to their columns, rather than spaces in their place.
    void keepTabs() { m_keepsTabs = true; }
    // For content set as a whole into an element of tag `tag`: when that element takes its text as it stands, the
    // input is that text from its start to its end, an end tag of the element included.
    void startContentOf(TagId tag);

private:
    enum class State : uint8_t {
        Text,
        Reference,
        TagOpen,
        TagName,
        BeforeAttribute,
        AttributeName,
        BeforeEquals,
        BeforeValue,
        QuotedValue,
        UnquotedValue,
        RawText,
        Comment,
        Instruction,
    };
    enum class PendingSpace : uint8_t { None, Space, LineFeed, Tab };
    enum class Discard : uint8_t { None, LineFeed };
    // Each comment that is never closed makes the later ones end sooner, so that recovery takes linear time.
    enum class CommentEnd : uint8_t { AfterHyphens, AtBracket, AtOnce };
    enum class LeadingBreak : uint8_t { Expected, AfterCarriageReturn, Passed };

    struct Span {
        size_t begin;
        size_t end;
    };

    // htmlscanner.cpp: text, white space and references.
    void scanText(Input& input);
    void addCharacter(char16_t c);
    void addLineBreak();
    void addBlank(PendingSpace blank);
    void addWord(Input word);
    void addPending();
    void startReference();
    void scanReference(Input& input);
    void endReference();
    void handOverText(Token::Kind kind = Token::Kind::Text);

    // htmlscanner_tags.cpp
    void scanTagOpen(Input& input);
    void startTag();
    void scanTagName(Input& input);
    void identifyTag();
    void scanBeforeAttribute(Input& input);
    void scanAttributeName(Input& input);
    void scanBeforeEquals(Input& input);
    void scanBeforeValue(Input& input);
    void scanQuotedValue(Input& input);
    void scanUnquotedValue(Input& input);
    void endAttribute();
    void endTag();

    // htmlscanner_rawtext.cpp: the places where markup means nothing.
    void startRawText();
    bool skipsLeadingBreak(char16_t c);
    void scanRawText(Input& input);
    bool completesEndMarker(char16_t c);
    void endRawText(size_t length);
    void addRawText(Input text, bool keepsLastBreak = false);
    void startComment();
    void scanComment(Input& input);
    void scanInstruction(Input& input);
    QString recoverComment();
    QString recoverScript();

    MirelParser& m_parser;
    State m_state = State::Text;

    std::u16string m_text;
    size_t m_searchedForLines = 0; // How much of the text was searched for a line break: it has one at most first.
    bool m_keepsTabs = false;
    PendingSpace m_pending = PendingSpace::None;
    Discard m_discard = Discard::None;
    bool m_afterCarriageReturn = false;
    bool m_preformatted = false;
    size_t m_column = 0;

    CharacterReference m_reference;
    State m_stateAroundReference = State::Text;

    Token m_tag;
    std::u16string m_name;
    std::u16string m_value; // Of an attribute, or the content of a raw-text element or a comment.
    std::bitset<256> m_seenAttributes;
    std::unordered_set<std::u16string> m_seenOwnNames; // Of the attributes that the table does not know.
    char16_t m_quote = 0;
    bool m_valueAfterCarriageReturn = false; // The last piece ended inside a quoted value, after a CR.
    bool m_afterSpace = false;

    std::u16string m_endMarker; // Without its ">".
    size_t m_markerMatched = 0;
    size_t m_markerBegin = 0;
    ScriptContext m_scriptContext;
    std::optional<Span> m_firstQuotedMarker;
    LeadingBreak m_leadingBreak = LeadingBreak::Passed;
    bool m_quotesHideMarker = true;
    bool m_rawTextToEnd = false; // The raw text is all of the input: no end tag ends it, nor is it dropped at the end.
    std::optional<Script> m_script;

    CommentEnd m_commentEnd = CommentEnd::AfterHyphens;
    bool m_afterQuestionMark = false;
};

} // namespace mirel
