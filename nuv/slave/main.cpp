// wand-slave: serves the requests of one protocol for the browser, which starts it with the protocol's name as its
// argument and with its pipes on fixed descriptors. It has one thread and no event loop.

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

#include <fcntl.h>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !claimPipes()) {
        std::fputs("wand-slave is started by wand-embed and is of no use on its own.\n", stderr);
        return EXIT_FAILURE;
    }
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

    const Handler handler = createSlave(argv[1]);
    if (!handler) {
        std::fprintf(stderr, "wand-slave: unknown protocol \"%s\"\n", argv[1]);
        return EXIT_FAILURE;
    }
    handler->setConnection(makeConnection(Nuv::CommandInputFd, Nuv::CommandOutputFd));
    handler->dispatchLoop();
}
