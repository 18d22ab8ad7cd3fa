#include "src/quitsignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array quitSignals = { SIGTERM, SIGINT, SIGHUP };

// A handler may do next to nothing: it wakes the event loop through this pipe, which does the rest.
int wakeUpPipe[2] = { -1, -1 };
// A child that is forked without a new program, as a background service is, keeps the handler but has closed the
// pipe, or holds another file under its number.
pid_t owner = 0;
std::array<bool, quitSignals.size()> caught {};

void restoreDefaultActions()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (size_t index = 0; index < quitSignals.size(); ++index) {
        if (caught[index])
            sigaction(quitSignals[index], &action, nullptr);
    }
}

void wakeUp(int number)
{
    const int savedError = errno;
    restoreDefaultActions();
    if (getpid() != owner) {
        raise(number); // Delivered as the handler returns, with the default action: the child ends as it would have.
        errno = savedError;
        return;
    }
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakeUpPipe[1], &byte, 1);
    errno = savedError;
}

void quit()
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(0); // Whether or not the last window's closing has asked for it already.
}

} // namespace

void quitOnTerminationSignals(QObject* parent)
{
    if (pipe2(wakeUpPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    owner = getpid();
    auto* notifier = new QSocketNotifier(wakeUpPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        quit();
    });

    struct sigaction action {};
    action.sa_handler = wakeUp;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    for (size_t index = 0; index < quitSignals.size(); ++index) {
        struct sigaction previous {};
        sigaction(quitSignals[index], nullptr, &previous);
        caught[index] = previous.sa_handler != SIG_IGN;
        if (caught[index])
            sigaction(quitSignals[index], &action, nullptr);
    }
}
