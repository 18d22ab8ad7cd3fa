// When the handler reads, refreshes, writes and drops the disk cache's entries.
#include "nuv/http/http.h"

#include "nuv/http/httptext.h"
#include "nuv/vprotocolmanager.h"

#include <QDateTime>

#include <utility>

using namespace Qt::StringLiterals;
using namespace Nuv;
using Http::CacheEntry;

bool HTTPProtocol::checkCacheEntry()
{
    if (!usesCache())
        return true;
    if (m_req.cachePolicy != CacheControl::Reload && m_session.mayRevalidate)
        m_exchange.cacheEntry = CacheEntry::open(cacheKey());
    // A body beyond the limit, stored under a larger one or damaged, could never be delivered: the server's is.
    if (m_exchange.cacheEntry && m_exchange.cacheEntry->body().bytesAvailable() > m_maxBodySize) {
        m_exchange.cacheEntry.reset();
        cacheKey().removeEntry();
    }
    m_exchange.cachedRead = m_exchange.cacheEntry && !mustRevalidate(m_exchange.cacheEntry->header());
    if (!m_exchange.cachedRead && m_req.cachePolicy == CacheControl::CacheOnly)
        return fail(ErrDoesNotExist, Http::textWithoutPassword(m_req.url));
    return true;
}

bool HTTPProtocol::mustRevalidate(const Http::CacheHeader& header) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 age = now - header.creationDate;
    // Made later than now: the clock has been put back since, and the entry's times say nothing.
    return age < 0 || (m_maxCacheAge != 0 && age > m_maxCacheAge)
        || (m_req.cachePolicy == CacheControl::Verify && header.expireDate <= now);
}

HTTPProtocol::HeaderResult HTTPProtocol::readCachedHeader()
{
    const Http::CacheHeader& header = m_exchange.cacheEntry->header();
    mimeType(QString::fromUtf8(header.mimeType));
    setMetaData(u"charset"_s, QString::fromUtf8(header.charset));
    return HeaderResult::BodyFollows;
}

// The entry is good for this request. If the server now says that it varies, it is good for no other.
HTTPProtocol::HeaderResult HTTPProtocol::serveRevalidatedEntry()
{
    if (m_exchange.response.variesBeyondEncoding())
        m_exchange.supersedesEntry = true;
    else
        CacheEntry::updateExpireDate(cacheKey(), m_exchange.expireDate, true);
    m_exchange.cacheEntry = CacheEntry::open(cacheKey());
    // The cleaner or another slave has deleted it meanwhile.
    if (!m_exchange.cacheEntry) {
        m_session.mayRevalidate = false;
        if (!m_keepAlive)
            http_closeConnection();
        return HeaderResult::Repeat;
    }
    if (m_exchange.response.refresh)
        setMetaData(u"http-refresh"_s, QString::fromLatin1(Http::escapeBeyondAscii(*m_exchange.response.refresh)));
    m_exchange.cachedRead = true;
    return readCachedHeader();
}

// The server's answer to a GET supersedes the entry even if that answer is never stored. A failing server supersedes
// nothing. A request that may change what the server holds, and succeeds, makes the entry out of date (RFC 9111, 4.4).
bool HTTPProtocol::supersedesEntry() const
{
    const Http::Response& response = m_exchange.response;
    if (!usesCache())
        return false;
    switch (m_req.method) {
    case Method::Get:
        return response.code != Http::NotModified && response.statusClass() != Http::StatusClass::ServerError;
    case Method::Head:
        return false;
    case Method::Put:
    case Method::Post:
    case Method::Delete:
        break;
    }
    return response.statusClass() == Http::StatusClass::Success
        || response.statusClass() == Http::StatusClass::Redirection;
}

void HTTPProtocol::dropSupersededEntry()
{
    if (!std::exchange(m_exchange.supersedesEntry, false))
        return;
    cacheKey().removeEntry();
    if (m_req.method == Method::Get || m_req.method == Method::Head)
        return;
    // So is the one of the place where the change shows, as far as it is on this server.
    const Http::Response& response = m_exchange.response;
    if (response.location.isEmpty())
        return;
    const VURL location = Http::resolveReference(m_req.url, response.location);
    if (location.isMalformed() || !Http::isSameServer(location, m_req.url))
        return;
    Http::CacheKey(m_cacheDir, location).removeEntry();
    // An entry is filed under the URL as it was asked for, which may name the server otherwise than an absolute
    // Location does: in other letters, with the default port, or with a user.
    VURL asRequested = location;
    asRequested.setUser(m_req.url.user());
    asRequested.setHost(m_req.url.host());
    asRequested.setPort(m_req.url.port());
    Http::CacheKey(m_cacheDir, asRequested).removeEntry();
}

std::unique_ptr<Http::CacheWriter> HTTPProtocol::createCacheEntry() const
{
    if (!m_exchange.cachedWrite)
        return nullptr;
    const Http::Response& response = m_exchange.response;
    const Http::CacheKey key = cacheKey();
    return std::make_unique<Http::CacheWriter>(key.path,
        Http::CacheHeader { key.url, QDateTime::currentSecsSinceEpoch(), m_exchange.expireDate, response.etag,
            response.lastModified, response.mimeType, response.charset },
        qint64(VProtocolManager::maxCacheSize()) * 1024);
}

void HTTPProtocol::cache_update(const VURL& url, bool noCache, qint64 expireDate)
{
    beginRequest(m_req.method, url, CacheControl::Reload);
    if (!m_cacheDir.isEmpty()) {
        if (noCache) {
            // The page that asks for this may still be coming, and be stored once it is whole. Those files go first:
            // one that is made the entry meanwhile is then deleted with it.
            cacheKey().removeEntriesInTheMaking();
            cacheKey().removeEntry();
        } else {
            CacheEntry::updateExpireDate(cacheKey(), expireDate, false);
        }
    }
    finished();
}
