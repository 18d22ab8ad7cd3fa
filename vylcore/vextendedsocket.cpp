// Settings, lookup, connecting, listening and closing.

#include "vylcore/vextendedsocket.h"

#include "dropin/vdebug.h"
#include "vylcore/vsocks.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <utility>

using namespace std::chrono;

namespace {

constexpr int familyMask = 0x00000E;
constexpr int ipVersionMask = 0x000F00;
constexpr int typeMask = VExtendedSocket::streamType | VExtendedSocket::datagramType | VExtendedSocket::rawType;

// Without restrictFamily every family passes. With it only AF_INET and AF_UNIX can pass, and a
// group of flags in which no bit is set restricts nothing.
bool passesFamilyTest(int family, int flags)
{
    const auto selects = [flags](int mask, int bit) { return !(flags & mask) || (flags & bit); };
    if (!(flags & VExtendedSocket::restrictFamily))
        return true;
    if (family == AF_INET)
        return selects(familyMask, VExtendedSocket::allowInet) && selects(ipVersionMask, VExtendedSocket::ipv4Only);
    return family == AF_UNIX && selects(familyMask, VExtendedSocket::allowLocal);
}

// Works for either end, depending on the function handed in. The storage is large enough for an
// address of any family, and a failing call gives null.
std::unique_ptr<VSocketAddress> addressOfEnd(int descriptor, decltype(VSocks::getsockname) getName)
{
    sockaddr_storage storage {};
    auto* record = reinterpret_cast<sockaddr*>(&storage);
    socklen_t length = sizeof storage;
    return getName(descriptor, record, &length) == 0 ? VSocketAddress::newAddress(record, length) : nullptr;
}

} // namespace

VExtendedSocket::VExtendedSocket(const QString& host, const QString& port, int flags)
    : m_flags(flags)
    , m_host(host)
    , m_port(port)
{
}

VExtendedSocket::VExtendedSocket(const QString& host, int port, int flags)
    : VExtendedSocket(host, QString::number(port), flags)
{
}

// The qualified name fixes which closeNow() runs, as the parts of a subclass are already gone
// here. A descriptor that is still open is closed, and closed() is emitted.
VExtendedSocket::~VExtendedSocket()
{
    VExtendedSocket::closeNow();
}

QString VExtendedSocket::strError(int status, int systemError)
{
    // The meaning of the number depends on the status: doLookup() stores a resolver code, the
    // other callers an errno value.
    return status == LookupFailure ? VYL::gai_strerror(systemError)
                                   : QString::fromLocal8Bit(std::strerror(systemError));
}

void VExtendedSocket::setError(Status status, int systemError)
{
    m_status = status;
    m_systemError = systemError;
}

// Hands back the result it was given, so that a caller can record an error and return in one
// expression; a false passes through as 0.
int VExtendedSocket::fail(Status status, int systemError, int result)
{
    setError(status, systemError);
    return result;
}

int VExtendedSocket::setSocketFlags(int flags)
{
    // Once a lookup has been made its results depend on the flags, so they can change only while
    // the socket is idle.
    return m_state == SockIdle ? (m_flags = flags) : int(Failed);
}

bool VExtendedSocket::setText(QString& setting, const QString& text, bool isBindSetting)
{
    // A passive socket binds to its main host and port in listen(), so separate bind settings are
    // refused.
    if (m_state != SockIdle || (isBindSetting && (m_flags & passive)))
        return false;
    setting = text;
    return true;
}

bool VExtendedSocket::setTimeout(int wholeSeconds, int extraMicroseconds)
{
    if (m_state > SockWaiting)
        return false;
    // 2 seconds and 500000 microseconds make 2.5 seconds. A sum of zero or less means no limit to
    // connect() and accept().
    m_timeout = seconds(wholeSeconds) + microseconds(extraMicroseconds);
    return true;
}

// Also clears the previous error, so after a call that begins with this check the status tells of
// that call alone.
bool VExtendedSocket::hasDescriptor()
{
    cleanError();
    return m_fd != -1;
}

