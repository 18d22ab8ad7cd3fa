/*
 * Makes a connected TCP pair by connecting to a listener of its own on the loopback interface, and
 * carries scattered messages through one contiguous heap buffer, copied around recvfrom() and
 * sendto(). Setup errors, failed allocations and failed receives end in fail(), so that the
 * printed reason and the returned -1 stay together. The port search keeps its place between calls.
 */
#include "src/beospluggins.h"

#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include <netinet/in.h>
#include <unistd.h>

namespace {

constexpr in_port_t firstPort = 2345;

int fail(const char* message)
{
    // Printed at once, while errno still belongs to the failed call: the close() calls of a scope
    // guard run after this and may change it.
    std::perror(message);
    return -1;
}

int failForMemory(const char* message)
{
    errno = ENOMEM;
    return fail(message);
}

bool bindToFreePort(int socket, sockaddr_in& address)
{
    // Static, so a later call starts at the port that was bound last and moves on only if that is
    // still in use. With 2345 taken, the first call ends on 2346.
    static in_port_t port = firstPort;
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is 16 bits wide, so 65535 is followed by 0, which ends the search; binding to 0
    // would let the system choose.
    for (; port != 0; ++port) {
        address.sin_port = htons(port);
        if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        // Another port helps only against a taken one; any other error would come back for each.
        if (errno != EADDRINUSE)
            break;
    }
    return false;
}

std::span<iovec> buffersOf(const msghdr& message)
{
    return { message.msg_iov, message.msg_iovlen };
}

size_t totalSize(const msghdr& message)
{
    size_t size = 0;
    for (const iovec& buffer : buffersOf(message))
        size += buffer.iov_len;
    return size;
}

} // namespace

int SocketShims::inet_socketpair(int domain, int type, int protocol, int fd[2])
{
    if (domain != AF_INET || type != SOCK_STREAM || protocol != 0)
        return fail("inet_socketpair - bad param in inet_socketpair.");

    int listener = socket(domain, type, protocol);
    int connected = socket(domain, type, protocol);
    int accepted = -1;
    // Captured by reference, so it sees the descriptors as they are on return. One that is closed
    // or handed over must be set to -1 first.
    const auto closeLeftovers = qScopeGuard([&] {
        for (const int descriptor : { listener, connected, accepted }) {
            if (descriptor >= 0)
                close(descriptor);
        }
    });
    if (listener < 0 || connected < 0)
        return fail("inet_socketpair - cannot create sockets; reason");

    sockaddr_in address {};
    if (!bindToFreePort(listener, address))
        return fail("inet_socketpair - cannot bind; reason");
    if (listen(listener, 1) < 0)
        return fail("inet_socketpair - cannot listen; reason");
    // Needs no second thread: the system completes the connection into the listener's queue,
    // before accept() takes it out.
    if (connect(connected, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        return fail("inet_socketpair - cannot connect; reason");
    if ((accepted = accept(listener, nullptr, nullptr)) < 0)
        return fail("inet_socketpair - cannot accept; reason");
    if (close(std::exchange(listener, -1)) < 0)
        return fail("inet_socketpair - cannot close; reason");

    // The caller's array is written only once nothing more can fail, and then owns both ends.
    fd[0] = std::exchange(accepted, -1);
    fd[1] = std::exchange(connected, -1);
    std::perror("inet_socketpair - success.");
    return 0;
}

ssize_t SocketShims::recvmsg(int socket, msghdr* message, int flags)
{
    if (socket < 0)
        return fail("recvmsg - invalid socket");
    const size_t size = totalSize(*message);
    // Without std::nothrow a failed allocation would throw instead of giving null. A size of 0
    // still gives a pointer.
    const std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
    if (!bytes)
        return failForMemory("recvmsg - not enough buffer memory");

    const ssize_t received
        = recvfrom(socket, bytes.get(), size, flags, static_cast<sockaddr*>(message->msg_name), &message->msg_namelen);
    if (received < 0)
        return fail("recvmsg - ret<0");

    size_t copied = 0;
    // Fills each buffer before the next. With buffers of 4 and 8 bytes and 6 received, the first
    // takes 4 and the second min(8, 2) = 2; later ones take 0.
    for (const iovec& buffer : buffersOf(*message)) {
        const size_t count = std::min(buffer.iov_len, size_t(received) - copied);
        std::copy_n(bytes.get() + copied, count, static_cast<char*>(buffer.iov_base));
        copied += count;
    }
    std::perror("recvmsg-Success");
    return received;
}

ssize_t SocketShims::sendmsg(int socket, const msghdr* message, int flags)
{
    const size_t size = totalSize(*message);
    const std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
    if (!bytes)
        return failForMemory("sendmsg-not enough memory");

    // Joined first, so that a single sendto() carries it all and a datagram socket sends one
    // message, not one for each buffer.
    char* end = bytes.get();
    for (const iovec& buffer : buffersOf(*message))
        end = std::copy_n(static_cast<const char*>(buffer.iov_base), buffer.iov_len, end);
    const ssize_t sent
        = sendto(socket, bytes.get(), size, flags, static_cast<sockaddr*>(message->msg_name), message->msg_namelen);
    if (sent >= 0)
        std::perror("sendmsg-Success");
    return sent;
}
