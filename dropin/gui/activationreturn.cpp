#include "dropin/gui/activationreturn.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

ActivationReturn::ActivationReturn(QDialog* dialog)
    : m_dialog(dialog)
    , m_before(QApplication::activeWindow())
{
    m_watch = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, dialog, [this](const QWindow* focus) {
        // A popup, such as the completion list of a field in it, has the keys on the dialog's behalf.
        if (m_dialog->isVisible() && !(focus && focus->type() == Qt::Popup))
            m_hadKeys = focus && focus == m_dialog->windowHandle();
    });
}

ActivationReturn::~ActivationReturn()
{
    QObject::disconnect(m_watch);
    if (m_dialog && m_dialog->isVisible())
        return;
    const QWidget* active = QApplication::activeWindow();
    if (m_hadKeys && m_before && m_before->isVisible() && (!active || active == m_dialog))
        m_before->activateWindow();
}
