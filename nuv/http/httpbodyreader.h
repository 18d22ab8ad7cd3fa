// Takes one response body off a connection, however it is delimited: by a length, in chunks, or by the close.
#pragma once

#include <QByteArrayView>

#include <optional>

namespace Http {

class Stream;
struct Response;

class BodyReader {
public:
    BodyReader(Stream& stream, const Response& response, qint64 maxChunkSize);

    // The next block, valid until the next call. Empty at the end of the body, and nothing if the body is broken.
    std::optional<QByteArrayView> read();

    // Such a body cannot be told from a cut one.
    bool endsWithConnection() const { return m_framing == Framing::UntilClose; }
    bool moreIsAnnounced() const { return m_bytesLeft > 0; }

private:
    enum class Framing { Length, Chunks, UntilClose };

    std::optional<QByteArrayView> readLimited();
    std::optional<QByteArrayView> readUnlimited();
    std::optional<QByteArrayView> readChunked();
    std::optional<qint64> readChunkSize();
    bool skipTrailer();

    Stream& m_stream;
    Framing m_framing;
    qint64 m_bytesLeft; // Of the body or the current chunk.
    qint64 m_maxChunkSize;
};

} // namespace Http
