// Three socket calls for platforms whose library lacks them. The namespace keeps them from replacing the C library's.
// Each reports its outcome on standard error, success too.
#pragma once

#include <sys/socket.h>

namespace SocketShims {

// A connected pair of TCP sockets on the loopback interface. Takes only AF_INET, SOCK_STREAM and protocol 0.
int inet_socketpair(int domain, int type, int protocol, int fd[2]);

// Neither passes control data.
ssize_t recvmsg(int socket, msghdr* message, int flags);
ssize_t sendmsg(int socket, const msghdr* message, int flags);

} // namespace SocketShims
