#include "mirel/ecma/oxa_window_timers.h"

#include "mirel/ecma/oxa_page.h"
#include "mirel/mirel_part.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace Oxa {

namespace {

std::unordered_set<WindowQObject*> s_timerObjects;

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
    if (m_timers.size() >= maxPendingTimers)
        return 0;
    const int id = ++m_lastId;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id, code, singleShot] { fire(id, code, singleShot); });
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(std::max(milliseconds, 0));
    const ScriptRun* run = ScriptRun::current();
    m_timers.insert(id, { timer, run ? run->serial() : 0, run ? run->origin().serial() : 0 });
    return id;
}

void WindowQObject::fire(int id, const QString& code, bool singleShot)
{
    if (singleShot)
        clearTimeout(id);
    else if (const auto timer = m_timers.find(id); timer != m_timers.end())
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

void WindowQObject::pageCleared()
{
    for (const Timer& timer : std::as_const(m_timers))
        timer.timer->stop();
    deleteLater();
}

} // namespace Oxa
