#include "mirel/loader/animation.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace mirel {
namespace {

constexpr int minFrameMilliseconds = 20;
// Every frame is drawn whole over the picture's whole screen, and copied and scaled to be shown: screens larger than
// those of ordinary animations, up to 800 by 600 in all, show their frames less often, so that the work for each second
// stays within bounds however short the delays and however many of them play at once.
constexpr qint64 pixelsPerMillisecond = 800 * 600 / minFrameMilliseconds;

// Of all the animations that go on to their next frames; those paused or waiting to be drawn count for nothing.
qint64 playingPixels = 0;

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

void Animation::setPlaying(bool playing)
{
    const qint64 pixels = playing ? m_framePixels : 0;
    playingPixels += pixels - std::exchange(m_playingPixels, pixels);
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
    setPlaying(true);
    const int copyingTime = int(std::min<qint64>(playingPixels / pixelsPerMillisecond, INT_MAX));
    m_timer.start(std::max({ m_reader->nextImageDelay(), minFrameMilliseconds, copyingTime }));
}

} // namespace mirel
