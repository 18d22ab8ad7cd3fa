// Simple sockets over IPv4 or a local path: a connected one that signals its activity, and a listening one.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <netinet/in.h>

class VExtendedSocket;

class VSocket : public QObject {
    Q_OBJECT

public:
    explicit VSocket(int descriptor); // Takes it over.
    VSocket(const char* host, quint16 port, int timeoutSeconds = 30);
    explicit VSocket(const char* path);
    ~VSocket() override;

    bool connect(const QString& host, quint16 port);
    bool connect(const char* path);

    int socket() const { return m_descriptor; } // -1 when connecting has failed.
    int domain() const;
    quint32 ipv4_addr() const; // The peer's, in network byte order.

    void enableRead(bool on);
    void enableWrite(bool on);

    bool init_sockaddr(const QString& /* host */, quint16 /* port */) { return false; }
    // Looks the host up. Only for the domain AF_INET.
    static bool initSockaddr(sockaddr_in* address, const char* host, quint16 port, int domain = AF_INET);

public slots:
    void slotRead();
    void slotWrite() { emit writeEvent(this); }

signals:
    void readEvent(VSocket* socket);
    void writeEvent(VSocket* socket);
    void closeEvent(VSocket* socket);

private:
    bool connectThrough(VExtendedSocket&& connector);
    void closeDescriptor();
    void watch(
        std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, void (VSocket::*slot)(), bool on);

    int m_descriptor = -1;
    int m_timeoutSeconds = 0;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

class VServerSocket : public QObject {
    Q_OBJECT

public:
    // Replaces any file at the path.
    explicit VServerSocket(const char* path, bool bindNow = true);
    explicit VServerSocket(quint16 port, bool bindNow = true);
    ~VServerSocket() override;

    // Both give the present address up. A path is refused unless the socket was made for one.
    bool init(const char* path);
    bool init(quint16 port);
    bool bindAndListen();

    int socket() const; // -1 unless it listens.
    // Both in host byte order, and 0 unless it listens on an Internet address.
    quint16 port() const;
    quint32 ipv4_addr() const;

public slots:
    virtual void slotAccept();

signals:
    void accepted(VSocket* socket); // The receiver owns it.

private:
    bool setListener(const QString& service, int flags);

    bool m_bindNow;
    bool m_isLocal = false;
    std::unique_ptr<VExtendedSocket> m_listener;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
};
