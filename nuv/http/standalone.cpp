/*
 * Runs one HTTP handler as a program of its own: it checks the arguments, connects the handler to
 * the command descriptors and enters its dispatch loop. Apart from that it keeps a flag that
 * SIGALRM sets.
 */
#include "nuv/http/standalone.h"

#include "dropin/connection.h"
#include "dropin/vdebug.h"
#include "dropin/vinstance.h"
#include "dropin/vlocale.h"
#include "nuv/http/http.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

volatile std::sig_atomic_t sigbreak = false;

void sigalrm_handler(int /*signal*/)
{
    // Only sets a flag, as little else is allowed in a signal handler; whoever waits has to look
    // at it.
    sigbreak = true;
}

void setup_alarm(unsigned seconds)
{
    // Cleared before the new alarm starts, so that an earlier expiry is not taken for this one.
    sigbreak = false;
    std::signal(SIGALRM, sigalrm_handler);
    ::alarm(seconds);
}

void Http::runStandalone(
    int argc, char** argv, const std::function<std::unique_ptr<Nuv::SlaveBase>(const QByteArray& protocol)>& create)
{
    VLocale::setMainCatalogue("vyllibs");
    const VInstance instance("nuv_http");
    vdDebug() << "Starting " << ::getpid() << "\n";
    // The program's name and three arguments; only the protocol is used below.
    if (argc != 4) {
        std::fputs("Usage: nuv_http protocol domain-socket1 domain-socket2\n", stderr);
        std::exit(-1);
    }

    auto connection = std::make_unique<Nuv::Connection>();
    connection->init(Nuv::CommandInputFd, Nuv::CommandOutputFd);
    const auto handler = create(argv[1]);
    handler->setConnection(std::move(connection));
    // This function is declared noreturn, so the loop has to end the process itself.
    handler->dispatchLoop();
}

int vylmain(int argc, char** argv)
{
    Http::runStandalone(
        argc, argv, [](const QByteArray& protocol) { return std::make_unique<HTTPProtocol>(protocol); });
}
