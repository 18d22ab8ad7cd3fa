#include "mirel/loader/animation.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace mirel {
namespace {

constexpr int minFrameMilliseconds = 20;
// Every frame is drawn whole over the picture's whole screen, and copied and scaled to be shown: the pixels of all the
// frames shown in a second stay within those of an 800 by 600 screen at the shortest delay, however short the delays
// and however many animations play at once. Past that, every animation shows its frames less often, each by the same
// factor, so that a large slideshow that turns slowly costs a small spinner beside it no more than it takes.
constexpr qint64 pixelsPerSecond = qint64(800) * 600 * 1000 / minFrameMilliseconds;

// Per second, of all the animations that go on to their next frames; those paused or waiting to be drawn count for
// nothing.
qint64 playingPixelsPerSecond = 0;

} // namespace

Animation::Animation(
    const QByteArray& bytes, std::function<void(const QImage&)> showFrame, std::function<bool()> frameWanted)
    : m_showFrame(std::move(showFrame))
    , m_frameWanted(std::move(frameWanted))
{
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { advance(); });
    rewind();
}

Animation::~Animation()
{
    setPlaying(false);
}

void Animation::pause()
{
    m_timer.stop();
    setPlaying(false);
}

void Animation::setPlaying(bool playing, int delay)
{
    const qint64 pixels = playing ? m_framePixels * 1000 / delay : 0;
    playingPixelsPerSecond += pixels - std::exchange(m_playingPixelsPerSecond, pixels);
}

void Animation::play()
{
    m_waiting = false;
    if (!m_timer.isActive())
        waitForNextFrame();
}

void Animation::resume()
{
    if (std::exchange(m_waiting, false))
        m_timer.start(0);
}

// Gives the first frame.
QImage Animation::rewind()
{
    m_buffer.seek(0);
    QImage first = m_reader.emplace(&m_buffer, "gif").read();
    m_framePixels = qint64(first.width()) * first.height();
    return first;
}

void Animation::advance()
{
    if (m_frameWanted && !m_frameWanted()) {
        m_waiting = true;
        setPlaying(false);
        return;
    }
    QImage frame = m_finished ? QImage() : m_reader->read();
    if (frame.isNull()) {
        const int loopCount = m_reader->loopCount(); // -1 is for ever.
        m_repeats = m_finished ? 0 : m_repeats + 1;
        m_finished = loopCount >= 0 && m_repeats > loopCount;
        if (m_finished || (frame = rewind()).isNull())
            return setPlaying(false);
    }
    waitForNextFrame();
    const auto showFrame = m_showFrame;
    showFrame(frame);
}

void Animation::waitForNextFrame()
{
    const int delay = std::max(m_reader->nextImageDelay(), minFrameMilliseconds);
    setPlaying(true, delay);
    const double share = double(playingPixelsPerSecond) / pixelsPerSecond;
    m_timer.start(share > 1 ? int(std::min<double>(delay * share, INT_MAX)) : delay);
}

} // namespace mirel
