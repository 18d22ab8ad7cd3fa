#include "mirel/ecma/oxa_window_timers.h"

#include "mirel/ecma/oxa_page.h"
#include "mirel/mirel_part.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <utility>

namespace Oxa {

namespace {

std::unordered_set<WindowQObject*> s_timerObjects;

// The pass of the event loop that timers are running in. It ends with a call queued when it began, which the loop makes
// once it has handled what had come before, the user's input included.
QElapsedTimer s_pass;

// The timers that came due after the pass had spent its budget, in the order they did.
std::deque<std::pair<QPointer<WindowQObject>, int>> s_waiting;
// A call to run them is queued.
bool s_runQueued = false;

bool passSpent()
{
    if (!s_pass.isValid()) {
        s_pass.start();
        QMetaObject::invokeMethod(
            qApp, [] { s_pass.invalidate(); }, Qt::QueuedConnection);
        return false;
    }
    return s_pass.elapsed() >= WindowQObject::passBudget.count();
}

} // namespace

WindowQObject::WindowQObject(ScriptPage& page)
    : QObject(page.part())
    , m_part(page.part())
{
    connect(&page, &ScriptPage::cleared, this, &WindowQObject::pageCleared);
    s_timerObjects.insert(this);
}

WindowQObject::~WindowQObject()
{
    s_timerObjects.erase(this);
}

int WindowQObject::installTimeout(const QString& code, int milliseconds, bool singleShot)
{
    if (m_timers.size() >= maxPendingTimers || code.size() > maxPendingCode - pendingCodeOfPage())
        return 0;
    const int id = ++m_lastId;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { timerDue(id); });
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(std::max(milliseconds, 0));
    const ScriptRun* run = ScriptRun::current();
    m_timers.insert(id, { timer, code, singleShot, run ? run->serial() : 0, run ? run->origin().serial() : 0 });
    m_pendingCode += code.size();
    return id;
}

void WindowQObject::timerDue(int id)
{
    const auto timer = m_timers.find(id);
    if (timer == m_timers.end() || timer->waiting)
        return; // A repeating timer that waits already runs once when its turn comes.
    if (s_waiting.empty() && !passSpent()) {
        fire(id);
        return;
    }
    if (timer->singleShot)
        timer->timer->stop();
    timer->waiting = true;
    s_waiting.emplace_back(this, id);
    queueRunOfWaitingTimers();
}

void WindowQObject::queueRunOfWaitingTimers()
{
    if (s_runQueued || s_waiting.empty())
        return;
    s_runQueued = true;
    QMetaObject::invokeMethod(qApp, &WindowQObject::runWaitingTimers, Qt::QueuedConnection);
}

void WindowQObject::runWaitingTimers()
{
    s_runQueued = false;
    while (!s_waiting.empty() && !passSpent()) {
        const auto [object, id] = s_waiting.front();
        s_waiting.pop_front();
        if (!object)
            continue;
        if (const auto timer = object->m_timers.find(id); timer != object->m_timers.end() && timer->waiting) {
            timer->waiting = false;
            // Its code may wait for the user in a box, whose loop then runs the timers that wait after it.
            queueRunOfWaitingTimers();
            object->fire(id);
        }
    }
    queueRunOfWaitingTimers();
}

void WindowQObject::fire(int id)
{
    const auto timer = m_timers.find(id);
    if (timer == m_timers.end())
        return;
    const QString code = timer->code;
    if (timer->singleShot)
        clearTimeout(id);
    else
        timer->firingSince = ScriptRun::lastSerial() + 1;

    const QPointer self(this);
    m_part->executeScript(code);
    if (!self)
        return;
    if (const auto timer = m_timers.find(id); timer != m_timers.end())
        timer->firingSince = 0;
}

void WindowQObject::clearTimeout(int id)
{
    if (const auto timer = m_timers.find(id); timer != m_timers.end()) {
        timer->timer->stop();
        timer->timer->deleteLater(); // It may be the one that is firing.
        m_pendingCode -= timer->code.size();
        m_timers.erase(timer);
    }
}

// The runs that the run started are those after it with an origin at or before it. Of the runs that are still going,
// those from its origin up to it are the ones that started it.
void WindowQObject::dropTimersOfRun(quint64 run, quint64 origin)
{
    for (WindowQObject* object : s_timerObjects) {
        QList<int> dropped;
        for (auto timer = object->m_timers.cbegin(); timer != object->m_timers.cend(); ++timer) {
            if ((timer->setBy >= run && timer->setByOrigin <= run)
                || (timer->firingSince >= origin && timer->firingSince <= run))
                dropped << timer.key();
        }
        for (const int id : std::as_const(dropped))
            object->clearTimeout(id);
    }
}

void WindowQObject::dropTimersOf(const MirelPart* part)
{
    for (WindowQObject* object : s_timerObjects) {
        if (object->m_part != part)
            continue;
        for (const int id : object->m_timers.keys())
            object->clearTimeout(id);
    }
}

qsizetype WindowQObject::pendingCodeOfPage() const
{
    const auto outermost = [](const MirelPart* part) {
        while (const MirelPart* outer = part->parentPart())
            part = outer;
        return part;
    };
    const MirelPart* page = outermost(m_part);
    qsizetype total = 0;
    for (const WindowQObject* object : s_timerObjects) {
        if (object->m_pendingCode && !object->m_cleared && outermost(object->m_part) == page)
            total += object->m_pendingCode;
    }
    return total;
}

void WindowQObject::pageCleared()
{
    m_cleared = true;
    for (Timer& timer : m_timers) {
        timer.timer->stop();
        timer.waiting = false;
    }
    deleteLater();
}

} // namespace Oxa
