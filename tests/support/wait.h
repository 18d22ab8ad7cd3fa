// Running the event loop until something has happened. The limit only ends a test that would otherwise hang.
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace Test {

inline constexpr std::chrono::milliseconds waitLimit = std::chrono::seconds(30);

// False when the limit passed first.
[[nodiscard]] bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = waitLimit);

template<typename Sender, typename Signal>
[[nodiscard]] bool waitForSignal(Sender* sender, Signal signal, std::chrono::milliseconds limit = waitLimit)
{
    bool emitted = false;
    const QObject context;
    QObject::connect(sender, signal, &context, [&] { emitted = true; });
    return waitUntil([&] { return emitted; }, limit);
}

// One turn of the event loop: posted events, timers that are due and deferred deletions.
void runEventLoopTurn();

} // namespace Test
