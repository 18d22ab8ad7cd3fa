// Turns a held left button into a right click, on every widget where holding it does nothing else, so that one button
// can reach the context menus.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

class QApplication;
class QMouseEvent;
class QWidget;

class PopupHandler : public QObject {
    Q_OBJECT

public:
    PopupHandler(QApplication* application, const char* name);

    // Only watches: no event is consumed.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void arm(QWidget* widget, const QMouseEvent& press);
    void cancel();
    void popup();
    void sendRightButton(QEvent::Type type);

    QPointer<QWidget> m_target;
    QPoint m_pressPosition; // On the screen, since the moves that follow may go to any widget.
    quint64 m_pressTime = 0;
    QTimer m_holdTimer;
    bool m_inPopup = false;
};
