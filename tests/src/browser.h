// A real main window for a test, with the means to use it as a person would.
#pragma once

#include "dropin/gui/vmessagebox.h"
#include "src/htmlview.h"
#include "src/mainwindow.h"
#include "src/view.h"
#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/wait.h"

#include <QComboBox>
#include <QPointer>

#include <gtest/gtest.h>

class Browser : public testing::Test {
protected:
    Browser();
    ~Browser() override;

    // Replaces the window by a new one, and waits for its active view.
    void start(const QStringList& arguments = {});
    static void enableScripts();

    View* view() const { return window->currentView(); }
    HTMLView* part() const { return view()->document(); }
    QComboBox* locationBar() const { return window->findChild<QComboBox*>(QStringLiteral("locationcombo")); }
    QString location() const { return locationBar()->currentText(); }
    QAction* action(const QString& text) const;

    // These return when the active view has stopped loading.
    void settle() const;
    void open(const VURL& url) const;
    void trigger(const QString& text) const;
    void click(const char* id, MirelPart* frame = nullptr) const;
    void waitForCaption(const QString& caption) const;

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const;
    // Calls `open`, which runs a dialog, and `use` while that is shown. Then presses the dialog's button.
    static void inDialog(
        const std::function<void()>& open, const std::function<void(QWidget*)>& use, const char* button = "okButton");

    ::Test::HttpServer server;
    QPointer<MainWindow> window;
    QStringList messages;

private:
    VMessageBox::Responder m_responder;
};

template<typename Widget>
Widget* child(const QWidget* parent, const char* name)
{
    return parent->findChild<Widget*>(QString::fromLatin1(name));
}
