/*
 * Splits font text into tokens and matches them against the grammar with one token of look-ahead.
 * readToken() holds the current token in m_token and m_tokenText, and match() moves on only if the
 * token fits. The pieces of a Font are views into the caller's text, which must outlive them.
 * Matching consumes the text, so a parser serves for one pass.
 */
#include "mirel/css/fontparser.h"

#include "mirel/css/csskeyword.h"
#include "mirel/css/cssscanner.h"

#include <algorithm>

using namespace DOM;

namespace mirel {

FontParser::FontParser(QStringView text, bool strict)
    : m_strict(strict)
    , m_rest(text)
{
    readToken();
}

// Size and families are required, a line height only after a slash. "italic 12px/14px serif" gives
// the style "italic", the size "12px", the line height "14px" and the families "serif".
std::optional<FontParser::Font> FontParser::matchRealFont()
{
    Font font;
    matchStyleVariantAndWeight(font);
    if (!matchSymbol(font.size) || (match(Token::Slash) && !matchSymbol(font.lineHeight)))
        return {};
    // Taken before matchFontFamily() moves on; that call only checks that the list is well formed.
    font.families = m_fromToken;
    if (matchFontFamily().isEmpty())
        return {};
    return font;
}

// They come in any order. "normal" and "inherit" fit all three, and go to those that no other word has claimed.
void FontParser::matchStyleVariantAndWeight(Font& font)
{
    const struct {
        CSSKeywordRange keywords;
        QStringView* text;
    } aspects[] = {
        { { CSSKeyword::Italic, CSSKeyword::Oblique }, &font.style },
        { { CSSKeyword::SmallCaps }, &font.variant },
        { { CSSKeyword::Bold, CSSKeyword::Weight900 }, &font.weight },
    };

    CSSPieces neutralWords;
    // At most three words are read, and the first that fits no aspect is left to be the size.
    for (size_t count = 0; count < std::size(aspects) && m_token == Token::Symbol; ++count) {
        const CSSKeyword keyword = findValue(m_tokenText);
        const auto aspect = std::ranges::find_if(aspects, [&](const auto& a) { return a.keywords.contains(keyword); });
        if (aspect != std::end(aspects))
            *aspect->text = m_tokenText;
        else if (keyword == CSSKeyword::Normal || keyword == CSSKeyword::Inherit)
            neutralWords.append(m_tokenText);
        else
            break;
        readToken();
    }

    // Handed out in the order style, variant, weight: in "normal bold 12px" the weight is "bold",
    // so "normal" becomes the style.
    auto neutral = neutralWords.cbegin();
    for (const auto& aspect : aspects) {
        if (aspect.text->isEmpty() && neutral != neutralWords.cend())
            *aspect.text = *neutral++;
    }
}

QStringList FontParser::matchFontFamily()
{
    QStringList families;
    do {
        const std::optional<QString> name = matchNameFamily();
        if (!name)
            return {};
        families.append(*name);
    } while (match(Token::Comma));
    return families;
}

// Unquoted words are joined by single blanks into one name. A quoted name takes in the words after
// it only when not strict; in strict mode a quoted generic name makes the whole list fail.
std::optional<QString> FontParser::matchNameFamily()
{
    if (m_token != Token::Symbol && m_token != Token::String)
        return {};
    QString name = m_tokenText.toString().simplified();
    const bool standsAlone = m_token == Token::String && m_strict;
    if (standsAlone && CSSKeywordRange { CSSKeyword::Serif, CSSKeyword::Monospace }.contains(findValue(name.toLower())))
        return {};
    readToken();
    for (QStringView word; !standsAlone && matchSymbol(word);)
        name.append(u' ').append(word);
    return name;
}

bool FontParser::match(Token token)
{
    if (m_token != token)
        return false;
    readToken();
    return true;
}

bool FontParser::matchSymbol(QStringView& text)
{
    // Copied before match(), which overwrites m_tokenText with the next token. If the token is no
    // symbol, the argument keeps its value.
    if (m_token == Token::Symbol)
        text = m_tokenText;
    return match(Token::Symbol);
}

void FontParser::readToken()
{
    m_fromToken = m_rest = skipSpace(m_rest);
    if (m_rest.isEmpty()) {
        m_token = Token::End;
        return;
    }
    const QChar first = m_rest.front();
    if (first == u'/' || first == u',') {
        m_token = first == u'/' ? Token::Slash : Token::Comma;
        m_rest = m_rest.sliced(1);
    } else if (first == u'"' || first == u'\'') {
        m_token = Token::String;
        m_tokenText = QStringView(m_rest.begin() + 1, std::find(m_rest.begin() + 1, m_rest.end(), first));
        // The 2 stands for the quotes. A string that is never closed runs to the end of the text,
        // and mid() then allows the position beyond it, as sliced() would not.
        m_rest = m_rest.mid(m_tokenText.size() + 2);
    } else {
        const auto endsSymbol = [](QChar c) { return c == u'/' || c == u',' || isCSSSpace(c); };
        m_token = Token::Symbol;
        m_tokenText = QStringView(m_rest.begin(), std::ranges::find_if(m_rest, endsSymbol));
        m_rest = m_rest.sliced(m_tokenText.size());
    }
}

} // namespace mirel
