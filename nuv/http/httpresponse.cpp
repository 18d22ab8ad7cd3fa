/*
 * Turns the header lines that a Stream delivers into the fields of a Response, and answers
 * questions about caching and type from them. read() joins folded lines and hands the result to
 * parseLine(), which runs the parser of the first table row whose prefix fits. The status line has
 * to be parsed before the other lines, since it decides whether the rows marked Http11 count. A
 * field that comes twice overwrites, adds to or merges with the first, depending on its parser.
 * The caching and type methods work on what has been stored, so they belong after read().
 */
#include "nuv/http/httpresponse.h"

#include "dropin/vdebug.h"
#include "nuv/http/httptext.h"
#include "vylcore/vrfcdate.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Http {
namespace {

using Value = const QByteArray&;

// Differs from 0, by which `expires` shows that no Expires field came. A date that parses to 0 or
// less is raised to this, so that it counts as expired and not as absent.
constexpr qint64 alreadyExpired = 1;

// The names are in lower case because splitTokens() lowers the tokens and the comparison is exact.
constexpr struct {
    QByteArrayView name;
    Coding coding;
} codings[] = {
    { "gzip", Coding::Gzip },
    { "x-gzip", Coding::Gzip },
    { "deflate", Coding::Deflate },
    { "x-deflate", Coding::Deflate },
    { "bzip2", Coding::Bzip2 },
    { "x-bzip2", Coding::Bzip2 },
};

constexpr QByteArrayView gzipTypes[] = { "application/gzip", "application/x-gzip", "application/x-targz",
    "application/x-tgz", "application/x-compressed-tar" };

// The first row that fits wins, and only one is applied. An empty ending fits every path.
constexpr struct {
    QByteArrayView sent;
    QLatin1StringView pathEnding;
    const char* corrected;
} typeCorrections[] = {
    { "application/x-targz", {}, "application/x-tgz" },
    { "image/x-png", {}, "image/png" },
    { "audio/mpeg", {}, "audio/x-mp3" },
    { "audio/x-mpeg", {}, "audio/x-mp3" },
    { "audio/mp3", {}, "audio/x-mp3" },
    { "audio/midi", {}, "audio/x-midi" },
    { "application/x-gzip", ".tar.gz"_L1, "application/x-tgz" },
    { "application/x-gzip", ".tar"_L1, "application/x-tgz" },
    { "text/plain", ".bz2"_L1, "application/x-bzip2" },
};

bool hasPrefix(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// The text of a parameter, given what follows its name.
QByteArray parameterValue(QByteArrayView text)
{
    // `="a b"; x` gives `a b`, and `=utf-8; x` gives `utf-8`. If nothing follows the skipped
    // characters, the value is empty.
    const auto begin = std::ranges::find_if_not(text, [](char c) { return c == ' ' || c == '=' || c == '"'; });
    const auto end = std::find_if(begin, text.end(), [](char c) { return c == '"' || c == ';'; });
    return QByteArray(begin, end - begin).trimmed();
}

qint64 parseDate(Value value)
{
    return VRFCDate::parseDate(QString::fromLatin1(value));
}

void parseStatusLine(Response& response, Value line)
{
    response.hasStatusLine = true;
    response.isHttp11 = !hasPrefix(line, "HTTP/1.0 ");
    // "HTTP/1.1 404 Not Found" leaves "404 Not Found", hence 404. Without a blank, indexOf() gives
    // -1 and the whole line is tried; it begins with a letter and so gives NoStatus.
    const qint64 code = leadingNumber(line.mid(line.indexOf(' ') + 1).trimmed()).value_or(NoStatus);
    // The bound is tested on the 64-bit number, so that a huge one cannot wrap into a plausible
    // code.
    response.code = code < 1000 ? static_cast<int>(code) : NoStatus;
}

void addEncodings(Response& response, Value value, QList<Coding>& list)
{
    for (const QByteArray& token : splitTokens(value)) {
        const auto* known = std::ranges::find_if(codings, [&](const auto& row) { return row.name == token; });
        if (known != std::end(codings)) {
            // Appending keeps the server's order, across repeated fields too; decoding from the
            // last to the first depends on it.
            list.append(known->coding);
        } else if (token == "chunked") {
            // Chunking frames the body and is no Coding, so it is flagged apart from the list.
            response.chunked = true;
        } else if (token != "identity" && token != "8bit") {
            vdDebug() << "Unknown encoding encountered.  Please write code. Pid = " << ::getpid() << " "
                      << escapeUnprintable(token) << "\n";
        }
    }
}

void parseCacheControl(Response& response, Value value)
{
    constexpr QByteArrayView maxAge = "max-age=";
    response.hasCacheDirective = true;
    for (const QByteArray& item : splitTokens(value)) {
        // Comparing only the beginning also covers a directive with an argument, such as
        // no-cache="set-cookie". A max-age without a readable number counts as 0, which means
        // expired.
        if (item.startsWith("no-cache") || item.startsWith("no-store"))
            response.forbidsCaching = true;
        else if (item.startsWith(maxAge))
            response.maxAge = leadingNumber(parameterValue(item.mid(maxAge.size()))).value_or(0);
    }
}

void parsePragma(Response& response, Value value)
{
    response.hasCacheDirective = true;
    response.forbidsCaching |= value.toLower() == "no-cache";
}

void parseContentType(Response& response, Value value)
{
    // split() gives at least one item even for an empty value, so takeFirst() has something to
    // take.
    QByteArrayList parts = value.toLower().split(';');
    response.mimeType = parts.takeFirst().trimmed();
    for (const QByteArray& part : parts) {
        const qsizetype equals = part.indexOf('=');
        if (equals != -1 && part.left(equals).trimmed() == "charset") {
            // A charset is one token: what a comma joins on is a second type, from a header sent twice.
            response.charset = parameterValue(part.mid(equals)).split(',').constFirst().trimmed();
            return;
        }
    }
}

void parseDisposition(Response& response, Value value)
{
    constexpr QByteArrayView parameter = "filename";
    // `attachment; filename="a/b.txt"` leaves `filename="a/b.txt"` and ends as `b.txt`. The name
    // is found only if it is the first parameter.
    const QByteArray rest = hasPrefix(value, "attachment") ? value.mid(value.indexOf(';') + 1).trimmed() : value;
    if (!hasPrefix(rest, parameter))
        return;
    const QByteArray path = parameterValue(rest.mid(parameter.size()));
    // Drops the directories. Without a slash lastIndexOf() gives -1, and the whole name stays.
    response.fileName = path.mid(path.lastIndexOf('/') + 1);
}

// Close outranks KeepAlive in whatever order they come, within one field or over several.
void parseConnection(Response& response, Value value)
{
    const QByteArrayList tokens = splitTokens(value);
    if (tokens.contains("close"))
        response.persistence = Persistence::Close;
    else if (tokens.contains("keep-alive") && response.persistence != Persistence::Close)
        response.persistence = Persistence::KeepAlive;
}

enum Since { Http10, Http11 };

// Each prefix includes its colon, so a longer field name that begins alike does not match. The
// parsers get the value already trimmed.
constexpr struct {
    QByteArrayView prefix;
    Since since;
    void (*parse)(Response&, Value);
} fields[] = {
    { "Accept-Ranges:", Http10, [](Response& r, Value v) { r.acceptsRanges = !hasPrefix(v, "none"); } },
    { "Cache-Control:", Http10, parseCacheControl },
    { "Content-Length:", Http10, [](Response& r, Value v) { r.contentLength = leadingNumber(v); } },
    { "Content-Type:", Http10, parseContentType },
    { "Date:", Http10, [](Response& r, Value v) { r.date = parseDate(v); } },
    { "ETag:", Http10, [](Response& r, Value v) { r.etag = v; } },
    { "Expires:", Http10, [](Response& r, Value v) { r.expires = std::max(parseDate(v), alreadyExpired); } },
    { "Last-Modified:", Http10, [](Response& r, Value v) { r.lastModified = v; } },
    { "Vary:", Http10, [](Response& r, Value v) { r.vary += splitTokens(v); } },
    { "Warning:", Http10, [](Response& r, Value v) { r.warnings.append(v); } },
    { "Pragma:", Http10, parsePragma },
    { "Refresh:", Http10, [](Response& r, Value v) { r.refresh = v; } },
    { "Location:", Http10, [](Response& r, Value v) { r.location = v; } },
    { "WWW-Authenticate:", Http10, [](Response& r, Value v) { r.serverChallenges.append(v); } },
    { "Proxy-Authenticate:", Http10, [](Response& r, Value v) { r.proxyChallenges.append(v); } },
    { "Content-Encoding:", Http10, [](Response& r, Value v) { addEncodings(r, v, r.contentEncodings); } },
    { "Connection:", Http11, parseConnection },
    { "Transfer-Encoding:", Http11, [](Response& r, Value v) { addEncodings(r, v, r.transferEncodings); } },
    { "Content-MD5:", Http11, [](Response& r, Value v) { r.contentMD5 = v; } },
    { "Content-Disposition:", Http11, parseDisposition },
};

} // namespace

Stream::Result Response::read(Stream& stream, Stream::Timeout timeout, bool statusLineFirst)
{
    // One budget for the whole call: an interim header skipped on the way uses it up as well.
    qsizetype budget = maxHeaderSize;
    // A type set before the call is a default that has to survive the reset after an interim
    // reply.
    const QByteArray initialType = mimeType;
    QByteArray line;
    // A field is held until the next line shows that it does not go on.
    QByteArray field;
    // Empty lines before the first line with text are skipped; only a later one ends the header.
    for (bool started = false;; started |= !line.isEmpty()) {
        if (const Stream::Result result = stream.readLine(line, budget, timeout); result != Stream::Result::Ok)
            return result;
        // A line that begins with a blank goes on with the field before it (RFC 7230, 3.2.4).
        if (!field.isEmpty() && (line.startsWith(' ') || line.startsWith('\t'))) {
            field += ' ' + line.trimmed();
            continue;
        }
        // Comes before the test for the end, or the last field would be lost. In the first rounds
        // the field is empty and matches nothing.
        parseLine(std::exchange(field, {}));
        if (started && line.isEmpty())
            break;
        // Some servers send the final status line right behind an interim one, without the empty line between.
        if (statusClass() == StatusClass::Informational && hasPrefix(line, "HTTP/")) {
            // A fresh Response drops the interim fields but keeps the cookies. It has no status
            // line yet, so the code below parses this line at once as the new one.
            Response next;
            next.mimeType = initialType;
            next.cookies = cookies;
            *this = std::move(next);
        }
        // Until a status line is known, lines are parsed at once, because the test below needs to
        // know whether this one was it.
        if (hasStatusLine)
            field = line;
        else
            parseLine(line);
        if (statusLineFirst && !hasStatusLine && !line.isEmpty())
            return Stream::Result::Ok;
    }
    // The chunks mark where the body ends, so a length sent beside them must not be used.
    if (chunked)
        contentLength.reset();
    return Stream::Result::Ok;
}

void Response::parseLine(const QByteArray& line)
{
    if (!hasStatusLine && hasPrefix(line, "HTTP/"))
        return parseStatusLine(*this, line);
    // Without a colon, so that it covers Set-Cookie2.
    if (hasPrefix(line, "Set-Cookie")) {
        cookies += line + '\n';
        return;
    }
    const auto* field = std::ranges::find_if(fields, [&](const auto& row) { return hasPrefix(line, row.prefix); });
    // "Connection: close" in a 1.0 reply finds its row but is not parsed, and `persistence` stays
    // Unspecified.
    if (field != std::end(fields) && (field->since == Http10 || isHttp11))
        field->parse(*this, line.mid(field->prefix.size()).trimmed());
}

StatusClass Response::statusClass() const
{
    // Relies on the order of the enumerators: 404 / 100 is 4, ClientError. Codes below 100 give 0,
    // None.
    return code < 600 ? static_cast<StatusClass>(code / 100) : StatusClass::None;
}

bool Response::statusAllowsCaching() const
{
    // Of the redirections, 301 to 304 and 307 are refused; 300 and 308, for example, pass.
    if (statusClass() == StatusClass::Redirection)
        return (code < MovedPermanently || code > NotModified) && code != TemporaryRedirect;
    return statusClass() == StatusClass::Success;
}

bool Response::variesBeyondEncoding() const
{
    // A "*" differs from the one name let through, so it counts as varying. An empty list does
    // not.
    return std::ranges::any_of(vary, [](const QByteArray& name) { return name != "accept-encoding"; });
}

// max-age goes before Expires, and the default lifetime applies only if neither was sent.
qint64 Response::expireDate(qint64 now, qint64 defaultLifetime) const
{
    // leadingNumber() can return the largest 64-bit number, and adding that to `now` would
    // overflow.
    constexpr qint64 longestAge = std::numeric_limits<qint32>::max();
    if (maxAge)
        return *maxAge == 0 ? alreadyExpired : now + std::min(*maxAge, longestAge);
    // Expires is compared with the server's own Date, so a wrong clock on either side does not
    // matter here. Without a Date, `date` is 0 and Expires stands.
    if (expires != 0)
        return expires <= date ? alreadyExpired : expires;
    return now + defaultLifetime;
}

void Response::keepArchivesCompressed(const QString& path)
{
    const auto keep = [this](const char* type) {
        contentEncodings.removeLast();
        mimeType = type;
    };
    // Only the last coding is looked at, since it is the outermost. endsWith() is false for an
    // empty list, so removeLast() always has an entry to remove.
    if (contentEncodings.endsWith(Coding::Gzip)) {
        // A page is still decoded when its path ends in .gz, so that it can be shown as HTML.
        const bool isHtml = mimeType == "text/html" || mimeType == "application/xhtml+xml";
        const bool namedAsArchive = path.endsWith(".gz"_L1) || path.endsWith(".tgz"_L1);
        if (mimeType == "application/x-tar")
            keep("application/x-tgz");
        else if (std::ranges::count(gzipTypes, QByteArrayView(mimeType)) || (namedAsArchive && !isHtml))
            keep("application/x-gzip");
    }
    // Tested after gzip and not instead of it: once a gzip coding has been dropped, a bzip2 coding
    // beneath it becomes the last.
    if (contentEncodings.endsWith(Coding::Bzip2))
        keep("application/x-bzip2");
}

void Response::correctMimeType(const QString& path, bool includingAudio)
{
    if (!includingAudio && mimeType.startsWith("audio/"))
        return;
    const auto* correction = std::ranges::find_if(typeCorrections, [&](const auto& row) {
        return row.sent == mimeType && (row.pathEnding.isEmpty() || path.endsWith(row.pathEnding));
    });
    if (correction != std::end(typeCorrections))
        mimeType = correction->corrected;
}

} // namespace Http
