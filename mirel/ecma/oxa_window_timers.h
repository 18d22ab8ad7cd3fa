// The timers that scripts have set on one page. The object stops them and deletes itself when the page is cleared.
#pragma once

#include <QHash>
#include <QObject>

#include <chrono>

class MirelPart;
class QTimer;

namespace Oxa {

class ScriptPage;

class WindowQObject final : public QObject {
public:
    // Far more than any page needs: a script that sets timers without end must not fill the memory with them.
    static constexpr qsizetype maxPendingTimers = 10'000;
    // The characters of code that the timers of a page and of all its frames may hold together: each keeps a copy of
    // its own, so that a few thousand of one long text would take gigabytes.
    static constexpr qsizetype maxPendingCode = qsizetype(8) * 1024 * 1024;
    // Once the timers of all pages have run this long in one pass of the event loop, the rest wait for the next pass,
    // in the order they came due, so that the user's keys and clicks come in between: thousands of timers that each
    // change a page would otherwise hold the window for as long as they take together.
    static constexpr std::chrono::milliseconds passBudget { 50 };

    explicit WindowQObject(ScriptPage& page); // The page must be shown.
    ~WindowQObject() override;

    // Ids count from 1 and are not used again. 0 when the page has as many timers pending as it may, or when it and its
    // frames have as much of their code.
    int installTimeout(const QString& code, int milliseconds, bool singleShot);
    void clearTimeout(int id);

    // What a run of a script that was stopped for running too long leaves behind does not run either: on every page,
    // the timers that it or the runs that it started set, and the repeating ones whose code it or a run that started
    // it was. `origin` is the serial of the run's ScriptRun::origin().
    static void dropTimersOfRun(quint64 run, quint64 origin);
    // The user has stopped the part: none of the timers that its pages have set run.
    static void dropTimersOf(const MirelPart* part);

private:
    struct Timer {
        QTimer* timer;
        QString code;
        bool singleShot;
        quint64 setBy; // The run that set it.
        quint64 setByOrigin; // And the origin of that run.
        quint64 firingSince = 0; // While its code runs: the first run that can belong to it.
        bool waiting = false; // It came due in a pass that had spent its budget, and waits for the next.
    };

    void pageCleared();
    qsizetype pendingCodeOfPage() const;
    void timerDue(int id);
    void fire(int id);
    static void queueRunOfWaitingTimers();
    static void runWaitingTimers();

    MirelPart* m_part;
    QHash<int, Timer> m_timers;
    int m_lastId = 0;
    qsizetype m_pendingCode = 0; // The characters of the code of m_timers.
    bool m_cleared = false; // None of them runs again.
};

} // namespace Oxa
