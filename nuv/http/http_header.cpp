// Receiving the header of a response and acting on it.
#include "nuv/http/http.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "nuv/http/httptext.h"
#include "vylcore/datastream.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using namespace Nuv;
using Http::StatusClass;
using Http::Stream;

namespace {

constexpr int maxInterimResponses = 20;

} // namespace

HTTPProtocol::HeaderResult HTTPProtocol::readHeader()
{
    if (m_exchange.cachedRead)
        return readCachedHeader();
    const HeaderResult received = receiveHeader();
    releaseNonceCounts();
    if (received != HeaderResult::BodyFollows || !m_stream.isOpen())
        return received;

    noteStatus();
    const int code = m_session.responseCode;
    if (isChallenge(code)) {
        if (const HeaderResult result = answerChallenge(); result != HeaderResult::BodyFollows)
            return result;
    }
    if (code == Http::NotModified && m_exchange.cacheEntry)
        return serveRevalidatedEntry();

    if (!checkStatus() || !followLocation())
        return HeaderResult::Failed;
    reportResponse();
    // An entry that is to be replaced stays until its successor is whole.
    if (!m_exchange.cachedWrite)
        dropSupersededEntry();
    return HeaderResult::BodyFollows;
}

HTTPProtocol::HeaderResult HTTPProtocol::receiveHeader()
{
    const std::chrono::seconds timeout(m_responseTimeout);
    if (const Stream::Result result = m_stream.waitForData(timeout); result != Stream::Result::Ok)
        return handleSilence(result);

    Http::Response& response = m_exchange.response;
    for (int skipped = 0; skipped <= maxInterimResponses; ++skipped) {
        response = {};
        response.mimeType = m_dialect.defaultMimeType;
        const bool reused = m_exchange.reusedConnection;
        const Stream::Result result = response.read(m_stream, timeout, reused);
        // Bytes without a status line on a used connection are left over from the reply before, which was longer
        // than it said; the reply to this request may lie anywhere behind them, also behind more of them than a
        // header may hold, or the server may have hung up behind them as it may on an idle connection. The server
        // has had this request, so only one that changes nothing there is sent again.
        const bool leftover = reused && !response.hasStatusLine;
        if (result != Stream::Result::Ok && !(leftover && result != Stream::Result::TimedOut)) {
            failToReceive(result);
            return HeaderResult::Failed;
        }
        if (leftover) {
            http_closeConnection();
            if (m_req.method == Method::Get || m_req.method == Method::Head)
                return HeaderResult::Repeat;
            fail(ErrConnectionBroken, m_req.host);
            return HeaderResult::Failed;
        }
        handOverCookies();
        if (response.statusClass() != StatusClass::Informational)
            return HeaderResult::BodyFollows;
    }
    fail(ErrConnectionBroken, m_req.host);
    return HeaderResult::Failed;
}

void HTTPProtocol::failToReceive(Stream::Result result)
{
    if (result == Stream::Result::TooLong)
        fail(ErrSlaveMessage, i18n("The header of the reply from host\n%1\nis too large").arg(m_req.host));
    else
        fail(result == Stream::Result::TimedOut ? ErrServerTimeout : ErrConnectionBroken, m_req.host);
}

// Not one byte of a response has come.
HTTPProtocol::HeaderResult HTTPProtocol::handleSilence(Stream::Result result)
{
    http_closeConnection();
    if (result != Stream::Result::TimedOut) {
        // The server was free to close a connection that it took for idle.
        if (m_exchange.reusedConnection)
            return HeaderResult::Repeat;
        // Some servers hang up on a method that they do not know.
        if (m_req.method == Method::Head) {
            mimeType(u"text/html"_s);
            return HeaderResult::BodyFollows;
        }
    }
    fail(result == Stream::Result::TimedOut ? ErrServerTimeout : ErrConnectionBroken, m_req.host);
    return HeaderResult::Failed;
}

void HTTPProtocol::noteStatus()
{
    Http::Response& response = m_exchange.response;
    if (response.persistence == Http::Persistence::Unspecified)
        m_keepAlive = response.isHttp11 && (!m_req.viaProxy || m_dialect.keepsProxyConnections);
    else
        m_keepAlive = response.persistence == Http::Persistence::KeepAlive;

    if (response.code == Http::NotModified || response.code == Http::NoContent) {
        response.chunked = false;
        response.contentLength = 0;
    }
    if (!m_dialect.followsRefresh)
        response.refresh.reset();
    m_exchange.expireDate = response.expireDate(QDateTime::currentSecsSinceEpoch(), m_dialect.defaultLifetime);
    m_exchange.supersedesEntry = supersedesEntry();

    const int previous = m_session.prevResponseCode = m_session.responseCode;
    m_session.responseCode = response.code;
    const bool passed = response.statusClass() < StatusClass::ClientError || isChallenge(response.code);
    if (isChallenge(previous) && previous != response.code && passed)
        saveAuthorization();

    for (const QByteArray& warning : response.warnings)
        infoMessage(QString::fromLatin1(warning).toHtmlEscaped());
}

