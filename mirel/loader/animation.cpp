#include "mirel/loader/animation.h"

#include <QtEndian>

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

std::vector<QRect> gifFrameRects(const QByteArray& bytes)
{
    constexpr qsizetype screenFlags = 10;
    constexpr qsizetype afterScreen = 13;
    constexpr qsizetype descriptorLength = 10;
    constexpr qsizetype descriptorFlags = 9;
    const auto tableLength = [](uchar flags) { return flags & 0x80 ? 3 * (qsizetype(2) << (flags & 7)) : 0; };
    const auto word = [&](qsizetype at) { return int(qFromLittleEndian<quint16>(bytes.constData() + at)); };
    // Past the blocks of data that begin at `at` and end with an empty one.
    const auto skipBlocks = [&](qsizetype at) {
        while (at < bytes.size() && bytes[at] != 0)
            at += 1 + uchar(bytes[at]);
        return at + 1;
    };
    std::vector<QRect> rects;
    if (bytes.size() < afterScreen)
        return rects;
    qsizetype at = afterScreen + tableLength(uchar(bytes[screenFlags]));
    while (at < bytes.size()) {
        if (bytes[at] == '!') {
            at = skipBlocks(at + 2);
            continue;
        }
        if (bytes[at] != ',' || at + descriptorLength > bytes.size())
            break;
        rects.emplace_back(word(at + 1), word(at + 3), word(at + 5), word(at + 7));
        // The local colour table, then the code size of the data.
        at = skipBlocks(at + descriptorLength + tableLength(uchar(bytes[at + descriptorFlags])) + 1);
    }
    return rects;
}

void clearUndrawn(QImage& screen, const QRegion& drawn)
{
    const QRegion undrawn = QRegion(screen.rect()) - drawn;
    if (undrawn.isEmpty())
        return;
    if (screen.format() != QImage::Format_ARGB32)
        screen.convertTo(QImage::Format_ARGB32);
    for (const QRect& rect : undrawn) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(screen.scanLine(y));
            std::fill(row + rect.left(), row + rect.right() + 1, QRgb(0));
        }
    }
}

Animation::Animation(
    const QByteArray& bytes, std::function<void(const QImage&)> showFrame, std::function<bool()> frameWanted)
    : m_frameRects(gifFrameRects(bytes))
    , m_showFrame(std::move(showFrame))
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
    m_reader.emplace(&m_buffer, "gif");
    m_framesRead = 0;
    m_drawn = QRegion();
    QImage first = readFrame();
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
    QImage frame = m_finished ? QImage() : readFrame();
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

QImage Animation::readFrame()
{
    QImage frame = m_reader->read();
    if (m_framesRead < m_frameRects.size())
        m_drawn += m_frameRects[m_framesRead];
    ++m_framesRead;
    if (!frame.isNull())
        clearUndrawn(frame, m_drawn);
    return frame;
}

void Animation::waitForNextFrame()
{
    const int delay = std::max(m_reader->nextImageDelay(), minFrameMilliseconds);
    setPlaying(true, delay);
    const double share = double(playingPixelsPerSecond) / pixelsPerSecond;
    m_timer.start(share > 1 ? int(std::min<double>(delay * share, INT_MAX)) : delay);
}

} // namespace mirel
