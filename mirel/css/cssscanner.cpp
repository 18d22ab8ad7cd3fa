/*
 * Brings raw CSS into a regular form and cuts and decodes the result. Text goes through
 * preprocess() first, where a Normaliser walks it once and leaves the escapes in place. The
 * cutting functions then return views into the caller's text, which must outlive them. unescape()
 * belongs after the cutting, since a decoded delimiter could no longer be told from a real one,
 * while unescapeNames() decodes only characters of names. A string or comment that is never closed
 * runs to the end of the text.
 */
#include "mirel/css/cssscanner.h"

#include <algorithm>

namespace mirel {

namespace {

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The position behind the string that opens at `start`, or the size of the text if it is never closed.
qsizetype endOfString(QStringView text, qsizetype start)
{
    // Stepping over the character behind a backslash keeps an escaped quote from closing the
    // string.
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == text[start])
            return i + 1;
    }
    return text.size();
}

qsizetype endOfComment(QStringView text, qsizetype start)
{
    const qsizetype close = text.indexOf(u"*/", start + 2);
    return close < 0 ? text.size() : close + 2;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Gives 0 for a character that opens nothing, which findDelimiter() reads as false.
char16_t closerOf(QChar c)
{
    return c == u'{' ? u'}' : c == u'(' ? u')' : c == u'[' ? u']' : u'\0';
}

// What a character turns into depends on where it stands, which m_depth (open braces) and
// m_inParentheses record. m_dropSpace is set while further white space would add nothing; it
// starts set, so that white space at the beginning vanishes.
class Normaliser {
public:
    Normaliser(QStringView text, CSSText kind)
        : m_text(text)
        , m_kind(kind)
    {
    }

    QString run()
    {
        m_result.reserve(m_text.size() + 1);
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position];
            if (isQuote(c))
                copyUpTo(endOfString(m_text, m_position));
            else if (c == u'\\')
                copyEscape();
            else if (c == u'/' && !m_inParentheses && m_text.sliced(m_position).startsWith(u"/*"))
                m_position = endOfComment(m_text, m_position);
            else
                write(m_text[m_position++]);
        }
        return m_result;
    }

private:
    void copyUpTo(qsizetype end)
    {
        m_result.append(m_text.sliced(m_position, end - m_position));
        m_position = end;
        // The output no longer ends in a blank of its own, so the next white space counts again.
        m_dropSpace = false;
    }

    // In selector text the white space that ends a hex escape belongs to it, so a blank after it still separates:
    // ".x\31  p". Declarations keep the backslash and the one character after it, as any other text.
    void copyEscape()
    {
        const bool inSelector = m_kind == CSSText::Sheet && m_depth == 0 && !m_inParentheses;
        const qsizetype end = m_position + escapeLength(m_text, m_position);
        const QStringView escape = m_text.sliced(m_position, end - m_position);
        if (!inSelector || escape.size() <= 2 || !isCSSSpace(escape.back())) {
            copyUpTo(std::min(m_position + 2, m_text.size()));
            return;
        }
        // The digits are copied and one blank stands for whatever white space ended them.
        // m_dropSpace stays false after copyUpTo(), so a further blank is written as the
        // separator.
        copyUpTo(end - (escape.endsWith(u"\r\n") ? 2 : 1));
        m_result.append(u' ');
        m_position = end;
    }

    // A sheet's "P ,B{COLOR: Red}" becomes "P , B{color: red} ": the comma and the closing brace
    // bring their own blank, and only the text within the braces is lower-cased.
    void write(QChar c)
    {
        if (c == u'(' || c == u')') {
            m_inParentheses = c == u'(';
            writePunctuation(c, !m_inParentheses);
        } else if (c == u'{' || c == u'}') {
            // A stray "}" leaves the depth at 0, so that what follows still counts as selector
            // text.
            m_depth = std::max<qsizetype>(m_depth + (c == u'{' ? 1 : -1), 0);
            writePunctuation(c, c == u'}');
        } else if (m_inParentheses) {
            m_result.append(c);
        } else if (c == u',' || c == u';') {
            writePunctuation(c, true);
        } else if (isCSSSpace(c)) {
            if (!m_dropSpace)
                m_result.append(u' ');
            m_dropSpace = true;
        } else {
            // Selectors keep their case, because strict documents compare it when matching.
            m_result.append(m_depth > 0 || m_kind == CSSText::Declarations ? c.toLower() : c);
            m_dropSpace = false;
        }
    }

    void writePunctuation(QChar c, bool withBlank)
    {
        m_result.append(c);
        if (withBlank)
            m_result.append(u' ');
        m_dropSpace = true;
    }

    const QStringView m_text;
    const CSSText m_kind;
    QString m_result;
    qsizetype m_position = 0;
    qsizetype m_depth = 0;
    bool m_inParentheses = false;
    bool m_dropSpace = true;
};

} // namespace

qsizetype escapeLength(QStringView text, qsizetype start)
{
    // The difference includes the backslash, so the limit of 6 lets a sixth digit in and no
    // seventh: "\0000411" is an escape of 7 characters, and the last "1" is ordinary text.
    qsizetype end = start + 1;
    while (end < text.size() && end - start <= 6 && isHexDigit(text[end]))
        ++end;
    // Without a hex digit the escape is the backslash and one character, or the backslash alone at
    // the end of the text.
    if (end == start + 1)
        return std::min<qsizetype>(2, text.size() - start);
    if (end < text.size() && isCSSSpace(text[end]))
        end += text.sliced(end).startsWith(u"\r\n") ? 2 : 1;
    return end - start;
}

