#include "mirel/loader/cachedobject.h"

#include "dropin/nuv/job.h"
#include "mirel/loader/cache.h"
#include "vylcore/vurl.h"

#include <algorithm>

namespace mirel {

CachedObject::CachedObject(const DOM::DOMString& url, Type type, Status status, bool reload, int expireDate)
    : m_url(url)
    , m_type(type)
    , m_status(status)
    , m_expireDate(expireDate)
    , m_reload(reload)
{
}

void CachedObject::ref(CachedObjectClient* client)
{
    const Ref self(this); // The client may leave again from inside its callback.
    m_clients.insert(client, ++m_lastSerial);
    clientAdded(client);
}

void CachedObject::deref(CachedObjectClient* client)
{
    if (m_clients.remove(client) && m_clients.isEmpty())
        lastClientLeft();
    deleteIfUnused();
}

void CachedObject::deref()
{
    --m_holders;
    deleteIfUnused();
}

void CachedObject::setRequest(Request* request)
{
    const bool givenUp = !request && m_request && m_status == Loading;
    if (request && !m_request)
        m_status = Loading;
    m_request = request;
    if (!givenUp)
        return deleteIfUnused();
    // Stopped before its end: it holds nothing loaded, and its clients show what stands in for it. They may let go of
    // it while they are told, and the last one to go then deletes it.
    m_status = NotLoaded;
    const Ref self(this);
    loadGivenUp();
}

void CachedObject::deleteIfUnused()
{
    if (!canDelete())
        return;
    if (m_free)
        delete this;
    else
        Cache::flushSoon();
}

void CachedObject::setExpireDate(int date)
{
    if (date == m_expireDate)
        return;
    m_expireDate = date;
    if (m_status == Cached || m_status == TooLarge)
        finish();
}

void CachedObject::setSize(qint64 size)
{
    m_size = size;
    if (m_status == Cached || m_status == TooLarge)
        m_status = sizeStatus();
}

void CachedObject::finish()
{
    m_status = sizeStatus();
    if (m_expireDate == 0)
        return;
    if (const VURL url(m_url.string()); url.protocol().startsWith(u"http"))
        Nuv::http_update_cache(url, false, m_expireDate);
}

std::vector<std::pair<quint64, CachedObjectClient*>> CachedObject::clientsSnapshot() const
{
    std::vector<std::pair<quint64, CachedObjectClient*>> clients;
    clients.reserve(m_clients.size());
    for (auto entry = m_clients.cbegin(); entry != m_clients.cend(); ++entry)
        clients.emplace_back(entry.value(), entry.key());
    std::ranges::sort(clients);
    return clients;
}

} // namespace mirel
