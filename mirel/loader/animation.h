// Plays an animated GIF from its complete bytes, one decoded frame at a time.
#pragma once

#include <QBuffer>
#include <QImageReader>
#include <QTimer>

#include <functional>
#include <optional>

namespace mirel {

class Animation {
public:
    // Stands paused at the first frame. The callback may delete the animation.
    Animation(const QByteArray& bytes, std::function<void(const QImage&)> showFrame);

    // Goes on, or starts again when it had played to its end.
    void play();
    void pause() { m_timer.stop(); }

private:
    QImage rewind();
    void advance();
    void waitForNextFrame();

    QBuffer m_buffer;
    std::optional<QImageReader> m_reader;
    QTimer m_timer;
    std::function<void(const QImage&)> m_showFrame;
    int m_repeats = 0;
    bool m_finished = false;
};

} // namespace mirel
