// A resource that documents load besides their own text, shared by URL through the memory cache.
// It lives while the cache keeps it, and after that while it has a client, a request or a `Ref`.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/domstring.h"
#include "mirel/loader/cachedobjectclient.h"

#include <QHash>
#include <QString>

#include <vector>

class QByteArray;

namespace mirel {

class Request;

class CachedObject {
public:
    enum Type { Image, StyleSheet, Script };
    enum Status {
        NotLoaded = 1,
        Loading = 3,
        Pinned = 4, // Never flushed.
        Cached = 5,
        TooLarge = 6, // Flushed as soon as nobody uses it.
    };
    static constexpr qint64 maxCacheableSize = 40960;

    virtual ~CachedObject() = default;
    Q_DISABLE_COPY_MOVE(CachedObject)

    // Registers a client, once, and tells it at once if the resource is already there.
    void ref(CachedObjectClient* client);
    void deref(CachedObjectClient* client);
    // For `Ref`: keeps the object alive without being told anything.
    void ref() { ++m_holders; }
    void deref();

    const DOM::DOMString& url() const { return m_url; }
    Type type() const { return m_type; }
    Status status() const { return m_status; }
    bool isLoaded() const { return m_status >= Pinned; } // Also after a failure.
    // The fetch failed. The object stays for a page that comes back from the history; other pages try again.
    bool fetchFailed() const { return m_fetchFailed; }
    void setFetchFailed() { m_fetchFailed = true; }
    qint64 size() const { return m_size; }
    bool reload() const { return m_reload; }
    QString accept() const { return m_accept; }
    void setAccept(const QString& accept) { m_accept = accept; }
    void setExpireDate(int date);

    // For the cache and the loader.
    bool canDelete() const { return hasNoUsers() && !m_request; }
    bool hasNoUsers() const { return m_clients.isEmpty() && m_holders == 0; }
    void setFree(bool free) { m_free = free; }
    Request* request() const { return m_request; }
    void setRequest(Request* request);
    virtual void data(const QByteArray& allBytesSoFar, bool eof) = 0;
    // The load failed, after the bytes that came before it did.
    virtual void error(int code, const QString& text, const QByteArray& bytesSoFar) = 0;
    // The charset that the reply names, given before its last data.
    virtual void setResponseCharset(const QString& /* charset */) {}
    void finish();

protected:
    CachedObject(const DOM::DOMString& url, Type type, Status status, bool reload, int expireDate);

    virtual void clientAdded(CachedObjectClient* client) = 0;
    virtual void lastClientLeft() {}
    virtual void loadGivenUp() {}

    bool hasClient(CachedObjectClient* client) const { return m_clients.contains(client); }
    bool hasClients() const { return !m_clients.isEmpty(); }
    // Once loaded, an object that grows or shrinks is kept or let go for what it holds now.
    void setSize(qint64 size);

    // In the order of registration. A callback may add and remove clients, and drop the object.
    template<typename Callback>
    void forEachClient(Callback callback)
    {
        const Ref self(this);
        for (const auto& [serial, client] : clientsSnapshot()) {
            if (m_clients.value(client) == serial)
                callback(client);
        }
    }

private:
    std::vector<std::pair<quint64, CachedObjectClient*>> clientsSnapshot() const;
    void deleteIfUnused();
    Status sizeStatus() const { return m_size > maxCacheableSize ? TooLarge : Cached; }

    QHash<CachedObjectClient*, quint64> m_clients; // With the serial number of the registration.
    quint64 m_lastSerial = 0;
    int m_holders = 0;
    DOM::DOMString m_url;
    QString m_accept;
    Request* m_request = nullptr;
    Type m_type;
    Status m_status;
    qint64 m_size = 0;
    int m_expireDate;
    bool m_free = false;
    bool m_fetchFailed = false;
    bool m_reload;
};

} // namespace mirel
