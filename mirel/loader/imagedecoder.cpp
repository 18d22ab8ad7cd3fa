#include "mirel/loader/imagedecoder.h"

#include "dropin/nuv/imageformats.h"
#include "mirel/loader/animation.h"
#include "mirel/loader/jpegdecoder.h"
#include "mirel/loader/rowdecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace mirel {
namespace {

constexpr qsizetype pngSignatureLength = 8;
constexpr qsizetype pngChunkHeadLength = 8; // The length of the data, and the type.
constexpr qsizetype pngChunkCrcLength = 4;
constexpr double pngGammaUnit = 100000;
constexpr double displayGamma = 2.2;
// Most headers come whole within this, ancillary chunks and comments included.
constexpr qsizetype usualHeaderLength = 256 * 1024;

// Calls `visit` with the type and data of each chunk that is there whole before the first image data. False while
// that has not arrived.
template<typename Visit>
bool visitPngHeader(const QByteArray& bytes, Visit visit)
{
    qsizetype chunk = pngSignatureLength;
    while (chunk + pngChunkHeadLength <= bytes.size()) {
        const QByteArrayView type = QByteArrayView(bytes).sliced(chunk + 4, 4);
        if (type == "IDAT")
            return true;
        const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + chunk);
        if (chunk + pngChunkHeadLength + length <= bytes.size())
            visit(type, QByteArrayView(bytes).sliced(chunk + pngChunkHeadLength, length));
        chunk += pngChunkHeadLength + length + pngChunkCrcLength;
    }
    return false;
}

bool isInterlacedPng(const QByteArray& bytes)
{
    constexpr qsizetype interlaceMethod = 28; // In the header chunk, which comes first.
    return bytes.size() > interlaceMethod && bytes[interlaceMethod] == 1;
}

// The PNG reader takes in every chunk before the first image data at once, and complains when one is cut.
bool hasPngHeader(const QByteArray& bytes)
{
    return visitPngHeader(bytes, [](QByteArrayView, QByteArrayView) {});
}

// The PNG with the check of each whole chunk of image data made to fit its data, and a chunk of image data that is
// cut short ended where its bytes end; nothing when there was nothing to mend. A damaged check hides nothing of what
// the data holds, yet the reader gives up on it, as it does on a chunk that has not come whole, of which it then takes
// in nothing.
std::optional<QByteArray> withImageDataMended(const QByteArray& bytes)
{
    static constexpr char imageEnd[] = "\0\0\0\0IEND\xae\x42\x60\x82";
    std::optional<QByteArray> mended;
    const auto fitCheck = [&](qsizetype chunk, qsizetype length) {
        const auto* typed = reinterpret_cast<const Bytef*>(bytes.constData() + chunk + 4);
        const quint32 check = quint32(crc32_z(0, typed, size_t(length) + 4));
        const qsizetype at = chunk + pngChunkHeadLength + length;
        if (at + pngChunkCrcLength <= bytes.size() && check == qFromBigEndian<quint32>(bytes.constData() + at))
            return;
        if (!mended)
            mended = bytes;
        if (mended->size() < at + pngChunkCrcLength)
            mended->resize(at + pngChunkCrcLength);
        qToBigEndian(check, mended->data() + at);
    };
    qsizetype chunk = pngSignatureLength;
    while (chunk + pngChunkHeadLength <= bytes.size()) {
        const bool imageData = QByteArrayView(bytes).sliced(chunk + 4, 4) == "IDAT";
        const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + chunk);
        const qsizetype end = chunk + pngChunkHeadLength + length + pngChunkCrcLength;
        if (end > bytes.size()) {
            if (const qsizetype came = bytes.size() - chunk - pngChunkHeadLength; imageData && came > 0) {
                fitCheck(chunk, came);
                qToBigEndian(quint32(came), mended->data() + chunk);
                mended->append(imageEnd, sizeof imageEnd - 1);
            }
            break;
        }
        if (imageData)
            fitCheck(chunk, length);
        chunk = end;
    }
    return mended;
}

