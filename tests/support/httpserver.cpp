/*
 * A small HTTP server on the loopback interface, driven by the event loop of the test that uses
 * it. `accept` wraps each socket in an `HttpConnection`, which cuts the input into requests and
 * passes each one to `HttpServer::handle` as an `HttpExchange`. That records the request and picks
 * a handler by route. The handler answers through the exchange, whose calls become actions in the
 * connection's queue, so writes, pauses and closes happen in the order they were asked for.
 */
#include "tests/support/httpserver.h"

#include "dropin/vconfig.h"
#include "dropin/vglobal.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace Test {
namespace {

constexpr std::chrono::milliseconds pauseBetweenPieces(5);

QByteArray withoutQuery(const QByteArray& target)
{
    return target.split('?').first();
}

QByteArray withoutOrigin(const QByteArray& target)
{
    const qsizetype scheme = target.indexOf("://");
    if (target.startsWith('/') || scheme == -1)
        return target;
    const qsizetype path = target.indexOf('/', scheme + 3);
    return path == -1 ? "/" : target.sliced(path);
}

HttpRequest parseHead(const QByteArray& head, int connection)
{
    const QByteArrayList words = head.left(head.indexOf("\r\n")).split(' ');
    // `value` gives an empty array for a missing word, so a malformed first line still yields a
    // request.
    return { words.value(0), words.value(1), withoutQuery(withoutOrigin(words.value(1))), head, {}, connection };
}

} // namespace

// One client: cuts its bytes into requests and carries out the answers in order. It lives as long as its socket.
class HttpConnection : public QObject {
public:
    HttpConnection(QTcpSocket* socket, int number, HttpServer::Handler handler)
        : QObject(socket)
        , m_socket(socket)
        , m_number(number)
        , m_handler(std::move(handler))
    {
        // Without this the system may hold small writes back and join them, which would undo
        // `writeInPieces`.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_pause.setSingleShot(true);
        connect(&m_pause, &QTimer::timeout, this, &HttpConnection::runActions);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
        // The connection is a child of the socket, so it is deleted along with it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    bool isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }

    void write(const QByteArray& bytes)
    {
        enqueue([this, bytes] {
            m_socket->write(bytes);
            // Hands the bytes to the system now, so that they are on their way before a following
            // pause begins.
            m_socket->flush();
        });
    }

    void pause()
    {
        enqueue([this] { m_pause.start(pauseBetweenPieces); });
    }

    void close()
    {
        enqueue([this] { m_socket->disconnectFromHost(); });
    }

    void reset()
    {
        enqueue([this] {
            // Lingering for zero seconds makes the close send a reset instead of an orderly end.
            // It must be set while the descriptor is still open, before `abort`.
            const linger atOnce { 1, 0 };
            ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
            m_socket->abort();
        });
    }

private:
    void enqueue(std::function<void()> action)
    {
        m_actions.push_back(std::move(action));
        runActions();
    }

    void runActions()
    {
        // All conditions are tested again after each action, since it may have started a pause or
        // closed the socket. The timer resumes the loop after a pause; once the socket is closed,
        // remaining actions are not run.
        while (isOpen() && !m_pause.isActive() && !m_actions.empty()) {
            // Taken off the queue before it runs, so a nested call could not run it a second time.
            const std::function<void()> action = std::move(m_actions.front());
            m_actions.pop_front();
            action();
        }
    }

    void readRequests()
    {
        m_input += m_socket->readAll();
        // One read may bring several requests or part of one. Each complete request is handled at
        // once, even if an earlier one is unanswered; the rest waits in `m_input`.
        while (const std::optional<HttpRequest> request = takeRequest())
            m_handler(HttpExchange(*request, this));
    }

    std::optional<HttpRequest> takeRequest()
    {
        const qsizetype headEnd = m_input.indexOf("\r\n\r\n");
        if (headEnd == -1)
            return std::nullopt;
        // The head keeps the line end of its last line, so `parseHead` finds one even without
        // headers. For "GET / HTTP/1.1" and a blank line, `headEnd` is 14, the head is 16 bytes,
        // and the body starts at 18.
        HttpRequest request = parseHead(m_input.first(headEnd + 2), m_number);
        const qsizetype bodyStart = headEnd + 4;
        // A missing or unreadable length counts as 0, so the request ends with its head.
        const qsizetype bodySize = request.header("Content-Length").toUInt();
        // Nothing has been removed from the input yet, so the head is simply parsed again when
        // more bytes arrive.
        if (m_input.size() < bodyStart + bodySize)
            return std::nullopt;
        request.body = m_input.sliced(bodyStart, bodySize);
        m_input.remove(0, bodyStart + bodySize);
        return request;
    }

    QTcpSocket* m_socket;
    int m_number;
    HttpServer::Handler m_handler;
    QByteArray m_input;
    std::deque<std::function<void()>> m_actions;
    QTimer m_pause;
};

QByteArray HttpRequest::header(const QByteArray& name) const
{
    return headers(name).value(0);
}

QByteArrayList HttpRequest::headers(const QByteArray& name) const
{
    // The colon keeps "Accept" from matching "Accept-Language". Trimming the value also removes
    // the carriage return that splitting at newlines leaves.
    const QByteArray prefix = name.toLower() + ':';
    QByteArrayList values;
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith(prefix))
            values.append(line.sliced(prefix.size()).trimmed());
    }
    return values;
}

QByteArray httpResponse(const QByteArray& status, const QByteArrayList& headers, const QByteArray& body)
{
    QByteArray response = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray& header : headers)
        response += header + "\r\n";
    // The length is added here, so `headers` should not contain one. It lets the client find the
    // end of the body while the connection stays open.
    return response + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

