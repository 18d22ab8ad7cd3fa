#include "src/popupaction.h"

#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

PopupAction::PopupAction(QMenu* popup, const QString& text, const QIcon& icon, QObject* parent)
    : QAction(icon, text, parent)
{
    setMenu(popup);
    popup->installEventFilter(this);
}

QToolButton* PopupAction::addTo(QToolBar* toolBar)
{
    toolBar->addAction(this);
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(this));
    button->setPopupMode(QToolButton::InstantPopup);
    // The button is not told that the pointer left it for the menu, and would stay raised.
    connect(menu(), &QMenu::aboutToHide, button, [button] { button->setAttribute(Qt::WA_UnderMouse, false); });
    return button;
}

// Letting go of the button that opened the menu must not close it.
bool PopupAction::eventFilter(QObject* popup, QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease
        && !static_cast<QWidget*>(popup)->rect().contains(static_cast<QMouseEvent*>(event)->pos());
}
