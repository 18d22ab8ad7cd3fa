// Gives the keys back, once a dialog has closed, to the window that had them when it opened: a dialog beneath it, or
// the window behind. Neither the window system nor a window manager knows the dialog beneath, and without a window
// manager the keys would go nowhere. A dialog that lost the keys to another program before it closed takes nothing
// back. One lives on the stack around the dialog's loop.
#pragma once

#include <QMetaObject>
#include <QPointer>

class QDialog;
class QWidget;

class ActivationReturn {
public:
    explicit ActivationReturn(QDialog* dialog);
    ~ActivationReturn();
    Q_DISABLE_COPY_MOVE(ActivationReturn)

private:
    QPointer<QDialog> m_dialog;
    QPointer<QWidget> m_before;
    QMetaObject::Connection m_watch;
    bool m_hadKeys = false; // The dialog had the keys when it was last shown.
};