HttpExchange::HttpExchange(const HttpRequest& request, HttpConnection* connection)
    : request(request)
    , m_connection(connection)
{
}

HttpConnection* HttpExchange::connection() const
{
    return static_cast<HttpConnection*>(m_connection.data());
}

bool HttpExchange::isOpen() const
{
    // An exchange can be kept longer than its connection, hence the null test; the answering
    // methods then do nothing.
    return connection() && connection()->isOpen();
}

void HttpExchange::reply(const QByteArray& body, const QByteArray& type, const QByteArrayList& headers) const
{
    write(httpResponse("200 OK", QByteArrayList { "Content-Type: " + type } + headers, body));
}

void HttpExchange::write(const QByteArray& bytes) const
{
    if (isOpen())
        connection()->write(bytes);
}

void HttpExchange::writeInPieces(const QByteArrayList& pieces) const
{
    for (const QByteArray& piece : pieces) {
        write(piece);
        // The last piece is followed by a pause too, so a `close` after this call waits for it.
        if (isOpen())
            connection()->pause();
    }
}

void HttpExchange::close() const
{
    if (isOpen())
        connection()->close();
}

void HttpExchange::reset() const
{
    if (isOpen())
        connection()->reset();
}

HttpServer::HttpServer()
    : m_fallback([](const HttpExchange& exchange) {
        exchange.write(httpResponse("404 Not Found", { "Content-Type: text/html" }, "Not found"));
    })
{
    // An application-wide proxy must not apply to the listening socket.
    m_listener.setProxy(QNetworkProxy::NoProxy);
    listenOnAnotherPort();
    QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this] { accept(); });
}

void HttpServer::listenOnAnotherPort()
{
    m_listener.close();
    // No port is given, so the system picks a free one. Closing the listener leaves accepted
    // connections open, but a URL made earlier still names the old port.
    if (!m_listener.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on the loopback interface");
    m_port = m_listener.serverPort();
}

HttpServer::~HttpServer() = default;

VURL HttpServer::url(const QString& path) const
{
    return VURL("http://127.0.0.1:"_L1 + QString::number(m_port) + path);
}

void HttpServer::useAsProxy() const
{
    VConfig* config = VGlobal::config();
    const VConfigGroupSaver saver(config, u"Network Settings"_s);
    // Stores the current address, so it has to be called again after the port changes.
    config->writeEntry(u"HTTPProxyServer"_s, url().url());
    config->sync();
}

void HttpServer::on(const QByteArray& route, Handler handler)
{
    // A second handler for the same route replaces the first.
    m_routes.insert(route, std::move(handler));
}

void HttpServer::serve(
    const QByteArray& route, const QByteArray& body, const QByteArray& type, const QByteArrayList& headers)
{
    // Captures copies, because the handler runs long after the arguments are gone.
    on(route, [=](const HttpExchange& exchange) { exchange.reply(body, type, headers); });
}

void HttpServer::serveRaw(const QByteArray& route, const QByteArray& bytes)
{
    on(route, [bytes](const HttpExchange& exchange) { exchange.write(bytes); });
}

void HttpServer::serveRawAndClose(const QByteArray& route, const QByteArray& bytes)
{
    on(route, [bytes](const HttpExchange& exchange) {
        exchange.write(bytes);
        exchange.close();
    });
}

void HttpServer::redirect(const QByteArray& route, const QByteArray& location, const QByteArray& status)
{
    serveRaw(route, httpResponse(status, { "Location: " + location }));
}

void HttpServer::hold(const QByteArray& route)
{
    // The exchange is stored unanswered, so the client keeps waiting until a test replies through
    // `m_held` or closes the connection.
    on(route, [this](const HttpExchange& exchange) { m_held.append(exchange); });
}

QList<HttpRequest> HttpServer::requestsFor(const QByteArray& path) const
{
    QList<HttpRequest> matching = m_requests;
    matching.removeIf([&](const HttpRequest& request) { return request.path != path; });
    return matching;
}

QByteArrayList HttpServer::log() const
{
    QByteArrayList lines;
    for (const HttpRequest& request : m_requests)
        lines.append(request.method + ' ' + request.target);
    return lines;
}

int HttpServer::openConnectionCount() const
{
    // Entries are never removed from the list, so those of deleted connections are null and are
    // skipped.
    const auto isOpen = [](QObject* object) { return object && static_cast<HttpConnection*>(object)->isOpen(); };
    return static_cast<int>(std::ranges::count_if(m_connections, isOpen));
}

void HttpServer::closeConnections()
{
    for (QObject* connection : std::as_const(m_connections)) {
        if (connection)
            static_cast<HttpConnection*>(connection)->close();
    }
}

void HttpServer::accept()
{
    // One signal may stand for several waiting clients, so all of them are taken.
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        m_connections.append(new HttpConnection(
            socket, ++m_connectionCount, [this](const HttpExchange& exchange) { handle(exchange); }));
    }
}

void HttpServer::handle(const HttpExchange& exchange)
{
    const HttpRequest& request = exchange.request;
    // Recorded before the handler runs, so held and unrouted requests are in the log as well.
    m_requests.append(request);
    const QByteArrayList routes { request.target, withoutQuery(request.target), withoutOrigin(request.target),
        request.path };
    const auto route = std::ranges::find_if(routes, [this](const QByteArray& name) { return m_routes.contains(name); });
    // A copy, since a handler may replace itself.
    const Handler handler = route == routes.end() ? m_fallback : m_routes.value(*route);
    handler(exchange);
}

} // namespace Test
