// Plays an animated GIF from its complete bytes, one decoded frame at a time.
#pragma once

#include <QBuffer>
#include <QImageReader>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace mirel {

struct GifFrame {
    QRect rect; // Where it lies on the screen.
    enum class Disposal { Keep, Clear, RestorePrevious } disposal = Disposal::Keep; // Of its place, after it.
    qsizetype descriptor = 0; // Where it begins in the bytes.
    qsizetype control = -1; // Where its graphic control begins, if it has one.
};
// The frames of a GIF, in their order; none past the first that is cut off.
std::vector<GifFrame> gifFrames(const QByteArray& bytes);
// Some writers give a GIF a screen smaller than its first frame, or put that frame past the screen's edge, and the
// reader would cut the frame to it: the GIF with the frame moved to the screen's left or top, each way that it passes
// the edge, and the screen grown to hold it. The bytes as they are when the frame lies within its screen, or when they
// are no GIF.
QByteArray withScreenHoldingFirstFrame(const QByteArray& bytes);
// The frames of a GIF paint only their own places, and what none of them has painted shows through. The reader fills
// it with the background colour that the file names.
void clearUndrawn(QImage& screen, const QRegion& drawn);

class Animation {
public:
    // Stands paused at the first frame. The callback may delete the animation. When its time comes, a frame waits
    // while `frameWanted` says no, until resume().
    Animation(
        const QByteArray& bytes, std::function<void(const QImage&)> showFrame, std::function<bool()> frameWanted = {});
    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Goes on, or starts again when it had played to its end.
    void play();
    void pause();
    // A frame that waited is shown soon.
    void resume();
    // How long, in milliseconds, the frame shown now stays before the next one.
    int frameDelay() const { return m_timer.interval(); }

private:
    QImage rewind();
    void advance();
    // The next frame read, with what no frame has drawn yet cleared.
    QImage readFrame();
    void waitForNextFrame();
    // Whether the screen, shown every `delay` milliseconds, counts among those of the animations that go on to their
    // next frames.
    void setPlaying(bool playing, int delay = 0);

    QBuffer m_buffer;
    std::optional<QImageReader> m_reader;
    // The same GIF with another background, read in step where frames clear their places to it.
    QBuffer m_twinBuffer;
    std::optional<QImageReader> m_twinReader;
    std::vector<GifFrame> m_frames;
    QSize m_screen; // That of the file, where the GIF is read on a larger one.
    size_t m_framesRead = 0;
    QRegion m_drawn; // By the frames read since the first, as they are kept.
    QRegion m_drawnBefore; // Before the last frame read.
    QTimer m_timer;
    std::function<void(const QImage&)> m_showFrame;
    std::function<bool()> m_frameWanted;
    bool m_waiting = false;
    qint64 m_framePixels = 0;
    qint64 m_playingPixelsPerSecond = 0; // What this one adds to the screens that are playing.
    int m_repeats = 0;
    bool m_finished = false;
};

} // namespace mirel
