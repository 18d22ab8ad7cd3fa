// The place of an applet in a page. There is no Java here, so it never has an applet.
#pragma once

#include <QWidget>

class VJavaAppletContext;

class VJavaApplet {
public:
    void setBaseURL(const QString&) {}
    void setAppletClass(const QString&) {}
    void setCodeBase(const QString&) {}
    void setAppletName(const QString&) {}
    void setArchives(const QString&) {}
    void setParameter(const QString& /* name */, const QString& /* value */) {}
};

class VJavaAppletWidget : public QWidget {
public:
    VJavaAppletWidget(VJavaAppletContext*, QWidget* parent)
        : QWidget(parent)
    {
    }

    VJavaApplet* applet() const { return nullptr; }
    void showApplet() {}
};
