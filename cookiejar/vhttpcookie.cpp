/*
 * Checks cookies, matches them to requests and writes them out as header or script text. The
 * stored fields keep the raw header bytes, and decodeCookieText() turns them into readable text
 * only where a script, the user or a path comparison needs it.
 */
#include "cookiejar/vhttpcookie.h"

#include "vylcore/vurl.h"

#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxCookieSize = 4096;

bool isForbiddenControl(QChar c)
{
    // A tab is let through; the other characters below the blank are refused, and so is DEL.
    return (c < u' ' && c != u'\t') || c == u'\x7f';
}

QString inQuotes(const QString& text)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    const bool hasQuotes = text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
    return hasQuotes ? text : u'"' + text + u'"';
}

} // namespace

bool VHttpCookie::isWellFormed() const
{
    // A domain that holds a quote names no host, and would not read back from the quotes that the file gives it.
    const QString text = name + value + path + domain;
    return !name.isEmpty() && text.size() <= maxCookieSize && std::ranges::none_of(text, isForbiddenControl)
        && !domain.contains(u'"');
}

void VHttpCookie::fixDomain()
{
    if (domain.isEmpty())
        return;
    if (isHostAddress(host)) {
        if (domain == u'.' + host)
            domain = host;
    } else if (!domain.startsWith(u'.')) {
        domain.prepend(u'.');
    }
}

bool VHttpCookie::match(const QString& fqdn, const QStringList& domains, const QString& requestPath) const
{
    // Without a domain the cookie belongs to its own host alone; otherwise the domain must be
    // among the request's keys.
    if (domain.isEmpty() ? fqdn != host : !domains.contains(domain))
        return false;
    return requestPath.isEmpty() || requestPath.startsWith(VURL::decode_string(decodeCookieText(path)));
}

QString VHttpCookie::cookieStr(bool useDOMFormat) const
{
    if (useDOMFormat)
        return decodeCookieText(name) + u'=' + decodeCookieText(value);
    if (protocolVersion == 0)
        return name + u'=' + value;

    // The value goes back as it came: a server that set it without quotes takes quotes for part of it.
    QString text = u"$Version=\"%1\"; %2=%3"_s.arg(QString::number(protocolVersion), name, value);
    if (!path.isEmpty())
        text += "; $Path="_L1 + inQuotes(path);
    if (!domain.isEmpty())
        text += "; $Domain="_L1 + inQuotes(domain);
    return text;
}

QString VHttpCookie::escapedPath() const
{
    return QString(path).replace(u'"', "%22"_L1);
}

bool isHostAddress(const QString& host)
{
    const auto isDigitOrDot = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; };
    return host.contains(u':') || (!host.isEmpty() && std::ranges::all_of(host, isDigitOrDot));
}

QString decodeCookieText(const QString& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result becomes a QString, so hasError() has to be asked
    // afterwards. The bytes C3 A9 become one letter, while a lone E9 is invalid UTF-8 and stays as
    // its Latin-1 character.
    const QString text = decoder.decode(bytes.toLatin1());
    return decoder.hasError() ? bytes : text;
}
