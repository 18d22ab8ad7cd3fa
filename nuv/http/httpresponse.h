// What the header of one response says. Nothing here acts on it.
#pragma once

#include "nuv/http/httpstream.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

namespace Http {

// The limit for one header, and for the trailer of a chunked body.
inline constexpr qsizetype maxHeaderSize = 256 * 1024;

enum Status : int {
    NoStatus = 0,
    NoContent = 204,
    PartialContent = 206,
    MovedPermanently = 301,
    SeeOther = 303,
    NotModified = 304,
    TemporaryRedirect = 307,
    PermanentRedirect = 308,
    Unauthorized = 401,
    ProxyAuthenticationRequired = 407,
};

enum class StatusClass { None, Informational, Success, Redirection, ClientError, ServerError };
enum class Coding { Gzip, Deflate, Bzip2 };
enum class Persistence { Unspecified, KeepAlive, Close };

struct Response {
    // Reads up to the empty line. The time-out applies to each wait for the server. With `statusLineFirst` a reply
    // that begins with anything else is read no further than its first line, and has no status line.
    Stream::Result read(Stream& stream, Stream::Timeout timeout, bool statusLineFirst = false);
    // Unknown lines are ignored, as is every status line after the first.
    void parseLine(const QByteArray& line);

    StatusClass statusClass() const;
    bool statusAllowsCaching() const;
    // Whether the body may differ for a request that differs in a header other than Accept-Encoding, whose coding
    // is undone before anything is stored.
    bool variesBeyondEncoding() const;
    // Seconds since 1970; 1 for a response that has expired already.
    qint64 expireDate(qint64 now, qint64 defaultLifetime) const;

    // A compressed archive is a file in its own right: this drops its coding and gives it the archive's type.
    void keepArchivesCompressed(const QString& path);
    // Replaces aliases and common mislabellings by the usual name.
    void correctMimeType(const QString& path, bool includingAudio);

    bool hasStatusLine = false;
    bool isHttp11 = false;
    int code = NoStatus;
    Persistence persistence = Persistence::Unspecified;

    std::optional<qint64> contentLength;
    bool chunked = false;
    QList<Coding> transferEncodings; // In the order in which the server applied them.
    QList<Coding> contentEncodings;
    QByteArray contentMD5;
    bool acceptsRanges = true;

    QByteArray mimeType; // In lower case, like the charset.
    QByteArray charset;
    QByteArray fileName;

    qint64 date = 0;
    qint64 expires = 0;
    std::optional<qint64> maxAge;
    bool hasCacheDirective = false;
    bool forbidsCaching = false;
    QByteArray etag;
    QByteArray lastModified;
    QByteArrayList vary; // The names of the request headers that chose the body, in lower case; "*" for all.

    QByteArray location;
    std::optional<QByteArray> refresh;
    QByteArray cookies; // Whole Set-Cookie lines, each with a line feed.
    QByteArrayList warnings;
    QByteArrayList serverChallenges;
    QByteArrayList proxyChallenges;
};

} // namespace Http
