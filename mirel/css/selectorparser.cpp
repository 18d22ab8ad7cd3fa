/*
 * Turns the selector text of a style rule into chains of simple selectors. parseSelector() splits
 * the text at commas and gives each piece to parseChain(), which splits it at combinators and
 * gives each stretch to parseCompound(); that reads an element name and then one condition after
 * another. The condition readers shorten the view they are given, which is how the loop moves on.
 * A failure at any depth travels up as false or an empty optional and empties the entire list, so
 * one malformed selector takes its neighbours with it.
 */
#include "mirel/css/selectorparser.h"

#include "dropin/vdebug.h"
#include "mirel/css/cssscanner.h"
#include "mirel/dom-core/documentimpl.h"

#include <algorithm>
#include <iterator>
#include <optional>

using namespace DOM;

namespace mirel {

namespace {

using Pseudo = SimpleSelector::Pseudo;
using Compound = std::vector<SimpleSelector>;

constexpr struct {
    QStringView name;
    Pseudo pseudo;
} pseudoNames[] = {
    { u"first-child", Pseudo::FirstChild },
    { u"first-line", Pseudo::FirstLine },
    { u"first-letter", Pseudo::FirstLetter },
    { u"link", Pseudo::Link },
    { u"visited", Pseudo::Visited },
    { u"hover", Pseudo::Hover },
    { u"focus", Pseudo::Focus },
    { u"active", Pseudo::Active },
};

constexpr QStringView conditionSigns = u"#.:[";

// An unlisted name is no error: p:foo still parses and carries Unknown. The comparison is exact,
// so the caller lowers the case first.
Pseudo findPseudo(QStringView name)
{
    for (const auto& entry : pseudoNames) {
        if (entry.name == name)
            return entry.pseudo;
    }
    return Pseudo::Unknown;
}

bool isName(QStringView text)
{
    if (!startsIdentifier(text))
        return false;
    // An escape is read whole, with the blank that may end it: "d\69 v" is a name.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Characters beyond ASCII pass unchecked, and a colon passes for names such as xml:lang in
        // an attribute condition.
        const QChar c = text[i];
        if (c == u'\\')
            i += escapeLength(text, i) - 1;
        else if (c.unicode() <= 0x7f && !c.isLetterOrNumber() && !QStringView(u"-_:").contains(c))
            return false;
    }
    return true;
}

// Strips blanks and the quotes; escapes stay in for the caller to resolve. A backslash steps over
// two characters, so the inner quote of "a\"b" does not end the value, and a\"b comes back.
QStringView attributeValue(QStringView text)
{
    text = trimSpace(text);
    if (!text.startsWith(u'"') && !text.startsWith(u'\''))
        return text;
    qsizetype close = 1;
    while (close < text.size() && text[close] != text.front())
        close += text[close] == u'\\' ? 2 : 1;
    return text.sliced(1, std::min(close, text.size()) - 1);
}

class SelectorParser {
public:
    explicit SelectorParser(DocumentImpl* document)
        : m_xmlDocument(document && !document->isHTMLDocument() ? document : nullptr)
    {
    }

    std::optional<CSSSelector> parseChain(QStringView text) const;

private:
    std::optional<Compound> parseCompound(QStringView text) const;
    bool parseElementName(QStringView name, SimpleSelector& simple) const;
    // These two consume their condition from the text.
    bool parseNamedCondition(QStringView& text, SimpleSelector& simple) const;
    bool parseAttributeCondition(QStringView& text, SimpleSelector& simple) const;

