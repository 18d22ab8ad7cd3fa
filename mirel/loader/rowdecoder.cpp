/*
 * Draws the pixels of PNG and GIF pictures into an image while their bytes are still coming, and
 * reports the rows that changed. RowDecoder::create() picks one of two state machines by format.
 * Each keeps an offset into the bytes, so every decode() must be given the data from the start of
 * the file; it takes what is complete, returns true to wait for more, and returns false once it
 * will draw nothing further. Compressed data passes through an unpacker into rows or pixels, which
 * are painted as blocks that coarse passes enlarge and finer ones overwrite.
 */
#include "mirel/loader/rowdecoder.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace mirel {
namespace {

// Where a pass of an interlaced picture begins, how far apart its pixels lie, and the block that each of them stands
// for until the finer passes come.
struct Pass {
    int x, y, dx, dy, blockWidth, blockHeight;
};
constexpr Pass wholePass { 0, 0, 1, 1, 1, 1 };
// The order matters, since a block covers only pixels that later passes bring. Pixel (0, 0) first
// fills 8 by 8; then (4, 0) takes the right half, 4 by 8; then (0, 4) and (4, 4) take the lower
// half, 4 by 4 each.
constexpr std::array<Pass, 7> pngPasses { {
    { 0, 0, 8, 8, 8, 8 },
    { 4, 0, 8, 8, 4, 8 },
    { 0, 4, 4, 8, 4, 4 },
    { 2, 0, 4, 4, 2, 4 },
    { 0, 2, 2, 4, 2, 2 },
    { 1, 0, 2, 2, 1, 2 },
    { 0, 1, 1, 2, 1, 1 },
} };

bool makeImage(QImage& image, QSize size)
{
    image = QImage(size, QImage::Format_ARGB32);
    // A QImage that could not be allocated is null, and has no rows to write to.
    if (image.isNull())
        return false;
    // A new QImage holds arbitrary memory. Zero is transparent in ARGB32, so rows that have not
    // come yet show nothing.
    image.fill(0);
    return true;
}

// A block of `width` by `height` pixels whose top left lies at (x, y), within the image.
void fill(QImage& image, int x, int y, int width, int height, QRgb color)
{
    // Only the right and bottom edges are clipped here, so x and y must not be negative. In a
    // picture 10 wide, a block of 8 at x = 8 ends at 10.
    const int right = std::min(x + width, image.width());
    const int bottom = std::min(y + height, image.height());
    for (int row = y; row < bottom; ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        std::fill(pixels + x, pixels + right, color);
    }
}

// Adds the rows from `first` to `end` to `drawn`.
void add(RowDecoder::Rows& drawn, int first, int end)
{
    if (first >= end)
        return;
    // Equal ends mean that nothing is drawn yet; merging with such a range would wrongly pull in
    // its position. Otherwise the result spans both ranges and the gap between them: 0 to 2 and 6
    // to 8 give 0 to 8.
    if (drawn.first == drawn.end)
        drawn = { first, end };
    else
        drawn = { std::min(drawn.first, first), std::max(drawn.end, end) };
}

// Walks the chunks of a PNG. Header chunks are awaited whole, whereas image data is inflated in
// whatever pieces arrive, and all IDAT chunks feed one zlib stream.
class PngRows final : public RowDecoder {
public:
    explicit PngRows(double gammaExponent)
    {
        // Computed once for each possible sample, so that a pixel costs only a lookup. An exponent
        // of 1 changes nothing; 0.5 turns 64 into 128. Alpha never goes through this table.
        for (int sample = 0; sample < 256; ++sample)
            m_gamma[size_t(sample)] = uchar(std::lround(255 * std::pow(sample / 255.0, gammaExponent)));
    }
    ~PngRows() override
    {
        // The stream holds memory of zlib's only after inflateInit() has succeeded, which is what
        // the flag records.
        if (m_inflating)
            inflateEnd(&m_stream);
    }

