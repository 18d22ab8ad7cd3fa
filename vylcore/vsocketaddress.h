// Socket addresses as values: any record, an IPv4 or IPv6 address with its port, or the path of a local socket.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

class VSocketAddress {
public:
    VSocketAddress() = default;
    VSocketAddress(const sockaddr* record, socklen_t size) { setRecord(record, size); }
    VSocketAddress(const VSocketAddress&) = default;
    VSocketAddress& operator=(const VSocketAddress&) = default;
    virtual ~VSocketAddress() = default;

    // An object of the class that fits the record; null when the record is too short for its family.
    static std::unique_ptr<VSocketAddress> newAddress(const sockaddr* record, socklen_t size);

    int family() const { return m_size ? m_record.ss_family : AF_UNSPEC; }
    socklen_t size() const { return m_size; }
    const sockaddr* address() const { return m_size ? reinterpret_cast<const sockaddr*>(&m_record) : nullptr; }

    virtual QString pretty() const;
    virtual QString nodeName() const { return {}; }
    virtual QString serviceName() const { return {}; }

    // An address without a record equals nothing.
    bool isEqual(const VSocketAddress& other) const;
    bool isCoreEqual(const VSocketAddress& other) const { return isEqual(other); }

    // IANA's numbers: 1 for IPv4, 2 for IPv6, and 0 for the rest.
    static int ianaFamily(int family);
    static int fromIanaFamily(int number);

protected:
    void setRecord(const void* record, socklen_t size);

private:
    sockaddr_storage m_record {};
    socklen_t m_size = 0;
};

// Keeps both forms of the address in step: an IPv4 address is also an IPv4-mapped IPv6 one. A setter that fails
// changes nothing.
class VInetSocketAddress : public VSocketAddress {
public:
    static constexpr int anyFamily = -1;

    VInetSocketAddress() = default;
    VInetSocketAddress(const sockaddr_in* record, socklen_t size) { setAddress(record, size); }
    VInetSocketAddress(const sockaddr_in6* record, socklen_t size) { setAddress(record, size); }
    VInetSocketAddress(const in_addr& host, quint16 port) { setAddress(host, port); }
    VInetSocketAddress(const in6_addr& host, quint16 port) { setAddress(host, port); }
    VInetSocketAddress(const QString& host, quint16 port, int family = anyFamily) { setAddress(host, port, family); }

    bool setAddress(const VInetSocketAddress& other);
    bool setAddress(const sockaddr_in* record, socklen_t size);
    bool setAddress(const sockaddr_in6* record, socklen_t size);
    bool setAddress(const in_addr& host, quint16 port) { return setHost(host) && setPort(port); }
    bool setAddress(const in6_addr& host, quint16 port) { return setHost(host) && setPort(port); }
    bool setAddress(const QString& host, quint16 port, int family = anyFamily)
    {
        return setHost(host, family) && setPort(port);
    }

    bool setHost(const in_addr& host);
    bool setHost(const in6_addr& host);
    bool setHost(const QString& numericHost, int family = anyFamily);
    bool setPort(quint16 port);
    bool setFamily(int family);
    bool setFlowinfo(quint32 flowinfo); // IPv6 only.
    bool setScopeId(int) { return false; }

    const sockaddr_in* addressV4() const; // Null for an IPv6 address that holds no IPv4 one.
    const sockaddr_in6* addressV6() const { return &m_v6; }
    in_addr hostV4() const { return m_v4.sin_addr; }
    in6_addr hostV6() const { return m_v6.sin6_addr; }
    quint16 port() const { return ntohs(m_v6.sin6_port); }
    quint32 flowinfo() const { return family() == AF_INET6 ? m_v6.sin6_flowinfo : 0; }

    QString pretty() const override;
    QString nodeName() const override;
    QString serviceName() const override { return QString::number(port()); }

    static QString addrToString(int family, const void* address);
    static bool stringToAddr(int family, const char* text, void* destination);

private:
    bool holdsIPv4() const;

    sockaddr_in m_v4 { AF_INET, 0, {}, {} };
    sockaddr_in6 m_v6 { AF_INET6, 0, 0, {}, 0 };
};

class VUnixSocketAddress : public VSocketAddress {
public:
    VUnixSocketAddress() = default;
    VUnixSocketAddress(const sockaddr_un* record, socklen_t size) { setAddress(record, size); }
    explicit VUnixSocketAddress(const QByteArray& path) { setAddress(path); }

    bool setAddress(const sockaddr_un* record, socklen_t size);
    bool setAddress(const QByteArray& path); // False when it is too long.

    const sockaddr_un* address() const { return reinterpret_cast<const sockaddr_un*>(VSocketAddress::address()); }
    QByteArray pathname() const;
    QString pretty() const override;
    QString serviceName() const override { return QString::fromUtf8(pathname()); }
};
