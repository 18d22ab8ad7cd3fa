// wand-slave: serves the requests of one protocol for the browser, which starts it with the protocol's name as its
// argument and with its pipes on fixed descriptors. It has one thread and no event loop.
//
// Loading the program costs ten times as much as a fork, so the browser usually starts it once as its slave factory
// and has each slave forked from that, before anything but the program's own libraries is set up.

#include "dropin/backgroundservice.h"
#include "dropin/connection.h"
#include "dropin/ralkclient.h"
#include "dropin/vinstance.h"
#include "dropin/vlocale.h"
#include "nuv/file.h"
#include "nuv/http/RoverlinkPluggins/https.h"
#include "nuv/http/http.h"
#include "nuv/http/http_cache_cleaner.h"
#include "nuv/slaveprotocol.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Handler = std::unique_ptr<Nuv::SlaveBase>;

constexpr struct {
    std::string_view protocol;
    Handler (*create)();
} factories[] = {
    { "file", []() -> Handler { return std::make_unique<Nuv::File>(); } },
    { "http", Nuv::createHTTPProtocolInstance },
    { "https", Nuv::createHTTPSProtocolInstance },
};

Handler createSlave(std::string_view protocol)
{
    for (const auto& factory : factories) {
        if (factory.protocol == protocol)
            return factory.create();
    }
    return nullptr;
}

bool knownProtocol(std::string_view protocol)
{
    return std::ranges::any_of(factories, [&](const auto& factory) { return factory.protocol == protocol; });
}

// False if one is missing, as when the program is started by hand.
bool claimPipes()
{
    for (int fd = Nuv::CommandInputFd; fd < Nuv::FirstUnusedFd; ++fd) {
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) == -1)
            return false;
    }
    return true;
}

std::unique_ptr<Nuv::Connection> makeConnection(int inputFd, int outputFd)
{
    auto connection = std::make_unique<Nuv::Connection>();
    connection->init(inputFd, outputFd);
    return connection;
}

int serve(int argc, char** argv, const char* protocol)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN); // A limit on file sizes costs a cache entry, not the transfer.

    const VInstance instance("wand-embed");
    BackgroundService::setArguments(1, argv);
    BackgroundService::setService(Http::cacheCleanerService, http_cache_cleaner_main);

    // Only a translation needs the application object, and start-up time is part of every page load.
    std::optional<QCoreApplication> application;
    if (!VLocale::translationFile().isEmpty()) {
        application.emplace(argc, argv);
        VLocale::installTranslation();
    }

    const auto ipcConnection = makeConnection(Nuv::IpcInputFd, Nuv::IpcOutputFd);
    RalkClient::setGlobalConnection(ipcConnection.get());

    const Handler handler = createSlave(protocol);
    if (!handler) {
        std::fprintf(stderr, "wand-slave: unknown protocol \"%s\"\n", protocol);
        return EXIT_FAILURE;
    }
    handler->setConnection(makeConnection(Nuv::CommandInputFd, Nuv::CommandOutputFd));
    handler->dispatchLoop();
    return EXIT_SUCCESS;
}

constexpr int pipeCount = Nuv::FirstUnusedFd - Nuv::CommandInputFd;

struct Request {
    ~Request() { closePipes(); }

    void closePipes()
    {
        const int count = std::exchange(received, 0);
        for (int i = 0; i < count; ++i)
            ::close(pipes[i]);
    }

    bool complete() const { return !truncated && received == pipeCount && knownProtocol(protocol.data()); }

    std::array<char, 16> protocol {}; // the last byte stays 0
    std::array<int, pipeCount> pipes {};
    int received = 0; // how many of `pipes` came
    bool truncated = false;
};

// False when the socket has closed or failed.
bool receive(int socket, Request& request)
{
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * pipeCount)> control {};
    iovec data { request.protocol.data(), request.protocol.size() - 1 };
    msghdr message {};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t length;
    do
        length = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (length == -1 && errno == EINTR);
    if (length <= 0)
        return false;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            if (request.received < pipeCount)
                request.pipes[request.received++] = fd;
            else
                ::close(fd);
        }
    }
    request.truncated = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    return true;
}

// In the forked slave: puts the pipes on their fixed descriptors and closes everything else that the factory holds.
bool takePipes(const Request& request)
{
    std::array<int, pipeCount> moved {};
    for (int i = 0; i < pipeCount; ++i) {
        // Above the fixed descriptors, so that no dup3 below overwrites a pipe still to be moved. Any higher floor
        // could lie beyond a tight limit on open descriptors, which the slave inherits.
        moved[i] = ::fcntl(request.pipes[i], F_DUPFD, int { Nuv::FirstUnusedFd });
        if (moved[i] == -1)
            return false;
    }
    for (int i = 0; i < pipeCount; ++i) {
        if (::dup3(moved[i], Nuv::CommandInputFd + i, O_CLOEXEC) == -1)
            return false;
    }
    return ::close_range(Nuv::FirstUnusedFd, ~0U, 0) == 0;
}

void answer(int socket, pid_t pid)
{
    std::ignore = ::send(socket, &pid, sizeof pid, MSG_NOSIGNAL);
}

int runFactory(int argc, char** argv)
{
    const int socket = Nuv::CommandInputFd;
    if (::fcntl(socket, F_SETFD, FD_CLOEXEC) == -1)
        return EXIT_FAILURE;
    std::signal(SIGCHLD, SIG_IGN); // the slaves are reaped by the system
    std::signal(SIGPIPE, SIG_IGN);
    for (;;) {
        Request request;
        if (!receive(socket, request))
            return EXIT_SUCCESS;
        pid_t pid = 0;
        if (request.complete()) {
            pid = ::fork();
            if (pid == 0) {
                if (!takePipes(request))
                    ::_exit(EXIT_FAILURE);
                // So that the slave is listed with its protocol, as one started for it alone is.
                if (std::strlen(request.protocol.data()) <= std::strlen(argv[1]))
                    std::strncpy(argv[1], request.protocol.data(), std::strlen(argv[1]));
                std::exit(serve(argc, argv, request.protocol.data()));
            }
        }
        // The browser may count this process's descriptors as soon as it has its answer.
        request.closePipes();
        answer(socket, std::max(pid, 0));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], Nuv::SlaveFactoryArgument) == 0)
        return runFactory(argc, argv);
    if (argc != 2 || !claimPipes()) {
        std::fputs("wand-slave is started by wand-embed and is of no use on its own.\n", stderr);
        return EXIT_FAILURE;
    }
    return serve(argc, argv, argv[1]);
}
