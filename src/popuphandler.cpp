#include "src/popuphandler.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace {

constexpr std::chrono::milliseconds holdTime(750);
constexpr int allowedDrift = 5;

// On these a held button has a meaning of its own: a scroll bar or a slider scrolls on for as long as it is held, or is
// dragged from where it was pressed, and a spin box or a repeating button steps on. A menu would end it.
bool actsWhileHeld(const QWidget* widget)
{
    if (qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && button->autoRepeat();
}

} // namespace

PopupHandler::PopupHandler(QApplication* application, const char* name)
    : QObject(application)
{
    setObjectName(QString::fromUtf8(name));
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, &PopupHandler::popup);
    application->installEventFilter(this);
}

bool PopupHandler::eventFilter(QObject* object, QEvent* event)
{
    if (m_inPopup)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (const auto* press = static_cast<QMouseEvent*>(event);
            press->button() == Qt::LeftButton && object->isWidgetType())
            arm(static_cast<QWidget*>(object), *press);
        break;
    case QEvent::MouseMove:
        if (const QPoint position = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            (position - m_pressPosition).manhattanLength() > allowedDrift)
            cancel();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        cancel();
        break;
    default:
        break;
    }
    return false;
}

void PopupHandler::arm(QWidget* widget, const QMouseEvent& press)
{
    // Giving the focus on the press, before anyone sees it, may have run a dialog that took the release.
    if (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) || actsWhileHeld(widget))
        return cancel();
    const bool isPassedToParent = m_target && press.timestamp() == m_pressTime && widget->isAncestorOf(m_target);
    if (isPassedToParent)
        return;
    m_target = widget;
    m_pressPosition = press.globalPosition().toPoint();
    m_pressTime = press.timestamp();
    m_holdTimer.start(holdTime);
}

void PopupHandler::cancel()
{
    m_target = nullptr;
    m_holdTimer.stop();
}

// Pages open their menus on the press, Qt's own widgets on the context-menu event. Either may delete the target.
void PopupHandler::popup()
{
    const QScopedValueRollback inPopup(m_inPopup, true);
    sendRightButton(QEvent::MouseButtonPress);
    sendRightButton(QEvent::MouseButtonRelease);
    if (m_target) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, m_target->mapFromGlobal(QCursor::pos()), QCursor::pos());
        QApplication::sendEvent(m_target, &event);
    }
    cancel();
}

void PopupHandler::sendRightButton(QEvent::Type type)
{
    if (!m_target)
        return;
    const QPoint position = QCursor::pos();
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton;
    QMouseEvent event(type, m_target->mapFromGlobal(position), position, Qt::RightButton, held, Qt::NoModifier);
    QApplication::sendEvent(m_target, &event);
}
