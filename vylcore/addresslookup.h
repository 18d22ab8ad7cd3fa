// Address and service lookup in the manner of RFC 3493, with local sockets added. Names resolve to IPv4 only.
#pragma once

#include <QByteArray>
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace VYL {

enum LookupFlag { LookupPassive = 1, LookupCanonicalName = 2, LookupNumericHost = 4 };
enum NameFlag { NameNumericHost = 0x01, NameNumericService = 0x02, NameRequired = 0x08, NameDatagram = 0x10 };

enum LookupError {
    LookupOk,
    LookupAddressFamily,
    LookupAgain,
    LookupBadFlags,
    LookupFail,
    LookupFamily,
    LookupMemory,
    LookupNoData,
    LookupNoName,
    LookupService,
    LookupSocketType,
    LookupSystem,
};

struct LookupHints {
    int flags = 0;
    int family = AF_UNSPEC;
    int socketType = 0;
};

struct AddressEntry {
    static AddressEntry inet(in_addr host, quint16 port, int socketType, int protocol);

    int family() const { return record.ss_family; }
    const sockaddr* address() const { return reinterpret_cast<const sockaddr*>(&record); }

    sockaddr_storage record {};
    socklen_t length = 0;
    int socketType = 0;
    int protocol = 0;
    QByteArray canonicalName;
};
using AddressList = std::vector<AddressEntry>;

// An empty or "*" node, and "localhost", mean this machine. A lone node or service also names a local socket.
LookupError getaddrinfo(
    const QByteArray& node, const QByteArray& service, const LookupHints& hints, AddressList& result);
// Null for an unknown code.
QString gai_strerror(int code);
// 0, or 1 on any failure. Either buffer may be null.
int getnameinfo(const sockaddr* address, socklen_t length, char* host, size_t hostSize, char* service,
    size_t serviceSize, int flags);

// Where the local socket of that name lies: relative names are in /tmp.
QByteArray localSocketPath(const QByteArray& name);
// A number or a name of the services database; -1 when it is neither.
int servicePort(const QByteArray& service, int socketType);

} // namespace VYL

// As VYL::getaddrinfo(), but a service on this machine always gets a local socket as its last entry.
VYL::LookupError vyl_getaddrinfo(
    const QByteArray& node, const QByteArray& service, const VYL::LookupHints& hints, VYL::AddressList& result);

// As inet_ntop() and inet_pton(). IPv4 numbers are always decimal and may end in one dot ("127.0.0.1."), and a
// "%" scope may follow an IPv6 address.
const char* Binet_ntop(int family, const void* address, char* destination, size_t size);
int Binet_pton(int family, const char* text, void* destination);
