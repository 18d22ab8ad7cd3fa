#include "nuv/http/RoverlinkPluggins/https.h"

#include "dropin/vdebug.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "nuv/http/RoverlinkPluggins/httpshelpers.h"
#include "nuv/http/http_cache_cleaner.h"
#include "nuv/http/httptext.h"
#include "nuv/vprotocolmanager.h"
#include "vylcore/vextendedsocket.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace Nuv;

HTTPProtocol::Dialect HTTPSProtocol::dialect()
{
    return {
        .defaultLifetime = 60,
        .maxChunkSize = 256 * 1024,
        .defaultMimeType = "text/html",
        .keepsProxyConnections = true,
        .followsAnyLocation = true,
        .followsRefresh = false,
        .reportsNoContent = false,
        .correctsAudioTypes = false,
        .reportsIconType = true,
    };
}

HTTPSProtocol::HTTPSProtocol(
    const QByteArray& protocol, const QByteArray& /*poolSocket*/, const QByteArray& /*appSocket*/)
    : HTTPProtocol(protocol == "ftp" ? "ftp-proxy" : protocol, protocol, dialect())
{
    HTTPSProtocol::reparseConfiguration();
    if (usesCache())
        Http::cleanCache();
}

void HTTPSProtocol::reparseConfiguration()
{
    m_proxyLogin = {};
    setProxy(VProtocolManager::proxyFor(QString::fromLatin1(m_protocol)));
    m_noProxyFor = VProtocolManager::noProxyFor().toLatin1();
    m_useCache = VProtocolManager::useCache();
    if (m_useCache) {
        m_cacheDir = Http::defaultCacheDirectory();
        m_maxCacheAge = VProtocolManager::maxCacheAge();
    }
    readTimeouts();
    m_acceptLanguage = acceptedLanguages().toLatin1();
    m_acceptCharset = VGlobal::locale()->charset().toLatin1() + ";q=1.0, *;q=0.9, utf-8;q=0.8";
}

void HTTPSProtocol::setHost(const QString& host, int port, const QString& user, const QString& password)
{
    setTarget(host, port, user, password);
}

bool HTTPSProtocol::checkRequestURL(const VURL& /*url*/)
{
    return checkHost();
}

void HTTPSProtocol::stat(const VURL& url)
{
    if (!checkHost())
        return;
    beginRequest(Method::Head, url, CacheControl::Reload);
    if (!retrieveHeader(false))
        return;
    UDSEntry entry = fileEntry(url);
    if (const std::optional<qint64> size = m_exchange.response.contentLength)
        entry.append({ .field = UDSAtom::Size, .number = *size });
    statEntry(entry);
    finishRequest();
}

bool HTTPSProtocol::http_open()
{
    return fail(ErrUnsupportedProtocol, QString::fromLatin1(m_protocol));
}

void HTTPSProtocol::http_checkConnection()
{
    if (_revmatch(m_req.host.toLatin1().constData(), m_noProxyFor.constData()))
        m_req.viaProxy = false;
    HTTPProtocol::http_checkConnection();
}

// IPv4 only, and its errors name no port.
bool HTTPSProtocol::http_openConnection()
{
    http_closeConnection();
    VExtendedSocket socket(m_conn.host, m_conn.port,
        VExtendedSocket::restrictFamily | VExtendedSocket::allowInet | VExtendedSocket::ipv4Only);
    socket.setTimeout(m_conn.viaProxy ? m_proxyConnectTimeout : m_connectTimeout, 0);
    if (socket.lookup() != 0)
        return fail(m_conn.viaProxy ? ErrUnknownProxyHost : ErrUnknownHost, m_conn.host);
    announceConnecting();
    if (socket.connect() < 0) {
        if (socket.socketState() < VExtendedSocket::SockCreated && socket.status() == VExtendedSocket::IO_ConnectError)
            return fail(ErrCannotCreateSocket, m_req.host);
        return fail(ErrCannotConnect, m_conn.host);
    }
    openStream(socket.fd());
    socket.release();
    return true;
}

bool HTTPSProtocol::tolerateUnsupportedChallenge(const QByteArrayList& headerValues)
{
    const auto unknown = std::ranges::find_if_not(
        headerValues, [](const QByteArray& value) { return value.toUpper().startsWith("NTLM"); });
    if (unknown == headerValues.end())
        return true;
    vdWarning() << "Invalid Authorization type requested\n";
    vdWarning() << "buffer: " << Http::withoutControls(*unknown) << "\n";
    return fail(ErrUnsupportedAction, u"Unknown Authorization method: "_s + QString::fromLatin1(*unknown));
}

// There is no second try for a stale nonce, and no error page.
HTTPProtocol::AuthResult HTTPSProtocol::getAuthorization()
{
    const bool refused = m_session.responseCode == m_session.prevResponseCode;
    if (!refused && useCachedLogin())
        return AuthResult::Repeat;
    return (!refused || retryPrompt()) && promptForLogin() ? AuthResult::Repeat : AuthResult::Cancel;
}

// Credentials that have just been sent are of no use.
bool HTTPSProtocol::useCachedLogin()
{
    Http::Login& login = loginFor(m_session.responseCode);
    AuthInfo info = authInfoFor(m_session.responseCode);
    if (!checkCachedAuthentication(info) || (info.userName == login.user && info.password == login.password))
        return false;
    login.user = info.userName;
    login.password = info.password;
    return true;
}

void HTTPSProtocol::resetChecksum()
{
    MD5Init(&m_md5);
}

void HTTPSProtocol::updateChecksum(QByteArrayView block)
{
    MD5Update(&m_md5, block.data(), static_cast<unsigned>(block.size()));
}

// Decoding makes the padding of the header's value irrelevant.
void HTTPSProtocol::verifyChecksum(const QByteArray& contentMD5)
{
    MD5Digest digest;
    MD5Final(digest, &m_md5);
    if (QByteArray::fromBase64(contentMD5) == QByteArrayView(digest, sizeof digest))
        vdDebug() << "MD5 checksum present, and hey it matched what I calculated.\n";
    else
        vdDebug() << "MD5 checksum mismatch : got " << Http::escapeUnprintable(contentMD5) << "\n";
}

std::unique_ptr<SlaveBase> Nuv::createHTTPSProtocolInstance()
{
    return std::make_unique<HTTPSProtocol>("https");
}
