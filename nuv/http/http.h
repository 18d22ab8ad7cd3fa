// The protocol handler that speaks HTTP/1.1. It serves one request at a time and keeps its connection between requests
// when the server allows that. The body is spread over http.cpp (commands, settings) and one http_*.cpp per concern.
//
// A step that returns false has ended the request with an error.
#pragma once

#include "dropin/ralkclient.h"
#include "nuv/cachecontrol.h"
#include "nuv/http/httpauth.h"
#include "nuv/http/httpbodyreader.h"
#include "nuv/http/httpcache.h"
#include "nuv/http/httpresponse.h"
#include "nuv/http/httpstream.h"
#include "nuv/slavebase.h"
#include "vylcore/vmd5.h"
#include "vylcore/vurl.h"

#include <limits>
#include <memory>
#include <optional>

class HTTPProtocol : public Nuv::SlaveBase {
public:
    explicit HTTPProtocol(
        const QByteArray& protocol, const QByteArray& poolSocket = {}, const QByteArray& appSocket = {});

    void setHost(const QString& host, int port, const QString& user, const QString& password) override;
    void get(const VURL& url) override;
    void put(const VURL& url, int permissions, bool overwrite, bool resume) override;
    void stat(const VURL& url) override;
    void mimetype(const VURL& url) override;
    void special(const QByteArray& arguments) override;
    void slave_status() override;
    void reparseConfiguration() override;

    void post(const VURL& url);
    // Deletes the URL's cache entry, or gives it another expiry date.
    void cache_update(const VURL& url, bool noCache, qint64 expireDate);
    void closeConnection() { http_closeConnection(); }

protected:
    // The details in which a kindred handler may read responses differently.
    struct Dialect {
        qint64 defaultLifetime = 10; // Seconds, for a response that names no expiry.
        qint64 maxChunkSize = std::numeric_limits<qint64>::max();
        const char* defaultMimeType = ""; // Without one, the type is guessed from the body.
        bool keepsProxyConnections = false; // Even if the proxy does not say "Keep-Alive".
        bool followsAnyLocation = false;
        bool followsRefresh = true;
        bool reportsNoContent = true;
        bool correctsAudioTypes = true;
        bool reportsIconType = false;
    };

    enum class Method { Get, Put, Post, Head, Delete };
    enum class CookieMode { Automatic, Manual, None };
    enum class HeaderResult { BodyFollows, Repeat, Failed };
    enum class AuthResult { Repeat, ShowPage, Cancel };
    enum class BodyResult { Whole, Broken, TimedOut, TooLarge };

    // Whom a connection leads to. One to the proxy serves every host and user.
    struct ConnectionState {
        QString host;
        quint16 port = 0;
        QString user;
        QString password;
        bool viaProxy = false;

        bool operator==(const ConnectionState&) const = default;
    };

    struct RequestInfo {
        QString host;
        quint16 port = 0;
        QString user; // As the request came; m_session.login has what is sent.
        QString password;
        bool viaProxy = false;
        VURL url;
        Method method = Method::Get;
        Nuv::CacheControl cachePolicy = Nuv::CacheControl::Verify;
    };

    // What lasts through all the exchanges of one request.
    struct Session {
        qint32 windowId = 0;
        qint64 resumeOffset = 0;
        CookieMode cookieMode = CookieMode::Automatic;
        bool errorPage = true; // Error statuses are delivered as pages.
        std::optional<QByteArray> postData;
        Http::Login login;
        int responseCode = Http::NoStatus;
        int prevResponseCode = Http::NoStatus;
        int repeatsWithoutPrompt = 0;
        bool mayRevalidate = true;
    };

    // A Digest nonce count that a request holds until it is answered.
    struct CountedNonce {
        VURL url; // Of the server or the proxy.
        QString nonce;
        quint32 count = 0;
    };

    // One request on the wire, or one look into the cache, and its response.
    struct Exchange {
        Http::Response response;
        bool reusedConnection = false;
        std::unique_ptr<Http::CacheEntry> cacheEntry; // To be served or, unless cachedRead, revalidated.
        bool cachedRead = false;
        bool cachedWrite = false;
        bool supersedesEntry = false; // The entry on disk must go, unless this response takes its place.
        bool redirected = false;
        qint64 expireDate = 0;
        QList<CountedNonce> countedNonces;
    };

    // Reads no settings and starts no cleaner.
    HTTPProtocol(const QByteArray& slaveName, const QByteArray& protocol, const Dialect& dialect);

