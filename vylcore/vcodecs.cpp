/*
 * Turns bytes into base64, quoted-printable or uuencoded text and back, keeping no state between
 * calls. The QByteArray forms do the work, and those with an out parameter or a QString hand over
 * to them. Uuencoding borrows Qt's base64 and translates each character by its place in
 * base64Alphabet. The base64 and uuencoding decoders first pass their input through skipHeader(),
 * while quoted-printable is read byte by byte.
 */
#include "vylcore/vcodecs.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr qsizetype base64LineLength = 76;
// Tested after a byte is written, so a line can reach 70 + 3 characters, and 74 with the closing
// "=".
constexpr qsizetype maxQPLineLength = 70;
// A full line makes 60 base64 characters without padding, and its length character is ' ' + 45, an
// "M".
constexpr qsizetype uuBytesPerLine = 45;
constexpr auto notFound = std::string_view::npos;

// The text after a leading "begin ..." line, which is also met in front of base64.
struct Body {
    QByteArray text;
    bool hadHeader = false;
};

Body skipHeader(const QByteArray& encoded)
{
    std::string_view text(encoded.constData(), encoded.size());
    // On blank input the search gives npos, and removing more than the size would be undefined,
    // hence the min().
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    const std::size_t lineEnd = text.find_first_of("\r\n");
    const bool hasHeader = lineEnd != notFound && qstrnicmp(text.data(), "begin", 5) == 0;
    // Of a "\r\n" only the first character goes; both decoders ignore the "\n" left in front.
    if (hasHeader)
        text.remove_prefix(lineEnd + 1);
    return { QByteArray(text.data(), static_cast<qsizetype>(text.size())), hasHeader };
}

// Uuencoding splits bits as base64 does, and differs in its alphabet: blank to "_", with "`" for zero.
char uuCharacter(std::size_t value)
{
    // The padding "=" is not in base64Alphabet, so its search gives notFound, which is written as
    // zero.
    return value == 0 || value == notFound ? '`' : static_cast<char>(' ' + value);
}

int uuValue(char character)
{
    // The result stays within 0 to 63, so it can index base64Alphabet unchecked; foreign
    // characters count as zero.
    return character > ' ' && character < '`' ? character - ' ' : 0;
}

// The line must not be empty. "#0V%T" announces 3 bytes, its rest becomes "Q2F0", and that decodes
// to "Cat"; left() cuts the filler of a short last group.
QByteArray uudecodeLine(QByteArrayView line)
{
    QByteArray base64;
    for (const char character : line.sliced(1))
        base64 += base64Alphabet[uuValue(character)];
    return QByteArray::fromBase64(base64).left(uuValue(line.front()));
}

QByteArray quotedByte(uchar byte)
{
    const char escape[] = { '=', hexDigits[byte >> 4], hexDigits[byte & 0xF] };
    return QByteArray(escape, sizeof escape);
}

bool startsWithHexPair(QByteArrayView text)
{
    return text.size() >= 2 && hexDigits.find(text[0]) != notFound && hexDigits.find(text[1]) != notFound;
}

} // namespace

QByteArray VCodecs::base64Encode(const QByteArray& bytes, bool insertLineFeeds)
{
    const QByteArray encoded = bytes.toBase64();
    if (!insertLineFeeds)
        return encoded;
    QByteArray lines = encoded.left(base64LineLength);
    // 60 bytes give 80 characters: a line of 76 and one of 4, with no line feed at the end.
    for (qsizetype start = base64LineLength; start < encoded.size(); start += base64LineLength)
        lines += '\n' + encoded.mid(start, base64LineLength);
    return lines;
}

void VCodecs::base64Encode(const QByteArray& bytes, QByteArray& out, bool insertLineFeeds)
{
    out = base64Encode(bytes, insertLineFeeds);
}

QString VCodecs::base64Encode(const QString& text)
{
    return QString::fromLatin1(base64Encode(text.toLatin1()));
}