// The reader of a PNG of 16-bit colours misplaces their samples when the file names a transparent colour. Takes that
// chunk out of the bytes and gives the colour, which the picture read without it is then keyed with.
std::optional<std::array<quint16, 3>> takeWideTransparentColour(QByteArray& bytes)
{
    constexpr qsizetype header = pngSignatureLength + pngChunkHeadLength;
    constexpr qsizetype depth = header + 8;
    constexpr qsizetype colorType = header + 9;
    constexpr int wideColor = 2;
    constexpr qsizetype keyLength = 6;
    if (bytes.size() <= colorType || QByteArrayView(bytes).sliced(pngSignatureLength + 4, 4) != "IHDR"
        || bytes.at(depth) != 16 || bytes.at(colorType) != wideColor)
        return std::nullopt;
    qsizetype chunk = pngSignatureLength;
    while (chunk + pngChunkHeadLength <= bytes.size()) {
        const QByteArrayView type = QByteArrayView(bytes).sliced(chunk + 4, 4);
        if (type == "IDAT")
            return std::nullopt;
        const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + chunk);
        const qsizetype end = chunk + pngChunkHeadLength + length + pngChunkCrcLength;
        if (type == "tRNS" && length == keyLength && end <= bytes.size()) {
            const char* key = bytes.constData() + chunk + pngChunkHeadLength;
            const std::array<quint16, 3> color { qFromBigEndian<quint16>(key), qFromBigEndian<quint16>(key + 2),
                qFromBigEndian<quint16>(key + 4) };
            bytes.remove(chunk, end - chunk);
            return color;
        }
        chunk = end;
    }
    return std::nullopt;
}

// Makes the pixels of a picture read with 16-bit samples that are of the transparent colour transparent.
void keyWideColour(QImage& image, const std::array<quint16, 3>& color)
{
    image.convertTo(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgba64*>(image.scanLine(y));
        for (QRgba64* pixel = row; pixel != row + image.width(); ++pixel) {
            if (pixel->red() == color[0] && pixel->green() == color[1] && pixel->blue() == color[2])
                pixel->setAlpha(0);
        }
    }
}

// The reader of a GIF puts the rows of an interlaced frame of three or four rows in the wrong places. Those come in
// the order of the first, the third, the second and the fourth: marks the first frame as not interlaced when it is
// such a one, and gives its place, whose second and third rows the reader then draws swapped.
std::optional<QRect> takeShortInterlacing(QByteArray& bytes)
{
    constexpr qsizetype descriptorFlags = 9;
    constexpr char interlaced = 0x40;
    const std::vector<GifFrame> frames = gifFrames(bytes);
    if (frames.empty() || (frames.front().rect.height() != 3 && frames.front().rect.height() != 4))
        return std::nullopt;
    const qsizetype flags = frames.front().descriptor + descriptorFlags;
    if (!(bytes.at(flags) & interlaced))
        return std::nullopt;
    bytes[flags] = char(bytes.at(flags) & ~interlaced);
    return frames.front().rect;
}

void swapSecondAndThirdRows(QImage& image, const QRect& frame)
{
    const QRect place = frame & image.rect();
    if (place.isEmpty() || place.bottom() < frame.y() + 2 || image.depth() != 32)
        return;
    uchar* second = image.scanLine(frame.y() + 1) + 4 * place.x();
    uchar* third = image.scanLine(frame.y() + 2) + 4 * place.x();
    std::swap_ranges(second, second + 4 * place.width(), third);
}

