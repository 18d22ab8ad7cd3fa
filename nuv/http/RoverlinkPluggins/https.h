// The handler for "https". There is no secure transport, so it refuses every request before anything is sent: only its
// settings and the cache-update command take effect. The steps behind http_open() are complete but never reached.
#pragma once

#include "nuv/http/RoverlinkPluggins/extern_md5.h"
#include "nuv/http/http.h"

class HTTPSProtocol : public HTTPProtocol {
public:
    explicit HTTPSProtocol(
        const QByteArray& protocol, const QByteArray& poolSocket = {}, const QByteArray& appSocket = {});

    void setHost(const QString& host, int port, const QString& user, const QString& password) override;
    void stat(const VURL& url) override;
    // The settings come from the environment and the application's file, not from the job.
    void reparseConfiguration() override;

protected:
    bool checkRequestURL(const VURL& url) override;
    bool http_open() override;

    void http_checkConnection() override;
    bool http_openConnection() override;

    bool tolerateUnsupportedChallenge(const QByteArrayList& headerValues) override;
    AuthResult getAuthorization() override;
    void saveAuthorization() override {} // Logins are never cached.

    void resetChecksum() override;
    void updateChecksum(QByteArrayView block) override;
    void verifyChecksum(const QByteArray& contentMD5) override;

private:
    static Dialect dialect();
    bool useCachedLogin();

    QByteArray m_noProxyFor;
    MD5Context m_md5 {};
};

namespace Nuv {

std::unique_ptr<SlaveBase> createHTTPSProtocolInstance();

} // namespace Nuv