bool VExtendedSocket::setBlockingMode(bool blocking)
{
    // The present mode is read first so that the other file status flags survive the change.
    const int mode = hasDescriptor() ? fcntl(m_fd, F_GETFL) : -1;
    if (mode == -1)
        return false;
    return fcntl(m_fd, F_SETFL, blocking ? mode & ~O_NONBLOCK : mode | O_NONBLOCK) == 0
        || fail(IO_UnspecifiedError, errno, false);
}

bool VExtendedSocket::blockingMode()
{
    if (!hasDescriptor())
        return false;
    const int mode = fcntl(m_fd, F_GETFL);
    // False can also mean a failure or a missing descriptor; only a failure leaves an error
    // behind.
    return mode == -1 ? fail(IO_UnspecifiedError, errno, false) : !(mode & O_NONBLOCK);
}

bool VExtendedSocket::setAddressReusable(bool reusable)
{
    const int value = reusable;
    return hasDescriptor()
        && (setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0
            || fail(IO_UnspecifiedError, errno, false));
}

bool VExtendedSocket::addressReusable()
{
    int value = 0;
    socklen_t length = sizeof value;
    if (hasDescriptor() && getsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &value, &length) != 0)
        setError(IO_UnspecifiedError, errno);
    return value != 0;
}

// Nothing when the flags ask for more than one type of socket.
std::optional<VYL::LookupHints> VExtendedSocket::hintsFor(int flags)
{
    const int type = flags & typeMask;
    // Clearing the lowest set bit leaves something only if there was a second one: 0110 & 0101 =
    // 0100. No bit at all passes and means a stream socket below.
    if (type & (type - 1))
        return std::nullopt;
    VYL::LookupHints hints;
    hints.socketType = type == datagramType ? SOCK_DGRAM : type == rawType ? SOCK_RAW : SOCK_STREAM;
    hints.flags = (flags & passive ? VYL::LookupPassive : 0)
        | (flags & wantCanonicalName ? VYL::LookupCanonicalName : 0)
        | (flags & numericHostOnly ? VYL::LookupNumericHost : 0);
    return hints;
}

// Anybody can make a socket in /tmp, so a local one is used only when it was asked for.
bool VExtendedSocket::isUsable(const VYL::AddressEntry& entry) const
{
    // A host or port written as an absolute path counts as asking for a local socket.
    const bool wantsLocal = (m_flags & allowLocal) || m_host.startsWith(u'/') || m_port.startsWith(u'/');
    return passesFamilyTest(entry.family(), m_flags) && (entry.family() != AF_UNIX || wantsLocal);
}

int VExtendedSocket::doLookup(
    const QString& host, const QString& port, VYL::LookupHints hints, VYL::AddressList& results)
{
    // File name encoding is used because host and port may be paths of local sockets.
    const int error = vyl_getaddrinfo(QFile::encodeName(host), QFile::encodeName(port), hints, results);
    return error ? fail(LookupFailure, error, error) : 0;
}

// Works only from the idle state. A wrong state or conflicting types give LookupBadFlags without
// recording an error, and after a failed lookup the state stays idle, so the call can be repeated.
int VExtendedSocket::lookup()
{
    cleanError();
    std::optional<VYL::LookupHints> hints = hintsFor(m_flags);
    if (m_state != SockIdle || !hints)
        return VYL::LookupBadFlags;
    if (const int error = doLookup(m_host, m_port, *hints, m_results))
        return error;
    if (!m_bindHost.isEmpty() || !m_bindPort.isEmpty()) {
        // These addresses are for bind(), not for connecting to, whatever the socket's own flags
        // say.
        hints->flags |= VYL::LookupPassive;
        if (const int error = doLookup(m_bindHost, m_bindPort, *hints, m_bindResults))
            return error;
    }
    m_state = SockResolved;
    return 0;
}

std::vector<VAddressInfo> VExtendedSocket::lookup(const QString& host, const QString& port, int flags, int* error)
{
    VExtendedSocket socket(host, port, flags);
    // The lookup runs in any case; a null error only means that its code is not passed on.
    if (const int code = socket.lookup(); error)
        *error = code;
    std::vector<VAddressInfo> addresses;
    for (const VYL::AddressEntry& entry : socket.m_results) {
        // Unlike isUsable(), this lists local addresses even if nobody asked for them.
        if (passesFamilyTest(entry.family(), flags))
            addresses.emplace_back(entry);
    }
    return addresses;
}

