/*
 * Keeps a socket address in one sockaddr_storage buffer with the length in use, where length zero
 * means an empty address. newAddress chooses the class by the family in the record. The Internet
 * class also holds an IPv4 and an IPv6 form beside the buffer: a host setter changes one form,
 * then setFamily derives the other and copies the form of the chosen family into the buffer. Since
 * family() and isEqual read only the buffer, a change to either form shows there only after such a
 * copy.
 */
#include "vylcore/vsocketaddress.h"

#include "dropin/vdebug.h"
#include "dropin/vlocale.h"
#include "vylcore/addresslookup.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr socklen_t pathOffset = offsetof(sockaddr_un, sun_path);
// 16 - 4 = 12: an embedded IPv4 address fills the last four bytes of the IPv6 one.
constexpr size_t embeddedIPv4Offset = sizeof(in6_addr) - sizeof(in_addr);

// Returns false so that a setter can warn and fail in one statement; callers that only want the
// warning ignore the result.
bool refuse(const char* warning)
{
    vdWarning() << warning << "\n";
    return false;
}

} // namespace

std::unique_ptr<VSocketAddress> VSocketAddress::newAddress(const sockaddr* record, socklen_t size)
{
    // The family may be read only once the size is known to cover it.
    if (size < sizeof(sa_family_t)) {
        refuse(size == 0 ? "VSocketAddress::newAddress called with size = 0!"
                         : "VSocketAddress::newAddress called with invalid size");
        return nullptr;
    }
    switch (record->sa_family) {
    case AF_INET:
        return size < sizeof(sockaddr_in)
            ? nullptr
            : std::make_unique<VInetSocketAddress>(reinterpret_cast<const sockaddr_in*>(record), size);
    case AF_INET6:
        return size < sizeof(sockaddr_in6)
            ? nullptr
            : std::make_unique<VInetSocketAddress>(reinterpret_cast<const sockaddr_in6*>(record), size);
    case AF_UNIX:
        return std::make_unique<VUnixSocketAddress>(reinterpret_cast<const sockaddr_un*>(record), size);
    default:
        return std::make_unique<VSocketAddress>(record, size);
    }
}

void VSocketAddress::setRecord(const void* record, socklen_t size)
{
    // Clearing first leaves no bytes of a longer, earlier record behind. The new record must
    // therefore not lie in m_record itself. A null record or a size of 0 empties the address.
    m_record = {};
    m_size = record ? std::min<socklen_t>(size, sizeof m_record) : 0;
    if (m_size)
        std::memcpy(&m_record, record, m_size);
}

QString VSocketAddress::pretty() const
{
    return i18n("<unknown socket>");
}

bool VSocketAddress::isEqual(const VSocketAddress& other) const
{
    // Compares the raw bytes, so the family, the port and, for IPv6, the flow information and
    // scope all count. An IPv4 address never equals its IPv4-mapped IPv6 form, as their sizes
    // differ.
    return m_size && m_size == other.m_size && std::memcmp(&m_record, &other.m_record, m_size) == 0;
}

int VSocketAddress::ianaFamily(int family)
{
    return family == AF_INET ? 1 : family == AF_INET6 ? 2 : 0;
}

int VSocketAddress::fromIanaFamily(int number)
{
    return number == 1 ? AF_INET : number == 2 ? AF_INET6 : AF_UNSPEC;
}

bool VInetSocketAddress::setAddress(const VInetSocketAddress& other)
{
    // Copying an empty address would wipe this one, so it is refused.
    if (other.family() == AF_UNSPEC)
        return false;
    *this = other;
    return true;
}

bool VInetSocketAddress::setAddress(const sockaddr_in* record, socklen_t size)
{
    if (size < sizeof *record || record->sin_family != AF_INET)
        return refuse("VInetSocketAddress::setAddress(sockaddr_in*) called with invalid sockaddr_in");
    // Only host and port are taken over. The caller's padding bytes stay out, as they would upset
    // the bytewise comparison in isEqual.
    return setAddress(record->sin_addr, ntohs(record->sin_port));
}

bool VInetSocketAddress::setAddress(const sockaddr_in6* record, socklen_t size)
{
    if (size < sizeof *record || record->sin6_family != AF_INET6)
        return refuse("VInetSocketAddress::setAddress(sockaddr_in6*) called with invalid sockaddr_in6");
    // Copied whole, which keeps the flow information and the scope; setFamily then derives the
    // IPv4 form.
    m_v6 = *record;
    return setFamily(AF_INET6);
}

bool VInetSocketAddress::setHost(const in_addr& host)
{
    m_v4.sin_addr = host;
    // The port comes from the IPv6 form because setFamily zeroes the IPv4 one when the IPv6
    // address embeds no IPv4 address. After a sockaddr_in6 for 2001:db8::1 with port 80, m_v4 has
    // port 0 and only m_v6 still has 80.
    m_v4.sin_port = m_v6.sin6_port;
    return setFamily(AF_INET);
}

bool VInetSocketAddress::setHost(const in6_addr& host)
{
    m_v6.sin6_addr = host;
    return setFamily(AF_INET6);
}

