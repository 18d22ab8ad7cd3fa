/*
 * Cleans, escapes, splits and compares the text of headers and URLs. The functions keep no state
 * and report unusable input through an empty result or nullopt. Both escaping functions share
 * percentEncoded() and differ only in the range of bytes they keep.
 */
#include "nuv/http/httptext.h"

#include "vylcore/vurl.h"

#include <charconv>
#include <limits>

using namespace Qt::StringLiterals;

namespace Http {

bool isControl(QChar character)
{
    return character < u' ' || character == u'\x7f';
}

// Bytes from 0x80 up stay, as isControl() covers only the ASCII control characters.
QByteArray withoutControls(QByteArray text)
{
    // A tab cannot end the line, and a value such as a cookie's may hold one.
    text.removeIf([](char byte) { return byte != '\t' && isControl(QLatin1Char(byte)); });
    return text;
}

namespace {

QByteArray percentEncoded(QByteArrayView text, uchar lowestKept, uchar highestKept)
{
    QByteArray escaped;
    for (const char byte : text) {
        // The casts matter where char is signed: 0xE9 would otherwise be negative and fall below
        // the range. It becomes "%E9", and a blank "%20" if the range starts at '!'.
        if (static_cast<uchar>(byte) >= lowestKept && static_cast<uchar>(byte) <= highestKept)
            escaped += byte;
        else
            escaped += '%' + QByteArray(1, byte).toHex().toUpper();
    }
    return escaped;
}

} // namespace

QByteArray escapeUnprintable(QByteArrayView text)
{
    // The range includes '%', so sequences that are already escaped are not escaped twice.
    return percentEncoded(text, '!', '~');
}

QByteArray escapeBeyondAscii(QByteArrayView text)
{
    return percentEncoded(text, 0, 0x7f);
}

QByteArrayList splitTokens(const QByteArray& value)
{
    QByteArrayList tokens;
    for (const QByteArray& item : value.split(',')) {
        // "gzip, ,Chunked" gives "gzip" and "chunked".
        if (const QByteArray token = item.trimmed().toLower(); !token.isEmpty())
            tokens.append(token);
    }
    return tokens;
}

std::optional<qint64> leadingNumber(QByteArrayView text, int base)
{
    // A plus sign is read as the C library reads it; from_chars takes none.
    if (text.startsWith('+'))
        text = text.sliced(1);
    // from_chars would accept a minus sign. Refusing it here means that a result is never
    // negative, on which callers such as the status parser rely.
    if (text.startsWith('-') || text.startsWith('+'))
        return std::nullopt;
    qint64 number = 0;
    const std::errc failure = std::from_chars(text.begin(), text.end(), number, base).ec;
    if (failure == std::errc::result_out_of_range)
        return std::numeric_limits<qint64>::max();
    // "12abc" gives 12. Text that does not begin with a digit of the base, an empty one included,
    // gives nullopt.
    return failure == std::errc() ? std::optional(number) : std::nullopt;
}

namespace {

quint16 effectivePort(const VURL& url)
{
    if (url.port() != 0)
        return url.port();
    return url.protocol() == "https"_L1 ? 443 : 80;
}

} // namespace

bool isSameServer(const VURL& a, const VURL& b)
{
    return a.protocol() == b.protocol() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && effectivePort(a) == effectivePort(b);
}

VURL resolveReference(const VURL& requestURL, QByteArrayView reference)
{
    return VURL(requestURL, QString::fromLatin1(escapeUnprintable(reference)));
}

QString textWithoutPassword(VURL url)
{
    url.setPass({});
    return url.url();
}

QByteArray refererValue(const QString& pageURL)
{
    VURL url(pageURL);
    if (url.isMalformed() || url.protocol() != "http"_L1)
        return {};
    // The user goes here and the password in textWithoutPassword(), so no login reaches the
    // server.
    url.setUser({});
    url.setRef({});
    return escapeUnprintable(textWithoutPassword(url).toUtf8());
}

} // namespace Http
