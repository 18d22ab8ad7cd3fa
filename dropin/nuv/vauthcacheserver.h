// Keeps the credentials that the user has typed, so that other slaves need not ask again. Slaves reach it as the IPC
// object "authcache"; whoever creates it gives it that id. The table belongs to the process and outlives the object.
#pragma once

#include "dropin/ralkobject.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <list>
#include <optional>

class RalkClientTransaction;

class VAuthCacheServer : public RalkObject {
    Q_OBJECT

public:
    VAuthCacheServer();
    // Answers the slaves that wait for a nonce count.
    ~VAuthCacheServer() override;

    // `host` is "name:port". Replaces the entry of the same host and realm, else the least recently used one of a full
    // table. A null user is ignored.
    void storeAuthCache(const QString& host, const QString& realm, const QString& user, const QString& password,
        const QString& digestInfo);
    // The user, the password and the digest text, or nothing. An empty realm finds the host's latest entry.
    QStringList searchAuthCache(const QString& host, const QString& realm);
    // The nonce count for the next request with a Digest nonce of the host: one above both the last one handed out
    // and `last`, the caller's own, so that slaves sharing a nonce never send one count twice (RFC 7616, 3.4). A
    // server refuses a count below one that it has seen, so the request with the count goes before the next one is
    // handed out: until its sender reports the answer, or a second has passed, a slave that asks waits for its reply.
    // Nothing is returned while it waits; a direct call gets its count at once.
    std::optional<quint32> takeNonceCount(const QString& host, const QString& nonce, quint32 last);
    // The request with the count has been answered. Later reports for a count are ignored.
    void releaseNonceCount(const QString& host, const QString& nonce, quint32 count);
    // Forgets the nonce counts too.
    void wipeAuthCache();

    bool process(
        const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& replyData) override;
    QByteArrayList functions() override;
    QByteArrayList interfaces() override;

private:
    struct Waiter {
        RalkClientTransaction* transaction;
        quint32 last;
    };

    struct NonceCount {
        QString host;
        QString nonce;
        quint32 count = 0;
        QDeadlineTimer inFlight; // Expired when no request with the count is on its way.
        std::deque<Waiter> waiters;
    };

    NonceCount& nonceCount(const QString& host, const QString& nonce);
    quint32 grant(NonceCount& entry, quint32 last);
    void passOn(NonceCount& entry);
    void passOnExpired();
    void scheduleExpiry();
    void answerAllWaiters();

    std::list<NonceCount> m_nonceCounts; // The most recently used comes first.
    QTimer m_expiry;
};
