// Another program on the display can destroy the browser's window, which the toolkit does not notice: the process
// would go on without a window, and end only with a signal. This watches for that and lets the browser end then.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>

class WindowLossWatcher : public QAbstractNativeEventFilter {
public:
    // `lost` runs once, from the event loop, when the native window of `window` is destroyed by someone else; another
    // of the program's windows that is destroyed so is closed. Install the watcher on the application object.
    WindowLossWatcher(QWidget* window, std::function<void()> lost);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_lost;
};
