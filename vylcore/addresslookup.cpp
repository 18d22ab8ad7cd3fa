/*
 * Turns host and service names into lists of socket addresses, and addresses back into text. A
 * lookup first checks its hints, then lets InetLookup append Internet entries straight to the
 * caller's list, while local socket entries wait in a list of their own and are added last.
 * vyl_getaddrinfo() relies on that order when it decides whether a local entry is still to be
 * added. The way back goes through findHost() and findport(), and both directions share the Binet
 * functions for numeric addresses. Ports are in host order in the lookup's parameters and in
 * network order inside the socket records.
 */
#include "vylcore/addresslookup.h"

#include "dropin/vlocale.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <sys/un.h>

namespace VYL {
namespace {

constexpr int maxPort = 0xFFFF;
constexpr socklen_t localPathOffset = offsetof(sockaddr_un, sun_path);

bool isDecimal(const QByteArray& text)
{
    // Signs and spaces are refused, so "+80" is not taken for a number but looked up as a name.
    return !text.isEmpty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool isWildcard(const QByteArray& text)
{
    return text.isEmpty() || text == "*";
}

bool isThisMachine(const QByteArray& node)
{
    return isWildcard(node) || node == "localhost";
}

template<typename Record>
AddressEntry entryOf(const Record& record, socklen_t length, int socketType, int protocol)
{
    AddressEntry entry;
    // Only the given length is copied, which for a local socket is less than the whole structure;
    // the rest of the entry's record stays zero. The length must not exceed the size of the source
    // record.
    std::memcpy(&entry.record, &record, length);
    entry.length = length;
    entry.socketType = socketType;
    entry.protocol = protocol;
    return entry;
}

AddressEntry inet6Entry(const in6_addr& host, quint32 scope, quint16 port, int socketType, int protocol)
{
    const sockaddr_in6 record { AF_INET6, htons(port), 0, host, scope };
    return entryOf(record, sizeof record, socketType, protocol);
}

// Adds nothing for a path that does not fit a socket address.
void appendLocal(AddressList& list, const QByteArray& name, int socketType)
{
    const QByteArray path = localSocketPath(name);
    sockaddr_un record { AF_UNIX, {} };
    // An equal size is refused too, since the path needs room for its final NUL.
    if (size_t(path.size()) >= sizeof record.sun_path)
        return;
    std::ranges::copy(path, record.sun_path);
    // The length counts the bytes before the path, the path and its NUL. getnameinfo() looks for
    // that NUL within the length.
    list.push_back(entryOf(record, localPathOffset + path.size() + 1, socketType, 0));
    list.back().canonicalName = name;
}

LookupError resolverError()
{
    // h_errno belongs to the resolver call that has just failed, so this must run before another
    // lookup overwrites it.
    switch (h_errno) {
    case HOST_NOT_FOUND:
        return LookupNoName;
    case TRY_AGAIN:
        return LookupAgain;
    case NO_DATA:
        return LookupNoData;
    default:
        return LookupFail;
    }
}

// The Internet entries of one node and port.
class InetLookup {
public:
    // Hints and list are kept by reference and have to outlive this object.
    InetLookup(const LookupHints& hints, quint16 port, int protocol, AddressList& list)
        : m_hints(hints)
        , m_port(port)
        , m_protocol(protocol)
        , m_list(list)
    {
    }

    void addThisMachine()
    {
        // Passive entries are for binding and take the wildcard address; the others take loopback.
        // With no family given, both kinds are added, IPv6 first.
        const bool passive = m_hints.flags & LookupPassive;
        if (m_hints.family != AF_INET)
            add(passive ? in6addr_any : in6addr_loopback, 0);
        if (m_hints.family != AF_INET6)
            add(in_addr { htonl(passive ? INADDR_ANY : INADDR_LOOPBACK) });
    }

    bool addNumeric(const QByteArray& node)
    {
        // Without a family, a colon alone decides that the text is read as IPv6.
        if (m_hints.family == AF_INET6 || (m_hints.family == AF_UNSPEC && node.contains(':'))) {
            // Binet_pton() stops at the "%", and the scope is read here: "fe80::1%2" gives scope
            // 2, while a scope that is no number gives 0.
            if (in6_addr host; Binet_pton(AF_INET6, node, &host) == 1)
                add(host, node.contains('%') ? node.mid(node.indexOf('%') + 1).toUInt() : 0);
        } else if (in_addr host; Binet_pton(AF_INET, node, &host) == 1) {
            add(host);
        }
        // This tells whether the node was numeric only because the list is still empty when
        // getaddrinfo() calls.
        return !m_list.empty();
    }

    LookupError addNamed(const QByteArray& node)
    {
        if (m_hints.family == AF_INET6)
            return LookupFail;
        const hostent* answer = gethostbyname(node);
        if (!answer)
            return resolverError();
        // An answer of another family skips the loop, leaves the list empty and so ends as
        // LookupNoData.
        for (char** address = answer->h_addr_list; answer->h_addrtype == AF_INET && *address; ++address) {
            in_addr host;
            std::memcpy(&host, *address, sizeof host);
            add(host);
            if (m_hints.flags & LookupCanonicalName)
                m_list.back().canonicalName = answer->h_name;
        }
        // The resolver's order is turned round: A, B, C becomes C, B, A. Local entries are not in
        // the list yet, so they keep their place at the end.
        std::ranges::reverse(m_list);
        return m_list.empty() ? LookupNoData : LookupOk;
    }

private:
    void add(in_addr host) { m_list.push_back(AddressEntry::inet(host, m_port, m_hints.socketType, m_protocol)); }
    void add(const in6_addr& host, quint32 scope)
    {
        m_list.push_back(inet6Entry(host, scope, m_port, m_hints.socketType, m_protocol));
    }

    const LookupHints& m_hints;
    quint16 m_port;
    int m_protocol;
    AddressList& m_list;
};

bool copyIfItFits(const char* text, char* buffer, size_t size)
{
    // The size includes the final NUL: five characters need six bytes. When the text does not fit,
    // the buffer is left untouched, which also covers a size of 0.
    if (std::strlen(text) >= size)
        return false;
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return true;
}

bool findHost(int family, const void* address, socklen_t length, char* host, size_t size, int flags)
{
    // A host that nobody asked for counts as found, so that a caller who wants only the service
    // succeeds.
    if (!host || size == 0)
        return true;
    if (!(flags & NameNumericHost)) {
        // A name that is found but too long is a failure; the numeric form is used only when there
        // is no name.
        if (const hostent* answer = gethostbyaddr(address, length, family))
            return copyIfItFits(answer->h_name, host, size);
        if (flags & NameRequired)
            return false;
    }
    return Binet_ntop(family, address, host, size);
}

void findport(in_port_t port, char* service, size_t size, int flags)
{
    if (!service || size == 0)
        return;
    // getservbyport() takes the port in network order, as the record holds it; only the printed
    // number is converted. A name too long for the buffer gives way to the number.
    const servent* known
        = flags & NameNumericService ? nullptr : getservbyport(port, flags & NameDatagram ? "udp" : "tcp");
    if (!known || !copyIfItFits(known->s_name, service, size))
        std::snprintf(service, size, "%u", unsigned(ntohs(port)));
}

} // namespace

AddressEntry AddressEntry::inet(in_addr host, quint16 port, int socketType, int protocol)
{
    const sockaddr_in record { AF_INET, htons(port), host, {} };
    return entryOf(record, sizeof record, socketType, protocol);
}

QByteArray localSocketPath(const QByteArray& name)
{
    return name.startsWith('/') ? name : QByteArray("/tmp/" + name);
}

int servicePort(const QByteArray& service, int socketType)
{
    // The range is checked as a double because toInt() gives 0 on overflow, which would turn
    // "99999999999" into port 0. "70000" gives -1 and is not tried as a name.
    if (isDecimal(service))
        return service.toDouble() <= maxPort ? service.toInt() : -1;
    const servent* known = getservbyname(service, socketType == SOCK_DGRAM ? "udp" : "tcp");
    return known ? ntohs(known->s_port) : -1;
}

LookupError getaddrinfo(
    const QByteArray& node, const QByteArray& service, const LookupHints& hints, AddressList& result)
{
    // Cleared first, so that an early return leaves no entries of an earlier lookup.
    result.clear();
    if (hints.family != AF_UNSPEC && hints.family != AF_INET && hints.family != AF_INET6 && hints.family != AF_UNIX)
        return LookupFamily;
    if (hints.socketType != 0 && hints.socketType != SOCK_STREAM && hints.socketType != SOCK_DGRAM)
        return LookupSocketType;
    // "localhost" is no wildcard, so it passes even without a service and yields this machine's
    // addresses with port 0.
    if (isWildcard(node) && isWildcard(service))
        return LookupNoName;
    const bool hasNode = !isThisMachine(node);
    const bool hasService = !isWildcard(service);
    // A local socket has a single name, so a node and a service together cannot describe one.
    if (hasNode && hasService && hints.family == AF_UNIX)
        return LookupBadFlags;

    AddressList local;
    const QByteArray& loneName = hasNode ? node : service;
    if (hasNode != hasService && (hints.family == AF_UNSPEC || hints.family == AF_UNIX))
        appendLocal(local, loneName, hints.socketType);
    // An absolute path that made a local entry needs no Internet lookup. One too long for an entry
    // still goes on to it, unless the family is AF_UNIX.
    const bool onlyLocal = hints.family == AF_UNIX || (!local.empty() && loneName.startsWith('/'));

    LookupError error = LookupNoName;
    // Here -1 skips the Internet part, and 0 stands for a lookup without a service.
    const int port = onlyLocal ? -1 : hasService ? servicePort(service, hints.socketType) : 0;
    if (port >= 0) {
        InetLookup lookup(hints, port, hints.socketType == SOCK_DGRAM ? IPPROTO_UDP : IPPROTO_TCP, result);
        if (!hasNode)
            lookup.addThisMachine();
        else if (!lookup.addNumeric(node) && (hints.flags & LookupNumericHost))
            return LookupFail;
        else if (result.empty())
            error = lookup.addNamed(node);
    } else if (!onlyLocal && isDecimal(service)) {
        // Only a number out of range ends the lookup here. An unknown service name goes on, as it
        // may still have given a local entry.
        return LookupService;
    }
    result.insert(result.end(), local.begin(), local.end());
    // An error counts only when nothing at all was found: a lone node that the resolver does not
    // know still succeeds through its local entry.
    return result.empty() ? error : LookupOk;
}

QString gai_strerror(int code)
{
    // The codes index this table, so its order must follow LookupError.
    static constexpr const char* texts[] = {
        "no error",
        "address family for nodename not supported",
        "temporary failure in name resolution",
        "invalid value for 'ai_flags'",
        "non-recoverable failure in name resolution",
        "'ai_family' not supported",
        "memory allocation failure",
        "no address associated with nodename",
        "name or service not known",
        "servname not supported for ai_socktype",
        "'ai_socktype' not supported",
        "system error",
    };
    return code >= 0 && code < std::ssize(texts) ? i18n(texts[code]) : QString();
}

int getnameinfo(const sockaddr* address, socklen_t length, char* host, size_t hostSize, char* service,
    size_t serviceSize, int flags)
{
    if ((!host || hostSize == 0) && (!service || serviceSize == 0))
        return 1;
    bool found = false;
    if (address->sa_family == AF_UNIX && length > localPathOffset) {
        const char* path = reinterpret_cast<const sockaddr_un*>(address)->sun_path;
        // The NUL is sought within the given length first, because copyIfItFits() measures the
        // path with strlen().
        found = std::memchr(path, 0, length - localPathOffset) && (!host || copyIfItFits(path, host, hostSize));
        if (service)
            copyIfItFits("", service, serviceSize);
    } else if (address->sa_family == AF_INET && length >= offsetof(sockaddr_in, sin_zero)) {
        const auto* inet = reinterpret_cast<const sockaddr_in*>(address);
        // Only the host decides the result; the service is filled in even when the host is not
        // found.
        found = findHost(AF_INET, &inet->sin_addr, sizeof(in_addr), host, hostSize, flags);
        findport(inet->sin_port, service, serviceSize, flags);
    } else if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        const auto* inet6 = reinterpret_cast<const sockaddr_in6*>(address);
        found = findHost(AF_INET6, &inet6->sin6_addr, sizeof(in6_addr), host, hostSize, flags);
        findport(inet6->sin6_port, service, serviceSize, flags);
    }
    return found ? 0 : 1;
}

} // namespace VYL

