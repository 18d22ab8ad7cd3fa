// Making cookies from header lines and from a document's text.

#include "cookiejar/vcookiejar.h"

#include "vylcore/vrfcdate.h"

#include <QByteArrayView>
#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// For a="x;y" Keep ends the value at the semicolon and gives "x with its quote, while Remove reads
// up to the closing quote and gives x;y.
enum class Quotes { Keep, Remove };

struct NameValue {
    QString name;
    QString value;
};

// A cookie whose attributes are still being read.
struct Draft {
    VHttpCookie cookie;
    // Set once a Max-Age was readable. It then wins over Expires in either order: a later Expires
    // is passed over, and an earlier one has been overwritten.
    bool hasMaxAge = false;
};

// Cuts off what comes before the first of the `stops`.
QByteArrayView takeUntil(QByteArrayView& text, QByteArrayView stops)
{
    // The stop itself stays in the text: from "a=1;" with the stops "=;" this takes "a" and leaves
    // "=1;". Without any stop it takes everything.
    const auto end = std::ranges::find_first_of(text, stops);
    const QByteArrayView taken = text.first(end - text.begin());
    text = text.sliced(taken.size());
    return taken;
}

// Steps over `prefix`, in any case, if the text begins with it.
bool skip(QByteArrayView& text, QByteArrayView prefix)
{
    if (text.size() < prefix.size() || text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
        return false;
    text = text.sliced(prefix.size());
    return true;
}

// Reads one pair from a line, and leaves it at the ";" that ends the pair or at its end.
NameValue parseNameValue(QByteArrayView& line, Quotes quotes)
{
    // An attribute without "=", like "Secure", ends at the semicolon or the line's end and gets an
    // empty value.
    const QString name = QString::fromLatin1(takeUntil(line, "=;").trimmed());
    if (!skip(line, "="))
        return { name, {} };
    while (skip(line, " ") || skip(line, "\t")) {
    }
    if (quotes == Quotes::Keep || !skip(line, "\""))
        return { name, QString::fromLatin1(takeUntil(line, ";").trimmed()) };
    // Without a closing quote the value is the rest of the line. With one, the next step drops the
    // quote and whatever stands between it and the semicolon.
    const QString value = QString::fromLatin1(takeUntil(line, "\""));
    takeUntil(line, ";");
    return { name, value };
}

// Nothing if the text is no number.
std::optional<qint64> expiryOfMaxAge(const QByteArray& text)
{
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    // One plus sign is taken as a decimal conversion takes it; from_chars takes none.
    QByteArrayView number = text;
    // "+60" is read as 60, but "++60" and "+-60" are no numbers. Without the second test,
    // from_chars would accept the minus sign.
    if (number.startsWith('+')) {
        number = number.sliced(1);
        if (number.startsWith('+') || number.startsWith('-'))
            return std::nullopt;
    }
    qint64 seconds = 0;
    const auto [end, error] = std::from_chars(number.begin(), number.end(), seconds);
    // Text after the digits, as in "60s", makes it no number, and the cookie's expiry stays as it
    // was.
    if (error == std::errc::invalid_argument || end != number.end())
        return std::nullopt;
    // A number too large for the type still has a meaning: with a minus sign it is long past,
    // otherwise it never comes.
    if (error == std::errc::result_out_of_range)
        seconds = text.startsWith('-') ? 0 : never;
    if (seconds <= 0)
        return VHttpCookie::alreadyExpired;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The smaller of the two keeps the sum in range: at the time 1000, 60 seconds give 1060, and
    // the largest number of seconds gives exactly `never`.
    return now + std::min(seconds, never - now);
}

void applyAttribute(Draft& draft, const QString& name, const QString& value)
{
    VHttpCookie& cookie = draft.cookie;
    if (name == "domain"_L1) {
        // Keys are compared by case and hosts are in lower case, so the domain must be as well.
        cookie.domain = value.toLower();
        cookie.fixDomain();
    } else if (name == "max-age"_L1) {
        if (const std::optional<qint64> expiry = expiryOfMaxAge(value.toLatin1())) {
            cookie.expireDate = *expiry;
            draft.hasMaxAge = true;
        }
    } else if (name == "expires"_L1) {
        if (!draft.hasMaxAge)
            cookie.expireDate = VRFCDate::parseDate(value);
    } else if (name == "path"_L1) {
        cookie.path = value;
    } else if (name == "version"_L1) {
        // Text that is no number counts as version 0, and so does a negative one. joinCookies()
        // treats every other version differently.
        cookie.protocolVersion = std::max(value.toInt(), 0);
    } else if (name == "secure"_L1) {
        cookie.secure = true;
    } else if (name == "httponly"_L1) {
        cookie.httpOnly = true;
    }
}

// Each round steps over one separator and reads one pair, so the line gets shorter until it is
// used up. Unknown names and empty pairs, as between two semicolons, have no effect. An attribute
// given twice generally keeps its last value.
void parseAttributes(Draft& draft, QByteArrayView line)
{
    while (skip(line, ";") || skip(line, " ")) {
        const auto [name, value] = parseNameValue(line, Quotes::Remove);
        applyAttribute(draft, name.toLower(), value);
    }
}

VHttpCookie sessionCookie(const QString& host, const NameValue& pair, qint32 windowId)
{
    return { .host = host, .domain = {}, .path = {}, .name = pair.name, .value = pair.value, .windowId = windowId };
}

// A zero byte ends the text.
QByteArrayList linesOf(const QByteArray& text)
{
    return QByteArray(text.constData()).split('\n');
}

} // namespace

VHttpCookieGroup VCookieJar::makeCookies(const QString& url, const QByteArray& headers, qint32 windowId)
{
    QString fqdn;
    QString path;
    if (!parseURL(url, fqdn, path))
        return {};

    QList<Draft> drafts;
    // The views point into the list of lines, which lives as long as the loop; the drafts hold
    // strings of their own.
    for (QByteArrayView line : linesOf(headers)) {
        if (skip(line, "Set-Cookie:")) {
            const NameValue pair = parseNameValue(line, Quotes::Keep);
            if (pair.name.isEmpty())
                continue;
            drafts.append({ sessionCookie(fqdn, pair, windowId) });
            parseAttributes(drafts.last(), line);
        } else if (!drafts.isEmpty() && skip(line, "Set-Cookie2:")) {
            // Such a line makes no cookie but adds attributes to the one before it. With no cookie
            // before it, it is ignored.
            parseAttributes(drafts.last(), line);
        }
    }

    VHttpCookieGroup cookies;
    // The check waits until all lines are read, because a Set-Cookie2 line can still change a
    // cookie.
    for (const Draft& draft : drafts) {
        if (draft.cookie.isWellFormed())
            cookies.append(draft.cookie);
    }
    return cookies;
}

VHttpCookieGroup VCookieJar::makeDOMCookies(const QString& url, const QByteArray& text, qint32 windowId)
{
    QString fqdn;
    QString path;
    if (!parseURL(url, fqdn, path))
        return {};

    VHttpCookieGroup cookies;
    for (QByteArrayView line : linesOf(text)) {
        // In "a=1; b=2" the first pair ends at the semicolon, which the condition steps over to
        // read the second. The loop ends when a line is used up.
        do {
            const VHttpCookie cookie = sessionCookie(fqdn, parseNameValue(line, Quotes::Remove), windowId);
            if (cookie.isWellFormed())
                cookies.append(cookie);
        } while (skip(line, ";"));
    }
    return cookies;
}
