#include "mirel/ecma/oxa_window_timers.h"

#include "mirel/ecma/oxa_page.h"
#include "mirel/mirel_part.h"

#include <QTimer>

#include <algorithm>

namespace Oxa {

WindowQObject::WindowQObject(ScriptPage& page)
    : QObject(page.part())
    , m_part(page.part())
{
    connect(&page, &ScriptPage::cleared, this, &WindowQObject::pageCleared);
}

int WindowQObject::installTimeout(const QString& code, int milliseconds, bool singleShot)
{
    const int id = ++m_lastId;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id, code, singleShot] {
        if (singleShot)
            clearTimeout(id);
        m_part->executeScript(code);
    });
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(std::max(milliseconds, 0));
    m_timers.insert(id, timer);
    return id;
}

void WindowQObject::clearTimeout(int id)
{
    if (QTimer* timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater(); // It may be the one that is firing.
    }
}

void WindowQObject::pageCleared()
{
    for (QTimer* timer : std::as_const(m_timers))
        timer->stop();
    deleteLater();
}

} // namespace Oxa
