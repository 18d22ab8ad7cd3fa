// Moving a body from the connection or the cache to the job.
#include "nuv/http/http.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "nuv/http/httpbodyreader.h"
#include "nuv/http/httpdecoder.h"
#include "nuv/http/httptext.h"
#include "nuv/vmimemagic.h"
#include "vylcore/vcodecs.h"

#include <QElapsedTimer>

#include <utility>

using namespace Nuv;

namespace {

constexpr qsizetype cacheBlockSize = 64 * 1024;
constexpr qsizetype sniffingSize = 1024;
constexpr qsizetype maxCodings = 4;

// Tells the job how far a transfer has come and, once a second, how fast it goes.
class Progress {
public:
    Progress(SlaveBase& slave, quint64 offset, std::optional<qint64> length)
        : m_slave(slave)
        , m_offset(offset)
    {
        m_clock.start();
        m_slave.totalSize(length ? offset + static_cast<quint64>(*length) : 0);
    }

    void advance(qsizetype bytes)
    {
        m_bytes += bytes;
        m_slave.processedSize(m_offset + m_bytes);
        if (seconds() > m_lastSpeedReport)
            reportSpeed();
    }

    // The size of a coded body is known only at its end.
    void finish(quint64 deliveredBytes)
    {
        if (deliveredBytes != m_bytes) {
            m_slave.totalSize(m_offset + deliveredBytes);
            m_slave.processedSize(m_offset + deliveredBytes);
        }
        reportSpeed();
    }

private:
    quint64 seconds() const { return m_clock.elapsed() / 1000; }

    void reportSpeed()
    {
        m_lastSpeedReport = seconds();
        m_slave.speed(m_lastSpeedReport == 0 ? 0 : m_bytes / m_lastSpeedReport);
    }

    SlaveBase& m_slave;
    const quint64 m_offset;
    quint64 m_bytes = 0;
    quint64 m_lastSpeedReport = 0;
    QElapsedTimer m_clock;
};

} // namespace

// Passes decoded data on to the job and the cache. The start of an untyped body is held back until it has a type.
class HTTPProtocol::BodyDelivery {
public:
    explicit BodyDelivery(HTTPProtocol& handler)
        : m_handler(handler)
        , m_response(handler.m_exchange.response)
        , m_sniffing(m_response.mimeType.isEmpty() && m_response.statusClass() != Http::StatusClass::Redirection)
    {
        if (!m_response.mimeType.isEmpty())
            m_cacheWriter = m_handler.createCacheEntry();
    }

    void add(QByteArrayView block, bool moreIsAnnounced)
    {
        if (m_tooLarge)
            return;
        m_pending += block;
        if (!m_sniffing || !moreIsAnnounced || m_pending.size() >= sniffingSize)
            flush();
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        if (m_size + m_pending.size() > m_handler.m_maxBodySize) {
            m_tooLarge = true;
            m_cacheWriter.reset();
            m_pending = {};
            return;
        }
        if (std::exchange(m_sniffing, false))
            guessMimeType();
        m_handler.data(m_pending);
        if (m_cacheWriter)
            m_cacheWriter->write(m_pending);
        m_size += m_pending.size();
        m_pending.resize(0);
    }

    // If the disk refuses the new entry, the earlier one stays as it is. A body too large for the cache leaves none.
    void keepInCache()
    {
        if (!m_cacheWriter)
            return;
        m_cacheWriter->commit();
        if (!m_cacheWriter->isTooLarge())
            m_handler.m_exchange.supersedesEntry = false;
    }

    qint64 size() const { return m_size; }
    // Whether the body has grown past the handler's limit. Nothing of it is delivered from then on.
    bool isTooLarge() const { return m_tooLarge; }

private:
    void guessMimeType()
    {
        const auto* guess = VMimeMagic::self()->findBufferFileType(m_pending, m_handler.m_req.url.fileName());
        m_response.mimeType = guess && !guess->mimeType().isEmpty() ? guess->mimeType().toLatin1() : "text/html";
        m_handler.mimeType(QString::fromLatin1(m_response.mimeType));
        m_cacheWriter = m_handler.createCacheEntry();
    }

    HTTPProtocol& m_handler;
    Http::Response& m_response;
    bool m_sniffing;
    bool m_tooLarge = false;
    QByteArray m_pending;
    qint64 m_size = 0;
    std::unique_ptr<Http::CacheWriter> m_cacheWriter;
};

