// An action that opens a menu, at once when its toolbar button is pressed.
#pragma once

#include <QAction>

class QMenu;
class QToolBar;
class QToolButton;

class PopupAction : public QAction {
    Q_OBJECT

public:
    PopupAction(QMenu* popup, const QString& text, const QIcon& icon, QObject* parent);

    QToolButton* addTo(QToolBar* toolBar);

protected:
    bool eventFilter(QObject* popup, QEvent* event) override;
};