// As poll(): positive when the descriptor is ready, 0 at the deadline.
int VExtendedSocket::waitFor(int descriptor, short events, QDeadlineTimer deadline)
{
    // A deadline of Forever has -1 as its remaining time, which poll() takes as no limit. The time
    // is worked out anew after each interruption, so signals do not prolong the wait.
    pollfd request { descriptor, events, 0 };
    int ready;
    do
        ready = poll(&request, 1, int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max())));
    while (ready < 0 && errno == EINTR);
    return ready;
}

bool VExtendedSocket::createDescriptor(const VYL::AddressEntry& entry)
{
    // Overwrites m_fd, so an earlier descriptor must be closed by then. Close-on-exec is set at
    // creation, which leaves no moment in which a new process could inherit the descriptor.
    m_fd = socket(entry.family(), entry.socketType | SOCK_CLOEXEC, entry.protocol);
    return m_fd != -1;
}

bool VExtendedSocket::bindFor(const VYL::AddressEntry& entry)
{
    if (m_bindResults.empty())
        return true;
    const auto local = std::ranges::find(m_bindResults, entry.family(), &VYL::AddressEntry::family);
    // Set beforehand so that beginAttempt() has a reason to report when no local address has the
    // family of the remote one. A failing bind() replaces it.
    errno = EAFNOSUPPORT;
    return local != m_bindResults.end() && VSocks::bind(m_fd, local->address(), local->length) == 0;
}

// The outcome of an attempt that is under way is known once the descriptor is writable.
VExtendedSocket::Attempt VExtendedSocket::beginAttempt(const VYL::AddressEntry& entry, bool blocking)
{
    // The error is left as it was, so skipped addresses do not hide why an earlier one failed.
    if (!isUsable(entry))
        return Attempt::Over;
    // The chain stops at the first step that fails, and the errno of that step is what is recorded
    // below.
    if (createDescriptor(entry) && bindFor(entry) && setBlockingMode(blocking)) {
        int result;
        do
            result = VSocks::connect(m_fd, entry.address(), entry.length);
        while (result != 0 && errno == EINTR);
        if (result == 0) {
            becomeConnected();
            return Attempt::Connected;
        }
        if (errno == EINPROGRESS)
            return Attempt::UnderWay;
    }
    // Must come before the closing, which may change errno.
    setError(IO_ConnectError, errno);
    closeDescriptor();
    return Attempt::Over;
}

bool VExtendedSocket::finishAttempt()
{
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the outcome of a connect that ended in the background; errno counts only if
    // the query itself fails.
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error) {
        closeDescriptor();
        return fail(IO_ConnectError, error, false);
    }
    becomeConnected();
    return true;
}

void VExtendedSocket::becomeConnected()
{
    m_state = SockConnected;
    // Undoes the non-blocking mode of a timed or event-driven attempt. It also clears the error,
    // and with it the one that connect() sets in advance.
    setBlockingMode(true);
    // QIODevice's own buffer stays off, since the buffers set up in the next step do that work.
    setOpenMode(ReadWrite | Unbuffered);
    setBufferSize(m_flags & bufferInput ? Unlimited : NoBuffer, m_flags & bufferOutput ? Unlimited : NoBuffer);
}