    bool decode(const QByteArray& bytes, QSize size, QImage& image, Rows& drawn) override
    {
        constexpr qsizetype chunkHead = 8;
        constexpr qsizetype check = 4;
        while (m_step != Step::Ended) {
            // Negative while fewer than the 8 bytes of the signature have come; the tests below
            // take that as too little.
            const qsizetype available = bytes.size() - m_at;
            if (m_step == Step::Data) {
                const qsizetype length = std::min(m_left, available);
                if (length <= 0)
                    return true;
                // On true the whole piece has been consumed, so the offset can move by its full
                // length even if a row is still incomplete.
                const bool read = inflateBytes(bytes.constData() + m_at, length, image, drawn);
                m_at += length;
                if ((m_left -= length) == 0)
                    m_step = Step::Check;
                if (!read)
                    return stop();
                continue;
            }
            if (m_step == Step::Check) {
                if (available < check)
                    return true;
                // The checksum is passed over without being compared.
                m_at += check;
                m_step = Step::Chunk;
                continue;
            }
            if (available < chunkHead)
                return true;
            const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + m_at);
            const QByteArrayView type = QByteArrayView(bytes).sliced(m_at + 4, 4);
            if (type == "IDAT") {
                // Only the first IDAT sets up the image and the stream; later ones continue the
                // same stream, possibly in the middle of a row.
                if (!m_inflating && !startImage(size, image))
                    return stop();
                m_at += chunkHead;
                m_left = length;
                // An empty chunk must skip the Data step, which would find nothing left to take
                // and wait there forever.
                m_step = length ? Step::Data : Step::Check;
                continue;
            }
            if (m_inflating)
                return stop(); // The image data has ended.
            // The offset stays on the chunk's head, so the next call reads the same head again.
            if (available < chunkHead + length)
                return true;
            if (!readHeaderChunk(type, QByteArrayView(bytes).sliced(m_at + chunkHead, length)))
                return stop();
            m_at += chunkHead + length;
            m_step = Step::Check;
        }
        return false;
    }

private:
    // What lies at m_at: the head of a chunk, the inside of an IDAT, or the checksum after a
    // chunk. Ended is final.
    enum class Step { Chunk, Data, Check, Ended };

    bool stop()
    {
        m_step = Step::Ended;
        return false;
    }

    // Takes what the pixels depend on: size and layout, palette, transparency. Chunks of other
    // types are accepted and ignored. Only an IHDR can fail, and it has to come first, since tRNS
    // is read according to the colour type.
    bool readHeaderChunk(QByteArrayView type, QByteArrayView data)
    {
        const auto* bytes = reinterpret_cast<const uchar*>(data.data());
        if (type == "IHDR") {
            if (data.size() < 13)
                return false;
            // A value of 2^31 or more turns negative here and is refused by the test for a
            // positive size below.
            m_width = int(qFromBigEndian<quint32>(bytes));
            m_height = int(qFromBigEndian<quint32>(bytes + 4));
            m_depth = bytes[8];
            m_colorType = bytes[9];
            m_interlaced = bytes[12] == 1;
            // Indexed by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4. Zero
            // marks the types that do not exist.
            static constexpr std::array<int, 7> channels { 1, 0, 3, 1, 2, 0, 4 };
            m_channels = m_colorType < 7 ? channels[size_t(m_colorType)] : 0;
            // Depths below 8 are allowed only for types of a single channel. sample() relies on
            // that when it finds a packed sample from the pixel's number alone.
            const bool depthFits = m_depth == 8 || m_depth == 16
                || ((m_colorType == 0 || m_colorType == 3) && (m_depth == 1 || m_depth == 2 || m_depth == 4));
            return m_channels > 0 && depthFits && !(m_colorType == 3 && m_depth == 16) && m_width > 0 && m_height > 0;
        }
        if (type == "PLTE") {
            // The limit keeps the loop inside m_palette. An index past the size read here is drawn
            // black by pixel().
            m_paletteSize = int(std::min<qsizetype>(data.size() / 3, 256));
            for (int index = 0; index < m_paletteSize; ++index) {
                const uchar* rgb = bytes + 3 * index;
                // The palette is corrected here, once, so pixel() must not apply the gamma to its
                // entries again.
                m_palette[size_t(index)] = qRgb(m_gamma[rgb[0]], m_gamma[rgb[1]], m_gamma[rgb[2]]);
            }
        } else if (type == "tRNS") {
            if (m_colorType == 3) {
                // Entries beyond the end of a shorter tRNS stay opaque, as qRgb() made them.
                // Without a palette before it, the loop does nothing.
                for (qsizetype index = 0; index < std::min<qsizetype>(data.size(), m_paletteSize); ++index) {
                    const QRgb color = m_palette[size_t(index)];
                    m_palette[size_t(index)] = qRgba(qRed(color), qGreen(color), qBlue(color), bytes[index]);
                }
            } else if ((m_colorType == 0 && data.size() >= 2) || (m_colorType == 2 && data.size() >= 6)) {
                // The key is kept as stored, 16 bits a channel whatever the depth, because it is
                // compared with samples before they are reduced or corrected. Only one or three
                // channels reach this point, which fits its array.
                m_key.emplace();
                for (size_t channel = 0; channel < size_t(m_channels); ++channel)
                    (*m_key)[channel] = qFromBigEndian<quint16>(bytes + 2 * channel);
            }
        }
        return true;
    }

    bool startImage(QSize size, QImage& image)
    {
        // A header that disagrees with the size the caller expects is refused before zlib
        // allocates anything.
        if (QSize(m_width, m_height) != size || inflateInit(&m_stream) != Z_OK)
            return false;
        // Set before the image is made, so that the destructor frees the stream even if that
        // fails.
        m_inflating = true;
        // The distance back to the byte that a filter calls the left one. Samples narrower than a
        // byte use 1: one channel of 1 bit gives 0, raised to 1. RGBA of 16 bits gives 8.
        m_pixelBytes = std::max(1, m_channels * m_depth / 8);
        return makeImage(image, size) && nextPass(false);
    }