bool HTTPProtocol::readBody()
{
    infoMessage(i18n("Retrieving data from <b>%1</b>").arg(m_req.host.toHtmlEscaped()));
    if (const BodyResult result = m_exchange.cachedRead ? sendCachedBody() : sendNetworkBody();
        result != BodyResult::Whole) {
        // Nobody sees the body of a redirection. What has not come of it yet is taken before the connection is used
        // again.
        if (m_exchange.redirected)
            m_keepAlive &= m_unfinishedBody.has_value();
        else if (result == BodyResult::TooLarge)
            return fail(ErrSlaveMessage, i18n("The reply from host\n%1\nis too large").arg(m_req.host));
        else if (result == BodyResult::TimedOut)
            return fail(ErrServerTimeout, m_req.host);
        else
            return fail(ErrConnectionBroken, m_req.host);
    }
    data({});
    return true;
}

HTTPProtocol::BodyResult HTTPProtocol::sendCachedBody()
{
    QIODevice& body = m_exchange.cacheEntry->body();
    const qint64 size = body.bytesAvailable();
    if (size > m_maxBodySize)
        return BodyResult::TooLarge;
    Progress progress(*this, 0, size);
    while (!body.atEnd()) {
        const QByteArray block = body.read(cacheBlockSize);
        if (block.isEmpty())
            return BodyResult::Broken;
        data(block);
        progress.advance(block.size());
    }
    progress.finish(size);
    return BodyResult::Whole;
}

HTTPProtocol::BodyResult HTTPProtocol::sendNetworkBody()
{
    const Http::Response& response = m_exchange.response;
    if (response.transferEncodings.size() + response.contentEncodings.size() > maxCodings)
        return BodyResult::Broken;
    Progress progress(
        *this, response.code == Http::PartialContent ? m_session.resumeOffset : 0, response.contentLength);
    // The job moves on as soon as it knows where to, so the body of a redirection is taken only as far as it is there
    // already, and the rest before the connection is used again.
    const std::chrono::seconds timeout(m_exchange.redirected ? 0 : m_readTimeout);
    Http::BodyReader reader(m_stream, response, m_dialect.maxChunkSize, timeout);
    if (reader.endsWithConnection())
        m_keepAlive = false;

    // Content-MD5 covers the body between its two kinds of coding.
    resetChecksum();
    BodyDelivery delivery(*this);
    // Past the limit, decoding stops at once, in the middle of a block.
    Http::Decoder content(response.contentEncodings, [&](QByteArrayView block) {
        delivery.add(block, reader.moreIsAnnounced());
        if (delivery.isTooLarge())
            content.stop();
    });
    Http::Decoder transfer(response.transferEncodings, [&](QByteArrayView block) {
        if (!response.contentMD5.isEmpty())
            updateChecksum(block);
        content.feed(block);
        if (delivery.isTooLarge())
            transfer.stop();
    });
    const auto isCorrupt = [&] { return transfer.isCorrupt() || content.isCorrupt(); };

    std::optional<QByteArrayView> block;
    while (!isCorrupt() && !delivery.isTooLarge() && (block = reader.read()) && !block->isEmpty()) {
        transfer.feed(*block);
        progress.advance(block->size());
    }
    if (delivery.isTooLarge())
        return BodyResult::TooLarge;
    transfer.finish();
    content.finish();
    delivery.flush();
    if (delivery.isTooLarge())
        return BodyResult::TooLarge;
    // Where the server has said how long the body is, a coding that stops short of its end mark (servers that leave
    // out the gzip trailer) is the server's doing and the page is what it sent; where only the end of the connection
    // ends the body, that is the sign of a connection that broke.
    const bool stoppedShort = transfer.stoppedShort() || content.stoppedShort();
    if (!block || isCorrupt() || (stoppedShort && reader.endsWithConnection())) {
        if (m_exchange.redirected && reader.timedOut())
            m_unfinishedBody.emplace(reader);
        return reader.timedOut() ? BodyResult::TimedOut : BodyResult::Broken;
    }

    if (reader.leftTrailerBehind())
        m_unfinishedBody.emplace(reader);
    if (!response.contentMD5.isEmpty())
        verifyChecksum(response.contentMD5);
    if (!stoppedShort && (!reader.endsWithConnection() || transfer.sawEndMark() || content.sawEndMark()))
        delivery.keepInCache();
    progress.finish(static_cast<quint64>(delivery.size()));
    return BodyResult::Whole;
}

void HTTPProtocol::resetChecksum()
{
    m_checksum.reset();
}

void HTTPProtocol::updateChecksum(QByteArrayView block)
{
    m_checksum.update(block.data(), block.size());
}

void HTTPProtocol::verifyChecksum(const QByteArray& contentMD5)
{
    m_checksum.finalize();
    const QByteArray computed = VCodecs::base64Encode(m_checksum.rawDigest());
    if (computed == contentMD5)
        vdDebug() << "MD5 checksum present and is match!!\n";
    else
        vdDebug() << "MD5 checksum mismatch: got " << Http::escapeUnprintable(contentMD5) << ", computed " << computed
                  << "\n";
}
