// Building and sending a request.
#include "nuv/http/http.h"

#include "dropin/vconfig.h"
#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "nuv/http/httptext.h"
#include "nuv/vprotocolmanager.h"
#include "vylcore/datastream.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace Nuv;

namespace {

constexpr const char* methodNames[] = { "GET", "PUT", "POST", "HEAD", "DELETE" };
constexpr char defaultAccept[] = "text/*, image/jpeg, image/png, image/*, */*";

// Every line goes through here, so no value can break its line. What is empty is left out.
class HeaderBuilder {
public:
    void addLine(const QByteArray& line)
    {
        if (const QByteArray clean = Http::withoutControls(line).trimmed(); !clean.isEmpty())
            m_text += clean + "\r\n";
    }

    void add(const char* name, const QByteArray& value)
    {
        if (!value.isEmpty())
            addLine(name + (": " + value));
    }

    QByteArray finish() const { return m_text + "\r\n"; }

private:
    QByteArray m_text;
};

bool warnsOnLeavingSecureMode()
{
    VConfig config(u"cryptodefaults"_s, true, false);
    config.setGroup(u"Warnings"_s);
    return config.readBoolEntry(u"OnLeave"_s, true);
}

} // namespace

bool HTTPProtocol::http_open()
{
    m_exchange = Exchange();
    if (!checkCacheEntry())
        return false;
    if (m_exchange.cachedRead)
        return true;

    m_session.errorPage = metaData(u"errorPage"_s) != "false"_L1;
    m_session.resumeOffset = std::max<qint64>(metaData(u"resume"_s).toLongLong(), 0);
    // The cookie service may wait for the user, and neither a nonce count nor a connection must wait with it: a
    // server drops a connection that stays idle, and one that has never carried a request is not tried again.
    const QByteArrayList cookies = cookieLines();
    http_checkConnection();
    m_exchange.reusedConnection = m_stream.isOpen();
    if ((!m_stream.isOpen() && !http_openConnection()) || !collectBody())
        return false;

    prepareLogins();
    countNonceUse();
    // In one piece, or the body could wait for a delayed acknowledgement of the header.
    if (!sendRequest(requestHeader(cookies) + m_session.postData.value_or(QByteArray())))
        return false;
    infoMessage(i18n("<b>%1</b> contacted. Waiting for reply...").arg(m_req.host.toHtmlEscaped()));
    return true;
}

// The job gives its data only once, so repeats of the request send this copy.
bool HTTPProtocol::collectBody()
{
    if ((m_req.method != Method::Put && m_req.method != Method::Post) || m_session.postData)
        return true;
    QByteArray& body = m_session.postData.emplace();
    QByteArray block;
    do {
        dataReq();
        if (readData(block) < 0)
            return fail(ErrAborted, m_req.host);
        body += block;
    } while (!block.isEmpty());
    return true;
}

QByteArray HTTPProtocol::requestTarget() const
{
    QString target = m_req.url.encodedPathAndQuery(VURL::TrailingSlash::Keep, true);
    // Without user information, which no request target may carry (RFC 9112, 3.2.2).
    if (m_req.viaProxy) {
        VURL site;
        site.setProtocol(QString::fromLatin1(m_protocol));
        site.setHost(m_req.host);
        site.setPort(m_req.port);
        target.prepend(site.url());
    }
    return Http::escapeUnprintable(target.toUtf8());
}

QByteArray HTTPProtocol::requestHeader(const QByteArrayList& cookies)
{
    const Http::RequestSummary request { methodNames[static_cast<int>(m_req.method)], requestTarget(),
        m_session.postData.value_or(QByteArray()) };
    const QByteArray accept = metaData(u"accept"_s).toLatin1();

    HeaderBuilder header;
    header.addLine(request.method + ' ' + request.target + " HTTP/1.1");
    header.add("Connection", "Keep-Alive");
    header.add("User-Agent", userAgent());
    header.add("Referer", Http::refererValue(metaData(u"referrer"_s)));
    if (m_session.resumeOffset != 0)
        header.add("Range", "bytes=" + QByteArray::number(m_session.resumeOffset) + '-');
    if (m_req.cachePolicy == CacheControl::Reload) {
        header.add("Pragma", "no-cache");
        header.add("Cache-control", "no-cache");
    }
    if (m_exchange.cacheEntry) {
        header.add("If-None-Match", m_exchange.cacheEntry->header().etag);
        header.add("If-Modified-Since", m_exchange.cacheEntry->header().lastModified);
    }
    header.add("Accept", accept.isEmpty() ? defaultAccept : accept);
    header.add("Accept-Encoding", "x-gzip, gzip, identity");
    header.add("Accept-Charset", m_acceptCharset);
    header.add("Accept-Language", m_acceptLanguage);
    header.add("Host", hostValue());
    for (const QByteArray& line : cookies)
        header.addLine(line);
    if (m_req.method == Method::Post)
        header.addLine(metaData(u"content-type"_s).toLatin1());
    header.add("Authorization", m_session.login.authorization(request));
    if (m_req.viaProxy)
        header.add("Proxy-Authorization", m_proxyLogin.authorization(request));
    if (m_session.postData)
        header.add("Content-Length", QByteArray::number(request.body.size()));
    return header.finish();
}

