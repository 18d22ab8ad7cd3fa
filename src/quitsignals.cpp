#include "src/quitsignals.h"

#include "src/quitpolicy.h"

#include <QApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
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
// Until the event loop has begun the quit, another signal that follows soon is taken for part of the first, as a
// logout sends SIGHUP and SIGTERM together, and one that comes later ends a program whose loop does not answer.
constexpr time_t secondsToBeginTheQuit = 3;
bool signalled = false; // These two are for the handler alone.
timespec firstSignalAt {};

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
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (getpid() != owner || (signalled && now.tv_sec - firstSignalAt.tv_sec >= secondsToBeginTheQuit)) {
        restoreDefaultActions();
        raise(number); // Delivered as the handler returns, with the default action: the process ends as it would have.
    } else if (!signalled) {
        signalled = true;
        firstSignalAt = now;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(wakeUpPipe[1], &byte, 1);
    }
    errno = savedError;
}

void quit(const std::function<void()>& saveFirst)
{
    quitWithoutUser();
    if (saveFirst)
        saveFirst();
    restoreDefaultActions();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0); // Whether or not the last window's closing has asked for it already.
}

} // namespace

void quitOnTerminationSignals(QObject* parent, std::function<void()> saveFirst)
{
    if (pipe2(wakeUpPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    owner = getpid();
    auto* notifier = new QSocketNotifier(wakeUpPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, saveFirst = std::move(saveFirst)] {
        notifier->setEnabled(false);
        quit(saveFirst);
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

void quitAsOnTerminationSignal()
{
    if (getpid() != owner)
        return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakeUpPipe[1], &byte, 1);
}