    const Pass& pass() const { return m_interlaced ? pngPasses[size_t(m_pass)] : wholePass; }

    // The next pass that has pixels, or the first; false when there is none.
    bool nextPass(bool after)
    {
        const int passes = m_interlaced ? int(pngPasses.size()) : 1;
        for (m_pass = after ? m_pass + 1 : 0; m_pass < passes; ++m_pass) {
            const Pass& next = pass();
            // A pass without pixels has no bytes in the stream, not even filter bytes. Waiting for
            // its rows would misread those of the next. A picture 4 wide has no second pass, which
            // starts at x = 4.
            if (next.x >= m_width || next.y >= m_height)
                continue;
            // Rounded up, so a last partial step still counts. At a width of 10 the first pass has
            // (10 + 7) / 8 = 2 pixels, at 0 and 8, and the second (10 - 4 + 7) / 8 = 1, at 4.
            m_passWidth = (m_width - next.x + next.dx - 1) / next.dx;
            m_passHeight = (m_height - next.y + next.dy - 1) / next.dy;
            m_row = 0;
            // One byte for the filter, then the samples rounded up to whole bytes: 10 pixels of 1
            // bit take 1 + 17 / 8 = 3.
            const size_t length = 1 + (size_t(m_passWidth) * size_t(m_channels) * size_t(m_depth) + 7) / 8;
            m_line.assign(length, 0);
            // The filters of a pass's first row refer to a row of zeros, so the last row of the
            // pass before must not remain here.
            m_prior.assign(length, 0);
            m_filled = 0;
            return true;
        }
        return false;
    }

    // Unpacks one piece of image data through a fixed buffer and hands on each bufferful. False
    // ends the drawing, for damaged data and equally for a stream that has finished.
    bool inflateBytes(const char* data, qsizetype length, QImage& image, Rows& drawn)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_stream.avail_in = uInt(length);
        std::array<uchar, 16384> out;
        for (;;) {
            m_stream.next_out = out.data();
            m_stream.avail_out = uInt(out.size());
            const int result = inflate(&m_stream, Z_SYNC_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible without more input, so it is not
            // treated as damage.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            // The output is taken before the end of the stream is looked at, or the last rows
            // would be lost.
            if (!takeRows(out.data(), out.size() - m_stream.avail_out, image, drawn))
                return false;
            if (result == Z_STREAM_END)
                return false; // Nothing more is drawn.
            // A full buffer may mean that zlib still holds output although the input is used up,
            // so only room left over shows that it has given everything.
            if (result == Z_BUF_ERROR || (m_stream.avail_in == 0 && m_stream.avail_out != 0))
                return true;
        }
    }

    // Collects bytes until m_line is full, then restores, draws and keeps the row. A row may be
    // spread over several calls, with m_filled remembering how far it has come.
    bool takeRows(const uchar* data, size_t length, QImage& image, Rows& drawn)
    {
        while (length > 0) {
            // Surplus bytes after the last row are dropped without an error.
            if (m_pass < 0)
                return true;
            const size_t taken = std::min(length, m_line.size() - m_filled);
            std::memcpy(m_line.data() + m_filled, data, taken);
            data += taken;
            length -= taken;
            if ((m_filled += taken) < m_line.size())
                return true;
            if (!unfilter())
                return false;
            drawRow(image, drawn);
            // The restored row becomes the one above the next. The old contents of m_line do no
            // harm, as a row is used only once it is completely overwritten.
            std::swap(m_line, m_prior);
            m_filled = 0;
            if (++m_row == m_passHeight && !nextPass(true))
                m_pass = -1;
        }
        return true;
    }

