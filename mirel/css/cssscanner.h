// The scanning that all CSS parsers share. There is no tokenizer: text is normalised once and then cut at delimiters.
#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace mirel {

using CSSPieces = QVarLengthArray<QStringView, 8>;

enum class CSSText { Sheet, Declarations };

// Drops comments, makes one blank of each run of white space and lower-cases declarations. Text in quotes or
// parentheses stays as it is.
QString preprocess(QStringView text, CSSText kind);

// Space, tab, line feed, carriage return and form feed; not the vertical tab.
constexpr bool isCSSSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

QStringView skipSpace(QStringView text);
QStringView trimSpace(QStringView text);

// The position of the first of the delimiters that stands outside quotes and brackets and is not escaped; the size
// of the text if there is none. A blank among the delimiters stands for any white space.
qsizetype findDelimiter(QStringView text, QStringView delimiters);

// Whether the text begins with a name: a letter, "_", a character beyond ASCII or an escape, after at most one "-".
// So "5x", "-5x" and "--x" are no names.
bool startsIdentifier(QStringView text);

// The length of the escape whose backslash stands at `start`: up to six hex digits and one white space after them
// (a carriage return and a line feed count as one), or the one character after the backslash.
qsizetype escapeLength(QStringView text, qsizetype start);

// The text with each escape replaced by the character it stands for (CSS 2.1, 4.1.3): "\31 " by "1", "\:" by ":".
// A code point of 0 or beyond Unicode becomes U+FFFD.
QString unescape(QStringView text);

// A value's text with each escape outside quotes and parentheses that stands for a letter, "-", "_" or a character
// beyond ASCII replaced by that character in lower case, so that "r\65 d" is the keyword "red". Escapes of other
// characters stay, since reading them would change where the value is cut or what number it holds.
QString unescapeNames(QStringView text);

// The pieces between the delimiters, empty ones included.
CSSPieces splitAt(QStringView text, char16_t delimiter);
CSSPieces splitWords(QStringView text);

} // namespace mirel