    // Null for an HTML document as well as for none, so this one test chooses between the names of
    // HTML and those of the document.
    DocumentImpl* const m_xmlDocument;
};

// The result has the rightmost compound first, with the parts of a compound still in written
// order. "div > p.x:hover" becomes p.x with Self, :hover with Parent, then div, whose Ancestor
// leads nowhere.
std::optional<CSSSelector> SelectorParser::parseChain(QStringView text) const
{
    CSSSelector selector;
    SimpleSelector::Relation relation = SimpleSelector::Ancestor;
    text = skipSpace(text);
    do {
        const qsizetype end = findDelimiter(text, u" +>");
        std::optional<Compound> compound = parseCompound(text.first(end));
        if (!compound || selector.chain.size() + compound->size() > CSSSelector::maxLength)
            return {};
        // The relation goes on the last part, because that is the one next to the left-hand
        // compound after the final reversal.
        compound->back().relation = relation;
        // The chain is built backwards, and turned round at the end.
        std::move(compound->rbegin(), compound->rend(), std::back_inserter(selector.chain));

        text = skipSpace(text.sliced(end));
        relation = text.startsWith(u'+') ? SimpleSelector::Preceding
            : text.startsWith(u'>')      ? SimpleSelector::Parent
                                         : SimpleSelector::Ancestor;
        if (relation != SimpleSelector::Ancestor)
            text = skipSpace(text.sliced(1));
    } while (!text.isEmpty());
    std::reverse(selector.chain.begin(), selector.chain.end());
    return selector;
}

std::optional<Compound> SelectorParser::parseCompound(QStringView text) const
{
    Compound compound(1);
    const qsizetype nameEnd = findDelimiter(text, conditionSigns);
    if (text.isEmpty() || !parseElementName(text.first(nameEnd), compound.front()))
        return {};
    text = text.sliced(nameEnd);
    while (!text.isEmpty()) {
        // A simple selector holds a tag and at most one condition, so p.a#b needs two: p.a, joined
        // by Self to #b.
        if (compound.back().match != SimpleSelector::MatchNone) {
            compound.back().relation = SimpleSelector::Self;
            compound.emplace_back();
        }
        const bool parsed = text.startsWith(u'[') ? parseAttributeCondition(text, compound.back())
                                                  : parseNamedCondition(text, compound.back());
        if (!parsed || compound.size() > CSSSelector::maxLength)
            return {};
    }
    return compound;
}

bool SelectorParser::parseElementName(QStringView name, SimpleSelector& simple) const
{
    if (name.isEmpty() || name == u"*")
        return true;
    if (!isName(name))
        return false;
    const QString unescaped = unescape(name);
    const TagId tag = m_xmlDocument ? m_xmlDocument->elementId(unescaped) : findTag(unescaped);
    // The flag keeps an unknown element apart from "*", which also leaves the tag at its default.
    if (tag == TagId::None)
        simple.unknownTag = true;
    else
        simple.tag = tag;
    return true;
}

bool SelectorParser::parseNamedCondition(QStringView& text, SimpleSelector& simple) const
{
    const QChar sign = text.front();
    // Any character may follow a closing bracket, so "[a]b" is refused here; so are a lone sign
    // and a digit after the sign, as in "#1a".
    if (!conditionSigns.contains(sign) || text.size() < 2 || text[1].isDigit())
        return false;
    // The first character belongs to the value whatever it is, so that "::before" is one unknown pseudo-class.
    const qsizetype from = text[1] == u'\\' ? 1 : 2; // An escape is read whole.
    const qsizetype end = from + findDelimiter(text.sliced(from), conditionSigns);
    const QStringView value = text.sliced(1, end - 1);
    // A class or pseudo-class is a name, such as "-x" but not "-5"; an id may be any run of name characters.
    if (sign != u'#' && !startsIdentifier(sign == u':' && value.startsWith(u':') ? value.sliced(1) : value))
        return false;
    simple.value = unescape(value);
    text = text.sliced(end);

    if (sign == u'#') {
        simple.attr = AttrId::Id;
        simple.match = SimpleSelector::MatchExact;
    } else if (sign == u'.') {
        simple.attr = AttrId::Class;
        simple.match = SimpleSelector::MatchWord;
    } else {
        simple.value = simple.value.toLower();
        simple.match = SimpleSelector::MatchPseudo;
        simple.pseudo = findPseudo(simple.value);
    }
    return true;
}

bool SelectorParser::parseAttributeCondition(QStringView& text, SimpleSelector& simple) const
{
    text = text.sliced(1);
    const qsizetype close = findDelimiter(text, u"]");
    if (close == text.size()) {
        vdWarning() << "error in css: closing bracket not found!\n";
        return false;
    }
    const QStringView condition = text.first(close);
    text = text.sliced(close + 1);

    const qsizetype equals = findDelimiter(condition, u"=");
    QStringView name = condition.first(equals);
    simple.match = SimpleSelector::MatchSet;
    if (equals < condition.size()) {
        // The character before the equals sign tells the operator: [lang|=en] first gives the name
        // "lang|", which selects MatchHyphen and is then cut to "lang".
        simple.match = name.endsWith(u'~') ? SimpleSelector::MatchWord
            : name.endsWith(u'|')          ? SimpleSelector::MatchHyphen
                                           : SimpleSelector::MatchExact;
        if (simple.match != SimpleSelector::MatchExact)
            name.chop(1);
        const QStringView value = condition.sliced(equals + 1);
        if (trimSpace(value).isEmpty()) // [a=""] compares with the empty text; [a=] is malformed.
            return false;
        simple.value = unescape(attributeValue(value));
    }

    // Trimmed only after the operator's sign is cut off, since that can uncover a blank: "class ~"
    // leaves "class ".
    name = trimSpace(name);
    if (!isName(name)) // Also an unknown operator, such as "^=".
        return false;
    const QString unescaped = unescape(name);
    simple.attr = findAttr(unescaped);
    // An attribute without an id keeps its name as text, in lower case unless the document is XML.
    if (simple.attr == AttrId::None)
        simple.attrName = m_xmlDocument ? unescaped : unescaped.toLower();
    return true;
}

} // namespace

CSSSelectorList parseSelector(QStringView text, DocumentImpl* document)
{
    const SelectorParser parser(document);
    CSSSelectorList selectors;
    for (const QStringView piece : splitAt(text, u',')) {
        std::optional<CSSSelector> selector = parser.parseChain(piece);
        if (!selector)
            return {};
        selectors.push_back(std::move(*selector));
    }
    return selectors;
}

} // namespace mirel