    // Restores the row in place. It has to run from left to right, because the filters add bytes
    // to the left that are already restored, and the row above must be restored too. Sums wrap at
    // 256, as the format defines.
    bool unfilter()
    {
        uchar* line = m_line.data() + 1;
        const uchar* prior = m_prior.data() + 1;
        const size_t length = m_line.size() - 1;
        const auto pixelBytes = size_t(m_pixelBytes);
        switch (m_line[0]) {
        case 0:
            return true;
        case 1:
            for (size_t at = pixelBytes; at < length; ++at)
                line[at] = uchar(line[at] + line[at - pixelBytes]);
            return true;
        case 2:
            for (size_t at = 0; at < length; ++at)
                line[at] = uchar(line[at] + prior[at]);
            return true;
        case 3:
            // The two neighbours are added as int before halving: 200 and 100 give 150, where a
            // sum in a byte would have wrapped.
            for (size_t at = 0; at < length; ++at)
                line[at] = uchar(line[at] + ((at >= pixelBytes ? line[at - pixelBytes] : 0) + prior[at]) / 2);
            return true;
        case 4:
            for (size_t at = 0; at < length; ++at) {
                const int left = at >= pixelBytes ? line[at - pixelBytes] : 0;
                const int up = prior[at];
                const int upLeft = at >= pixelBytes ? prior[at - pixelBytes] : 0;
                const int estimate = left + up - upLeft;
                const int toLeft = std::abs(estimate - left);
                const int toUp = std::abs(estimate - up);
                const int toUpLeft = std::abs(estimate - upLeft);
                // Ties go to left, then up, then upLeft, and any other order would decode wrongly.
                // With left 50, up 60 and upLeft 55 the estimate is 55, so upLeft is chosen.
                const int nearest = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
                line[at] = uchar(line[at] + nearest);
            }
            return true;
        default:
            return false;
        }
    }

    // The sample of a channel, as stored.
    int sample(int pixel, int channel) const
    {
        const uchar* line = m_line.data() + 1;
        if (m_depth == 16) {
            const size_t at = 2 * (size_t(pixel) * size_t(m_channels) + size_t(channel));
            return line[at] << 8 | line[at + 1];
        }
        if (m_depth == 8)
            return line[size_t(pixel) * size_t(m_channels) + size_t(channel)];
        // Packed samples start at the high bits of a byte. At depth 2, pixel 1 begins at bit 2, so
        // the byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const size_t bit = size_t(pixel) * size_t(m_depth);
        return line[bit / 8] >> (8 - m_depth - int(bit % 8)) & ((1 << m_depth) - 1);
    }

    // A sample brought to eight bits, rounded to the nearest as the picture read whole is.
    uchar eightBits(int value) const
    {
        // 65535 is 255 times 257, so dividing by 257 maps the full range. Adding 128 rounds: 128
        // gives 0 and 129 gives 1.
        if (m_depth == 16)
            return uchar((value + 128) / 257);
        // The largest sample, 1, 3, 15 or 255, divides 255 exactly, so nothing is lost: at depth
        // 2, 1 becomes 85.
        return uchar(value * 255 / ((1 << m_depth) - 1));
    }

    QRgb pixel(int x) const
    {
        if (m_colorType == 3) {
            const int index = sample(x, 0);
            return index < m_paletteSize ? m_palette[size_t(index)] : qRgb(0, 0, 0);
        }
        std::array<int, 4> samples {};
        for (int channel = 0; channel < m_channels; ++channel)
            samples[size_t(channel)] = sample(x, channel);
        const auto shade = [&](size_t channel) { return m_gamma[eightBits(samples[channel])]; };
        // Compares whole stored samples, so 16-bit colours that differ only in their low byte are
        // not confused.
        const auto keyed
            = [&] { return m_key && std::equal(samples.begin(), samples.begin() + m_channels, m_key->begin()); };
        switch (m_colorType) {
        case 0:
            return qRgba(shade(0), shade(0), shade(0), keyed() ? 0 : 255);
        case 2:
            return qRgba(shade(0), shade(1), shade(2), keyed() ? 0 : 255);
        case 4:
            return qRgba(shade(0), shade(0), shade(0), eightBits(samples[1]));
        // Only colour type 6 is left here, since readHeaderChunk() refused the unknown ones.
        default:
            return qRgba(shade(0), shade(1), shade(2), eightBits(samples[3]));
        }
    }

    void drawRow(QImage& image, Rows& drawn) const
    {
        const Pass& current = pass();
        const int y = current.y + m_row * current.dy;
        for (int column = 0; column < m_passWidth; ++column)
            fill(image, current.x + column * current.dx, y, current.blockWidth, current.blockHeight, pixel(column));
        // fill() clips the pixels itself, but the reported range needs its own limit: in a picture
        // 10 high, the first pass's row at 8 ends at 10 instead of 16.
        add(drawn, y, std::min(y + current.blockHeight, m_height));
    }

    Step m_step = Step::Chunk;
    qsizetype m_at = 8; // Past the signature.
    qsizetype m_left = 0; // Of the chunk of image data.
    z_stream m_stream {};
    // Also tells that an IDAT has been seen, after which any other chunk ends the drawing.
    bool m_inflating = false;
    int m_width = 0;
    int m_height = 0;
    int m_depth = 0;
    int m_colorType = 0;
    int m_channels = 0;
    bool m_interlaced = false;
    int m_pixelBytes = 1;
    std::array<uchar, 256> m_gamma {};
    std::array<QRgb, 256> m_palette {};
    int m_paletteSize = 0;
    std::optional<std::array<int, 3>> m_key; // The samples of the transparent colour.
    int m_pass = 0; // -1 after the last.
    int m_passWidth = 0;
    int m_passHeight = 0;
    int m_row = 0;
    std::vector<uchar> m_line; // The filter, then the row.
    // The row above in the same pass, already restored.
    std::vector<uchar> m_prior;
    size_t m_filled = 0;
};