VYL::LookupError vyl_getaddrinfo(
    const QByteArray& node, const QByteArray& service, const VYL::LookupHints& hints, VYL::AddressList& result)
{
    using namespace VYL;
    const LookupError error = VYL::getaddrinfo(node, service, hints, result);
    const bool wantsLocal = !service.isEmpty() && isThisMachine(node) && error != LookupService
        && (hints.family == AF_UNSPEC || hints.family == AF_UNIX);
    // getaddrinfo() puts local entries last, so looking at the last one is enough to avoid a
    // duplicate.
    if (wantsLocal && (result.empty() || result.back().family() != AF_UNIX))
        appendLocal(result, service, hints.socketType ? hints.socketType : SOCK_STREAM);
    return result.empty() ? error : LookupOk;
}

const char* Binet_ntop(int family, const void* address, char* destination, size_t size)
{
    // The macro leaves out "::" and "::1", which therefore take the system's form. The family is
    // tested first because the macro reads a full IPv6 address.
    if (family != AF_INET6 || !IN6_IS_ADDR_V4COMPAT(address))
        return inet_ntop(family, address, destination, socklen_t(size));

    // The system writes "::2" for "::0.0.0.2".
    char text[INET6_ADDRSTRLEN] = "::";
    // The IPv4 part is the last 4 of the 16 bytes.
    const char* embedded = static_cast<const char*>(address) + sizeof(in6_addr) - sizeof(in_addr);
    inet_ntop(AF_INET, embedded, text + std::strlen(text), INET_ADDRSTRLEN);
    if (VYL::copyIfItFits(text, destination, size))
        return destination;
    errno = ENOSPC;
    return nullptr;
}

int Binet_pton(int family, const char* text, void* destination)
{
    // The text is cut before the "%" because inet_pton() accepts no scope; addNumeric() reads it
    // separately.
    if (family != AF_INET)
        return inet_pton(family, QByteArray(text, qsizetype(std::strcspn(text, "%"))), destination);

    // "127.0.0.1." is the absolute form of the address, not a name to look up.
    QByteArray address(text);
    // Only one dot goes: "127.0.0.1.." still splits into five parts and is refused.
    if (address.endsWith('.'))
        address.chop(1);
    const QByteArrayList numbers = address.split('.');
    const auto isByte = [](const QByteArray& number) { return VYL::isDecimal(number) && number.toDouble() <= 0xFF; };
    if (numbers.size() != sizeof(in_addr) || !std::ranges::all_of(numbers, isByte))
        return 0;
    // Nothing is written until all four parts have passed, so a refused text leaves the
    // destination as it was. The parts are read as decimal, so "010" is ten.
    std::ranges::transform(
        numbers, static_cast<uchar*>(destination), [](const QByteArray& number) { return uchar(number.toInt()); });
    return 1;
}
