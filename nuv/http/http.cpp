// The handler's commands and settings, and the course of a request.
#include "nuv/http/http.h"

#include "dropin/backgroundservice.h"
#include "dropin/vconfig.h"
#include "dropin/vdebug.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "nuv/http/http_cache_cleaner.h"
#include "nuv/http/httptext.h"
#include "nuv/vprotocolmanager.h"
#include "vylcore/datastream.h"

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Nuv;

namespace {

constexpr quint16 httpPort = 80;
constexpr quint16 ftpPort = 21;
constexpr int defaultMaxCacheAge = 14 * 24 * 60 * 60;
constexpr int defaultMaxBodySize = 128 * 1024; // Kilobytes; no real page comes near it.

quint16 defaultPortOf(const QByteArray& protocol)
{
    return protocol == "ftp" ? ftpPort : httpPort;
}

bool cookiesAreEnabled()
{
    VConfig config(u"vcookiejarrc"_s, true, false);
    config.setGroup(u"Cookie Policy"_s);
    return config.readBoolEntry(u"Cookies"_s, true);
}

} // namespace

HTTPProtocol::HTTPProtocol(const QByteArray& slaveName, const QByteArray& protocol, const Dialect& dialect)
    : SlaveBase(slaveName)
    , m_dialect(dialect)
    , m_protocol(protocol)
    , m_defaultPort(defaultPortOf(protocol))
{
    if (!m_ipc.attach())
        vdDebug() << "Can't connect with Ralk server.\n";
}

HTTPProtocol::HTTPProtocol(
    const QByteArray& protocol, const QByteArray& /*poolSocket*/, const QByteArray& /*appSocket*/)
    : HTTPProtocol(protocol, protocol, Dialect())
{
    HTTPProtocol::reparseConfiguration();
    setMultipleAuthCaching(true);
    Http::cleanCache();
}

QString HTTPProtocol::acceptedLanguages()
{
    QStringList languages = VGlobal::locale()->languageList();
    if (languages.contains("en"_L1))
        languages.removeAll("C"_L1);
    std::replace(languages.begin(), languages.end(), u"C"_s, u"en"_s);
    return languages.join(", "_L1);
}

void HTTPProtocol::reparseConfiguration()
{
    m_proxyLogin.challenge = {};
    m_acceptLanguage = acceptedLanguages().toLatin1();
    m_acceptCharset = VGlobal::locale()->charset().toLatin1() + ", utf-8, *";
    m_defaultPort = defaultPortOf(m_protocol);
    m_useCookieJar = cookiesAreEnabled();
    if (m_useCookieJar && !m_ipc.isApplicationRegistered("vcookiejar"))
        BackgroundService::startServiceByDesktopName(u"vcookiejar"_s);
}

void HTTPProtocol::setHost(const QString& host, int port, const QString& user, const QString& password)
{
    setTarget(host, port, user, password);
    setProxy(metaData(u"UseProxy"_s));
    m_useCache = config()->readBoolEntry(u"UseCache"_s, true);
    m_cacheDir = config()->readEntry(u"CacheDir"_s);
    if (m_cacheDir.isEmpty())
        m_cacheDir = Http::defaultCacheDirectory();
    m_maxCacheAge = config()->readNumEntry(u"MaxCacheAge"_s, defaultMaxCacheAge);
    m_maxBodySize = qint64(config()->readNumEntry(u"MaxBodySize"_s, defaultMaxBodySize)) * 1024;
    readTimeouts();
}

void HTTPProtocol::setTarget(const QString& host, int port, const QString& user, const QString& password)
{
    m_req.host = host;
    m_req.port = port != 0 ? static_cast<quint16>(port) : m_defaultPort;
    m_req.user = user;
    m_req.password = password;
}

void HTTPProtocol::setProxy(const QString& urlText)
{
    VURL url = VProtocolManager::proxyURL(urlText);
    m_useProxy = url.isValid() && url.hasHost();
    if (url.port() == 0)
        url.setPort(httpPort);
    // The login that answered the proxy's last challenge goes on answering it, also when the user gave it in the
    // dialog in place of the one in the settings; without one, the settings' credentials or the cache give it.
    if (url == m_proxyUrl && m_proxyLogin.hasCredentials())
        return;
    m_proxyLogin = {};
    m_proxyLogin.user = url.user();
    m_proxyLogin.password = url.pass();
    m_proxyUrl = url;
}

void HTTPProtocol::readTimeouts()
{
    m_proxyConnectTimeout = proxyConnectTimeout();
    m_connectTimeout = connectTimeout();
    m_responseTimeout = responseTimeout();
    m_readTimeout = readTimeout();
}

bool HTTPProtocol::checkHost()
{
    return !m_req.host.isEmpty() || fail(ErrUnknownHost, i18n("No host specified!"));
}

