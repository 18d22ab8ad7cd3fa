// What the program knows of the window manager: the geometry of its own windows, on a single desktop.
#pragma once

#include <QRect>
#include <QWidget>

class VWin {
public:
    struct Info {
        QRect geometry; // Null when no widget has the id.
    };

    static Info info(WId window)
    {
        const QWidget* widget = QWidget::find(window);
        return { widget ? widget->geometry() : QRect() };
    }

    static int currentDesktop() { return 1; }
    static void setOnDesktop(WId, int /*desktop*/) {}
    static void setState(WId, unsigned long /*state*/) {}
};
