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
    return button;
}

// Letting go of the button that opened the menu must not close it.
bool PopupAction::eventFilter(QObject* popup, QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease
        && !static_cast<QWidget*>(popup)->rect().contains(static_cast<QMouseEvent*>(event)->pos());
}