// The GIF with every colour of the tables that its first picture is drawn with turned over, or nothing when they
// cannot be found whole.
std::optional<QByteArray> withColoursTurnedOver(const QByteArray& bytes)
{
    constexpr qsizetype screenFlags = 10;
    constexpr qsizetype afterScreen = 13;
    constexpr qsizetype descriptorLength = 10;
    constexpr qsizetype descriptorFlags = 9;
    const auto tableLength = [](uchar flags) { return flags & 0x80 ? 3 * (qsizetype(2) << (flags & 7)) : 0; };
    QByteArray turned = bytes;
    const auto turnOver = [&](qsizetype start, qsizetype length) {
        if (start + length > turned.size())
            return false;
        for (qsizetype at = start; at < start + length; ++at)
            turned[at] = char(~turned[at]);
        return true;
    };
    if (bytes.size() < afterScreen)
        return std::nullopt;
    qsizetype at = afterScreen + tableLength(uchar(bytes[screenFlags]));
    if (!turnOver(afterScreen, at - afterScreen))
        return std::nullopt;
    while (at < bytes.size() && bytes[at] == '!') { // An extension, in blocks that end with an empty one.
        at += 2;
        while (at < bytes.size() && bytes[at] != 0)
            at += 1 + uchar(bytes[at]);
        ++at;
    }
    if (at + descriptorLength > bytes.size() || bytes[at] != ',')
        return std::nullopt;
    const qsizetype localTable = tableLength(uchar(bytes[at + descriptorFlags]));
    if (!turnOver(at + descriptorLength, localTable))
        return std::nullopt;
    return turned;
}

// The exponent that brings the samples of a PNG from the gamma that it was saved with to that of the display, or 1.
// A picture that says it is sRGB is made for the display as it is.
double pngGammaCorrection(const QByteArray& bytes)
{
    double fileGamma = 0;
    bool sRGB = false;
    visitPngHeader(bytes, [&](QByteArrayView type, QByteArrayView data) {
        if (type == "sRGB")
            sRGB = true;
        else if (type == "gAMA" && data.size() == 4)
            fileGamma = qFromBigEndian<quint32>(data.data()) / pngGammaUnit;
    });
    return sRGB || fileGamma <= 0 ? 1 : 1 / (fileGamma * displayGamma);
}

constexpr double unnoticedGammaChange = 0.01;

void correctGamma(QImage& image, double exponent)
{
    if (std::abs(exponent - 1) < unnoticedGammaChange)
        return;
    std::array<uchar, 256> table;
    for (int sample = 0; sample < 256; ++sample)
        table[sample] = uchar(std::lround(255 * std::pow(sample / 255.0, exponent)));
    const auto corrected = [&](QRgb color) {
        return qRgba(table[qRed(color)], table[qGreen(color)], table[qBlue(color)], qAlpha(color));
    };

    if (image.colorCount() > 0) {
        QList<QRgb> colors = image.colorTable();
        std::ranges::transform(colors, colors.begin(), corrected);
        return image.setColorTable(colors);
    }
    if (image.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            std::transform(row, row + image.width(), row, [&](uchar sample) { return table[sample]; });
        }
        return;
    }
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::transform(row, row + image.width(), row, corrected);
    }
}