// The frames after the first, of an animation, are drawn over it as they come, each after the one before has left
// its place as that one asked.
class GifRows final : public RowDecoder {
public:
    void stopAfterFirstFrame() override
    {
        // A first frame still being drawn is completed, and the end of its data then stops the
        // decoder. A later frame that has begun is abandoned where it is.
        m_firstFrameOnly = true;
        if (m_frames > 1)
            stop();
    }

    bool decode(const QByteArray& bytes, QSize size, QImage& image, Rows& drawn) override
    {
        constexpr qsizetype screenLength = 13;
        constexpr qsizetype descriptorLength = 10;
        constexpr uchar graphicControl = 0xF9;
        constexpr qsizetype graphicControlLength = 8;
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        const auto word = [&](qsizetype at) { return int(qFromLittleEndian<quint16>(data + at)); };
        // Counts colours, not bytes; each takes 3 bytes. The low three bits give 2 to 256, so a
        // table always fits its array: flags of 0x81 mean 2 << 1 = 4 colours.
        const auto tableLength = [](uchar flags) { return flags & 0x80 ? qsizetype(2) << (flags & 7) : 0; };
        while (m_step != Step::Ended) {
            const qsizetype available = bytes.size() - m_at;
            switch (m_step) {
            case Step::Screen: {
                // The first test guards the read of data[10] in the second.
                if (available < screenLength || available < screenLength + 3 * tableLength(data[10]))
                    return true;
                m_screen = QSize(word(6), word(8));
                m_globalColors = int(tableLength(data[10]));
                readTable(m_global, data + screenLength, m_globalColors);
                m_at = screenLength + 3 * m_globalColors;
                m_step = Step::Block;
                break;
            }
            case Step::Block:
                if (available < 1)
                    return true;
                if (data[m_at] == ',') {
                    // The comma is not passed over: the fields of a descriptor are counted from
                    // it.
                    m_step = Step::Descriptor;
                } else if (data[m_at] != '!') {
                    return stop(); // The end of the file, or bytes that are none of it.
                } else {
                    // A graphic control is 8 bytes long with its introducer and terminator, so its
                    // fields can be read at once below.
                    if (available < graphicControlLength)
                        return true;
                    if (data[m_at + 1] == graphicControl && data[m_at + 2] >= 4) {
                        const uchar flags = data[m_at + 3];
                        // Flags of 0x09 give method 2, which clears the frame's place, and their
                        // lowest bit says that a transparent index follows.
                        const int method = flags >> 2 & 7;
                        m_nextDisposal = method == 2 ? Disposal::Clear
                            : method == 3            ? Disposal::RestorePrevious
                                                     : Disposal::Keep;
                        // No colour index equals -1, so nothing is transparent then.
                        m_nextTransparent = flags & 1 ? data[m_at + 6] : -1;
                    }
                    // Passes only the introducer and label. The sub-blocks, those of a graphic
                    // control too, are skipped by the Blocks step.
                    m_at += 2;
                    m_step = Step::Blocks;
                }
                break;
            case Step::Blocks:
                // Each sub-block is a length byte and that many bytes. The offset may land beyond
                // what has come; the step then waits and continues from there.
                while (m_at < bytes.size() && data[m_at] != 0)
                    m_at += 1 + data[m_at];
                if (m_at >= bytes.size())
                    return true;
                ++m_at;
                m_step = Step::Block;
                break;
            case Step::Descriptor: {
                if (available < descriptorLength)
                    return true;
                const int colors = int(tableLength(data[m_at + 9]));
                // The extra byte is the code length behind the colour table, which startFrame()
                // reads.
                if (available < descriptorLength + 3 * colors + 1)
                    return true;
                if ((m_frames > 0 && m_firstFrameOnly) || !startFrame(data + m_at, size, image, drawn))
                    return stop();
                m_localColors = colors;
                readTable(m_local, data + m_at + descriptorLength, colors);
                m_at += descriptorLength + 3 * colors + 1;
                m_step = Step::Data;
                break;
            }
            case Step::Data: {
                // At zero the next byte is the length of another sub-block, and a length of zero
                // ends the frame. The loop starts over after reading it, since `available` is then
                // out of date.
                if (m_blockLeft == 0) {
                    if (available < 1)
                        return true;
                    if ((m_blockLeft = data[m_at++]) == 0) {
                        // The frame has ended. Rows of the first that did not come stay transparent.
                        if (m_frames == 1)
                            drawScreen(drawn, 0);
                        if (m_firstFrameOnly)
                            return stop();
                        m_step = Step::Block;
                    }
                    continue;
                }
                const qsizetype length = std::min<qsizetype>(m_blockLeft, available);
                if (length <= 0)
                    return true;
                const bool read = readCodes(data + m_at, length, image, drawn);
                m_at += length;
                m_blockLeft -= int(length);
                if (!read)
                    return stop();
                break;
            }
            case Step::Ended:
                break;
            }
        }
        return false;
    }

private:
    enum class Step { Screen, Block, Blocks, Descriptor, Data, Ended };
    // What becomes of a frame's place just before the next frame is drawn.
    enum class Disposal { Keep, Clear, RestorePrevious };
    static constexpr int maxCodes = 4096;
    static constexpr int maxCodeLength = 12;

