#include "mirel/loader/animation.h"

#include <algorithm>
#include <utility>

namespace mirel {
namespace {

constexpr int minFrameMilliseconds = 20;
// Every frame is drawn whole over the picture's whole screen, and copied and scaled to be shown: a screen larger than
// those of ordinary animations, up to 800 by 600, shows its frames less often, so that the work for each second stays
// within bounds however short the delays.
constexpr qint64 pixelsPerMillisecond = 800 * 600 / minFrameMilliseconds;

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
        return;
    }
    QImage frame = m_finished ? QImage() : m_reader->read();
    if (frame.isNull()) {
        const int loopCount = m_reader->loopCount(); // -1 is for ever.
        m_repeats = m_finished ? 0 : m_repeats + 1;
        m_finished = loopCount >= 0 && m_repeats > loopCount;
        if (m_finished || (frame = rewind()).isNull())
            return;
    }
    waitForNextFrame();
    const auto showFrame = m_showFrame;
    showFrame(frame);
}

void Animation::waitForNextFrame()
{
    const int copyingTime = int(m_framePixels / pixelsPerMillisecond);
    m_timer.start(std::max({ m_reader->nextImageDelay(), minFrameMilliseconds, copyingTime }));
}

} // namespace mirel