// The bytes in which the header may be read whole, or nothing while it cannot be.
QByteArray headerBytes(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "png")
        return hasPngHeader(bytes) ? bytes : QByteArray();
    // A number that the text formats end their header lines with could still be cut.
    if (format == "xpm" || format == "xbm" || format == "pbm" || format == "pgm" || format == "ppm")
        return bytes.left(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

// An X bitmap is C text, whose hexadecimal numbers may begin "0X"; Qt's reader finds its values by "0x" alone.
void lowerHexPrefixes(QByteArray& bitmap)
{
    for (qsizetype at = bitmap.indexOf("0X"); at >= 0; at = bitmap.indexOf("0X", at + 2))
        bitmap[at + 1] = 'x';
}

// For the formats that Qt reads, which it can do only in one piece. A PNG and the frames of a GIF are drawn while their
// data arrives, and read whole at its end.
class WholeImageDecoder final : public ImageDecoder {
public:
    explicit WholeImageDecoder(const QByteArray& format)
        : m_format(format)
    {
    }

    void decode(const QByteArray& received, bool eof) override
    {
        if (!eof) {
            if (size().isEmpty() && !m_sizeRefused && received.size() >= m_nextLookLength)
                readSize(received);
            if (!size().isEmpty())
                drawRows(received);
            return;
        }
        m_rows.reset();
        m_drawingRows = false;
        clearDecoded();
        QByteArray allBytesSoFar = withScreenHoldingFirstFrame(received);
        if (m_format == "xbm")
            lowerHexPrefixes(allBytesSoFar);
        const std::optional<std::array<quint16, 3>> wideKey
            = m_format == "png" ? takeWideTransparentColour(allBytesSoFar) : std::nullopt;
        const std::optional<QRect> shortInterlacing
            = m_format == "gif" ? takeShortInterlacing(allBytesSoFar) : std::nullopt;
        Reader reader(m_format, allBytesSoFar);
        if (!setSize(reader.size()) || !screenWithinBound(allBytesSoFar))
            return;
        m_animated = reader->supportsAnimation() && reader->imageCount() > 1;
        QImage image;
        bool whole = reader->read(&image);
        QByteArray bytes = allBytesSoFar;
        if (!whole && m_format == "png") {
            if (std::optional<QByteArray> mended = withImageDataMended(allBytesSoFar)) {
                bytes = *std::move(mended);
                image = QImage();
                whole = Reader(m_format, bytes)->read(&image);
            }
        }
        if (image.isNull() || !setSize(image.size()))
            return;
        if (whole && m_format == "bmp" && !clearUnwrittenRows(bytes, image))
            return;
        if (whole && m_format == "gif" && !bytes.endsWith(';') && !m_animated)
            clearUndrawnPixels(bytes, image);
        if (const std::vector<GifFrame> frames = m_format == "gif" ? gifFrames(bytes) : std::vector<GifFrame>();
            !frames.empty())
            clearUndrawn(image, frames.front().rect);
        const int rows = whole ? (m_format == "xbm" ? writtenRows(bytes, image) : image.height())
                               : std::min(readAgain(bytes, image), plainRows(bytes, image));
        if (rows == 0)
            return;
        // The reader of a bitmap that gives up half-way has not yet given its picture the colours of the format.
        if (!whole && m_format == "pbm" && image.depth() == 1)
            image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        if (shortInterlacing)
            swapSecondAndThirdRows(image, *shortInterlacing);
        if (wideKey)
            keyWideColour(image, *wideKey);
        if (m_format == "png")
            correctGamma(image, pngGammaCorrection(allBytesSoFar));
        m_image = std::move(image);
        rowsDecoded(0, rows);
    }

    bool isAnimated() const override { return m_animated; }

    void freezeFrames() override
    {
        m_framesFrozen = true;
        if (m_rows)
            m_rows->stopAfterFirstFrame();
    }

private:
    void drawRows(const QByteArray& received)
    {
        if (!m_rows && !std::exchange(m_drawingRows, true)) {
            const double gamma = m_format == "png" ? pngGammaCorrection(received) : 1;
            m_rows = RowDecoder::create(m_format, std::abs(gamma - 1) < unnoticedGammaChange ? 1 : gamma);
            if (m_rows && m_framesFrozen)
                m_rows->stopAfterFirstFrame();
        }
        if (!m_rows)
            return;
        RowDecoder::Rows drawn;
        const bool more = m_rows->decode(received, decodedSize(), m_image, drawn);
        if (drawn.end > drawn.first)
            rowsDecoded(drawn.first, drawn.end - drawn.first);
        if (!more)
            m_rows.reset();
    }

    // A reader over bytes that are there until it ends.
    class Reader {
    public:
        Reader(const QByteArray& format, const QByteArray& bytes)
            : m_reader(&m_buffer, format)
        {
            m_buffer.setData(bytes);
            m_reader.setAutoDetectImageFormat(false);
        }
        QImageReader* operator->() { return &m_reader; }
        // The header of a BMP stored from the top down gives its height as a negative number, which the reader gives
        // as it stands.
        QSize size()
        {
            const QSize size = m_reader.size();
            return { size.width(), size.height() == INT_MIN ? 0 : std::abs(size.height()) };
        }

    private:
        QBuffer m_buffer;
        QImageReader m_reader;
    };

    void readSize(const QByteArray& received)
    {
        const QByteArray allBytesSoFar = withScreenHoldingFirstFrame(received);
        // Each look reads the header from its start. Past the usual length the next look waits until the bytes have
        // doubled, so that the looks from there on read no more than twice the bytes that come.
        m_nextLookLength = allBytesSoFar.size() > usualHeaderLength ? 2 * allBytesSoFar.size() : 0;
        const QByteArray header = headerBytes(m_format, allBytesSoFar);
        if (header.isEmpty())
            return;
        if (const QSize size = Reader(m_format, header).size(); size.isValid())
            m_sizeRefused = !setSize(size) || !screenWithinBound(allBytesSoFar);
    }

    // The reader of a GIF draws its frames on a picture of the screen that the file names, yet gives the size of the
    // frames when they are much smaller. False, with the size refused, for a screen past the bound.
    bool screenWithinBound(const QByteArray& bytes)
    {
        constexpr qsizetype screenEnd = 10;
        if (m_format != "gif" || bytes.size() < screenEnd)
            return true;
        const auto side = [&](qsizetype offset) { return qFromLittleEndian<quint16>(bytes.constData() + offset); };
        if (qint64(side(6)) * side(8) <= maxPixels)
            return true;
        setSize(QSize());
        return false;
    }

    // Reads again into two pictures of the size of `first` that hold other bytes: the rows that the reader wrote come
    // out alike in both. None when the reader does not write into a picture that it is given, or reads the bytes whole
    // one time and not another.
    std::optional<std::array<QImage, 2>> readTwice(const QByteArray& bytes, const QImage& first, bool whole) const
    {
        std::array<QImage, 2> pictures;
        for (size_t index = 0; index < pictures.size(); ++index) {
            QImage& picture = pictures[index];
            picture = QImage(first.size(), first.format());
            if (picture.isNull())
                return std::nullopt;
            picture.setColorTable(first.colorTable());
            std::memset(picture.bits(), index ? 0xFF : 0, size_t(picture.sizeInBytes()));
            const uchar* bits = picture.constBits();
            if (Reader(m_format, bytes)->read(&picture) != whole || picture.constBits() != bits)
                return std::nullopt;
        }
        return pictures;
    }

    // The pixels of a picture of a bit to a pixel that share their row's last byte with bits beyond it are compared
    // one by one, as the reader keeps those bits as they were.
    static bool isWritten(const std::array<QImage, 2>& pictures, int row)
    {
        const int depth = pictures[0].depth();
        const size_t wholeBytes = size_t(pictures[0].width()) * depth / 8;
        if (std::memcmp(pictures[0].constScanLine(row), pictures[1].constScanLine(row), wholeBytes) != 0)
            return false;
        for (int x = int(wholeBytes * 8 / size_t(depth)); x < pictures[0].width(); ++x) {
            if (pictures[0].pixelIndex(x, row) != pictures[1].pixelIndex(x, row))
                return false;
        }
        return true;
    }

    // A reader that gives up half-way, on a cut transfer or a damaged check, can leave the rest of its picture as
    // the memory was. Gives the number of rows that it wrote from the top, and the picture with zeros below them.
    int readAgain(const QByteArray& bytes, QImage& first) const
    {
        const std::optional<std::array<QImage, 2>> pictures = readTwice(bytes, first, false);
        if (!pictures)
            return 0;
        int rows = 0;
        while (rows < first.height() && isWritten(*pictures, rows))
            ++rows;
        first = (*pictures)[0];
        if (rows < first.height() && m_format == "png" && isInterlacedPng(bytes))
            rows = std::max(rows, fillFromPasses(*pictures, first));
        return rows;
    }

    // The reader of an X bitmap whose data is cut short says that it read it whole, and leaves the rows that it did
    // not come to blank. Gives the number of rows from the top whose bytes are there, each one ended by what follows.
    // The reader takes the values without the brace that opens them too.
    static int writtenRows(const QByteArray& bytes, const QImage& image)
    {
        const qsizetype rowBytes = (qsizetype(image.width()) + 7) / 8;
        const qsizetype dataStart = std::max<qsizetype>(bytes.indexOf('{'), 0);
        qsizetype values = 0;
        for (qsizetype at = bytes.indexOf("0x", dataStart); at >= 0; at = bytes.indexOf("0x", at + 2)) {
            qsizetype end = at + 2;
            while (end < bytes.size() && std::isxdigit(uchar(bytes[end])))
                ++end;
            if (end == bytes.size())
                break;
            ++values;
        }
        return int(std::min<qsizetype>(image.height(), values / rowBytes));
    }

    // The reader of a plain portable picture cut short takes a number that the cut ends, or a value that did not
    // come, for a value of the row that it was reading. Gives the number of rows from the top whose values are all
    // there, each one ended by what follows it; the digits of a plain bitmap are values one by one.
    static int plainRows(const QByteArray& bytes, const QImage& image)
    {
        const char kind = bytes.size() > 1 && bytes[0] == 'P' ? bytes[1] : '\0';
        if (kind != '1' && kind != '2' && kind != '3')
            return image.height();
        const int headerNumbers = kind == '1' ? 2 : 3;
        const qsizetype rowValues = qsizetype(image.width()) * (kind == '3' ? 3 : 1);
        int numbers = 0;
        qsizetype values = 0;
        for (qsizetype at = 2; at < bytes.size();) {
            if (bytes[at] == '#') {
                at = bytes.indexOf('\n', at);
                if (at < 0)
                    break;
                continue;
            }
            if (!std::isdigit(uchar(bytes[at]))) {
                ++at;
                continue;
            }
            qsizetype end = at + 1;
            const bool bit = kind == '1' && numbers == headerNumbers;
            while (!bit && end < bytes.size() && std::isdigit(uchar(bytes[end])))
                ++end;
            if (!bit && end == bytes.size())
                break;
            if (numbers < headerNumbers)
                ++numbers;
            else
                ++values;
            at = end;
        }
        return int(std::min<qsizetype>(image.height(), rowValues ? values / rowValues : 0));
    }

    // An interlaced PNG sends its picture in passes, each one finer than the one before, and the reader that gives
    // up on one has written the pixels of those that came all over the picture. Each pixel that did not come takes
    // the one that stands for it in the finest pass that did, as the passes show the picture while it arrives. Gives
    // the number of rows from the top that are whole that way.
    static int fillFromPasses(const std::array<QImage, 2>& pictures, QImage& image)
    {
        // The pixels that the passes up to the fifth, the third and the first write: x and y with these bits clear.
        static constexpr std::array<int, 3> passSpans { 1, 3, 7 };
        // A picture of two colours is read with a bit to a pixel, each of the others with whole bytes.
        const bool bitPerPixel = image.depth() == 1;
        const qsizetype pixelBytes = image.depth() / 8;
        if (!bitPerPixel && (image.depth() % 8 != 0 || pixelBytes == 0))
            return 0;
        const auto at = [&](const QImage& picture, int x, int y) { return picture.constScanLine(y) + x * pixelBytes; };
        const auto written = [&](int x, int y) {
            if (bitPerPixel)
                return pictures[0].pixelIndex(x, y) == pictures[1].pixelIndex(x, y);
            return std::memcmp(at(pictures[0], x, y), at(pictures[1], x, y), size_t(pixelBytes)) == 0;
        };
        for (int y = 0; y < image.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                if (written(x, y))
                    continue;
                const auto span
                    = std::ranges::find_if(passSpans, [&](int bits) { return written(x & ~bits, y & ~bits); });
                if (span == passSpans.end())
                    return y;
                const int fromX = x & ~*span;
                const int fromY = y & ~*span;
                if (bitPerPixel)
                    image.setPixel(x, y, uint(pictures[0].pixelIndex(fromX, fromY)));
                else
                    std::memcpy(row + x * pixelBytes, at(pictures[0], fromX, fromY), size_t(pixelBytes));
            }
        }
        return image.height();
    }

    // The reader of a BMP whose data is cut short says that it read it whole, and leaves the rows that it did not
    // write, at the top of a picture stored from the bottom up, as the memory was. Makes them transparent. False when
    // no row was written, or which were cannot be told.
    bool clearUnwrittenRows(const QByteArray& bytes, QImage& image) const
    {
        const std::optional<std::array<QImage, 2>> pictures = readTwice(bytes, image, true);
        if (!pictures)
            return false;
        QImage cleared = (*pictures)[0];
        int written = 0;
        for (int row = 0; row < cleared.height(); ++row) {
            if (isWritten(*pictures, row)) {
                ++written;
                continue;
            }
            if (cleared.depth() != 32 || !cleared.hasAlphaChannel())
                cleared.convertTo(QImage::Format_ARGB32);
            std::memset(cleared.scanLine(row), 0, size_t(cleared.bytesPerLine()));
        }
        image = std::move(cleared);
        return written > 0;
    }

    // The reader of a GIF whose data is cut short says that it read it whole, and fills the rest of the picture with
    // black. Read again with other colours, a pixel that it drew comes out otherwise, unless it is transparent: those
    // that come out alike are made transparent.
    void clearUndrawnPixels(const QByteArray& bytes, QImage& image) const
    {
        const std::optional<QByteArray> turned = withColoursTurnedOver(bytes);
        QImage other;
        if (!turned || !Reader(m_format, *turned)->read(&other) || other.size() != image.size())
            return;
        image.convertTo(QImage::Format_ARGB32);
        other.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const auto* otherRow = reinterpret_cast<const QRgb*>(other.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (row[x] == otherRow[x])
                    row[x] = 0;
            }
        }
    }

    QByteArray m_format;
    std::unique_ptr<RowDecoder> m_rows; // While rows are drawn as they come.
    bool m_drawingRows = false; // Once they began to be, even when they have ended.
    bool m_framesFrozen = false;
    bool m_sizeRefused = false; // A picture too large to show is not examined again before its end.
    qsizetype m_nextLookLength = 0; // The header is not looked at again before this many bytes have come.
    bool m_animated = false;
};

} // namespace

