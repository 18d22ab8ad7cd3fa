/*
 * Hands out a response body block by block, with the framing chosen once from the response's
 * header. Length and chunked bodies share one byte counter and one bounded read; a chunked body
 * refills the counter from each size line. Callers must stop at the first empty block: after a
 * chunked body's end, another read would take whatever follows for a size line.
 */
#include "nuv/http/httpbodyreader.h"

#include "nuv/http/httpresponse.h"
#include "nuv/http/httpstream.h"

#include <limits>

namespace Http {

BodyReader::BodyReader(Stream& stream, const Response& response, qint64 maxChunkSize, Stream::Timeout timeout)
    : m_stream(stream)
    , m_framing(response.contentLength ? Framing::Length : Framing::UntilClose)
    , m_bytesLeft(response.contentLength.value_or(0))
    , m_maxChunkSize(maxChunkSize)
    , m_timeout(timeout)
{
    if (response.chunked)
        m_framing = Framing::Chunks;
}

std::optional<QByteArrayView> BodyReader::read()
{
    if (m_framing == Framing::Chunks)
        return readChunked();
    return m_framing == Framing::Length ? readLimited() : readUnlimited();
}

std::optional<QByteArrayView> BodyReader::readLimited()
{
    QByteArrayView block;
    // With nothing left the stream isn't touched, and the empty block marks the end.
    if (m_bytesLeft > 0 && note(m_stream.read(block, m_bytesLeft, m_timeout)) != Stream::Result::Ok)
        return std::nullopt;
    m_bytesLeft -= block.size();
    return block;
}

std::optional<QByteArrayView> BodyReader::readUnlimited()
{
    QByteArrayView block;
    const Stream::Result result = note(m_stream.read(block, std::numeric_limits<qint64>::max(), m_timeout));
    // Other results, a close among them, end the body normally, since no length exists to check
    // against.
    if (result == Stream::Result::Failed || result == Stream::Result::TimedOut)
        return std::nullopt;
    return block;
}

std::optional<QByteArrayView> BodyReader::readChunked()
{
    if (m_bytesLeft == 0) {
        const std::optional<qint64> size = readChunkSize();
        // A size of 0 leaves the counter at 0, so readLimited() then returns the empty end block.
        if (!size || *size > m_maxChunkSize || (*size == 0 && !skipTrailer()))
            return std::nullopt;
        m_bytesLeft = *size;
    }
    return readLimited();
}

std::optional<qint64> BodyReader::readChunkSize()
{
    qsizetype budget = maxHeaderSize;
    QByteArray line;
    // An empty line is the end of the chunk before.
    while (line.isEmpty()) {
        if (note(m_stream.readLine(line, budget, m_timeout)) != Stream::Result::Ok)
            return std::nullopt;
    }
    bool isNumber = false;
    // Extensions after the semicolon are cut off: "1a;x=1" gives 26. The conversion accepts a
    // minus sign, hence the check below.
    const qint64 size = line.left(line.indexOf(';') == -1 ? line.size() : line.indexOf(';')).toLongLong(&isNumber, 16);
    return isNumber && size >= 0 ? std::optional(size) : std::nullopt;
}

// The body is whole by now, so a server that hangs up or falls silent in place of the last empty line has lost
// nothing. Only what has come with the last chunk is waited for.
bool BodyReader::skipTrailer()
{
    qsizetype budget = maxHeaderSize;
    QByteArray line;
    Stream::Result result = Stream::Result::Ok;
    do {
        // Bypasses note(), so a missing trailer never counts as a timeout.
        result = m_stream.readLine(line, budget, std::chrono::seconds(0));
    } while (result == Stream::Result::Ok && !line.isEmpty());
    m_trailerLeft = result == Stream::Result::TimedOut;
    return result != Stream::Result::TooLong;
}

bool BodyReader::skipRest()
{
    m_timeout = std::chrono::seconds(0);
    // The last chunk is already behind, so read() would mistake trailer lines for a chunk size.
    if (m_trailerLeft)
        return skipTrailer() && !m_trailerLeft;
    std::optional<QByteArrayView> block = read();
    while (block && !block->isEmpty())
        block = read();
    return block && !m_trailerLeft;
}

Stream::Result BodyReader::note(Stream::Result result)
{
    m_timedOut = result == Stream::Result::TimedOut;
    return result;
}

} // namespace Http