    bool stop()
    {
        m_step = Step::Ended;
        return false;
    }

    static void readTable(std::array<QRgb, 256>& table, const uchar* rgb, int colors)
    {
        for (int index = 0; index < colors; ++index, rgb += 3)
            table[size_t(index)] = qRgb(rgb[0], rgb[1], rgb[2]);
    }

    // The rows of the screen from `first` down, all of which are drawn once the first frame has ended.
    void drawScreen(Rows& drawn, int first)
    {
        // Only the first call counts. If the last row of the first frame has already reported the
        // screen, the call at the end of its data adds nothing.
        if (!std::exchange(m_screenDrawn, true))
            add(drawn, first, m_screen.height());
    }

    void addRows(Rows& drawn, const QRect& rect, const QImage& image) const
    {
        const QRect shown = rect & image.rect();
        // QRect::bottom() is the last row itself, while Rows ends one past it.
        if (!shown.isEmpty())
            add(drawn, shown.top(), shown.bottom() + 1);
    }

    // Settles the place of the previous frame, then sets up the new one. The order is strict:
    // m_frame, m_disposal and m_before still describe the old frame until it has been disposed of,
    // and the new m_before must be copied after that.
    bool startFrame(const uchar* descriptor, QSize size, QImage& image, Rows& drawn)
    {
        const auto word = [&](int at) { return int(qFromLittleEndian<quint16>(descriptor + at)); };
        QRect frame(word(1), word(3), word(5), word(7));
        const int codeLength = descriptor[10 + 3 * (descriptor[9] & 0x80 ? 2 << (descriptor[9] & 7) : 0)];
        // Codes begin one bit longer than this and may not exceed 12 bits, which leaves 1 to 11.
        if (codeLength < 1 || codeLength >= maxCodeLength)
            return false;
        if (m_frames == 0) {
            // A first frame that passes an edge of its screen is moved to it, and the screen grown to hold it.
            if (frame.x() + frame.width() > m_screen.width()) {
                // On a screen 100 wide, a frame 90 wide at x = 20 would end at 110: the screen
                // stays 100 and the frame moves to 0.
                m_screen.setWidth(std::max(frame.width(), m_screen.width()));
                frame.moveLeft(0);
            }
            if (frame.y() + frame.height() > m_screen.height()) {
                m_screen.setHeight(std::max(frame.height(), m_screen.height()));
                frame.moveTop(0);
            }
            if (m_screen != size || !makeImage(image, size))
                return false;
        } else if (!paidFor(frame, image)) {
            return false;
        } else if (m_disposal == Disposal::Clear) {
            // Cleared to transparent, not to a background colour.
            const QRect place = m_frame & image.rect();
            if (!place.isEmpty())
                fill(image, place.x(), place.y(), place.width(), place.height(), 0);
            addRows(drawn, place, image);
        } else if (m_disposal == Disposal::RestorePrevious && !m_before.isNull()) {
            for (int y = 0; y < m_before.height(); ++y) {
                // The saved copy was clipped to the image. Positions in a frame are never
                // negative, so clipping cut only the right and bottom, and its top left is still
                // that of m_frame.
                std::memcpy(image.scanLine(m_frame.y() + y) + 4 * m_frame.x(), m_before.constScanLine(y),
                    4 * size_t(m_before.width()));
            }
            addRows(drawn, m_frame, image);
        }
        // A graphic control serves one frame; the defaults return for a frame that has none.
        m_disposal = std::exchange(m_nextDisposal, Disposal::Keep);
        m_transparent = std::exchange(m_nextTransparent, -1);
        m_interlaced = descriptor[9] & 0x40;
        // The rows of an interlaced frame stand for those below them, which show what was there where they come
        // transparent.
        const QRect place = frame & image.rect();
        const bool keepsBefore = m_disposal == Disposal::RestorePrevious || (m_interlaced && m_transparent >= 0);
        // QImage::copy() of a null rectangle would return the whole image, hence the test for an
        // empty place.
        m_before = keepsBefore && !place.isEmpty() ? image.copy(place) : QImage();
        ++m_frames;
        m_frame = frame;
        m_rootLength = codeLength;
        m_clear = 1 << codeLength;
        m_bits = 0;
        m_bitCount = 0;
        m_codesEnded = false;
        m_blockLeft = 0;
        resetCodes();
        // A frame without pixels has no row to fill, so all its codes are decoded and ignored.
        m_pass = frame.isEmpty() ? -1 : 0;
        m_x = m_y = 0;
        return true;
    }

