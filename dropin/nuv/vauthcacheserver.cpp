#include "dropin/nuv/vauthcacheserver.h"

#include "vylcore/datastream.h"

#include <algorithm>
#include <list>

namespace {

struct AuthInfoCache {
    QString host;
    QString realm;
    QString user;
    QString password;
    QString digestInfo;
};

constexpr size_t maxEntries = 16;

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
    { "void", "wipeAuthCache()", callWipe },
};

} // namespace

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

void VAuthCacheServer::wipeAuthCache()
{
    s_entries.clear();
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
