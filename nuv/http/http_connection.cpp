// Opening, reusing and closing the handler's connection.
#include "nuv/http/http.h"

#include "dropin/vlocale.h"
#include "vylcore/vextendedsocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;
using namespace Nuv;

namespace {

void disableNagleDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

// Keeps the open connection only if the next request goes to the same place and nothing of the
// last reply is left in it. Behind a proxy the request's own host plays no part, so requests for
// different hosts share one connection. On a direct one, a change of user or password is enough to
// close it.
void HTTPProtocol::http_checkConnection()
{
    const ConnectionState wanted = m_req.viaProxy
        ? ConnectionState { m_proxyUrl.host(), m_proxyUrl.port(), {}, {}, true }
        : ConnectionState { m_req.host, m_req.port, m_req.user, m_req.password, false };
    // The old body is read out before the stream is asked whether it is idle, as its bytes would
    // otherwise still lie in the way.
    if (wanted != m_conn || !takeRestOfBody() || !m_stream.isIdle())
        http_closeConnection();
    // http_openConnection takes host, port and timeout from here.
    m_conn = wanted;
}

bool HTTPProtocol::http_openConnection()
{
    http_closeConnection();
    VExtendedSocket socket;
    socket.setAddress(m_conn.host, m_conn.port);
    socket.setTimeout(m_conn.viaProxy ? m_proxyConnectTimeout : m_connectTimeout, 0);
    if (m_conn.viaProxy)
        announceConnecting();

    if (socket.connect() < 0) {
        if (socket.status() == VExtendedSocket::LookupFailure)
            return fail(m_conn.viaProxy ? ErrUnknownProxyHost : ErrUnknownHost, m_conn.host);
        if (!m_conn.viaProxy && m_conn.port == m_defaultPort)
            return fail(ErrCannotConnect, m_conn.host);
        const QString form = m_conn.viaProxy ? i18n("proxy %1, port %2") : i18n("%1 (port %2)");
        return fail(ErrCannotConnect, form.arg(m_conn.host, QString::number(m_conn.port)));
    }

    if (m_conn.viaProxy)
        disableNagleDelay(socket.fd());
    openStream(socket.fd());
    // m_stream has the descriptor now, so the local socket must let go of it before it is
    // destroyed.
    socket.release();
    return true;
}

void HTTPProtocol::announceConnecting()
{
    infoMessage(i18n("Connecting to <b>%1</b>...").arg(m_req.host.toHtmlEscaped()));
}

void HTTPProtocol::openStream(int socket)
{
    m_stream.open(socket);
    // A server that stalls must not keep the slave alive once the browser has gone.
    m_stream.setLifeline(commandInput(), exitSlave);
    setMetaData(u"ssl_in_use"_s, u"FALSE"_s);
    connected();
}

void HTTPProtocol::http_close()
{
    m_exchange.cacheEntry.reset();
    dropSupersededEntry();
    // collectBody takes data that is present for those of the current request, so a copy left here
    // would be sent with the next PUT or POST.
    m_session.postData.reset();
    if (!m_keepAlive)
        http_closeConnection();
}

void HTTPProtocol::http_closeConnection()
{
    m_keepAlive = false;
    m_unfinishedBody.reset();
    m_stream.close();
}

// False means that the next reply would start somewhere behind unread bytes of this one, so the
// callers close the connection.
bool HTTPProtocol::takeRestOfBody()
{
    if (!m_unfinishedBody)
        return true;
    const bool whole = m_unfinishedBody->skipRest();
    m_unfinishedBody.reset();
    return whole;
}

void HTTPProtocol::slave_status()
{
    if (!takeRestOfBody() || !m_stream.isIdle())
        http_closeConnection();
    slaveStatus(m_req.host, m_stream.isOpen());
}