    // The places of a later frame and of the one before it are cleared, put back or kept whatever its data draws. The
    // pixels that the frames draw pay for that, so that many frames that draw next to nothing over a large screen do
    // not each cost its size: past that they are left to the reading at the end.
    bool paidFor(const QRect& frame, const QImage& image)
    {
        const auto area = [&](const QRect& rect) {
            const QRect shown = rect & image.rect();
            return qint64(shown.width()) * shown.height();
        };
        constexpr qint64 placesPerPixel = 4;
        // Suppose the first frame filled a screen of a million pixels, which allows 8 million.
        // Later full-size frames add 2 million of work each. If they draw one pixel apiece, the
        // fifth is refused; if they draw all their pixels, each adds 4 million to the allowance.
        m_placeWork += area(m_frame) + area(frame);
        return m_placeWork <= placesPerPixel * (m_drawnPixels + area(image.rect()));
    }

    void resetCodes()
    {
        // With a root length of 8, colours are 0 to 255, 256 clears, 257 ends, 258 is the first
        // code to be made, and codes start at 9 bits. Old table entries may stay, since codes not
        // made yet are refused.
        m_codeLength = m_rootLength + 1;
        m_nextCode = m_clear + 2;
        m_previous = -1;
    }

    bool readCodes(const uchar* data, qsizetype length, QImage& image, Rows& drawn)
    {
        for (qsizetype at = 0; at < length && !m_codesEnded; ++at) {
            // Codes are packed from the low bits up and may straddle bytes, sub-blocks and calls:
            // a 9-bit code takes one byte and the lowest bit of the next. Fewer than 12 bits
            // remain before a byte is added, so m_bits cannot overflow.
            m_bits |= uint(data[at]) << m_bitCount;
            m_bitCount += 8;
            while (m_bitCount >= m_codeLength && !m_codesEnded) {
                const int code = int(m_bits & ((1u << m_codeLength) - 1));
                m_bits >>= m_codeLength;
                m_bitCount -= m_codeLength;
                if (!readCode(code, image, drawn))
                    return false;
            }
        }
        return true;
    }

    // False for a code that cannot be.
    bool readCode(int code, QImage& image, Rows& drawn)
    {
        if (code == m_clear) {
            resetCodes();
            return true;
        }
        if (code == m_clear + 1) {
            m_codesEnded = true;
            return true;
        }
        // Directly after a clear there is no earlier string to extend, so the code has to be a
        // plain colour and makes no table entry.
        if (m_previous < 0) {
            if (code > m_clear)
                return false;
            m_previous = code;
            drawPixel(code, image, drawn);
            return true;
        }
        if (code > m_nextCode || (code == m_nextCode && m_nextCode >= maxCodes))
            return false;
        // The string of the code, or for the code that is being made that of the one before with its first colour.
        int length = 0;
        // If the string before was A B and the code is the one just being made, its string is A B
        // A: the known part is drawn from m_previous, and A is added at the end.
        const int known = code == m_nextCode ? m_previous : code;
        // Follows the string from its last colour to its first, so m_stack holds it reversed. An
        // entry's prefix is always a lower code, which makes the walk end and keeps it within
        // maxCodes.
        for (int link = known; link >= 0; link = link < m_clear ? -1 : m_prefix[size_t(link)])
            m_stack[size_t(length++)] = link < m_clear ? uchar(link) : m_suffix[size_t(link)];
        const uchar first = m_stack[size_t(length - 1)];
        // A full table is no error: codes go on being read at 12 bits, without new entries, until
        // a clear comes.
        if (m_nextCode < maxCodes) {
            m_prefix[size_t(m_nextCode)] = qint16(m_previous);
            m_suffix[size_t(m_nextCode)] = first;
            // The length grows as soon as the next code would not fit: at 9 bits, when m_nextCode
            // reaches 512.
            if (++m_nextCode >= 1 << m_codeLength && m_codeLength < maxCodeLength)
                ++m_codeLength;
        }
        m_previous = code;
        for (int index = length - 1; index >= 0; --index)
            drawPixel(m_stack[size_t(index)], image, drawn);
        if (code != known)
            drawPixel(first, image, drawn);
        return true;
    }

