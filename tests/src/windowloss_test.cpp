#include "src/windowloss.h"

#include <QCoreApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace {

// The bytes of an X11 event as the toolkit hands them to its filters.
std::array<uint32_t, 8> xcbEvent(uint8_t type, uint32_t window)
{
    return { type, window, window };
}

// Only the destruction of the browser's own window, as the display reports it, ends the browser, and only once.
TEST(WindowLoss, TheDisplayDestroyingTheWindowEndsTheBrowserOnce)
{
    constexpr uint8_t destroyNotify = 17, configureNotify = 22, sent = 0x80;
    auto window = std::make_unique<QWidget>();
    window->show();
    const auto id = static_cast<uint32_t>(window->internalWinId());
    ASSERT_NE(id, 0u);
    int lost = 0;
    WindowLossWatcher watcher(window.get(), [&lost] { ++lost; });
    const auto deliver = [&watcher](const QByteArray& type, std::array<uint32_t, 8> event) {
        EXPECT_FALSE(watcher.nativeEventFilter(type, event.data(), nullptr)); // The toolkit sees each one too.
        QCoreApplication::processEvents();
    };

    const struct {
        const char* type;
        std::array<uint32_t, 8> event;
    } others[] = {
        { "xcb_generic_event_t", xcbEvent(destroyNotify, id + 1) },
        { "xcb_generic_event_t", xcbEvent(destroyNotify | sent, id) },
        { "xcb_generic_event_t", xcbEvent(configureNotify, id) },
        { "windows_generic_MSG", xcbEvent(destroyNotify, id) },
    };
    for (const auto& other : others)
        deliver(other.type, other.event);
    EXPECT_EQ(lost, 0);

    // A box whose window is gone is closed, as by its close button, and the browser goes on; a part of a window that
    // has a native window of its own is no box.
    {
        QDialog box(window.get());
        box.setResult(QDialog::Accepted);
        box.show();
        QWidget part(window.get());
        part.winId();
        part.show();
        deliver("xcb_generic_event_t", xcbEvent(destroyNotify, static_cast<uint32_t>(part.internalWinId())));
        EXPECT_TRUE(box.isVisible() && part.isVisible());
        deliver("xcb_generic_event_t", xcbEvent(destroyNotify, static_cast<uint32_t>(box.internalWinId())));
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), QDialog::Rejected);
        EXPECT_TRUE(part.isVisible());
        EXPECT_EQ(lost, 0);
    }

    deliver("xcb_generic_event_t", xcbEvent(destroyNotify, id));
    EXPECT_EQ(lost, 1);
    deliver("xcb_generic_event_t", xcbEvent(destroyNotify, id));
    EXPECT_EQ(lost, 1);

    // A window that the browser closed itself is gone before the display tells of it.
    int closed = 0;
    WindowLossWatcher afterClose(window.get(), [&closed] { ++closed; });
    window.reset();
    std::array<uint32_t, 8> event = xcbEvent(destroyNotify, id);
    EXPECT_FALSE(afterClose.nativeEventFilter("xcb_generic_event_t", event.data(), nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(closed, 0);
}

} // namespace