void HTTPProtocol::handOverCookies()
{
    const QByteArray& cookies = m_exchange.response.cookies;
    if (cookies.isEmpty())
        return;
    if (m_session.cookieMode == CookieMode::Automatic)
        addCookies(Http::textWithoutPassword(m_req.url), cookies);
    else if (m_session.cookieMode == CookieMode::Manual)
        setMetaData(u"setcookies"_s, QString::fromLatin1(cookies));
}

void HTTPProtocol::addCookies(const QString& url, const QByteArray& cookieText)
{
    if (!m_ipc.send("vcookiejar", "vcookiejar", "addCookies(QString,QCString,long int)",
            pack(url, CString { cookieText }, m_session.windowId)))
        vdWarning() << "Can't communicate with cookiejar!\n";
}

bool HTTPProtocol::checkStatus()
{
    const Http::Response& response = m_exchange.response;
    if (response.code == Http::NoContent && m_dialect.reportsNoContent)
        return fail(ErrNoContent, i18n("Data have been successfully sent."));

    const bool serverError = response.statusClass() == StatusClass::ServerError && m_req.method != Method::Head;
    if (!serverError && response.statusClass() != StatusClass::ClientError)
        return true;
    if (!m_session.errorPage)
        return fail(serverError ? ErrInternalServer : ErrDoesNotExist, Http::textWithoutPassword(m_req.url));
    errorPage();
    return true;
}

// The job does the following, as a GET unless the status asks for the same method and body again.
bool HTTPProtocol::followLocation()
{
    const Http::Response& response = m_exchange.response;
    if (response.location.isEmpty()
        || (response.statusClass() != StatusClass::Redirection && !m_dialect.followsAnyLocation))
        return true;
    VURL target = Http::resolveReference(m_req.url, response.location);
    if (target.isMalformed() || target.isLocalFile())
        return fail(ErrMalformedUrl, Http::textWithoutPassword(target));
    // The place in the page that was asked for goes along, unless the server names another.
    if (!target.hasRef())
        target.setRef(m_req.url.ref());
    redirection(target);
    if (response.code == Http::TemporaryRedirect || response.code == Http::PermanentRedirect)
        setMetaData(u"redirect-repeats-method"_s, u"true"_s);
    m_exchange.redirected = true;
    return true;
}

void HTTPProtocol::reportResponse()
{
    const auto report = [this](const QString& key, const QByteArray& value) {
        if (!value.isEmpty())
            setMetaData(key, QString::fromLatin1(value));
    };
    Http::Response& response = m_exchange.response;
    response.keepArchivesCompressed(m_req.url.path());
    response.correctMimeType(m_req.url.path(), m_dialect.correctsAudioTypes);

    if (m_session.resumeOffset != 0 && response.code == Http::PartialContent && response.acceptsRanges)
        canResume();
    report(u"http-refresh"_s, Http::escapeBeyondAscii(response.refresh.value_or(QByteArray())));
    report(u"charset"_s, response.charset);
    report(u"content-disposition"_s, response.fileName);
    const bool isHead = m_req.method == Method::Head;
    if (!m_exchange.redirected && (isHead || !response.mimeType.isEmpty())
        && (m_dialect.reportsIconType || m_req.url.fileName() != "favicon.ico"_L1))
        mimeType(QString::fromLatin1(response.mimeType));
    if (isHead)
        return;

    // A page behind a login is private unless the server has given the matter some thought.
    const bool isPrivate = m_session.login.challenge.scheme != Http::AuthScheme::None && !response.hasCacheDirective;
    // The cache keeps no request headers, so it cannot tell which request a varying reply was made for.
    const bool mayCache = response.statusAllowsCaching() && !response.forbidsCaching && !response.refresh
        && !m_exchange.redirected && !isPrivate && !response.variesBeyondEncoding();
    report(u"modified"_s, response.lastModified);
    if (!mayCache)
        report(u"no-cache"_s, "true");
    m_exchange.cachedWrite
        = mayCache && usesCache() && m_req.method == Method::Get && response.code != Http::PartialContent;
}