    // Pixels past the end of the frame are left out.
    void drawPixel(int index, QImage& image, Rows& drawn)
    {
        if (m_pass < 0)
            return;
        // Counts transparent pixels and those outside the image as well; paidFor() weighs this
        // sum.
        ++m_drawnPixels;
        const int colors = m_localColors ? m_localColors : m_globalColors;
        const std::array<QRgb, 256>& table = m_localColors ? m_local : m_global;
        const int x = m_frame.x() + m_x;
        const int y = m_frame.y() + m_y;
        // A later frame may reach past the right or bottom of the image; its pixels there still
        // move the position on.
        if (x < image.width() && y < image.height()) {
            QRgb& pixel = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
            // A transparent pixel normally leaves the image alone. In an interlaced frame an
            // earlier pass may have copied a row over this place, so what lay there before the
            // frame is put back.
            if (index != m_transparent)
                pixel = index < colors ? table[size_t(index)] : qRgb(0, 0, 0);
            else if (m_interlaced && !m_before.isNull())
                pixel = m_before.pixel(m_x, m_y);
        }
        if (++m_x < m_frame.width())
            return;
        m_x = 0;
        endRow(image, drawn);
    }

    // Until the finer passes of an interlaced frame come, each row stands for those below it up to the next one.
    void endRow(QImage& image, Rows& drawn)
    {
        static constexpr std::array<Pass, 4> passes { {
            { 0, 0, 1, 8, 1, 8 },
            { 0, 4, 1, 8, 1, 4 },
            { 0, 2, 1, 4, 1, 2 },
            { 0, 1, 1, 2, 1, 1 },
        } };
        const Pass& pass = m_interlaced ? passes[size_t(m_pass)] : wholePass;
        const int top = m_frame.y() + m_y;
        // Clipped to the frame and to the image: in a frame 12 high, the first pass's row 8 stands
        // for rows 8 to 11, not up to 15.
        const int end = std::min(m_frame.y() + std::min(m_y + pass.blockHeight, m_frame.height()), image.height());
        const int width = std::min(m_frame.width(), image.width() - m_frame.x());
        if (top < end && width > 0) {
            const auto* row = image.constScanLine(top) + 4 * m_frame.x();
            for (int y = top + 1; y < end; ++y)
                std::memcpy(image.scanLine(y) + 4 * m_frame.x(), row, 4 * size_t(width));
            // The rows above the first frame are drawn, transparent, with its first row.
            add(drawn, m_frames == 1 && m_pass == 0 && m_y == 0 ? 0 : top, end);
        }
        m_y += pass.dy;
        // A loop, because a pass may have no rows. In a frame 2 high, the passes starting at rows
        // 4 and 2 are skipped and the last one, at row 1, is next.
        while (m_y >= m_frame.height()) {
            if (!m_interlaced || ++m_pass == int(passes.size())) {
                m_pass = -1;
                if (m_frames == 1)
                    drawScreen(drawn, m_frame.y() + m_frame.height()); // What lies below the frame.
                return;
            }
            m_y = passes[size_t(m_pass)].y;
        }
    }

    Step m_step = Step::Screen;
    qsizetype m_at = 0;
    bool m_firstFrameOnly = false;
    QSize m_screen;
    bool m_screenDrawn = false;
    std::array<QRgb, 256> m_global {};
    int m_globalColors = 0;
    std::array<QRgb, 256> m_local {};
    // Zero when the frame uses the global table.
    int m_localColors = 0;
    // Of the graphic control that the next frame follows.
    Disposal m_nextDisposal = Disposal::Keep;
    int m_nextTransparent = -1;
    // Of the frame being drawn.
    int m_frames = 0;
    qint64 m_drawnPixels = 0; // Of all frames.
    qint64 m_placeWork = 0; // The pixels of the places that later frames cleared, put back or kept.
    QRect m_frame;
    Disposal m_disposal = Disposal::Keep;
    QImage m_before; // What its place held before it, to be put back or to show through it.
    int m_transparent = -1;
    bool m_interlaced = false;
    int m_blockLeft = 0;
    uint m_bits = 0;
    int m_bitCount = 0;
    bool m_codesEnded = false;
    int m_rootLength = 0;
    int m_clear = 0;
    int m_codeLength = 0;
    int m_nextCode = 0;
    int m_previous = -1;
    // For each code that was made, the code of its string without the last colour; m_suffix holds
    // that colour.
    std::array<qint16, maxCodes> m_prefix {};
    std::array<uchar, maxCodes> m_suffix {};
    std::array<uchar, maxCodes> m_stack {};
    int m_pass = 0; // -1 once every row has come.
    int m_y = 0; // In the frame.
    int m_x = 0;
};

} // namespace

// The format must match exactly, in lower case. Null means that pictures of this format are not
// drawn by rows. The gamma exponent affects PNG only.
std::unique_ptr<RowDecoder> RowDecoder::create(const QByteArray& format, double gammaExponent)
{
    if (format == "png")
        return std::make_unique<PngRows>(gammaExponent);
    if (format == "gif")
        return std::make_unique<GifRows>();
    return nullptr;
}

} // namespace mirel
