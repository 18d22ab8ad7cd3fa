#include "mirel/loader/animation.h"

#include "mirel/loader/imagedecoder.h"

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

std::vector<GifFrame> gifFrames(const QByteArray& bytes)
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
    constexpr uchar graphicControl = 0xF9;
    constexpr qsizetype graphicControlFlags = 3;
    std::vector<GifFrame> frames;
    if (bytes.size() < afterScreen)
        return frames;
    qsizetype at = afterScreen + tableLength(uchar(bytes[screenFlags]));
    GifFrame::Disposal disposal = GifFrame::Disposal::Keep; // That of the graphic control before the next frame.
    qsizetype control = -1;
    while (at < bytes.size()) {
        if (bytes[at] == '!') {
            if (at + graphicControlFlags < bytes.size() && uchar(bytes[at + 1]) == graphicControl) {
                control = at;
                const int method = (uchar(bytes[at + graphicControlFlags]) >> 2) & 7;
                disposal = method == 2 ? GifFrame::Disposal::Clear
                    : method == 3      ? GifFrame::Disposal::RestorePrevious
                                       : GifFrame::Disposal::Keep;
            }
            at = skipBlocks(at + 2);
            continue;
        }
        if (bytes[at] != ',' || at + descriptorLength > bytes.size())
            break;
        frames.push_back({ QRect(word(at + 1), word(at + 3), word(at + 5), word(at + 7)),
            std::exchange(disposal, GifFrame::Disposal::Keep), at, std::exchange(control, -1) });
        // The local colour table, then the code size of the data.
        at = skipBlocks(at + descriptorLength + tableLength(uchar(bytes[at + descriptorFlags])) + 1);
    }
    return frames;
}