bool HTTPProtocol::checkRequestURL(const VURL& url)
{
    if (!checkHost())
        return false;
    // What ends or splits an authority would make the Host line name another server than the request line.
    if (std::ranges::any_of(m_req.host, [](QChar c) { return Http::isControl(c) || u" /?#@\\[]"_s.contains(c); }))
        return fail(ErrMalformedUrl, Http::textWithoutPassword(url));
    if (const QByteArray protocol = url.protocol().toLatin1(); protocol != m_protocol) {
        const bool usesDefaultPort = m_req.port == m_defaultPort;
        m_protocol = protocol;
        reparseConfiguration();
        if (usesDefaultPort)
            m_req.port = m_defaultPort;
    }
    return true;
}

void HTTPProtocol::beginRequest(Method method, const VURL& url, CacheControl cachePolicy)
{
    m_req.method = method;
    m_req.url = url;
    // What the server serves is what the login's space and the cookies' paths are matched against.
    m_req.url.removeDotSegments();
    m_req.cachePolicy = cachePolicy;
    m_req.viaProxy = m_useProxy;
}

void HTTPProtocol::get(const VURL& url)
{
    if (!checkRequestURL(url))
        return;
    beginRequest(Method::Get, url, parseCacheControl(metaData(u"cache"_s)));
    m_req.user = url.user();
    m_req.password = url.pass();
    retrieveContent(true);
}

void HTTPProtocol::post(const VURL& url)
{
    if (!checkRequestURL(url))
        return;
    beginRequest(Method::Post, url, CacheControl::Reload);
    retrieveContent(false);
}

void HTTPProtocol::put(const VURL& url, int /*permissions*/, bool /*overwrite*/, bool /*resume*/)
{
    if (!checkRequestURL(url))
        return;
    beginRequest(Method::Put, url, CacheControl::Reload);
    retrieveContent(false);
}

void HTTPProtocol::mimetype(const VURL& url)
{
    if (!checkRequestURL(url))
        return;
    beginRequest(Method::Head, url, CacheControl::Cache);
    retrieveHeader(true);
}

void HTTPProtocol::stat(const VURL& url)
{
    if (!checkHost())
        return;
    statEntry(fileEntry(url));
    finished();
}

UDSEntry HTTPProtocol::fileEntry(const VURL& url) const
{
    return {
        { .field = UDSAtom::Name, .string = url.fileName(true) },
        { .field = UDSAtom::FileType, .number = S_IFREG },
        { .field = UDSAtom::Access, .number = S_IRUSR | S_IRGRP | S_IROTH },
    };
}

void HTTPProtocol::special(const QByteArray& arguments)
{
    VDataStream stream(arguments);
    SpecialCommand command {};
    VURL url;
    stream >> command >> url;
    switch (command) {
    case SpecialCommand::Post:
        return post(url);
    case SpecialCommand::UpdateCache: {
        bool noCache = false;
        qint32 expireDate = 0;
        stream >> noCache >> expireDate;
        return cache_update(url, noCache, expireDate);
    }
    }
    qFatal("Unknown special command %d", static_cast<int>(command));
}

void HTTPProtocol::buildURL()
{
    VURL url;
    url.setProtocol(QString::fromLatin1(m_protocol));
    url.setUser(m_req.user);
    url.setPass(m_req.password);
    url.setHost(m_req.host);
    url.setPort(m_req.port);
    url.setPath(m_req.url.path());
    url.setQuery(m_req.url.query());
    m_req.url = url;
}

void HTTPProtocol::retrieveContent(bool checkSecurity)
{
    if (retrieveHeader(false) && (!checkSecurity || checkSSL()) && readBody())
        finishRequest();
}

bool HTTPProtocol::retrieveHeader(bool closeAfter)
{
    resetSessionSettings();
    HeaderResult result = HeaderResult::Repeat;
    while (result == HeaderResult::Repeat)
        result = http_open() ? readHeader() : HeaderResult::Failed;
    if (result == HeaderResult::Failed)
        return false;
    if (closeAfter)
        finishRequest();
    return true;
}

void HTTPProtocol::resetSessionSettings()
{
    m_session = Session();
    m_session.windowId = metaData(u"window-id"_s).toInt();
    m_session.login.user = m_req.user;
    m_session.login.password = m_req.password;
}

void HTTPProtocol::finishRequest()
{
    http_close();
    finished();
}

bool HTTPProtocol::fail(int code, const QString& text)
{
    releaseNonceCounts();
    m_keepAlive = false;
    http_close();
    // An error discards the metadata, and with it the cookies that the job is to get.
    if (m_session.cookieMode == CookieMode::Manual)
        sendMetaData();
    error(code, text);
    return false;
}

std::unique_ptr<SlaveBase> Nuv::createHTTPProtocolInstance()
{
    return std::make_unique<HTTPProtocol>("http");
}