// Tries the addresses in order until one answers. Without a timeout each attempt blocks; with one,
// attempts are non-blocking and waitFor() watches the clock. If all fail, the error of the last
// one tried remains.
int VExtendedSocket::connect()
{
    cleanError();
    if ((m_flags & passive) || m_fd != -1 || (m_state <= SockResolving && lookup() != 0))
        return Refused;

    const bool timed = m_timeout > microseconds::zero();
    // One deadline covers all addresses together, not each of them.
    const QDeadlineTimer deadline = timed ? QDeadlineTimer(m_timeout, Qt::PreciseTimer) : QDeadlineTimer::Forever;
    setError(IO_ConnectError, EAFNOSUPPORT); // Stays when there is nothing to try.
    for (const VYL::AddressEntry& entry : m_results) {
        const Attempt attempt = beginAttempt(entry, !timed);
        if (attempt == Attempt::Connected)
            return 0;
        if (attempt == Attempt::Over)
            continue;
        const int ready = waitFor(m_fd, POLLOUT, deadline);
        if (ready < 0)
            setError(IO_FatalError, errno);
        // The time used is taken off the setting itself: of 5 seconds, an attempt that took 2
        // leaves about 3 for later calls. The deadline of this loop is not affected.
        if (timed && ready > 0) // Never quite 0, which would mean no limit.
            m_timeout = std::max(duration_cast<microseconds>(deadline.remainingTimeAsDuration()), microseconds(1));
        if (ready > 0 && finishAttempt())
            return 0;
        // Needed when the wait failed or ran out; after a failed finishAttempt() the descriptor is
        // already closed and this does nothing more.
        closeDescriptor();
        if (ready == 0 || deadline.hasExpired())
            return fail(IO_TimeOutError, 0, TimedOut);
    }
    return Failed;
}

// Goes on with the attempt that is under way, or with the next address.
void VExtendedSocket::connectionEvent()
{
    if (m_state != SockWaiting || (m_flags & passive))
        return;
    // Without a descriptor no attempt is under way, and the loop goes straight to the next
    // address.
    Attempt attempt = m_fd != -1 && finishAttempt() ? Attempt::Connected : Attempt::Over;
    // m_nextResult is kept between events and advances before the attempt, so no address is tried
    // twice in one run.
    while (attempt == Attempt::Over && m_nextResult < m_results.size())
        attempt = beginAttempt(m_results[m_nextResult++], false);

    if (attempt == Attempt::UnderWay) {
        updateWatchers();
    } else if (attempt == Attempt::Connected) {
        emit connectionSuccess();
    } else {
        // The lookup results are kept, so a new attempt needs no lookup. The state changes before
        // the signal, and a slot already sees it.
        m_state = SockResolved;
        emit connectionFailed(m_systemError);
    }
}

// The first usable address that can be bound and listened on wins, and the rest are not tried.
// Does the lookup itself if there has been none.
int VExtendedSocket::listen(int backlog)
{
    cleanError();
    if (!(m_flags & passive) || m_state >= SockWaiting || (m_state <= SockResolving && lookup() != 0))
        return Refused;

    setError(ListenFailure, EAFNOSUPPORT);
    for (const VYL::AddressEntry& entry : m_results) {
        if (!isUsable(entry))
            continue;
        if (createDescriptor(entry) && VSocks::bind(m_fd, entry.address(), entry.length) == 0
            && VSocks::listen(m_fd, backlog) == 0) {
            // For a passive socket this state means listening, for others a connection under way;
            // hence the check for passive in connectionEvent().
            m_state = SockWaiting;
            cleanError();
            return 0;
        }
        setError(ListenFailure, errno);
        closeDescriptor();
    }
    return Failed;
}

// Starts listening by itself if need be. The caller's former socket is destroyed first, and the
// pointer stays null on any failure.
int VExtendedSocket::accept(std::unique_ptr<VExtendedSocket>& socket)
{
    cleanError();
    socket.reset();
    if (!(m_flags & passive) || m_state > SockWaiting || (m_state < SockWaiting && listen() < 0))
        return Refused;

    const bool timed = m_timeout > microseconds::zero();
    if (timed) {
        // Each call gets the full timeout, as accept() does not shorten it the way connect() does.
        if (const int ready = waitFor(m_fd, POLLIN, QDeadlineTimer(m_timeout, Qt::PreciseTimer)); ready <= 0)
            return ready == 0 ? fail(IO_TimeOutError, 0, TimedOut) : fail(IO_UnspecifiedError, errno);
    }
    const bool wasBlocking = blockingMode();
    setBlockingMode(wasBlocking && !timed); // Another process may have taken the connection meanwhile.
    const int descriptor = VSocks::accept(m_fd, nullptr, nullptr);
    // Saved at once, because restoring the mode makes system calls and clears the recorded error;
    // for the same reason setError() comes after it.
    const int error = errno;
    setBlockingMode(wasBlocking);
    if (descriptor == -1) {
        setError(AcceptFailure, error);
        vdWarning() << "Error accepting on socket " << m_fd << ": " << strError(m_status, m_systemError) << "\n";
        return Failed;
    }
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    // The new socket starts with default flags, not with those of the listening one, and owns the
    // descriptor from here on.
    socket = std::make_unique<VExtendedSocket>();
    socket->m_fd = descriptor;
    socket->becomeConnected();
    return 0;
}

