// Keeps the credentials that the user has typed, so that other slaves need not ask again. Slaves reach it as the IPC
// object "authcache"; whoever creates it gives it that id. The table belongs to the process and outlives the object.
#pragma once

#include "dropin/ralkobject.h"

#include <QStringList>

class VAuthCacheServer : public RalkObject {
    Q_OBJECT

public:
    // `host` is "name:port". Replaces the entry of the same host and realm, else the least recently used one of a full
    // table. A null user is ignored.
    void storeAuthCache(const QString& host, const QString& realm, const QString& user, const QString& password,
        const QString& digestInfo);
    // The user, the password and the digest text, or nothing. An empty realm finds the host's latest entry.
    QStringList searchAuthCache(const QString& host, const QString& realm);
    void wipeAuthCache();

    bool process(
        const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& replyData) override;
    QByteArrayList functions() override;
    QByteArrayList interfaces() override;
};