QByteArray withScreenHoldingFirstFrame(const QByteArray& bytes)
{
    constexpr qsizetype screenWidth = 6;
    constexpr qsizetype screenHeight = 8;
    constexpr qsizetype frameLeft = 1;
    constexpr qsizetype frameTop = 3;
    if (!bytes.startsWith("GIF"))
        return bytes;
    const std::vector<GifFrame> frames = gifFrames(bytes);
    if (frames.empty())
        return bytes;
    const GifFrame& first = frames.front();
    QByteArray grown = bytes;
    // Each way on its own: a frame that passes only the right edge keeps how far down it lies.
    const auto hold = [&](qsizetype screenSide, qsizetype frameStart, int start, int length) {
        const int side = qFromLittleEndian<quint16>(bytes.constData() + screenSide);
        if (start + length <= side)
            return;
        qToLittleEndian(quint16(std::max(length, side)), grown.data() + screenSide);
        qToLittleEndian(quint16(0), grown.data() + first.descriptor + frameStart);
    };
    hold(screenWidth, frameLeft, first.rect.x(), first.rect.width());
    hold(screenHeight, frameTop, first.rect.y(), first.rect.height());
    return grown;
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

namespace {

// The reader clears the place of a frame that has no transparent colour with the file's background colour, which then
// shows through the transparent pixels of the frames drawn over it, where the page should. Such a frame is given the
// transparent colour 255, past the colours of its table, which none of its pixels can have, so that its place is
// cleared to transparent. A table of all 256 colours leaves none past it: `fullTableCleared` tells of such a frame.
QByteArray withPlacesClearedTransparent(
    const QByteArray& bytes, const std::vector<GifFrame>& frames, bool* fullTableCleared)
{
    constexpr qsizetype screenFlags = 10;
    constexpr qsizetype controlLength = 4;
    constexpr qsizetype controlFlags = 3;
    constexpr qsizetype controlTransparent = 6;
    constexpr qsizetype descriptorFlags = 9;
    constexpr int pastTable = 255;
    const auto colours = [](uchar flags) { return flags & 0x80 ? 2 << (flags & 7) : 0; };
    QByteArray cleared = bytes;
    for (const GifFrame& frame : frames) {
        if (frame.disposal != GifFrame::Disposal::Clear || frame.control < 0
            || uchar(bytes[frame.control + 2]) != controlLength || (bytes[frame.control + controlFlags] & 1))
            continue;
        const uchar flags = uchar(bytes[frame.descriptor + descriptorFlags]);
        if (colours(flags & 0x80 ? flags : uchar(bytes[screenFlags])) > pastTable) {
            *fullTableCleared = true;
            continue;
        }
        cleared[frame.control + controlFlags] = char(bytes[frame.control + controlFlags] | 1);
        cleared[frame.control + controlTransparent] = char(pastTable);
    }
    return cleared;
}

// Where a frame's table holds all 256 colours, none is left over to be transparent. The places of such frames are then
// told by a second reading of the GIF whose background is another colour: what comes out in the other colour is
// background. Nothing when the file names no colours of its own for the background.
std::optional<QByteArray> withOtherBackground(const QByteArray& bytes)
{
    constexpr qsizetype screenFlags = 10;
    constexpr qsizetype background = 11;
    constexpr qsizetype afterScreen = 13;
    if (bytes.size() < afterScreen)
        return std::nullopt;
    const uchar flags = uchar(bytes[screenFlags]);
    const qsizetype colours = flags & 0x80 ? qsizetype(2) << (flags & 7) : 0;
    const qsizetype own = uchar(bytes[background]);
    if (own >= colours || afterScreen + 3 * colours > bytes.size())
        return std::nullopt;
    const auto colour = [&](qsizetype index) { return bytes.mid(afterScreen + 3 * index, 3); };
    for (qsizetype other = 0; other < colours; ++other) {
        if (colour(other) != colour(own)) {
            QByteArray twin = bytes;
            twin[background] = char(other);
            return twin;
        }
    }
    return std::nullopt;
}

// Without a table of the file's own, the background that the reader clears to cannot be told. Where every frame has a
// table of its own, the GIF given one of 256 greys for the background, which no frame draws with.
QByteArray withTableForBackground(const QByteArray& bytes, const std::vector<GifFrame>& frames)
{
    constexpr qsizetype screenFlags = 10;
    constexpr qsizetype background = 11;
    constexpr qsizetype afterScreen = 13;
    constexpr qsizetype descriptorFlags = 9;
    constexpr uchar hasTable = 0x80;
    if (bytes.size() < afterScreen || (uchar(bytes[screenFlags]) & hasTable)
        || !std::ranges::all_of(
            frames, [&](const GifFrame& frame) { return uchar(bytes[frame.descriptor + descriptorFlags]) & hasTable; }))
        return bytes;
    QByteArray greys;
    for (int grey = 0; grey < 256; ++grey)
        greys += QByteArray(3, char(grey));
    QByteArray tabled = bytes.left(afterScreen) + greys + bytes.mid(afterScreen);
    tabled[screenFlags] = char((uchar(bytes[screenFlags]) & 0x70) | hasTable | 7);
    tabled[background] = 0;
    return tabled;
}

// What comes out otherwise in the two readings is background, which is no frame's: it is cleared.
void clearBackground(QImage& screen, QImage twin)
{
    if (twin.size() != screen.size())
        return;
    if (screen.format() != QImage::Format_ARGB32)
        screen.convertTo(QImage::Format_ARGB32);
    if (twin.format() != QImage::Format_ARGB32)
        twin.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < screen.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(screen.scanLine(y));
        const auto* twinRow = reinterpret_cast<const QRgb*>(twin.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (row[x] != twinRow[x])
                row[x] = 0;
        }
    }
}

// The reader cuts a later frame that passes the bottom of the screen to it, and an interlaced one then comes out with
// its rows out of order. The GIF with its screen grown to hold those frames, so that each picture read can be cut back
// to `screen`; the bytes as they are when no frame needs it, or when the grown screen would be past the bound.
QByteArray withScreenHoldingInterlacedFrames(
    const QByteArray& bytes, const std::vector<GifFrame>& frames, QSize& screen)
{
    constexpr qsizetype screenWidth = 6;
    constexpr qsizetype screenHeight = 8;
    constexpr qsizetype descriptorFlags = 9;
    constexpr uchar interlaced = 0x40;
    if (bytes.size() < screenHeight + 2)
        return bytes;
    const QSize named(qFromLittleEndian<quint16>(bytes.constData() + screenWidth),
        qFromLittleEndian<quint16>(bytes.constData() + screenHeight));
    int height = named.height();
    for (const GifFrame& frame : frames) {
        if (uchar(bytes[frame.descriptor + descriptorFlags]) & interlaced)
            height = std::max(height, frame.rect.y() + frame.rect.height());
    }
    if (height == named.height() || height > 0xFFFF || qint64(named.width()) * height > ImageDecoder::maxPixels)
        return bytes;
    QByteArray grown = bytes;
    qToLittleEndian(quint16(height), grown.data() + screenHeight);
    screen = named;
    return grown;
}

// A graphic control speaks for the one frame after it, yet the reader goes on making transparent the colour that the
// last one named. The GIF with the first frame without a control after one that names a transparent colour given a
// control of its own with none, and the same delay, which the reader also carries on.
QByteArray withOwnControls(const QByteArray& bytes)
{
    using namespace Qt::StringLiterals;
    constexpr qsizetype controlLength = 4;
    constexpr qsizetype controlFlags = 3;
    constexpr qsizetype controlDelay = 4;
    constexpr qsizetype controlEnd = 8;
    QByteArray controlled;
    qsizetype copied = 0;
    QByteArray delay;
    for (const GifFrame& frame : gifFrames(bytes)) {
        if (frame.control >= 0) {
            const bool whole
                = frame.control + controlEnd <= bytes.size() && uchar(bytes[frame.control + 2]) == controlLength;
            delay = whole && (bytes[frame.control + controlFlags] & 1) ? bytes.mid(frame.control + controlDelay, 2)
                                                                       : QByteArray();
        } else if (!delay.isEmpty()) {
            controlled += bytes.mid(copied, frame.descriptor - copied) + "\x21\xF9\x04\x00"_ba + delay + '\0' + '\0';
            copied = frame.descriptor;
            delay.clear();
        }
    }
    return copied == 0 ? bytes : controlled + bytes.mid(copied);
}

} // namespace

