// What a program needs that is one HTTP handler and nothing else. wand-slave has its own entry and uses none of this.
#pragma once

#include <QByteArray>

#include <csignal>
#include <functional>
#include <memory>

namespace Nuv {
class SlaveBase;
}

// The arguments are the protocol and two socket names. It never returns.
int vylmain(int argc, char** argv);

// Clears the flag, and has SIGALRM set it after that many seconds.
extern volatile std::sig_atomic_t sigbreak;
void setup_alarm(unsigned seconds);
void sigalrm_handler(int signal);

namespace Http {

// Serves the command pipes with the handler that `create` makes for the protocol named in the arguments.
[[noreturn]] void runStandalone(
    int argc, char** argv, const std::function<std::unique_ptr<Nuv::SlaveBase>(const QByteArray& protocol)>& create);

} // namespace Http
