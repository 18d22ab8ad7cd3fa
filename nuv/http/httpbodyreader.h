// Takes one response body off a connection, however it is delimited: by a length, in chunks, or by the close.
#pragma once

#include "nuv/http/httpstream.h"

#include <QByteArrayView>

#include <optional>

namespace Http {

struct Response;

class BodyReader {
public:
    // A body that stalls for longer than `timeout` is broken.
    BodyReader(Stream& stream, const Response& response, qint64 maxChunkSize, Stream::Timeout timeout = {});

    // The next block, valid until the next call. Empty at the end of the body, and nothing if the body is broken.
    std::optional<QByteArrayView> read();
    // Whether the body broke off because the server fell silent.
    bool timedOut() const { return m_timedOut; }

    // Such a body cannot be told from a cut one.
    bool endsWithConnection() const { return m_framing == Framing::UntilClose; }
    bool moreIsAnnounced() const { return m_bytesLeft > 0; }
    // Whether the end of a chunked body's trailer had not come with its last chunk. The body is whole, but the
    // connection holds more of it.
    bool leftTrailerBehind() const { return m_trailerLeft; }
    // Takes what is left of the body, as far as it has come by now; true when its end was there.
    bool skipRest();

private:
    enum class Framing { Length, Chunks, UntilClose };

    std::optional<QByteArrayView> readLimited();
    std::optional<QByteArrayView> readUnlimited();
    std::optional<QByteArrayView> readChunked();
    std::optional<qint64> readChunkSize();
    bool skipTrailer();
    Stream::Result note(Stream::Result result);

    Stream& m_stream;
    Framing m_framing;
    qint64 m_bytesLeft; // Of the body or the current chunk.
    qint64 m_maxChunkSize;
    Stream::Timeout m_timeout;
    bool m_timedOut = false;
    bool m_trailerLeft = false;
};

} // namespace Http
