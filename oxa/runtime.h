// What all running script shares: the pending exception, the limits on time and stack, and the points between
// statements at which these and the collector get their turn.
#pragma once

#include "oxa/value.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace Oxa {

class GlobalImp;

struct PendingException {
    Value value; // Empty when there is none.
    bool isLogged = false;
    bool isAbort = false; // It ends the run: no `catch` or `finally` sees it.
    bool isTimeOut = false; // The abort of a run that has used up its time.
};

class Runtime {
public:
    using Duration = std::chrono::milliseconds;

    static GlobalImp* global() { return s_global; } // Null when no interpreter is current.

    static bool hadException() { return !s_exception.value.isNull(); }
    static const PendingException& exception() { return s_exception; }
    static void setException(const PendingException& exception); // Replaces a pending one, unless that is an abort.
    static void clearException() { setException({}); }
    static void abort(const char* reason, bool isTimeOut = false);
    static void raiseOutOfMemory();

    // Whatever recurses on a script's behalf asks one of these first. checkStack() raises a RangeError.
    static bool isStackLow() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < s_stackLimit; }
    static bool checkStack() { return Q_LIKELY(!isStackLow()) || raiseStackOverflow(); }

    // For each turn of a native loop, and each operation, whose length a script chooses: false once an exception is
    // pending or the run has used up its time. Never collects.
    static bool mayContinue() { return (--s_countdown > 0 || checkTime()) && !hadException(); }
    // The same before a statement, where the collector may run.
    static bool mayStartStatement() { return (Q_LIKELY(--s_countdown > 0) || checkpoint()) && checkStack(); }
    static void requestCheckpoint() { s_countdown = 0; }

    static void setRunLimit(Duration limit); // The time of an outermost run: 10 seconds unless changed.

private:
    friend class Entry;
    friend class OxaScriptImp;
    friend class RunLimitPause;

    static void findStackLimit();
    static bool startClock(); // False when it is running already.
    static void stopClock();
    static bool raiseStackOverflow();
    static bool checkTime();
    static bool checkpoint();

    static inline GlobalImp* s_global = nullptr;
    static constinit inline PendingException s_exception { Value(), false, false, false };
    static inline uintptr_t s_stackLimit = 0;
    static inline int s_countdown = 0;
};

inline bool hadException()
{
    return Runtime::hadException();
}

// Stops the clock of the running script while a dialog waits. Scripts that start meanwhile have their own limit.
class RunLimitPause {
public:
    RunLimitPause();
    ~RunLimitPause();
    Q_DISABLE_COPY_MOVE(RunLimitPause)

private:
    std::optional<Runtime::Duration> m_remaining;
};

} // namespace Oxa