void VExtendedSocket::release()
{
    // Forgetting the number first makes closeDescriptor() drop only the watchers. The descriptor
    // stays open and belongs to whoever fetched it before; closed() is not emitted.
    m_fd = -1;
    m_state = SockFinished;
    closeDescriptor();
    m_queryContext.reset();
    m_results.clear();
    m_bindResults.clear();
    m_host = m_port = m_bindHost = m_bindPort = QString();
    m_localAddress.reset();
    m_peerAddress.reset();
    consumeReadBuffer(readBufferSize(), nullptr);
    consumeWriteBuffer(writeBufferSize());
}

// With output still buffered the socket stays open in SockClosing and the watchers are brought up
// to date; otherwise it is finished at once.
void VExtendedSocket::close()
{
    if (m_fd == -1)
        return;
    if (writeBufferSize() == 0)
        return finish(0);
    m_state = SockClosing;
    updateWatchers();
}

void VExtendedSocket::closeNow()
{
    m_state = SockFinished;
    m_queryContext.reset();
    // A second call finds no descriptor, so closed() is not emitted again.
    if (m_fd != -1)
        finish(ClosedAtOnce);
}

void VExtendedSocket::finish(int closeState)
{
    m_state = SockFinished;
    closeDescriptor();
    // Adds to the way of closing what was left behind: closeNow() with unsent output gives
    // ClosedAtOnce | OutputLeft. The buffers are not emptied here.
    emit closed(closeState | (readBufferSize() ? InputLeft : 0) | (writeBufferSize() ? OutputLeft : 0));
}

void VExtendedSocket::closeDescriptor()
{
    // The watchers go first, so that none is left on a number the system may give out again. The
    // state is not touched, as connect() and listen() also call this between addresses.
    m_readWatcher.reset();
    m_writeWatcher.reset();
    if (m_fd != -1)
        ::close(std::exchange(m_fd, -1));
}

const VSocketAddress* VExtendedSocket::localAddress()
{
    // Asked for once and then kept, while a failed query is repeated at the next call. The socket
    // owns the result, which release() destroys.
    if (!m_localAddress && m_state > SockCreated)
        m_localAddress = localAddress(m_fd);
    return m_localAddress.get();
}

const VSocketAddress* VExtendedSocket::peerAddress()
{
    if (!m_peerAddress && m_state >= SockConnected)
        m_peerAddress = peerAddress(m_fd);
    return m_peerAddress.get();
}

std::unique_ptr<VSocketAddress> VExtendedSocket::localAddress(int descriptor)
{
    return addressOfEnd(descriptor, VSocks::getsockname);
}

std::unique_ptr<VSocketAddress> VExtendedSocket::peerAddress(int descriptor)
{
    return addressOfEnd(descriptor, VSocks::getpeername);
}

int VExtendedSocket::resolve(const sockaddr* address, socklen_t length, QString& host, QString& port, int flags)
{
    // Both buffers start as empty strings, so a call that fails without writing gives empty texts.
    char hostText[1024] = "";
    char portText[32] = "";
    const int result = VYL::getnameinfo(address, length, hostText, sizeof hostText, portText, sizeof portText, flags);
    host = QString::fromUtf8(hostText);
    port = QString::fromUtf8(portText);
    return result;
}

int VExtendedSocket::resolve(const VSocketAddress& address, QString& host, QString& port, int flags)
{
    // With no address the result is 1, and host and port keep their old contents.
    return address.address() ? resolve(address.address(), address.size(), host, port, flags) : 1;
}
