#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace Test {
namespace {

void processEvents(QEventLoop::ProcessEventsFlags flags)
{
    QCoreApplication::processEvents(flags);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    // A condition may depend on another process, which sends no event when it changes.
    QTimer poll;
    poll.start(10);
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runEventLoopTurn()
{
    processEvents(QEventLoop::AllEvents);
}

} // namespace Test
