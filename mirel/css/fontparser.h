// The grammar of the `font` shorthand and of font family lists.
#pragma once

#include <QStringList>
#include <QStringView>

#include <optional>

namespace mirel {

class FontParser {
public:
    // The pieces of the text, for their long-hands to parse; empty where left out.
    struct Font {
        QStringView style;
        QStringView variant;
        QStringView weight;
        QStringView size;
        QStringView lineHeight;
        QStringView families;
    };

    FontParser(QStringView text, bool strict);

    std::optional<Font> matchRealFont();
    // Empty if the list is malformed. Whatever follows its last name is ignored.
    QStringList matchFontFamily();

private:
    enum class Token { End, Slash, Comma, String, Symbol };

    void readToken();
    bool match(Token token);
    bool matchSymbol(QStringView& text);
    void matchStyleVariantAndWeight(Font& font);
    std::optional<QString> matchNameFamily();

    const bool m_strict;
    QStringView m_fromToken; // The current token and all that follows it.
    QStringView m_rest;
    QStringView m_tokenText;
    Token m_token = Token::End;
};

} // namespace mirel