std::unique_ptr<ImageDecoder> ImageDecoder::create(const QByteArray& firstBytes)
{
    const QByteArray format = Nuv::imageFormat(firstBytes);
    if (format.isEmpty())
        return nullptr;
    if (format == "jpeg")
        return std::make_unique<VJPEGFormat>();
    // The readers refuse a picture that would take more memory than a limit of their own, which falls below our
    // bound on pixels for a PNG of 16-bit channels, read at eight bytes a pixel. Our bound is checked first.
    static const bool readersAllowOurBound = [] {
        constexpr qint64 widestPixelBytes = 8;
        constexpr int megabytes = int(maxPixels * widestPixelBytes / (1024 * 1024));
        if (const int limit = QImageReader::allocationLimit(); limit != 0 && limit < megabytes)
            QImageReader::setAllocationLimit(megabytes);
        return true;
    }();
    Q_UNUSED(readersAllowOurBound);
    return std::make_unique<WholeImageDecoder>(format);
}

bool ImageDecoder::setSize(const QSize& size)
{
    return setScaledSize(size, 1) != 0;
}

int ImageDecoder::setScaledSize(const QSize& size, int maxDenominator)
{
    m_size = m_decodedSize = QSize(0, 0);
    if (size.isEmpty())
        return 0;
    for (int denominator = 1; denominator <= maxDenominator; denominator *= 2) {
        const QSize scaled(
            (size.width() + denominator - 1) / denominator, (size.height() + denominator - 1) / denominator);
        if (qint64(scaled.width()) * scaled.height() > maxPixels || (m_sizeCheck && !m_sizeCheck(scaled)))
            continue;
        m_size = size;
        m_decodedSize = scaled;
        return denominator;
    }
    return 0;
}

void ImageDecoder::clearDecoded()
{
    m_image = QImage();
    m_validRect = m_changedRect = QRect();
}

void ImageDecoder::rowsDecoded(int firstRow, int count)
{
    const QRect rows(0, firstRow, m_decodedSize.width(), count);
    m_validRect |= rows;
    m_changedRect |= rows;
}

} // namespace mirel
