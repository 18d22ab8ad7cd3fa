// The main window as it is laid out on a desktop: a toolbar with the menu, the location bar and the find bar.
#pragma once

#include "src/mainwindow.h"

class MainWindowX11 : public MainWindow {
    Q_OBJECT

protected:
    void initGUI() override;

private:
    QToolBar* addBar(const QString& label, const char* name);
    void fillMainMenu();
    void createToolBar();
    void createLocationBar();
    void createFindBar();
};