QByteArray HTTPProtocol::userAgent() const
{
    if (!config()->readBoolEntry(u"SendUserAgent"_s, true))
        return {};
    QString agent = metaData(u"UserAgent"_s);
    if (agent.isEmpty())
        agent = VProtocolManager::defaultUserAgent(config()->readEntry(u"UserAgentKeys"_s, u"o"_s));
    return agent.toLatin1();
}

QByteArray HTTPProtocol::hostValue() const
{
    QByteArray value = m_req.host.toLatin1();
    if (value.contains(':'))
        value = '[' + value + ']';
    if (m_req.port != m_defaultPort)
        value += ':' + QByteArray::number(m_req.port);
    return value;
}

// Also settles what becomes of the cookies in the response.
QByteArrayList HTTPProtocol::cookieLines()
{
    const QString mode = metaData(u"cookies"_s).toLower();
    if (mode == "manual"_L1) {
        m_session.cookieMode = CookieMode::Manual;
        return { metaData(u"setcookies"_s).toLatin1() };
    }
    m_session.cookieMode = mode == "none"_L1 || !m_useCookieJar ? CookieMode::None : CookieMode::Automatic;
    if (m_session.cookieMode == CookieMode::None)
        return {};
    // Versioned cookies come one to a line.
    QByteArrayList lines = findCookies(Http::textWithoutPassword(m_req.url)).toLatin1().split('\n');
    lines.removeIf([](const QByteArray& line) { return !line.startsWith("Cookie:"); });
    return lines;
}

// The answer may have to wait until the user has decided on a cookie.
QString HTTPProtocol::findCookies(const QString& url)
{
    QByteArray replyType;
    QByteArray reply;
    QString line;
    if (!m_ipc.call("vcookiejar", "vcookiejar", "findCookies(QString)", pack(url), replyType, reply))
        vdWarning() << "Can't communicate with cookiejar!\n";
    else if (replyType == "QString")
        unpack(reply, line);
    else if (!replyType.isEmpty()) // An empty one only means that the program runs without a cookie service.
        vdError() << "Ralk function findCookies(...) returns " << replyType << ", expected QString\n";
    return line;
}

bool HTTPProtocol::sendRequest(const QByteArray& request)
{
    // A server that stops reading is as silent as one that stops sending.
    Http::Stream::Result result = Http::Stream::Result::Ok;
    while ((result = m_stream.write(request, std::chrono::seconds(m_readTimeout))) != Http::Stream::Result::Ok) {
        if (result == Http::Stream::Result::TimedOut)
            return fail(ErrServerTimeout, m_req.host);
        if (!m_exchange.reusedConnection)
            return fail(ErrConnectionBroken, m_req.host);
        m_exchange.reusedConnection = false;
        if (!http_openConnection())
            return false;
    }
    return true;
}

bool HTTPProtocol::checkSSL()
{
    if (metaData(u"ssl_activate_warnings"_s) != "TRUE"_L1 || metaData(u"ssl_was_in_use"_s) != "TRUE"_L1
        || !warnsOnLeavingSecureMode())
        return true;
    const MessageBoxResult answer = messageBox(MessageBoxType::WarningContinueCancel,
        i18n("You are about to leave secure mode. Transmissions will no longer be encrypted.\n"
             "This means that a third party could observe your data in transfer."),
        i18n("Security information"), i18n("Continue Loading"));
    return answer != MessageBoxResult::No || fail(ErrUserCanceled, u"ssl"_s);
}