Animation::Animation(
    const QByteArray& bytes, std::function<void(const QImage&)> showFrame, std::function<bool()> frameWanted)
    : m_showFrame(std::move(showFrame))
    , m_frameWanted(std::move(frameWanted))
{
    const QByteArray controlled = withOwnControls(bytes);
    m_frames = gifFrames(controlled);
    bool fullTableCleared = false;
    QByteArray read = withScreenHoldingInterlacedFrames(
        withPlacesClearedTransparent(controlled, m_frames, &fullTableCleared), m_frames, m_screen);
    m_buffer.setData(fullTableCleared ? withTableForBackground(read, m_frames) : read);
    m_buffer.open(QIODevice::ReadOnly);
    if (std::optional<QByteArray> twin = fullTableCleared ? withOtherBackground(m_buffer.data()) : std::nullopt) {
        m_twinBuffer.setData(*std::move(twin));
        m_twinBuffer.open(QIODevice::ReadOnly);
    }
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
    if (m_twinBuffer.isOpen()) {
        m_twinBuffer.seek(0);
        m_twinReader.emplace(&m_twinBuffer, "gif");
    }
    m_framesRead = 0;
    m_drawn = m_drawnBefore = QRegion();
    QImage first = readFrame();
    // Each frame costs the whole screen that the reader draws it on, which may be larger than the one shown.
    const QByteArray& read = m_buffer.data();
    m_framePixels = m_screen.isValid()
        ? qint64(qFromLittleEndian<quint16>(read.constData() + 6)) * qFromLittleEndian<quint16>(read.constData() + 8)
        : qint64(first.width()) * first.height();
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
    if (m_twinReader && !frame.isNull())
        clearBackground(frame, m_twinReader->read());
    if (m_screen.isValid() && !frame.isNull())
        frame = frame.copy(QRect(QPoint(), m_screen));
    // The reader gives back the place of the frame before as that frame asked, with the background colour where it
    // is to be cleared.
    if (m_framesRead > 0 && m_framesRead <= m_frames.size()) {
        const GifFrame& last = m_frames[m_framesRead - 1];
        if (last.disposal == GifFrame::Disposal::Clear)
            m_drawn -= last.rect;
        else if (last.disposal == GifFrame::Disposal::RestorePrevious)
            m_drawn = m_drawnBefore;
    }
    m_drawnBefore = m_drawn;
    // A frame past those found in the file is shown as the reader gives it.
    const bool known = m_framesRead < m_frames.size();
    if (known)
        m_drawn += m_frames[m_framesRead].rect;
    ++m_framesRead;
    if (known && !frame.isNull())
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