    // http.cpp
    static QString acceptedLanguages();
    void setTarget(const QString& host, int port, const QString& user, const QString& password);
    void setProxy(const QString& urlText);
    void readTimeouts();
    bool checkHost();
    virtual bool checkRequestURL(const VURL& url);
    void beginRequest(Method method, const VURL& url, Nuv::CacheControl cachePolicy);
    void retrieveContent(bool checkSecurity);
    bool retrieveHeader(bool closeAfter);
    void resetSessionSettings();
    Nuv::UDSEntry fileEntry(const VURL& url) const;
    void buildURL();
    void finishRequest();
    // Closes the connection too. Returns false, for the caller to pass on.
    bool fail(int code, const QString& text);

    // http_connection.cpp
    virtual void http_checkConnection();
    virtual bool http_openConnection();
    void announceConnecting();
    void openStream(int socket);
    void http_close();
    void http_closeConnection();
    // False when the rest of a body that was not waited for has not come yet.
    bool takeRestOfBody();

    // http_request.cpp
    virtual bool http_open();
    bool collectBody();
    QByteArray requestTarget() const;
    QByteArray requestHeader(const QByteArrayList& cookies);
    QByteArray userAgent() const;
    QByteArray hostValue() const;
    QByteArrayList cookieLines();
    QString findCookies(const QString& url);
    bool sendRequest(const QByteArray& request);
    bool checkSSL();

    // http_header.cpp
    HeaderResult readHeader();
    HeaderResult receiveHeader();
    void failToReceive(Http::Stream::Result result);
    HeaderResult handleSilence(Http::Stream::Result result);
    void noteStatus();
    void handOverCookies();
    void addCookies(const QString& url, const QByteArray& cookieText);
    bool checkStatus();
    bool followLocation();
    void reportResponse();

    // http_authorization.cpp
    bool isChallenge(int code) const;
    Http::Login& loginFor(int code);
    Nuv::AuthInfo authInfoFor(int code);
    void prepareLogins();
    void countNonceUse();
    void releaseNonceCounts();
    std::optional<Nuv::AuthInfo> findCachedLogin(const VURL& url, const Http::Login& given, const QString& realm = {});
    HeaderResult answerChallenge();
    virtual bool tolerateUnsupportedChallenge(const QByteArrayList& headerValues);
    virtual AuthResult getAuthorization();
    bool loginWithoutPrompt();
    bool takeCachedLogin(const VURL& url, Http::Login& login, const Http::Login& given);
    bool retryWithCachedLogin();
    bool retryPrompt();
    bool promptForLogin();
    virtual void saveAuthorization();

    // http_body.cpp
    bool readBody();
    BodyResult sendCachedBody();
    BodyResult sendNetworkBody();
    virtual void resetChecksum();
    virtual void updateChecksum(QByteArrayView block);
    virtual void verifyChecksum(const QByteArray& contentMD5);

    // http_caching.cpp
    bool usesCache() const { return m_useCache && !m_cacheDir.isEmpty(); }
    Http::CacheKey cacheKey() const { return { m_cacheDir, m_req.url }; }
    bool checkCacheEntry();
    bool mustRevalidate(const Http::CacheHeader& header) const;
    HeaderResult readCachedHeader();
    HeaderResult serveRevalidatedEntry();
    bool supersedesEntry() const;
    void dropSupersededEntry();
    std::unique_ptr<Http::CacheWriter> createCacheEntry() const;

    const Dialect m_dialect;
    QByteArray m_protocol;
    quint16 m_defaultPort = 0;
    QByteArray m_acceptLanguage;
    QByteArray m_acceptCharset;
    bool m_useCookieJar = true;
    int m_proxyConnectTimeout = 0; // Seconds.
    int m_connectTimeout = 0;
    int m_responseTimeout = 0;
    int m_readTimeout = 0; // The longest pause within a body.

    bool m_useCache = false;
    QString m_cacheDir;
    qint64 m_maxCacheAge = 0; // Seconds; 0 is no limit.
    // Bytes, as the job gets them. Past it a request fails, for a megabyte of gzip can inflate to a gigabyte.
    qint64 m_maxBodySize = std::numeric_limits<qint64>::max();

    bool m_useProxy = false;
    VURL m_proxyUrl;
    Http::Login m_proxyLogin;

    Http::Stream m_stream;
    ConnectionState m_conn;
    bool m_keepAlive = false;
    // The end of a body that the job did not wait for, to be taken off the connection before it is used again.
    std::optional<Http::BodyReader> m_unfinishedBody;

    RequestInfo m_req;
    Session m_session;
    Exchange m_exchange;

private:
    class BodyDelivery;

    RalkClient m_ipc;
    VMD5 m_checksum;
};

namespace Nuv {

std::unique_ptr<SlaveBase> createHTTPProtocolInstance();

} // namespace Nuv
