// A scripted HTTP server on the loopback interface. It runs in the test's own event loop, so it answers while the test
// waits for something. Connections stay open until the client or a handler closes them.
#pragma once

#include "vylcore/vurl.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>

#include <functional>

namespace Test {

class HttpConnection;

struct HttpRequest {
    // The first value under that name, in any case; null if there is none.
    QByteArray header(const QByteArray& name) const;
    QByteArrayList headers(const QByteArray& name) const;

    QByteArray method;
    QByteArray target; // As sent: a whole URL when the client speaks to a proxy.
    QByteArray path; // The target without scheme, host and query.
    QByteArray head; // The request line and the header lines as sent, each with its CRLF.
    QByteArray body;
    int connection = 0; // Connections are numbered from 1, in the order in which they came.
};

// A whole response with its Content-Length. `status` is like "200 OK", `headers` are like "Name: value".
QByteArray httpResponse(const QByteArray& status, const QByteArrayList& headers = {}, const QByteArray& body = {});

// A request and the means to answer it. Keep a copy to answer later; once the connection is gone, that does nothing.
// Writing and closing happen in the order of the calls.
class HttpExchange {
public:
    HttpExchange(const HttpRequest& request, HttpConnection* connection);

    // A "200 OK".
    void reply(const QByteArray& body, const QByteArray& type = "text/html", const QByteArrayList& headers = {}) const;
    void write(const QByteArray& bytes) const;
    // Pauses after each piece, so that the client is likely to read them one by one.
    void writeInPieces(const QByteArrayList& pieces) const;
    void close() const;
    // Drops the connection with a TCP reset.
    void reset() const;
    bool isOpen() const;

    HttpRequest request;

private:
    HttpConnection* connection() const;

    QPointer<QObject> m_connection;
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpExchange&)>;

    HttpServer();
    ~HttpServer();

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:port" and the path.
    VURL url(const QString& path = QStringLiteral("/")) const;
    // Saves this server as the HTTP proxy in the application's settings, so that it gets the requests for every host.
    void useAsProxy() const;
    // Further connections are refused.
    void stopListening() { m_listener.close(); }
    // Listens again, on a port that is free now.
    void listenOnAnotherPort();

    // A route is a path or, for a proxy, a whole URL; with or without a query. The most exact one wins, and a later
    // handler replaces an earlier one. A request without a route gets a 404.
    void on(const QByteArray& route, Handler handler);
    void onOther(Handler handler) { m_fallback = std::move(handler); }
    void serve(const QByteArray& route, const QByteArray& body, const QByteArray& type = "text/html",
        const QByteArrayList& headers = {});
    void serveRaw(const QByteArray& route, const QByteArray& bytes);
    void serveRawAndClose(const QByteArray& route, const QByteArray& bytes);
    void redirect(const QByteArray& route, const QByteArray& location, const QByteArray& status = "302 Found");
    // Leaves the route's requests unanswered, in held().
    void hold(const QByteArray& route);
    const QList<HttpExchange>& held() const { return m_held; }

    // Every complete request so far.
    const QList<HttpRequest>& requests() const { return m_requests; }
    QList<HttpRequest> requestsFor(const QByteArray& path) const;
    // One "METHOD target" for each request.
    QByteArrayList log() const;
    int connectionCount() const { return m_connectionCount; }
    int openConnectionCount() const;
    void closeConnections();

private:
    void accept();
    void handle(const HttpExchange& exchange);

    quint16 m_port = 0;
    QHash<QByteArray, Handler> m_routes;
    Handler m_fallback;
    QList<HttpRequest> m_requests;
    QList<HttpExchange> m_held;
    int m_connectionCount = 0;
    QList<QPointer<QObject>> m_connections;
    QTcpServer m_listener; // Owns the connections.
};

} // namespace Test
