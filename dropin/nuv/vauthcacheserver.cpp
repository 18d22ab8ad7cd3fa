#include "dropin/nuv/vauthcacheserver.h"

#include "dropin/ralkclient.h"
#include "vylcore/datastream.h"

#include <algorithm>
#include <chrono>

namespace {

struct AuthInfoCache {
    QString host;
    QString realm;
    QString user;
    QString password;
    QString digestInfo;
};

constexpr size_t maxEntries = 16;
// Far longer than a server takes to read a request and check its count: a request that has no answer by then holds up
// the next one no longer.
constexpr std::chrono::seconds countInFlight(1);
// Beyond it, nonces that nobody waits for are forgotten; their next callers say how far they have counted.
constexpr size_t maxNonceCounts = 64;

// The most recently used entry comes first.
std::list<AuthInfoCache> s_entries;

QByteArray callStore(VAuthCacheServer& server, const QByteArray& arguments)
{
    AuthInfoCache entry;
    if (unpack(arguments, entry.host, entry.realm, entry.user, entry.password, entry.digestInfo))
        server.storeAuthCache(entry.host, entry.realm, entry.user, entry.password, entry.digestInfo);
    return {};
}

QByteArray callSearch(VAuthCacheServer& server, const QByteArray& arguments)
{
    QString host;
    QString realm;
    return pack(unpack(arguments, host, realm) ? server.searchAuthCache(host, realm) : QStringList());
}

QByteArray callTakeNonceCount(VAuthCacheServer& server, const QByteArray& arguments)
{
    QString host;
    QString nonce;
    quint32 last = 0;
    if (!unpack(arguments, host, nonce, last))
        return {};
    const std::optional<quint32> count = server.takeNonceCount(host, nonce, last);
    return count ? pack(*count) : QByteArray();
}

QByteArray callReleaseNonceCount(VAuthCacheServer& server, const QByteArray& arguments)
{
    QString host;
    QString nonce;
    quint32 count = 0;
    if (unpack(arguments, host, nonce, count))
        server.releaseNonceCount(host, nonce, count);
    return {};
}

QByteArray callWipe(VAuthCacheServer& server, const QByteArray& /*arguments*/)
{
    server.wipeAuthCache();
    return {};
}

constexpr struct {
    const char* replyType;
    const char* signature;
    QByteArray (*run)(VAuthCacheServer&, const QByteArray& arguments);
} calls[] = {
    { "void", "storeAuthCache(QString,QString,QString,QString,QString)", callStore },
    { "QStringList", "searchAuthCache(QString,QString)", callSearch },
    { "Q_UINT32", "takeNonceCount(QString,QString,Q_UINT32)", callTakeNonceCount },
    { "void", "releaseNonceCount(QString,QString,Q_UINT32)", callReleaseNonceCount },
    { "void", "wipeAuthCache()", callWipe },
};

} // namespace

VAuthCacheServer::VAuthCacheServer()
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &VAuthCacheServer::passOnExpired);
}

VAuthCacheServer::~VAuthCacheServer()
{
    answerAllWaiters();
}

void VAuthCacheServer::storeAuthCache(
    const QString& host, const QString& realm, const QString& user, const QString& password, const QString& digestInfo)
{
    if (user.isNull())
        return;
    s_entries.remove_if([&](const AuthInfoCache& entry) { return entry.host == host && entry.realm == realm; });
    s_entries.push_front({ host, realm, user, password, digestInfo });
    if (s_entries.size() > maxEntries)
        s_entries.pop_back();
}

QStringList VAuthCacheServer::searchAuthCache(const QString& host, const QString& realm)
{
    const auto found = std::ranges::find_if(s_entries,
        [&](const AuthInfoCache& entry) { return entry.host == host && (realm.isEmpty() || entry.realm == realm); });
    if (found == s_entries.end())
        return {};
    s_entries.splice(s_entries.begin(), s_entries, found);
    return { found->user, found->password, found->digestInfo };
}

