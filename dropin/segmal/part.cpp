/*
 * Ties the lives of a part and its widget together and sorts incoming events to their handlers.
 * Whichever of the two goes first cuts the link before the other follows: the destructor
 * disconnects the widget through takeWidget(), and slotWidgetDestroyed() clears m_widget. Without
 * that, one deletion would set off the other a second time.
 */
#include "dropin/segmal/part.h"

#include "segmal/event.h"
#include "segmal/partmanager.h"

#include <QWidget>

#include <utility>

namespace Segmal {

Part::Part(QObject* parent, const char* name)
    : QObject(parent)
{
    setObjectName(QString::fromUtf8(name));
}

Part::~Part()
{
    // The manager must not send events to what is left of this part when the widget goes.
    if (m_manager)
        m_manager->forgetDyingPart(this);
    delete takeWidget();
}

Part* Part::hitTest(QWidget* widget, const QPoint&)
{
    return widget && widget == m_widget ? this : nullptr;
}

PartManager* Part::manager() const
{
    return m_manager;
}

void Part::setManager(PartManager* manager)
{
    m_manager = manager;
}

bool Part::event(QEvent* event)
{
    // QObject claims every user event, so it does not see ours.
    if (!Event::test(event))
        return QObject::event(event);

    if (PartActivateEvent::test(event))
        partActivateEvent(static_cast<PartActivateEvent*>(event));
    else if (PartSelectEvent::test(event))
        partSelectEvent(static_cast<PartSelectEvent*>(event));
    else if (GUIActivateEvent::test(event))
        guiActivateEvent(static_cast<GUIActivateEvent*>(event));
    else
        return false;
    return true;
}

void Part::setWidget(QWidget* widget)
{
    // An earlier widget is let go, not deleted, and its end no longer takes the part along.
    if (takeWidget())
        qWarning("ASSERT: \"%s\" in %s (%d)", "!m_widget", __FILE__, __LINE__);
    m_widget = widget;
    if (widget)
        connect(widget, &QObject::destroyed, this, &Part::slotWidgetDestroyed);
}

void Part::slotWidgetDestroyed()
{
    m_widget = nullptr;
    // The part must therefore have been created with new, and nothing may touch it after this.
    delete this;
}

QWidget* Part::takeWidget()
{
    if (m_widget)
        disconnect(m_widget, &QObject::destroyed, this, &Part::slotWidgetDestroyed);
    return std::exchange(m_widget, nullptr);
}

void ReadOnlyPart::guiActivateEvent(GUIActivateEvent* event)
{
    if (event->activated())
        emit setWindowCaption(m_url.isEmpty() ? QStringLiteral("") : m_url.prettyURL());
}

} // namespace Segmal
