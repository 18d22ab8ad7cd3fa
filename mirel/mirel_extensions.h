// The extensions through which a browser reaches a MirelPart and its frames. They only forward.
#pragma once

#include "dropin/gui/vmessagebox.h"
#include "segmal/browserextension.h"

#include <optional>

class MirelPart;

class MirelPartBrowserExtension : public Segmal::BrowserExtension {
    Q_OBJECT

public:
    explicit MirelPartBrowserExtension(MirelPart* part, const char* name = nullptr);

    int xOffset() override;
    int yOffset() override;
    void saveState(QDataStream& stream) override;
    void restoreState(QDataStream& stream) override;

    // A box of the page, for its scripts or for the part: the host shows it, or answers it unseen as a cancelled box
    // is answered. Where no host takes it, as in a frame's part that its parent does not pass on, it is shown. A box
    // that names no widget holds back the input of the part's view alone, and one that names no object to close with
    // closes, giving No, when the waiting scripts are ended. This runs an event loop.
    VMessageBox::ButtonCode showPageBox(VMessageBox::Box box);

    // The edit actions do not follow the focus.
    void editableWidgetFocused(QWidget*) {}
    void editableWidgetBlurred(QWidget*) {}
    void setExtensionProxy(Segmal::BrowserExtension*) {}

signals:
    // The host answers, whether it shows the box or not.
    void pageBoxRequested(const VMessageBox::Box& box, std::optional<VMessageBox::ButtonCode>& answer);
    // A frame of the page, at any depth, has moved by itself, as its scripts' changes of location and its refreshes do.
    void frameMovedByPage();
    // The page or a frame of it, having completed, has come to wait for a refresh or a change of location, or one that
    // it waited for is over without the page's being closed: it has been acted on, whether it started a load, went
    // elsewhere or did nothing, or its frame has gone.
    void waitingNavigationChanged();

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