bool VInetSocketAddress::setHost(const QString& numericHost, int family)
{
    if (family == anyFamily)
        family = numericHost.contains(u':') ? AF_INET6 : AF_INET;
    const QByteArray text = numericHost.toLocal8Bit();
    // The text is parsed into a local variable, so that a failure leaves the present address
    // alone.
    if (in_addr host; family == AF_INET)
        return stringToAddr(family, text, &host) && setHost(host);
    if (in6_addr host; family == AF_INET6)
        return stringToAddr(family, text, &host) && setHost(host);
    return refuse("VInetSocketAddress::setHost(QString, int) called with unknown family address");
}

bool VInetSocketAddress::setPort(quint16 port)
{
    // Both forms take the port, even while the address is empty. It then has no record yet, but a
    // later setHost picks the port up.
    m_v4.sin_port = m_v6.sin6_port = htons(port);
    if (family() == AF_INET)
        setRecord(&m_v4, sizeof m_v4);
    else if (family() == AF_INET6)
        setRecord(&m_v6, sizeof m_v6);
    return true;
}

bool VInetSocketAddress::setFamily(int family)
{
    // The form of the requested family is the source and the other is rebuilt from it, so callers
    // must update the source first.
    uint8_t* const embedded = m_v6.sin6_addr.s6_addr + embeddedIPv4Offset;
    if (family == AF_INET) {
        m_v6.sin6_port = m_v4.sin_port;
        m_v6.sin6_addr = {};
        embedded[-1] = embedded[-2] = 0xFF;
        std::memcpy(embedded, &m_v4.sin_addr, sizeof(in_addr));
        setRecord(&m_v4, sizeof m_v4);
    } else if (family == AF_INET6) {
        // Reset first, so that an IPv6 address without an IPv4 part leaves no earlier IPv4 host or
        // port behind.
        m_v4 = { AF_INET, 0, {}, {} };
        if (holdsIPv4()) {
            m_v4.sin_port = m_v6.sin6_port;
            std::memcpy(&m_v4.sin_addr, embedded, sizeof(in_addr));
        }
        setRecord(&m_v6, sizeof m_v6);
    } else {
        return refuse("VInetSocketAddress::setFamily(int) called with unknown family");
    }
    return true;
}

bool VInetSocketAddress::setFlowinfo(quint32 flowinfo)
{
    if (family() != AF_INET6)
        return false;
    m_v6.sin6_flowinfo = flowinfo;
    return setFamily(AF_INET6);
}

bool VInetSocketAddress::holdsIPv4() const
{
    // Accepts both ::ffff:a.b.c.d and the older ::a.b.c.d. The second test excludes :: and ::1, so
    // an empty address holds no IPv4 one.
    return IN6_IS_ADDR_V4MAPPED(&m_v6.sin6_addr) || IN6_IS_ADDR_V4COMPAT(&m_v6.sin6_addr);
}

const sockaddr_in* VInetSocketAddress::addressV4() const
{
    if (family() == AF_UNSPEC)
        refuse("VInetSocketAddress::addressV4() called on uninitialized socket");
    return holdsIPv4() ? &m_v4 : nullptr;
}

QString VInetSocketAddress::pretty() const
{
    if (family() != AF_UNSPEC)
        return i18n("%1 port %2").arg(nodeName(), serviceName());
    refuse("VInetSocketAddress::pretty() called on uninitialized class");
    return i18n("<empty>");
}

QString VInetSocketAddress::nodeName() const
{
    if (family() != AF_UNSPEC)
        return family() == AF_INET ? addrToString(AF_INET, &m_v4.sin_addr) : addrToString(AF_INET6, &m_v6.sin6_addr);
    refuse("VInetSocketAddress::prettyHost() called on uninitialized class");
    return i18n("<empty>");
}

QString VInetSocketAddress::addrToString(int family, const void* address)
{
    char text[INET6_ADDRSTRLEN];
    return QString::fromUtf8(Binet_ntop(family, address, text, sizeof text));
}

bool VInetSocketAddress::stringToAddr(int family, const char* text, void* destination)
{
    // The destination needs 4 bytes for AF_INET and 16 for AF_INET6.
    return Binet_pton(family, text, destination) == 1;
}

bool VUnixSocketAddress::setAddress(const sockaddr_un* record, socklen_t size)
{
    // A size of exactly pathOffset is valid: it is a socket without a name.
    if (size < pathOffset || record->sun_family != AF_UNIX)
        return refuse("VUnixSocketAddress::setAddress called with invalid socket");
    setRecord(record, std::min<socklen_t>(size, sizeof *record));
    return true;
}

bool VUnixSocketAddress::setAddress(const QByteArray& path)
{
    sockaddr_un record { AF_UNIX, {} };
    // A path that fills sun_path is refused too, so a zero byte always follows the path in the
    // buffer. The size passed on leaves that byte out: "/tmp/s" counts as pathOffset + 6.
    if (size_t(path.size()) >= sizeof record.sun_path)
        return false;
    std::ranges::copy(path, record.sun_path);
    return setAddress(&record, pathOffset + path.size());
}

QByteArray VUnixSocketAddress::pathname() const
{
    // Also catches an empty address, for which address() is null.
    if (size() <= pathOffset)
        return {};
    // The record's size may or may not include a final zero byte, so the path ends at the first
    // zero or at the record's end.
    return QByteArray(address()->sun_path, qsizetype(strnlen(address()->sun_path, size() - pathOffset)));
}

QString VUnixSocketAddress::pretty() const
{
    return pathname().isEmpty() ? i18n("<empty Unix socket>") : QFile::decodeName(pathname());
}
