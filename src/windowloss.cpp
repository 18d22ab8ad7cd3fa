#include "src/windowloss.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <utility>

namespace {

// The X11 protocol's DestroyNotify event as the XCB library delivers it. The top bit of the type marks one that a
// client sent, which destroyed nothing, and does not match.
struct DestroyNotify {
    uint8_t responseType;
    uint8_t pad;
    uint16_t sequence;
    uint32_t event;
    uint32_t window;
};
constexpr uint8_t destroyNotifyType = 17;

} // namespace

WindowLossWatcher::WindowLossWatcher(QWidget* window, std::function<void()> lost)
    : m_window(window)
    , m_lost(std::move(lost))
{
}

bool WindowLossWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message || !m_window || !m_lost)
        return false;
    const auto* event = static_cast<const DestroyNotify*>(message);
    if (event->responseType != destroyNotifyType)
        return false;
    // The toolkit destroys a window itself when it makes the widget a new one, or deletes the widget: by the time
    // the notice comes, the widget has another window or is gone.
    if (event->window == 0)
        return false;
    // The toolkit still has to see the notice; what ends the browser, or closes a box, waits for the event loop.
    if (event->window == m_window->internalWinId()) {
        QTimer::singleShot(0, std::exchange(m_lost, {}));
    } else if (QWidget* other = QWidget::find(event->window); other && other->isWindow()) {
        // A box or dialog that is gone would block the main window, with nothing left to answer: it is closed as its
        // title bar's close button would close it.
        QTimer::singleShot(0, other, &QWidget::close);
    }
    return false;
}
