/*
 * Holds a running script to its time, stack and memory, and records its pending exception. Each
 * step lowers s_countdown, and only when that is used up does checkTime() read the clock and
 * refill it; checkpoint() lets the collector run first. A limit that is hit becomes a pending
 * exception, and the checks then return false.
 */
#include "oxa/runtime.h"

#include "oxa/context.h"

#include <algorithm>
#include <ctime>

#include <pthread.h>

namespace Oxa {

namespace {

using namespace std::chrono_literals;

constexpr int stepsBetweenCheckpoints = 64;
constexpr size_t maxStackSize = size_t(8) << 20;

Runtime::Duration s_runLimit = 10s;
std::optional<Runtime::Duration> s_deadline; // Set while a script's time runs.

// The coarse clock is read without a system call, in a few nanoseconds.
Runtime::Duration now()
{
    timespec time {};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &time);
    return Runtime::Duration(time.tv_sec * 1000 + time.tv_nsec / 1'000'000);
}

} // namespace

// clearException() comes through here too, so it leaves an abort in place. Without a current
// context nothing is recorded.
void Runtime::setException(const PendingException& exception)
{
    if (!s_exception.isAbort && Context::current())
        s_exception = exception;
}

void Runtime::abort(const char* reason, bool isTimeOut)
{
    if (!s_exception.isAbort)
        setException({ Error::create(GeneralError, reason), true, true, isTimeOut });
}

void Runtime::raiseOutOfMemory()
{
    if (!hadException())
        Error::create(GeneralError, "Out of memory");
}

bool Runtime::raiseStackOverflow()
{
    if (!hadException())
        Error::create(RangeError, "Maximum call stack size exceeded");
    return false;
}

// Scripts get half of the stack. The rest is for what the deepest one may call: parsing a page, or laying it out.
void Runtime::findStackLimit()
{
    if (s_stackLimit)
        return;
    void* bottom = nullptr;
    size_t size = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstack(&attributes, &bottom, &size);
        pthread_attr_destroy(&attributes);
    }
    // The stack grows down from bottom + size. With 8 MiB or more the limit lies 4 MiB below that
    // top; with 1 MiB, 512 KiB below it.
    if (bottom)
        s_stackLimit = reinterpret_cast<uintptr_t>(bottom) + size - std::min(size, maxStackSize) / 2;
    else
        s_stackLimit = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) - maxStackSize / 8;
}

void Runtime::setRunLimit(Duration limit)
{
    s_runLimit = limit;
}

// True tells the caller that it started the clock. A nested run gets false and shares the outer
// deadline.
bool Runtime::startClock()
{
    if (s_deadline)
        return false;
    s_deadline = now() + s_runLimit;
    return true;
}

void Runtime::stopClock()
{
    s_deadline.reset();
}

bool Runtime::checkTime()
{
    if (s_deadline && now() >= *s_deadline)
        abort("Script ran too long", true);
    else if (Collector::isExhausted())
        raiseOutOfMemory();
    // Zero while a collection is due, so that the next statement goes to checkpoint() at once.
    s_countdown = Collector::isDue() ? 0 : stepsBetweenCheckpoints;
    return !hadException();
}

bool Runtime::checkpoint()
{
    if (Collector::isDue())
        Collector::collectForScript();
    return checkTime();
}

RunLimitPause::RunLimitPause()
{
    if (s_deadline)
        m_remaining = *s_deadline - now();
    s_deadline.reset();
}

RunLimitPause::~RunLimitPause()
{
    // If 4 of 10 seconds were used before the pause, 6 remain after it, however long it took.
    if (m_remaining)
        s_deadline = now() + *m_remaining;
}

} // namespace Oxa
