// The extensions through which a browser reaches a MirelPart and its frames. They only forward.
#pragma once

#include "segmal/browserextension.h"

class MirelPart;

class MirelPartBrowserExtension : public Segmal::BrowserExtension {
    Q_OBJECT

public:
    explicit MirelPartBrowserExtension(MirelPart* part, const char* name = nullptr);

    int xOffset() override;
    int yOffset() override;
    void saveState(QDataStream& stream) override;
    void restoreState(QDataStream& stream) override;

    // The edit actions do not follow the focus.
    void editableWidgetFocused(QWidget*) {}
    void editableWidgetBlurred(QWidget*) {}
    void setExtensionProxy(Segmal::BrowserExtension*) {}

public slots:
    void copy() {} // Selecting text has copied it already.
    void reparseConfiguration();
    void print();

private:
    MirelPart* m_part;
};

class MirelPartBrowserHostExtension : public Segmal::BrowserHostExtension {
public:
    explicit MirelPartBrowserHostExtension(MirelPart* part);

    QStringList frameNames() const override;
    QList<Segmal::ReadOnlyPart*> frames() const override;
    bool openURLInFrame(const VURL& url, const Segmal::URLArgs& args) override;

private:
    MirelPart* m_part;
};