QString preprocess(QStringView text, CSSText kind)
{
    return Normaliser(text, kind).run();
}

QStringView skipSpace(QStringView text)
{
    return QStringView(std::find_if_not(text.begin(), text.end(), isCSSSpace), text.end());
}

QStringView trimSpace(QStringView text)
{
    text = skipSpace(text);
    while (!text.isEmpty() && isCSSSpace(text.back()))
        text.chop(1);
    return text;
}

// Keeps a stack of the closers still awaited and looks for delimiters only while it is empty. In
// "rgb(1,2), x" the comma at 5 is passed over and the one at 8 is found. Delimiters are tested
// before brackets, so a bracket can be a delimiter itself, as unescapeNames() needs for ")".
qsizetype findDelimiter(QStringView text, QStringView delimiters)
{
    const auto isDelimiter = [delimiters](QChar c) {
        return std::find(delimiters.begin(), delimiters.end(), isCSSSpace(c) ? QChar(u' ') : c) != delimiters.end();
    };
    QVarLengthArray<char16_t, 16> closers;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The jumps over escapes and strings stop on their last character, because the loop adds
        // one itself.
        if (c == u'\\')
            i += escapeLength(text, i) - 1;
        else if (isQuote(c))
            i = endOfString(text, i) - 1;
        else if (closers.isEmpty() && isDelimiter(c))
            return i;
        else if (!closers.isEmpty() && c == closers.back())
            closers.removeLast();
        else if (const char16_t closer = closerOf(c))
            closers.append(closer);
    }
    return text.size();
}

bool startsIdentifier(QStringView text)
{
    if (text.startsWith(u'-'))
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    const bool isLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // A backslash at the end of the text or before a line break does not begin a name.
    const bool isEscape = c == u'\\' && text.size() > 1 && text[1] != u'\n' && text[1] != u'\r' && text[1] != u'\f';
    return isLetter || c == u'_' || c.unicode() >= 0xa0 || isEscape;
}

QString unescape(QStringView text)
{
    if (!text.contains(u'\\'))
        return text.toString();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A backslash that ends the text has nothing to escape and is copied as it is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result.append(text[i++]);
            continue;
        }
        // The length covers the closing white space, but only the digits are decoded: "\31 " is 4
        // characters long, has 2 digits and gives "1".
        const qsizetype length = escapeLength(text, i);
        if (!isHexDigit(text[i + 1])) {
            // A backslash before a line break joins lines, in strings.
            if (text[i + 1] != u'\n' && text[i + 1] != u'\r' && text[i + 1] != u'\f')
                result.append(text[i + 1]);
            i += length;
            continue;
        }
        qsizetype digits = 1;
        while (digits < 6 && i + 1 + digits < text.size() && isHexDigit(text[i + 1 + digits]))
            ++digits;
        char32_t code = text.sliced(i + 1, digits).toUInt(nullptr, 16);
        // Surrogates are replaced too, since they are not characters on their own.
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            code = 0xfffd;
        result.append(QString::fromUcs4(&code, 1));
        i += length;
    }
    return result;
}

QString unescapeNames(QStringView text)
{
    const auto isNameCharacter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'_' || c.unicode() >= 0x80;
    };
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        qsizetype end = i + 1;
        if (isQuote(c)) {
            end = endOfString(text, i);
        } else if (c == u'(') {
            // The position counts from behind the "(", so one is added for that and one to include
            // the ")". If no ")" follows, this lands one past the end, which std::min() below puts
            // right.
            end = i + findDelimiter(text.sliced(i + 1), u")") + 2;
        } else if (c == u'\\') {
            end = i + escapeLength(text, i);
            const QString character = unescape(text.sliced(i, end - i));
            // "\-5px" is a name, not the number -5px.
            const bool startsNumber = character == u"-" && end < text.size()
                && ((text[end] >= u'0' && text[end] <= u'9') || text[end] == u'.');
            // A character beyond U+FFFF takes two QChars, so its escape stays.
            if (character.size() == 1 && isNameCharacter(character[0]) && !startsNumber) {
                result.append(character[0].toLower());
                i = end;
                continue;
            }
        }
        end = std::min(end, text.size());
        result.append(text.sliced(i, end - i));
        i = end;
    }
    return result;
}

// There is at least one piece: empty text gives one empty piece, and "a," gives "a" and an empty
// one.
CSSPieces splitAt(QStringView text, char16_t delimiter)
{
    CSSPieces pieces;
    for (;;) {
        const qsizetype end = findDelimiter(text, QStringView(&delimiter, 1));
        pieces.append(text.first(end));
        if (end == text.size())
            return pieces;
        text = text.sliced(end + 1);
    }
}

CSSPieces splitWords(QStringView text)
{
    // Neighbouring blanks leave empty pieces, which are dropped here. Blanks in brackets or quotes
    // do not cut, so "rgb(1, 2) x" is two words.
    CSSPieces words = splitAt(text, u' ');
    words.removeIf([](QStringView word) { return word.isEmpty(); });
    return words;
}

} // namespace mirel
