#include "dropin/gui/activationreturn.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using Test::waitUntil;

// A completion list under a dialog's field takes the keys while the user types, and a Return there both closes the
// list and answers the dialog: the keys still go back to the window behind.
TEST(ActivationReturn, APopupOfTheDialogKeepsItsClaimToTheKeys)
{
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    QDialog dialog;
    QWindow popup;
    popup.setFlags(Qt::Popup);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
        popup.show();
        popup.requestActivate();
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == &popup; }));
        popup.hide();
        dialog.accept();
    });
    {
        const ActivationReturn activation(&dialog);
        dialog.exec();
    }
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
}
