/*
 * Wraps socket descriptors for the Qt event loop. Both connect overloads end in connectThrough,
 * which lets a VExtendedSocket do the work and then keeps only its descriptor. Activity on the
 * descriptor is signalled once enableRead or enableWrite has put a notifier on it; connecting
 * again drops the notifiers, so they must then be enabled anew. The listening class keeps its
 * VExtendedSocket instead, watches it with a notifier of its own, and hands each accepted
 * descriptor to a new VSocket.
 */
#include "vylcore/vsocket.h"

#include "dropin/vdebug.h"
#include "vylcore/vextendedsocket.h"

#include <QFile>

#include <unistd.h>
#include <utility>

namespace {

constexpr int inetFlags = VExtendedSocket::restrictFamily | VExtendedSocket::allowInet;
constexpr int localFlags = VExtendedSocket::restrictFamily | VExtendedSocket::allowLocal;
constexpr int backlog = 32;

// All zero when the address has no IPv4 form.
sockaddr_in ipv4Of(const VSocketAddress* address)
{
    const auto* inet = dynamic_cast<const VInetSocketAddress*>(address);
    return inet && inet->addressV4() ? *inet->addressV4() : sockaddr_in {};
}

} // namespace

VSocket::VSocket(int descriptor)
    : m_descriptor(descriptor)
{
}

VSocket::VSocket(const char* host, quint16 port, int timeoutSeconds)
    : m_timeoutSeconds(timeoutSeconds)
{
    connect(QString::fromLatin1(host), port);
}

VSocket::VSocket(const char* path)
{
    connect(path);
}

VSocket::~VSocket()
{
    closeDescriptor();
}

void VSocket::closeDescriptor()
{
    // The notifiers go first: they must not watch a closed descriptor, whose number the system may
    // reuse for another file.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_descriptor != -1)
        close(std::exchange(m_descriptor, -1));
}

bool VSocket::connect(const QString& host, quint16 port)
{
    return connectThrough(VExtendedSocket(host, port, inetFlags));
}

bool VSocket::connect(const char* path)
{
    return connectThrough(VExtendedSocket({}, QFile::decodeName(path), localFlags));
}

bool VSocket::connectThrough(VExtendedSocket&& connector)
{
    // The old connection ends here even if the new one fails.
    closeDescriptor();
    connector.setTimeout(m_timeoutSeconds);
    connector.connect();
    m_descriptor = connector.fd();
    // This object owns the descriptor from here on, so the connector must let go of it before it
    // is destroyed.
    connector.release();
    return m_descriptor != -1;
}

int VSocket::domain() const
{
    const auto address = VExtendedSocket::localAddress(m_descriptor);
    return address ? address->family() : AF_UNSPEC;
}

quint32 VSocket::ipv4_addr() const
{
    return ipv4Of(VExtendedSocket::peerAddress(m_descriptor).get()).sin_addr.s_addr;
}

void VSocket::enableRead(bool on)
{
    watch(m_readNotifier, QSocketNotifier::Read, &VSocket::slotRead, on);
}

void VSocket::enableWrite(bool on)
{
    watch(m_writeNotifier, QSocketNotifier::Write, &VSocket::slotWrite, on);
}

void VSocket::watch(
    std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type, void (VSocket::*slot)(), bool on)
{
    // The notifier is made when first enabled, and later calls only switch it on and off. Without
    // a descriptor nothing is made.
    if (!notifier && on && m_descriptor != -1) {
        notifier = std::make_unique<QSocketNotifier>(m_descriptor, type);
        // The qualified name is needed because the class's own connect overloads hide QObject's.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, this, slot);
    }
    if (notifier)
        notifier->setEnabled(on);
}

void VSocket::slotRead()
{
    // The peeked byte stays queued for the handler of readEvent. The end of the stream gives 0 and
    // an error -1; both are reported as closing, though the descriptor stays open.
    if (char byte; recv(m_descriptor, &byte, 1, MSG_PEEK) > 0)
        emit readEvent(this);
    else
        emit closeEvent(this);
}

bool VSocket::initSockaddr(sockaddr_in* address, const char* host, quint16 port, int domain)
{
    vdWarning() << "deprecated VSocket::initSockaddr called\n";
    if (domain != AF_INET)
        return false;
    const auto found = VExtendedSocket::lookup(QString::fromLatin1(host), QString::number(port), inetFlags);
    if (!found.empty())
        *address = ipv4Of(found.front().address());
    return !found.empty();
}

VServerSocket::VServerSocket(const char* path, bool bindNow)
    : m_bindNow(bindNow)
    , m_isLocal(true)
{
    init(path);
}

VServerSocket::VServerSocket(quint16 port, bool bindNow)
    : m_bindNow(bindNow)
{
    init(port);
}

VServerSocket::~VServerSocket() = default;

bool VServerSocket::init(const char* path)
{
    if (!m_isLocal)
        return false;
    // Binding to a path fails while a file exists there.
    unlink(VYL::localSocketPath(path));
    return setListener(QFile::decodeName(path), localFlags);
}

bool VServerSocket::init(quint16 port)
{
    m_isLocal = false;
    return setListener(QString::number(port), inetFlags);
}

bool VServerSocket::setListener(const QString& service, int flags)
{
    // The notifier watches the old listener's descriptor, so it must go before that listener is
    // replaced.
    m_acceptNotifier.reset();
    m_listener = std::make_unique<VExtendedSocket>(QString(), service, VExtendedSocket::passive | flags);
    // Without m_bindNow this succeeds with nothing bound yet; the owner calls bindAndListen later.
    return !m_bindNow || bindAndListen();
}

bool VServerSocket::bindAndListen()
{
    // A notifier marks a listener that is already set up, so a repeated call simply succeeds.
    // After a failure there is no listener, and init has to come before another try.
    if (!m_listener || m_acceptNotifier)
        return m_listener != nullptr;
    if (const int result = m_listener->listen(backlog); result < 0) {
        vdWarning() << "Error listening on socket: " << result << "\n";
        m_listener.reset();
        return false;
    }
    m_acceptNotifier = std::make_unique<QSocketNotifier>(m_listener->fd(), QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &VServerSocket::slotAccept);
    return true;
}

int VServerSocket::socket() const
{
    return m_listener ? m_listener->fd() : -1;
}

quint16 VServerSocket::port() const
{
    return ntohs(ipv4Of(VExtendedSocket::localAddress(socket()).get()).sin_port);
}

quint32 VServerSocket::ipv4_addr() const
{
    return ntohl(ipv4Of(VExtendedSocket::localAddress(socket()).get()).sin_addr.s_addr);
}

void VServerSocket::slotAccept()
{
    if (socket() == -1)
        return;
    std::unique_ptr<VExtendedSocket> connection;
    if (m_listener->accept(connection) < 0) {
        vdWarning() << "Error accepting\n";
        return;
    }
    const int descriptor = connection->fd();
    // The descriptor now belongs to the new VSocket, so the connection object must not keep it
    // when it goes out of scope.
    connection->release();
    emit accepted(new VSocket(descriptor));
}