std::optional<quint32> VAuthCacheServer::takeNonceCount(const QString& host, const QString& nonce, quint32 last)
{
    NonceCount& entry = nonceCount(host, nonce);
    if (entry.inFlight.hasExpired() && entry.waiters.empty())
        return grant(entry, last);
    RalkClientTransaction* transaction = RalkClient().beginTransaction();
    if (!transaction)
        return grant(entry, last);
    entry.waiters.push_back({ transaction, last });
    scheduleExpiry();
    return std::nullopt;
}

void VAuthCacheServer::releaseNonceCount(const QString& host, const QString& nonce, quint32 count)
{
    const auto found = std::ranges::find_if(m_nonceCounts,
        [&](const NonceCount& entry) { return entry.host == host && entry.nonce == nonce && entry.count == count; });
    if (found == m_nonceCounts.end())
        return;
    found->inFlight = QDeadlineTimer();
    passOn(*found);
    scheduleExpiry();
}

VAuthCacheServer::NonceCount& VAuthCacheServer::nonceCount(const QString& host, const QString& nonce)
{
    const auto found = std::ranges::find_if(
        m_nonceCounts, [&](const NonceCount& entry) { return entry.host == host && entry.nonce == nonce; });
    if (found != m_nonceCounts.end()) {
        m_nonceCounts.splice(m_nonceCounts.begin(), m_nonceCounts, found);
        return m_nonceCounts.front();
    }
    m_nonceCounts.push_front({ .host = host, .nonce = nonce, .count = 0, .inFlight = {}, .waiters = {} });
    if (m_nonceCounts.size() > maxNonceCounts) {
        const auto oldest = std::prev(m_nonceCounts.rend());
        const auto idle = std::find_if(
            m_nonceCounts.rbegin(), oldest, [](const NonceCount& entry) { return entry.waiters.empty(); });
        if (idle != oldest)
            m_nonceCounts.erase(std::next(idle).base());
    }
    return m_nonceCounts.front();
}

quint32 VAuthCacheServer::grant(NonceCount& entry, quint32 last)
{
    entry.count = std::max(entry.count, last) + 1;
    entry.inFlight = QDeadlineTimer(countInFlight);
    return entry.count;
}

void VAuthCacheServer::passOn(NonceCount& entry)
{
    if (entry.waiters.empty())
        return;
    const Waiter next = entry.waiters.front();
    entry.waiters.pop_front();
    RalkClient().endTransaction(next.transaction, "Q_UINT32", pack(grant(entry, next.last)));
}

void VAuthCacheServer::passOnExpired()
{
    for (NonceCount& entry : m_nonceCounts) {
        if (entry.inFlight.hasExpired())
            passOn(entry);
    }
    scheduleExpiry();
}

void VAuthCacheServer::scheduleExpiry()
{
    std::optional<std::chrono::nanoseconds> soonest;
    for (const NonceCount& entry : m_nonceCounts) {
        if (!entry.waiters.empty())
            soonest
                = std::min(soonest.value_or(std::chrono::nanoseconds::max()), entry.inFlight.remainingTimeAsDuration());
    }
    if (soonest)
        m_expiry.start(std::chrono::ceil<std::chrono::milliseconds>(*soonest));
    else
        m_expiry.stop();
}

void VAuthCacheServer::answerAllWaiters()
{
    for (NonceCount& entry : m_nonceCounts) {
        while (!entry.waiters.empty())
            passOn(entry);
    }
}

void VAuthCacheServer::wipeAuthCache()
{
    s_entries.clear();
    answerAllWaiters();
    m_nonceCounts.clear();
}

bool VAuthCacheServer::process(
    const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& replyData)
{
    for (const auto& call : calls) {
        if (function == call.signature) {
            replyType = call.replyType;
            replyData = call.run(*this, data);
            return true;
        }
    }
    return RalkObject::process(function, data, replyType, replyData);
}

QByteArrayList VAuthCacheServer::functions()
{
    QByteArrayList list = RalkObject::functions();
    for (const auto& call : calls)
        list.append(QByteArray(call.replyType) + ' ' + call.signature);
    return list;
}

QByteArrayList VAuthCacheServer::interfaces()
{
    return RalkObject::interfaces() << "VAuthCacheServer";
}