QByteArray VCodecs::base64Decode(const QByteArray& encoded)
{
    QByteArray text = skipHeader(encoded).text;
    // Must come before the chopping, or a line feed after the last "=" would hide the padding from
    // endsWith(). "QQ==Qg==" goes on as "QQAAQg" and gives "A", two zero bytes and "B".
    text.removeIf([](char character) { return character != '=' && base64Alphabet.find(character) == notFound; });
    while (text.endsWith('='))
        text.chop(1);
    // Padding within the text counts as zero bits, which keeps the groups after it aligned.
    return QByteArray::fromBase64(text.replace('=', base64Alphabet.front()));
}

void VCodecs::base64Decode(const QByteArray& encoded, QByteArray& out)
{
    out = base64Decode(encoded);
}

QString VCodecs::base64Decode(const QString& encoded)
{
    return QString::fromLatin1(base64Decode(encoded.toLatin1()));
}

QByteArray VCodecs::quotedPrintableEncode(const QByteArray& bytes, bool useCRLF)
{
    const QByteArrayView lineBreak(useCRLF ? "\r\n" : "\n");
    QByteArray out;
    qsizetype lineStart = 0;
    for (QByteArrayView rest = bytes; !rest.isEmpty();) {
        // Only the chosen line break passes as one: with useCRLF a lone "\n" is written as "=0A".
        if (rest.startsWith(lineBreak)) {
            out.append(lineBreak);
            lineStart = out.size();
            rest = rest.sliced(lineBreak.size());
            continue;
        }
        const char byte = rest.front();
        rest = rest.sliced(1);
        // A blank that ends a line is written as "=20", because mail transport may strip trailing
        // blanks.
        const bool endsLine = rest.isEmpty() || rest.startsWith(lineBreak);
        if (byte == ' ' ? !endsLine : byte > ' ' && byte <= '~' && byte != '=')
            out += byte;
        else
            out += quotedByte(byte);
        if (out.size() - lineStart > maxQPLineLength && !rest.isEmpty()) {
            out += "=\r\n";
            lineStart = out.size();
        }
    }
    return out;
}

QByteArray VCodecs::quotedPrintableDecode(const QByteArray& encoded)
{
    QByteArray out;
    for (QByteArrayView rest = encoded; !rest.isEmpty();) {
        const char byte = rest.front();
        rest = rest.sliced(1);
        // "=E9" becomes 14 * 16 + 9 = 233, and "=" before a line end joins two lines. Any other
        // "=" is dropped and what follows it is kept.
        if (byte != '=') {
            out += byte;
        } else if (rest.startsWith('\n')) {
            rest = rest.sliced(1);
        } else if (rest.startsWith("\r\n")) {
            rest = rest.sliced(2);
        } else if (startsWithHexPair(rest)) {
            out += static_cast<char>(hexDigits.find(rest[0]) * 16 + hexDigits.find(rest[1]));
            rest = rest.sliced(2);
        }
    }
    return out;
}

QByteArray VCodecs::uuencode(const QByteArray& bytes)
{
    QByteArray out;
    for (qsizetype start = 0; start < bytes.size(); start += uuBytesPerLine) {
        const QByteArray line = bytes.mid(start, uuBytesPerLine);
        out += uuCharacter(line.size());
        // The single byte "A" gives "QQ==" and so the line "!00``".
        for (const char character : line.toBase64())
            out += uuCharacter(base64Alphabet.find(character));
        out += '\n';
    }
    return out;
}

void VCodecs::uuencode(const QByteArray& bytes, QByteArray& out)
{
    out = uuencode(bytes);
}

QString VCodecs::uuencode(const QString& text)
{
    return QString::fromLatin1(uuencode(text.toLatin1()));
}

QByteArray VCodecs::uudecode(const QByteArray& encoded)
{
    Body body = skipHeader(encoded);
    QByteArray out;
    for (const QByteArray& line : body.text.replace('\r', '\n').split('\n')) {
        // Without a header "END" is read as data, since "E" is a valid length character.
        const bool isTrailer = body.hadHeader && line.trimmed().compare("end", Qt::CaseInsensitive) == 0;
        if (!line.isEmpty() && !isTrailer)
            out += uudecodeLine(line);
    }
    return out;
}

void VCodecs::uudecode(const QByteArray& encoded, QByteArray& out)
{
    out = uudecode(encoded);
}

QString VCodecs::uudecode(const QString& encoded)
{
    return QString::fromLatin1(uudecode(encoded.toLatin1()));
}
