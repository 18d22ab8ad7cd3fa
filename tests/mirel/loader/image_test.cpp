#include "dropin/nuv/imageformats.h"
#include "mirel/loader/animation.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/imagedecoder.h"
#include "tests/support/environment.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <span>

#include <jpeglib.h>
#include <zlib.h>

namespace {

// Allocations made on this thread while they are counted: a measure of the work that a call does.
thread_local bool countingAllocations = false;
thread_local int countedAllocations = 0;

template<typename Work>
int allocationsOf(const Work& work)
{
    countedAllocations = 0;
    countingAllocations = true;
    work();
    countingAllocations = false;
    return countedAllocations;
}

} // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations)
        ++countedAllocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

using namespace Qt::StringLiterals;
using namespace mirel;
using namespace Test;

namespace {

std::unique_ptr<ImageDecoder> decodeInPieces(const QByteArray& bytes, qsizetype pieceLength)
{
    auto decoder = ImageDecoder::create(bytes);
    for (qsizetype end = pieceLength; end < bytes.size(); end += pieceLength)
        decoder->decode(bytes.left(end), false);
    decoder->decode(bytes, true);
    return decoder;
}

QByteArray onePixelJpeg(J_COLOR_SPACE space, std::vector<JSAMPLE> samples)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 1;
    info.input_components = int(samples.size());
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW row = samples.data();
    jpeg_write_scanlines(&info, &row, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QByteArray arithmeticJpeg(const QImage& picture, bool progressive)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    info.arith_code = TRUE;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = const_cast<JSAMPLE*>(image.constScanLine(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// The PNG with a chunk put in after its header.
QByteArray withPngChunk(QByteArray png, const QByteArray& type, const QByteArray& data)
{
    constexpr qsizetype afterHeader = 33;
    const QByteArray typed = type + data;
    const auto bigEndian = [](quint32 number) {
        const quint32 stored = qToBigEndian(number);
        return QByteArray(reinterpret_cast<const char*>(&stored), 4);
    };
    return png.insert(afterHeader,
        bigEndian(quint32(data.size())) + typed
            + bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())))));
}

QByteArray pngGamma(quint32 gamma)
{
    const quint32 stored = qToBigEndian(gamma);
    return QByteArray(reinterpret_cast<const char*>(&stored), 4);
}

// A PNG of 16-bit channels, all at half their range, with the data of its rows when asked.
QByteArray halfGreyPng16(int width, int height, bool hasAlpha, bool withRows)
{
    const auto bigEndian = [](quint32 number) {
        const quint32 stored = qToBigEndian(number);
        return QByteArray(reinterpret_cast<const char*>(&stored), 4);
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        const QByteArray typed = type + data;
        return bigEndian(quint32(data.size())) + typed
            + bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    };
    const QByteArray header
        = bigEndian(width) + bigEndian(height) + QByteArray::fromHex(hasAlpha ? "1006" : "1002") + QByteArray(3, '\0');
    QByteArray rows;
    if (withRows) {
        const QByteArray row = '\0' + QByteArray::fromHex("8000").repeated(width * (hasAlpha ? 4 : 3));
        z_stream stream {};
        deflateInit(&stream, Z_BEST_SPEED);
        QByteArray out(64 * 1024, '\0');
        for (int y = 0; y <= height; ++y) {
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
            stream.avail_in = y < height ? uInt(row.size()) : 0;
            do {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = uInt(out.size());
                deflate(&stream, y < height ? Z_NO_FLUSH : Z_FINISH);
                rows += out.first(out.size() - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
    }
    return "\x89PNG\r\n\x1a\n"_ba + chunk("IHDR", header) + chunk("IDAT", rows) + chunk("IEND", {});
}

// One pixel, red and then blue, for ever.
const QByteArray blinkingGif = QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff"
                                                   "21ff0b 4e45545343415045322e30 03010000 00"
                                                   "21f90400000000 00 2c0000000001000100 00 0202440100"
                                                   "21f90400000000 00 2c0000000001000100 00 02024c0100 3b");

struct Watcher : CachedObjectClient {
    void setPixmap(const QPixmap& pixmap, const QRect&, CachedImage*, bool* callAgain) override
    {
        colors << (pixmap.isNull() ? u"none"_s : pixmap.toImage().pixelColor(0, 0).name());
        if (onCall)
            onCall(callAgain);
    }
    virtual ~Watcher() = default;

    QStringList colors;
    std::function<void(bool*)> onCall;
};

// A picture of two colours, of a bit to a pixel.
QImage twoColourImage(int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.fill(0); // The bits beyond each row too, which the writer of a PNG or BMP stores.
    picture.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, uint((x * 37 ^ y * 23 ^ x * y) >> 2 & 1));
    }
    return picture;
}

// The picture as an interlaced PNG: its pixels in seven passes, each one finer than the one before. Of 8-bit channels,
// or of a bit to a pixel when the picture has two colours.
QByteArray interlacedPng(const QImage& picture)
{
    const auto bigEndian = [](quint32 number) {
        const quint32 stored = qToBigEndian(number);
        return QByteArray(reinterpret_cast<const char*>(&stored), 4);
    };
    const auto chunk = [&](const QByteArray& type, const QByteArray& data) {
        const QByteArray typed = type + data;
        return bigEndian(quint32(data.size())) + typed
            + bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    };
    struct Pass {
        int x, y, dx, dy;
    };
    static constexpr Pass passes[] { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
        { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    const bool twoColours = picture.depth() == 1;
    QByteArray rows;
    for (const Pass& pass : passes) {
        for (int y = pass.y; y < picture.height() && pass.x < picture.width(); y += pass.dy) {
            rows += '\0';
            uint bits = 1; // Shifted in after a leading one, that tells when a byte is full.
            for (int x = pass.x; x < picture.width(); x += pass.dx) {
                if (twoColours) {
                    if ((bits = bits << 1 | uint(picture.pixelIndex(x, y))) > 0xFF)
                        rows += char(std::exchange(bits, 1));
                    continue;
                }
                const QRgb pixel = picture.pixel(x, y);
                rows += char(qRed(pixel));
                rows += char(qGreen(pixel));
                rows += char(qBlue(pixel));
            }
            if (bits > 1) {
                while (bits <= 0xFF)
                    bits <<= 1;
                rows += char(bits);
            }
        }
    }
    // Stored as they are, so that where the file is cut tells which pass was coming.
    QByteArray packed(qsizetype(compressBound(uLong(rows.size()))), '\0');
    auto packedLength = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(rows.constData()),
        uLong(rows.size()), Z_NO_COMPRESSION);
    packed.truncate(qsizetype(packedLength));
    const QByteArray header = bigEndian(picture.width()) + bigEndian(picture.height())
        + QByteArray::fromHex(twoColours ? "01000000" : "08020000") + '\1';
    return "\x89PNG\r\n\x1a\n"_ba + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", {});
}

Ref<CachedImage> freeImage()
{
    Ref image(new CachedImage("file:/i", "file:/", false, 0));
    image->setFree(true);
    return image;
}

TEST(ImageFormat, TextThatBeginsLikeAnImageIsNone)
{
    for (const char* format : { "png", "jpeg", "bmp", "ppm", "pgm", "pbm", "xpm" })
        EXPECT_EQ(Nuv::imageFormat(plainImage(3, 3, Qt::red, format).left(Nuv::imageSignatureLength)), format);
    for (const char* text : { "", "BMW makes cars, and has done for long", "P1 is a parking level", "P3P policy",
             "#define X 1\n", "\xFF\xD8 no", "<html>" })
        EXPECT_EQ(Nuv::imageFormat(text), "") << text;
}

// The reader of X bitmaps skips blank lines and comments before the first definition, and so does the choice of format.
TEST(ImageFormat, AnXBitmapMayBeginWithCommentsAndBlankLines)
{
    const QByteArray bitmap = encodeImage(patternImage(9, 3), "xbm");
    const QImage image = decodeInPieces(bitmap, bitmap.size())->image();
    ASSERT_EQ(image.size(), QSize(9, 3));
    for (const QByteArray& preamble :
        { "\n"_ba, "\n \t\n"_ba, "/* drawn by hand */\n"_ba, "/* one\n * and two\n */\n\n/* three */\n"_ba }) {
        const QByteArray bytes = preamble + bitmap;
        EXPECT_EQ(Nuv::imageFormat(bytes), "xbm") << preamble.constData();
        EXPECT_TRUE(Nuv::mayBeginImage(bytes.left(preamble.size() + 3))) << preamble.constData();
        ASSERT_TRUE(ImageDecoder::create(bytes)) << preamble.constData();
        EXPECT_EQ(decodeInPieces(bytes, 7)->image(), image) << preamble.constData();
    }
    EXPECT_TRUE(Nuv::mayBeginImage("/* not closed yet"));
    for (const QByteArray& text :
        { "/* a comment */ #defined terms come first\n"_ba, "/* open " + bitmap, "\n<html>"_ba, "/**/ <p>"_ba })
        EXPECT_EQ(Nuv::imageFormat(text), "") << text.constData();
    EXPECT_FALSE(Nuv::mayBeginImage("\n<html>"));
}

TEST(Jpeg, GivesTheSamePictureHoweverTheBytesAreCut)
{
    for (const bool progressive : { false, true }) {
        QByteArray bytes = encodeImage(patternImage(40, 40), "jpeg", progressive);
        const QImage whole = decodeInPieces(bytes, bytes.size())->image();
        EXPECT_EQ(whole.size(), QSize(40, 40));
        bytes.insert(2, "\xFF\xE5\x4E\x22"_ba + QByteArray(20000, '\xFF')); // A long segment to skip.
        for (const qsizetype pieceLength : { 1, 999 })
            EXPECT_EQ(decodeInPieces(bytes, pieceLength)->image(), whole) << progressive << " " << pieceLength;
        // Arithmetic coding, which is decoded once the file is whole, gives the same coefficients.
        const QByteArray arithmetic = arithmeticJpeg(patternImage(40, 40), progressive);
        for (const qsizetype pieceLength : { 7, 999999 })
            EXPECT_EQ(decodeInPieces(arithmetic, pieceLength)->image(), whole) << progressive << " " << pieceLength;
    }
}

TEST(Jpeg, ACutFileShowsWhatArrived)
{
    const auto firstHalf = [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); };
    const QRect rows = decodeInPieces(firstHalf(encodeImage(patternImage(99, 99), "jpeg")), 500)->validRect();
    EXPECT_TRUE(rows.height() > 0 && rows.height() < 99) << rows.height();
    const auto coarse = decodeInPieces(firstHalf(encodeImage(patternImage(99, 99), "jpeg", true)), 500);
    EXPECT_EQ(coarse->validRect(), QRect(0, 0, 99, 99));
}

// Between two scans come the tables and the header of the next: a file cut inside them shows the scans before.
TEST(Jpeg, AProgressiveFileCutBetweenItsScansShowsTheScansBefore)
{
    const QByteArray bytes = encodeImage(patternImage(99, 99), "jpeg", true);
    const qsizetype secondScan = bytes.indexOf("\xFF\xDA", bytes.indexOf("\xFF\xDA") + 2);
    ASSERT_GT(secondScan, 0);
    const qsizetype tables = bytes.lastIndexOf("\xFF\xC4", secondScan);
    const qsizetype cuts[] = { secondScan + 1, secondScan + 2, secondScan + 3, secondScan + 6, tables + 2, tables + 3,
        tables + 9, secondScan - 1 };
    for (const qsizetype cut : cuts) {
        for (const qsizetype pieceLength : { cut, qsizetype(7) }) {
            const auto decoder = decodeInPieces(bytes.left(cut), pieceLength);
            EXPECT_EQ(decoder->validRect(), QRect(0, 0, 99, 99)) << cut << " of " << bytes.size() << " " << pieceLength;
            EXPECT_NE(decoder->image().pixel(50, 50), qRgb(255, 255, 255)) << cut << " " << pieceLength;
        }
    }
}

TEST(Jpeg, ASlowProgressiveFileIsShownCoarselyFirst)
{
    const QByteArray bytes = encodeImage(patternImage(99, 99), "jpeg", true);
    const auto decoder = ImageDecoder::create(bytes);
    ASSERT_TRUE(waitUntil([&] {
        decoder->decode(bytes.left(bytes.size() / 2), false);
        return decoder->takeChangedRect() == QRect(0, 0, 99, 99);
    }));
    const QImage whole = decodeInPieces(bytes, bytes.size())->image();
    EXPECT_NE(decoder->image(), whole);
    decoder->decode(bytes, true);
    EXPECT_EQ(decoder->image(), whole);
}

// All the scans but the end of the last came together, and then nothing more for a while.
TEST(Jpeg, AProgressiveFileShowsItsLastWholeScanWhenTheDataPauses)
{
    const QByteArray bytes = encodeImage(patternImage(99, 99), "jpeg", true);
    const QByteArray allButTheEnd = bytes.left(bytes.size() - 20);
    const auto decoder = ImageDecoder::create(bytes);
    decoder->decode(allButTheEnd, false);
    decoder->dataPaused();
    EXPECT_EQ(decoder->takeChangedRect(), QRect(0, 0, 99, 99));
    const QImage coarse = decoder->image();
    EXPECT_NE(coarse.pixel(50, 50), qRgb(255, 255, 255));
    decoder->decode(bytes, true);
    EXPECT_EQ(decoder->image(), decodeInPieces(bytes, bytes.size())->image());

    const Ref image = freeImage();
    Watcher watcher;
    image->ref(&watcher);
    image->data(allButTheEnd, false);
    EXPECT_TRUE(waitUntil([&] { return image->valid_rect() == QRect(0, 0, 99, 99); }));
    image->deref(&watcher);
}

TEST(Jpeg, APhotoOverTheBoundOnPixelsIsDecodedSmaller)
{
    QImage photo(6000, 6000, QImage::Format_Grayscale8);
    photo.fill(Qt::gray);
    const QByteArray bytes = encodeImage(photo, "jpeg");
    const auto decoder = decodeInPieces(bytes, bytes.size() / 3);
    EXPECT_EQ(decoder->size(), QSize(6000, 6000));
    EXPECT_EQ(decoder->decodedSize(), QSize(3000, 3000));
    EXPECT_EQ(decoder->image().size(), QSize(3000, 3000));
    EXPECT_EQ(decoder->validRect(), QRect(0, 0, 3000, 3000));

    const Ref image = freeImage();
    image->data(bytes.left(bytes.size() / 2), false);
    runEventLoopTurn();
    EXPECT_EQ(image->valid_rect().width(), 6000);
    EXPECT_GT(image->valid_rect().height(), 2 * image->pixmap().height() - 2);
    image->data(bytes, true);
    EXPECT_EQ(image->pixmap_size(), QSize(6000, 6000));
    EXPECT_EQ(image->pixmap().size(), QSize(3000, 3000));
    EXPECT_EQ(image->valid_rect(), QRect(0, 0, 6000, 6000));
    EXPECT_EQ(image->size(), 3000 * 3000 * 2);
}

// A file of several scans is held whole at its full size while it is decoded: a photo over the bound on pixels is
// decoded smaller all the same, but a few bytes that claim a size whose scans would take gigabytes are refused, as an
// image too large for every scale is.
TEST(Jpeg, AProgressiveFileIsRefusedOnlyWhereItsScansWouldNotFitInMemory)
{
    QImage photo(6000, 6000, QImage::Format_Grayscale8);
    photo.fill(Qt::gray);
    const auto decoder = decodeInPieces(encodeImage(photo, "jpeg", true), 1 << 20);
    EXPECT_EQ(decoder->decodedSize(), QSize(3000, 3000));
    EXPECT_EQ(decoder->validRect(), QRect(0, 0, 3000, 3000));

    QImage pixel(1, 1, QImage::Format_Grayscale8);
    pixel.fill(Qt::gray);
    QByteArray huge = encodeImage(pixel, "jpeg", true);
    huge.replace(huge.indexOf("\xFF\xC2"_ba) + 5, 4, "\x9C\x40\x9C\x40"_ba);
    const auto refused = decodeInPieces(huge, 9);
    EXPECT_TRUE(refused->size().isEmpty());
    EXPECT_TRUE(refused->image().isNull());
    EXPECT_TRUE(refused->validRect().isEmpty());
}

TEST(Jpeg, ConvertsGreyAndInksAndRefusesTheRest)
{
    EXPECT_EQ(decodeInPieces(onePixelJpeg(JCS_GRAYSCALE, { 128 }), 9)->image().pixelColor(0, 0).name(), "#808080");
    EXPECT_EQ(
        decodeInPieces(onePixelJpeg(JCS_CMYK, { 255, 0, 0, 128 }), 9)->image().pixelColor(0, 0).name(), "#800000");
    EXPECT_TRUE(decodeInPieces(onePixelJpeg(JCS_UNKNOWN, { 1, 2 }), 9)->validRect().isEmpty());

    QByteArray huge = onePixelJpeg(JCS_GRAYSCALE, { 0 });
    huge.replace(huge.indexOf("\xFF\xC0") + 5, 4, "\xF0\x00\xF0\x00"_ba);
    EXPECT_TRUE(decodeInPieces(huge, 9)->image().isNull());
}

TEST(CachedImage, KnowsItsSizeFromTheHeaderAndCoalescesChunks)
{
    const QByteArray bytes = encodeImage(patternImage(200, 200));
    const Ref image = freeImage();
    Watcher watcher;
    image->ref(&watcher);
    image->data(bytes.left(100), false);
    image->data(bytes.left(200), false);
    runEventLoopTurn();
    EXPECT_EQ(image->pixmap_size(), QSize(200, 200));
    image->data(bytes, true);
    image->finish();
    EXPECT_EQ(watcher.colors.join(u' '), "#000000 #000000"); // The top rows are drawn before the end.
    EXPECT_EQ(image->status(), CachedObject::TooLarge);
    image->deref(&watcher);
}

TEST(CachedImage, APictureThatTricklesInShowsWholeAndQuietly)
{
    QImage picture = patternImage(60, 40);
    for (int note = 0; note < 20; ++note) // A PNG keeps them before the pixels, so its header is long.
        picture.setText(u"Note %1"_s.arg(note), QString(30, u'x'));
    for (const char* format : { "png", "bmp", "ppm", "xpm" }) {
        const QByteArray bytes = encodeImage(picture, format);
        const Ref image = freeImage();
        Watcher watcher;
        image->ref(&watcher);
        testing::internal::CaptureStderr();
        for (qsizetype end = 200; end < bytes.size(); end += 200) {
            image->data(bytes.left(end), false);
            runEventLoopTurn();
        }
        const QSize sizeBeforeTheEnd = image->pixmap_size();
        image->data(bytes, true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << format;
        EXPECT_EQ(sizeBeforeTheEnd, picture.size()) << format;
        EXPECT_EQ(image->pixmap().toImage().convertToFormat(QImage::Format_RGB32), picture) << format;
        image->deref(&watcher);
    }

    // A size cut short is not taken for the whole.
    const auto decoder = ImageDecoder::create("P2\n60 40\n255\n"_ba);
    decoder->decode("P2\n60 4"_ba, false);
    EXPECT_TRUE(decoder->size().isEmpty());
    decoder->decode("P2\n60 40\n255\n"_ba, false);
    EXPECT_EQ(decoder->size(), QSize(60, 40));
}

// Comments and notes that a picture carries before its size can run to hundreds of kilobytes.
TEST(CachedImage, APictureWithALongHeaderHasItsSizeBeforeItsEnd)
{
    const auto scrambled = [](qsizetype length) {
        QByteArray text(length, 'a');
        quint32 state = 1;
        for (char& letter : text) {
            state = state * 1103515245 + 12345;
            letter = char('a' + (state >> 16) % 26);
        }
        return text;
    };
    const QImage picture = patternImage(1200, 800);
    QImage noted = patternImage(1600, 1200); // Enough image data after its notes to look at the header again.
    noted.setText(u"Note"_s, QString::fromLatin1(scrambled(600 * 1024)));
    QByteArray xpm = encodeImage(picture, "xpm");
    const QByteArray comment = "/* " + scrambled(60) + " */\n";
    xpm.insert(xpm.indexOf('"'), comment.repeated(300 * 1024 / comment.size()));
    QByteArray pgm = encodeImage(picture, "pgm");
    pgm.insert(pgm.indexOf('\n') + 1, ("# " + scrambled(60) + "\n").repeated(300 * 1024 / 63));
    // 40 x 80, with a long comment before its picture and another after it.
    QByteArray gif = QByteArray::fromHex("47494638396128005000f00000ff00000000ff21f90400000000002c00000000280050"
                                         "00000259848fa9cbed0fa39cb4da8bb3debcfb0f86e24896e689a6eacab6ee0bc7f24c"
                                         "d7f68de7face23c10f0c0a87c4a2f1884c2a97cca6f3098d4aa7d4aaf58acd6ab7dcae"
                                         "f70b0e8bc7e4b2f98c4eabd7ecb6fb0d8fcbe7f47ab000003b");
    const auto gifComment = [&](int blocks) {
        QByteArray extension = "!\xFE";
        for (int block = 0; block < blocks; ++block)
            extension += char(255) + scrambled(255);
        return extension + '\0';
    };
    gif.insert(gif.size() - 1, gifComment(3000));
    gif.insert(19, gifComment(1200));
    const struct {
        const char* format;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        { "png", encodeImage(noted, "png"), noted.size() },
        { "xpm", xpm, picture.size() },
        { "pgm", pgm, picture.size() },
        { "gif", gif, QSize(40, 80) },
    };
    for (const auto& [format, bytes, size] : cases) {
        const auto decoder = ImageDecoder::create(bytes);
        qsizetype end = 0;
        while (decoder->size().isEmpty() && (end += 4096) < bytes.size())
            decoder->decode(bytes.left(end), false);
        EXPECT_LT(end, bytes.size()) << format;
        decoder->decode(bytes, true);
        EXPECT_EQ(decoder->size(), size) << format;
        EXPECT_FALSE(decoder->image().isNull()) << format;
    }
}

TEST(CachedImage, ALargePictureIsNotCopiedForEveryChunk)
{
    const QByteArray bytes = plainImage(4000, 3000, Qt::black, "jpeg");
    const Ref image = freeImage();
    Watcher watcher;
    image->ref(&watcher);
    constexpr int chunks = 180;
    for (int chunk = 1; chunk < chunks; ++chunk) {
        image->data(bytes.left(bytes.size() * chunk / chunks), false);
        runEventLoopTurn();
    }
    image->data(bytes, true);
    EXPECT_EQ(image->valid_rect().height(), 3000);
    EXPECT_GT(watcher.colors.size(), 1);
    EXPECT_LT(watcher.colors.size(), chunks / 2);
    image->deref(&watcher);
}

// The reader gives up on a damaged check or cut data, and leaves what it has not written as the memory was.
TEST(CachedImage, APngThatCannotBeReadWholeShowsTheRowsThatWereRead)
{
    const QImage picture = patternImage(300, 200); // Its reader takes the image data in pieces of some size.
    const QByteArray png = encodeImage(picture);
    // The check of the first chunk of image data, or of the last.
    const auto damagedCheck = [&](qsizetype imageData) {
        const qsizetype end = imageData + 12 + qFromBigEndian<quint32>(png.constData() + imageData);
        QByteArray damaged = png;
        damaged[end - 1] = char(damaged[end - 1] ^ 0x55);
        return damaged;
    };
    ASSERT_LT(png.indexOf("IDAT"), png.lastIndexOf("IDAT"));

    const auto decoded = [](const QByteArray& bytes) {
        const Ref image = freeImage();
        testing::internal::CaptureStderr();
        image->data(bytes, true);
        testing::internal::GetCapturedStderr();
        return image;
    };
    for (const qsizetype imageData : { png.indexOf("IDAT") - 4, png.lastIndexOf("IDAT") - 4 }) {
        const Ref whole = decoded(damagedCheck(imageData));
        EXPECT_FALSE(whole->isErrorImage()) << imageData;
        EXPECT_EQ(whole->pixmap().toImage().convertToFormat(QImage::Format_RGB32), picture) << imageData;
    }

    const Ref cut = decoded(png.left(png.size() / 2));
    ASSERT_FALSE(cut->isErrorImage());
    const int rows = cut->valid_rect().height();
    EXPECT_TRUE(rows > 0 && rows < 200) << rows;
    EXPECT_EQ(cut->pixmap_size(), picture.size());
    EXPECT_EQ(cut->pixmap().toImage().convertToFormat(QImage::Format_RGB32), picture.copy(0, 0, 300, rows));

    // Of a picture whose data is one chunk, that is, the rows that its first part holds.
    const QImage small = patternImage(60, 40);
    const QByteArray onePiece = encodeImage(small);
    ASSERT_EQ(onePiece.indexOf("IDAT"), onePiece.lastIndexOf("IDAT"));
    const Ref top = decoded(onePiece.left(onePiece.size() * 2 / 3));
    ASSERT_FALSE(top->isErrorImage());
    const int topRows = top->valid_rect().height();
    EXPECT_TRUE(topRows > 0 && topRows < 40) << topRows;
    EXPECT_EQ(top->pixmap().toImage().convertToFormat(QImage::Format_RGB32), small.copy(0, 0, 60, topRows));

    // Of two colours in rows that end within a byte: the reader keeps the bits of that byte beyond the row.
    for (const int width : { 5, 12 }) {
        const QImage twoColours = twoColourImage(width, 60);
        const QByteArray mono = encodeImage(twoColours);
        const Ref part = decoded(mono.left(mono.indexOf("IDAT") + (mono.size() - mono.indexOf("IDAT")) / 2));
        ASSERT_FALSE(part->isErrorImage()) << width;
        const int partRows = part->valid_rect().height();
        EXPECT_TRUE(partRows > 0 && partRows < 60) << width << ": " << partRows;
        EXPECT_EQ(part->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
            twoColours.copy(0, 0, width, partRows).convertToFormat(QImage::Format_RGB32))
            << width;
    }

    EXPECT_TRUE(decoded(png.left(png.indexOf("IDAT") + 4))->isErrorImage());
}

// Cut short in its sixth pass, an interlaced PNG has come whole at half its resolution, in colour or in two colours,
// also when the rows of two colours are narrower than a byte.
TEST(CachedImage, AnInterlacedPngCutShortShowsThePassesThatCame)
{
    for (const QImage& drawn : { patternImage(64, 48), twoColourImage(64, 48), twoColourImage(6, 48) }) {
        const QImage picture = drawn.convertToFormat(QImage::Format_RGB32);
        const QByteArray png = interlacedPng(drawn);
        const Ref whole = freeImage();
        whole->data(png, true);
        ASSERT_EQ(whole->pixmap().toImage().convertToFormat(QImage::Format_RGB32), picture) << drawn.depth();

        const Ref cut = freeImage();
        testing::internal::CaptureStderr();
        cut->data(png.left(png.indexOf("IDAT") + (png.size() - png.indexOf("IDAT")) * 47 / 100), true);
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(cut->isErrorImage()) << drawn.depth();
        EXPECT_EQ(cut->valid_rect(), picture.rect()) << drawn.depth();
        const QImage shown = cut->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), picture.size());
        int ownPixels = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const bool own = shown.pixel(x, y) == picture.pixel(x, y);
                ownPixels += own;
                EXPECT_TRUE(own || shown.pixel(x, y) == picture.pixel(x & ~1, y & ~1))
                    << drawn.depth() << ": " << x << "," << y;
            }
        }
        EXPECT_GE(ownPixels, picture.width() * picture.height() / 4) << drawn.depth();
        EXPECT_LT(ownPixels, picture.width() * picture.height()) << drawn.depth();
    }
}

QByteArray bigEndianWord(quint32 number)
{
    const quint32 stored = qToBigEndian(number);
    return QByteArray(reinterpret_cast<const char*>(&stored), 4);
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray typed = type + data;
    return bigEndianWord(quint32(data.size())) + typed
        + bigEndianWord(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

struct PngKind {
    int colorType;
    int depth;
    QByteArray chunks; // Before the image data.
};

// A PNG of the samples that `sample(x, y, channel)` gives, with each row filtered another way and the rows stored as
// they are, so that where the file is cut tells which row was coming.
QByteArray storedPng(QSize size, const PngKind& kind, bool interlaced, const std::function<int(int, int, int)>& sample)
{
    static constexpr std::array<int, 7> channelsOf { 1, 0, 3, 1, 2, 0, 4 };
    const int channels = channelsOf[size_t(kind.colorType)];
    const int pixelBits = channels * kind.depth;
    const int filterBytes = std::max(1, pixelBits / 8);
    struct Pass {
        int x, y, dx, dy;
    };
    static constexpr Pass passes[] { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 },
        { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    QByteArray rows;
    for (const Pass& pass : interlaced ? std::span(passes) : std::span(passes, 1)) {
        const Pass step = interlaced ? pass : Pass { 0, 0, 1, 1 };
        QByteArray prior;
        for (int y = step.y; y < size.height() && step.x < size.width(); y += step.dy) {
            QByteArray row;
            quint64 bits = 0;
            int count = 0;
            for (int x = step.x; x < size.width(); x += step.dx) {
                for (int channel = 0; channel < channels; ++channel) {
                    bits = bits << kind.depth | quint64(sample(x, y, channel));
                    for (count += kind.depth; count >= 8; count -= 8)
                        row += char(bits >> (count - 8));
                }
            }
            if (count > 0)
                row += char(bits << (8 - count));
            if (prior.isEmpty())
                prior = QByteArray(row.size(), '\0');
            const int filter = y % 5;
            QByteArray filtered(row.size(), '\0');
            for (qsizetype at = 0; at < row.size(); ++at) {
                const int left = at >= filterBytes ? uchar(row[at - filterBytes]) : 0;
                const int up = uchar(prior[at]);
                const int upLeft = at >= filterBytes ? uchar(prior[at - filterBytes]) : 0;
                const int estimate = left + up - upLeft;
                const int paeth = std::abs(estimate - left) <= std::abs(estimate - up)
                        && std::abs(estimate - left) <= std::abs(estimate - upLeft)
                    ? left
                    : std::abs(estimate - up) <= std::abs(estimate - upLeft) ? up
                                                                             : upLeft;
                const int predicted[] { 0, left, up, (left + up) / 2, paeth };
                filtered[at] = char(uchar(row[at]) - predicted[filter]);
            }
            rows += char(filter) + filtered;
            prior = row;
        }
    }
    QByteArray packed(qsizetype(compressBound(uLong(rows.size()))), '\0');
    auto packedLength = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(rows.constData()),
        uLong(rows.size()), Z_NO_COMPRESSION);
    packed.truncate(qsizetype(packedLength));
    const QByteArray header = bigEndianWord(quint32(size.width())) + bigEndianWord(quint32(size.height()))
        + char(kind.depth) + char(kind.colorType) + '\0' + '\0' + char(interlaced);
    return "\x89PNG\r\n\x1a\n"_ba + pngChunk("IHDR", header) + kind.chunks + pngChunk("IDAT", packed)
        + pngChunk("IEND", {});
}

// Premultiplied, as the two ways of storing a translucent pixel then compare alike.
QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture that the whole bytes give.
QImage wholePicture(const QByteArray& bytes)
{
    const auto decoder = ImageDecoder::create(bytes);
    decoder->decode(bytes, true);
    return premultiplied(decoder->image());
}

// Hands the decoder the bytes up to each end in `ends`, without their end, and calls `check` after each.
void feed(ImageDecoder& decoder, const QByteArray& bytes, qsizetype pieceLength, const std::function<void()>& check)
{
    for (qsizetype end = std::min(pieceLength, bytes.size());; end = std::min(end + pieceLength, bytes.size())) {
        decoder.decode(QByteArray::fromRawData(bytes.constData(), end), false);
        check();
        if (end == bytes.size())
            return;
    }
}

// Of a picture drawn row by row: the rows drawn so far are those of the whole picture, each is told once, and all of
// them have come before the end of the data, which then gives the same picture as before.
void expectDrawnRowByRow(const QByteArray& bytes, const std::string& name, bool exactRows = true)
{
    const QImage whole = wholePicture(bytes);
    ASSERT_FALSE(whole.isNull()) << name;
    for (const qsizetype pieceLength : { 1, 3, 64 }) {
        const auto decoder = ImageDecoder::create(bytes);
        int lastValidRows = 0;
        int rowsTold = 0;
        feed(*decoder, bytes, pieceLength, [&] {
            const QRect valid = decoder->validRect();
            const QRect changed = decoder->takeChangedRect();
            ASSERT_TRUE(valid.isEmpty() || valid.top() == 0) << name;
            ASSERT_GE(valid.height(), lastValidRows) << name;
            ASSERT_TRUE(valid.contains(changed) || changed.isEmpty()) << name;
            if (exactRows && !changed.isEmpty()) {
                ASSERT_EQ(changed.top(), lastValidRows) << name << " in pieces of " << pieceLength;
                rowsTold += changed.height();
                const QImage shown = premultiplied(decoder->image());
                for (int y = changed.top(); y <= changed.bottom(); ++y) {
                    ASSERT_EQ(
                        std::memcmp(shown.constScanLine(y), whole.constScanLine(y), size_t(whole.bytesPerLine())), 0)
                        << name << " in pieces of " << pieceLength << ": row " << y;
                }
            }
            lastValidRows = valid.height();
        });
        EXPECT_EQ(decoder->validRect(), whole.rect()) << name << " in pieces of " << pieceLength;
        EXPECT_EQ(premultiplied(decoder->image()), whole) << name << " in pieces of " << pieceLength;
        if (exactRows) {
            EXPECT_EQ(rowsTold, whole.height()) << name << " in pieces of " << pieceLength;
        }
        decoder->decode(bytes, true);
        EXPECT_EQ(premultiplied(decoder->image()), whole) << name << " in pieces of " << pieceLength;
        EXPECT_EQ(decoder->validRect(), whole.rect()) << name;
    }
}

TEST(RowDecoding, APngOfEveryKindIsDrawnAsItArrives)
{
    QByteArray palette;
    QByteArray alphas;
    for (int index = 0; index < 16; ++index) {
        for (const int sample : { index * 16, 255 - index * 9, index * index })
            palette += char(sample);
        alphas += char(index * 17);
    }
    const PngKind kinds[] {
        { 0, 1, {} },
        { 0, 2, {} },
        { 0, 4, {} },
        { 0, 8, {} },
        { 0, 16, {} },
        { 0, 8, pngChunk("tRNS", "\0\x05"_ba) },
        { 0, 2, pngChunk("tRNS", "\0\x01"_ba) },
        { 2, 8, {} },
        { 2, 16, {} },
        { 2, 8, pngChunk("tRNS", "\0\x07\0\x0b\0\x05"_ba) },
        { 2, 16, pngChunk("tRNS", "\0\0\x18\x29\x30\x52"_ba) }, // The colour of the first pixel.
        { 3, 1, pngChunk("PLTE", palette.left(6)) },
        { 3, 2, pngChunk("PLTE", palette.left(12)) },
        { 3, 4, pngChunk("PLTE", palette) },
        { 3, 8, pngChunk("PLTE", palette) + pngChunk("tRNS", alphas.left(11)) },
        { 4, 8, {} },
        { 4, 16, {} },
        { 6, 8, {} },
        { 6, 16, {} },
    };
    for (const PngKind& kind : kinds) {
        const auto sample = [&](int x, int y, int channel) {
            const int value = x * 7 + y * 13 + channel * 5 + x * y;
            if (kind.colorType == 3)
                return value % int(std::min<qsizetype>(1 << kind.depth, palette.size() / 3));
            // Sixteen-bit samples that eight bits cannot hold exactly, but where an alpha channel is: a picture read
            // whole is premultiplied before it is brought to eight bits.
            if (kind.depth == 16)
                return kind.colorType < 4 ? value * 1237 & 0xFFFF : (value & 0xFF) * 257;
            return value & ((1 << kind.depth) - 1);
        };
        for (const bool interlaced : { false, true }) {
            const std::string name = "type " + std::to_string(kind.colorType) + " of " + std::to_string(kind.depth)
                + " bits" + (kind.chunks.contains("tRNS") ? ", keyed" : "") + (interlaced ? ", interlaced" : "");
            expectDrawnRowByRow(storedPng(QSize(13, 11), kind, interlaced, sample), name, !interlaced);
        }
    }
    // Compressed, in many chunks of image data, as writers store it.
    const QByteArray written = encodeImage(patternImage(300, 200));
    ASSERT_LT(written.indexOf("IDAT"), written.lastIndexOf("IDAT"));
    expectDrawnRowByRow(written, "written");
}

// The pixels of a picture of 16-bit colours that have the colour named transparent are, and only they.
TEST(RowDecoding, APngOfWideColoursKeysOnlyTheColourNamed)
{
    const auto sample = [](int x, int y, int channel) { return (x * 7 + y * 13 + channel * 5) * 1237 & 0xFFFF; };
    const auto keyOf = [&](int x, int y) {
        QByteArray key;
        for (int channel = 0; channel < 3; ++channel) {
            key += char(sample(x, y, channel) >> 8);
            key += char(sample(x, y, channel));
        }
        return pngChunk("tRNS", key);
    };
    for (const bool interlaced : { false, true }) {
        const QImage plain = wholePicture(storedPng(QSize(9, 5), { 2, 16, {} }, interlaced, sample));
        const QImage keyed = wholePicture(storedPng(QSize(9, 5), { 2, 16, keyOf(2, 1) }, interlaced, sample));
        ASSERT_EQ(keyed.size(), plain.size());
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                EXPECT_EQ(keyed.pixel(x, y), x == 2 && y == 1 ? 0 : plain.pixel(x, y))
                    << x << "," << y << (interlaced ? ", interlaced" : "");
            }
        }
    }
}

// Each row is drawn as soon as its bytes have come, and an interlaced picture is drawn whole after each pass, every
// pixel standing for those around it that are still to come.
TEST(RowDecoding, APngShowsEachRowOrPassAsItComes)
{
    const QImage picture = patternImage(64, 48);
    const auto sample = [&](int x, int y, int channel) {
        const QRgb pixel = picture.pixel(x, y);
        return channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel);
    };
    const QByteArray plain = storedPng(picture.size(), { 2, 8, {} }, false, sample);
    constexpr qsizetype zlibAndBlockHeads = 2 + 5;
    const qsizetype rowsStart = plain.indexOf("IDAT") + 4 + zlibAndBlockHeads;
    for (int rows = 0; rows <= picture.height(); ++rows) {
        const auto decoder = ImageDecoder::create(plain);
        const qsizetype end = rowsStart + rows * (1 + 3 * picture.width());
        decoder->decode(plain.left(end - 1), false);
        EXPECT_EQ(decoder->validRect().height(), std::max(rows - 1, 0)) << rows;
        decoder->decode(plain.left(end), false);
        ASSERT_EQ(decoder->validRect().height(), rows);
        if (rows > 0) {
            EXPECT_EQ(decoder->image().copy(0, 0, 64, rows).convertToFormat(QImage::Format_RGB32),
                picture.copy(0, 0, 64, rows))
                << rows;
        }
    }

    const QByteArray interlaced = interlacedPng(picture);
    // Where each pass begins, how far apart its pixels lie, and how far apart those of the passes so far lie: the
    // pixels between them repeat them.
    struct Pass {
        int x, y, dx, dy, spanX, spanY;
    };
    static constexpr Pass passes[] { { 0, 0, 8, 8, 8, 8 }, { 4, 0, 8, 8, 4, 8 }, { 0, 4, 4, 8, 4, 4 },
        { 2, 0, 4, 4, 2, 4 }, { 0, 2, 2, 4, 2, 2 }, { 1, 0, 2, 2, 1, 2 }, { 0, 1, 1, 2, 1, 1 } };
    qsizetype end = interlaced.indexOf("IDAT") + 4 + zlibAndBlockHeads;
    for (const auto& [x, y, dx, dy, spanX, spanY] : passes) {
        const int width = (picture.width() - x + dx - 1) / dx;
        const int height = (picture.height() - y + dy - 1) / dy;
        end += height * (1 + 3 * width);
        const auto decoder = ImageDecoder::create(interlaced);
        decoder->decode(interlaced.left(end), false);
        ASSERT_EQ(decoder->validRect(), picture.rect()) << x << "," << y;
        const QImage shown = decoder->image().convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        for (int py = 0; py < picture.height(); ++py) {
            for (int px = 0; px < picture.width(); ++px)
                wrong += shown.pixel(px, py) != picture.pixel(px / spanX * spanX, py / spanY * spanY);
        }
        EXPECT_EQ(wrong, 0) << x << "," << y;
    }
}

// The pixels, each a colour's index, as the image data of a GIF: the code length, then blocks of codes.
QByteArray gifImageData(const std::vector<uchar>& pixels, int rootLength)
{
    constexpr int maxCodes = 4096;
    const int clear = 1 << rootLength;
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    int length = rootLength + 1;
    int next = clear + 2;
    int readerNext = clear + 2; // The reader makes each code one code after the writer.
    bool first = true;
    std::map<std::pair<int, int>, int> table;
    const auto put = [&](int code) {
        for (bits |= quint32(code) << count, count += length; count >= 8; count -= 8, bits >>= 8)
            packed += char(bits & 0xFF);
        if (code == clear) {
            length = rootLength + 1;
            next = readerNext = clear + 2;
            first = true;
            table.clear();
        } else if (!std::exchange(first, false) && readerNext < maxCodes && ++readerNext >= 1 << length
            && length < 12) {
            ++length;
        }
    };
    put(clear);
    int prefix = -1;
    for (const uchar pixel : pixels) {
        if (prefix < 0) {
            prefix = pixel;
            continue;
        }
        if (const auto found = table.find({ prefix, pixel }); found != table.end()) {
            prefix = found->second;
            continue;
        }
        put(prefix);
        table[{ prefix, pixel }] = next++;
        if (next == maxCodes)
            put(clear);
        prefix = pixel;
    }
    put(prefix);
    put(clear + 1);
    if (count > 0)
        packed += char(bits);
    QByteArray data(1, char(rootLength));
    for (qsizetype at = 0; at < packed.size(); at += 255)
        data += char(std::min<qsizetype>(255, packed.size() - at)) + packed.mid(at, 255);
    return data + '\0';
}

QByteArray littleEndianHalf(int number)
{
    return QByteArray(1, char(number & 0xFF)) + char(number >> 8);
}

const QByteArray gifColours = [] {
    QByteArray colours;
    for (int colour = 0; colour < 16; ++colour) {
        for (const int sample : { colour * 16, 255 - colour * 11, (colour * 5) % 16 * 16 })
            colours += char(sample);
    }
    return colours;
}();
constexpr char gifTableFlags = char(0x80 | 3); // Of sixteen colours.

// The header of a GIF, with the colour table of all its frames or none.
QByteArray gifScreen(QSize screen, bool table)
{
    return "GIF89a" + littleEndianHalf(screen.width()) + littleEndianHalf(screen.height())
        + (table ? gifTableFlags : '\0') + '\0' + '\0' + (table ? gifColours : QByteArray());
}

struct GifFrameKind {
    QRect rect;
    bool interlaced = false;
    bool localTable = false;
    int transparent = -1;
    int disposal = 0; // Of its place, after it: 2 clears it, 3 puts back what was there.
};

// A frame of sixteen colours, whose pixels `index(x, y)` gives.
QByteArray gifFrame(const GifFrameKind& kind, const std::function<int(int, int)>& index)
{
    QByteArray frame;
    if (kind.transparent >= 0 || kind.disposal)
        frame += "\x21\xF9\x04"_ba + char(kind.disposal << 2 | (kind.transparent >= 0)) + '\0' + '\0'
            + char(std::max(kind.transparent, 0)) + '\0';
    frame += ',' + littleEndianHalf(kind.rect.x()) + littleEndianHalf(kind.rect.y())
        + littleEndianHalf(kind.rect.width()) + littleEndianHalf(kind.rect.height())
        + char((kind.localTable ? gifTableFlags : 0) | (kind.interlaced ? 0x40 : 0))
        + (kind.localTable ? gifColours : QByteArray());
    std::vector<int> rows;
    for (const auto& [start, step] : kind.interlaced
            ? std::vector<std::pair<int, int>> { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } }
            : std::vector<std::pair<int, int>> { { 0, 1 } }) {
        for (int y = start; y < kind.rect.height(); y += step)
            rows.push_back(y);
    }
    std::vector<uchar> pixels;
    for (const int y : rows) {
        for (int x = 0; x < kind.rect.width(); ++x)
            pixels.push_back(uchar(index(x, y)));
    }
    return frame + gifImageData(pixels, 4);
}

struct GifKind {
    QSize screen;
    QRect frame;
    bool interlaced = false;
    bool localTable = false;
    int transparent = -1;
};

// A GIF of one frame.
QByteArray gifOf(const GifKind& kind, const std::function<int(int, int)>& index)
{
    return gifScreen(kind.screen, !kind.localTable)
        + gifFrame({ kind.frame, kind.interlaced, kind.localTable, kind.transparent }, index) + ';';
}

TEST(RowDecoding, AGifIsDrawnAsItArrives)
{
    const auto index = [](int x, int y) { return (x * 7 + y * 13 + x * y / 3) % 16; };
    const struct {
        const char* name;
        GifKind kind;
    } cases[] {
        { "plain", { QSize(13, 11), QRect(0, 0, 13, 11) } },
        { "interlaced", { QSize(13, 11), QRect(0, 0, 13, 11), true } },
        { "interlaced, with one transparent", { QSize(13, 11), QRect(0, 0, 13, 11), true, false, 6 } },
        { "of its own colours, with one transparent", { QSize(13, 11), QRect(0, 0, 13, 11), false, true, 5 } },
        { "on a larger screen", { QSize(20, 17), QRect(3, 4, 13, 11), false, false, 2 } },
        { "interlaced on a larger screen", { QSize(20, 17), QRect(3, 4, 13, 11), true } },
        { "past its screen", { QSize(10, 17), QRect(3, 4, 13, 11) } },
        { "of many codes", { QSize(300, 120), QRect(0, 0, 300, 120) } },
        { "interlaced, of three rows", { QSize(13, 3), QRect(0, 0, 13, 3), true } },
        { "interlaced, of four rows on a larger screen", { QSize(20, 9), QRect(3, 2, 13, 4), true, false, 6 } },
    };
    for (const auto& [name, kind] : cases) {
        const QByteArray gif = gifOf(kind, index);
        const QImage whole = wholePicture(gif);
        ASSERT_EQ(whole.size(), kind.screen.expandedTo(kind.frame.size())) << name;
        const QPoint frameAt(kind.frame.x() + kind.frame.width() > kind.screen.width() ? 0 : kind.frame.x(),
            kind.frame.y() + kind.frame.height() > kind.screen.height() ? 0 : kind.frame.y());
        const int probeRow = std::min(7, kind.frame.height() - 1);
        EXPECT_EQ(whole.pixel(frameAt + QPoint(6, probeRow)) == 0, index(6, probeRow) == kind.transparent) << name;
        for (int y = 0; y < kind.frame.height(); ++y) {
            for (int x = 0; x < kind.frame.width(); ++x) {
                const int colour = index(x, y);
                const QRgb expected
                    = colour == kind.transparent ? 0 : qRgb(colour * 16, 255 - colour * 11, (colour * 5) % 16 * 16);
                ASSERT_EQ(whole.pixel(frameAt + QPoint(x, y)), expected) << name << ": " << x << "," << y;
            }
        }
        expectDrawnRowByRow(gif, name, !kind.interlaced);
    }
    // Of two colours, whose codes begin at two bits that the first code made already fills.
    const auto bit = [](int x, int y) { return (x * 3 + y * 5 + x * y) % 7 < 3 ? 1 : 0; };
    std::vector<uchar> bits;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 13; ++x)
            bits.push_back(uchar(bit(x, y)));
    }
    const QByteArray twoColours = "GIF89a" + littleEndianHalf(13) + littleEndianHalf(11) + char(0x80) + '\0' + '\0'
        + "\x10\x20\x30\xF0\xE0\xD0"_ba + ',' + littleEndianHalf(0) + littleEndianHalf(0) + littleEndianHalf(13)
        + littleEndianHalf(11) + '\0' + gifImageData(bits, 1) + ';';
    const QImage wholeTwoColours = wholePicture(twoColours);
    ASSERT_EQ(wholeTwoColours.size(), QSize(13, 11));
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(wholeTwoColours.pixel(x, y), bit(x, y) ? qRgb(0xF0, 0xE0, 0xD0) : qRgb(0x10, 0x20, 0x30));
    }
    expectDrawnRowByRow(twoColours, "of two colours");
    // Written elsewhere.
    expectDrawnRowByRow(QByteArray::fromHex("47494638396128005000f00000ff00000000ff21f90400000000002c00000000280050"
                                            "00000259848fa9cbed0fa39cb4da8bb3debcfb0f86e24896e689a6eacab6ee0bc7f24c"
                                            "d7f68de7face23c10f0c0a87c4a2f1884c2a97cca6f3098d4aa7d4aaf58acd6ab7dcae"
                                            "f70b0e8bc7e4b2f98c4eabd7ecb6fb0d8fcbe7f47ab000003b"),
        "written");
}

// Each frame after the first is drawn over the one before as it comes, once that one has left its place as it asked:
// when it has come whole, the animation shows what it will show when it plays.
TEST(RowDecoding, TheFramesOfAnAnimationAreDrawnAsTheyCome)
{
    const auto index = [](int x, int y) { return (x * 5 + y * 3) % 16; };
    const auto other = [](int x, int y) { return (x + 2 * y) % 16; };
    const GifFrameKind frames[] {
        { QRect(0, 0, 12, 10), false, false, -1, 0 },
        { QRect(2, 2, 6, 5), false, false, 3, 2 }, // Cleared after it.
        { QRect(4, 3, 5, 5), true, true, -1, 3 }, // Put back after it.
        { QRect(1, 1, 4, 4), false, false, -1, 0 },
        { QRect(0, 4, 3, 9), true, false, -1, 0 }, // Interlaced, past the bottom.
        { QRect(8, 6, 8, 8), false, false, 5, 0 }, // Past the edges of the screen.
        { QRect(8, 0, 4, 6), true, false, 5, 0 },
    };
    QByteArray gif = gifScreen(QSize(12, 10), true);
    std::vector<qsizetype> ends;
    for (size_t frame = 0; frame < std::size(frames); ++frame) {
        gif += gifFrame(frames[frame], frame % 2 ? other : index);
        ends.push_back(gif.size());
    }
    gif += ';';

    // As it plays: the first frame, then the others as the animation shows them.
    std::vector<QImage> played { wholePicture(gif) };
    Animation animation(gif, [&](const QImage& frame) { played.push_back(premultiplied(frame)); });
    animation.play();
    ASSERT_TRUE(waitUntil([&] { return played.size() >= std::size(frames); }));

    const auto decoder = ImageDecoder::create(gif);
    size_t frame = 0;
    QRect told;
    for (qsizetype end = 1; end <= gif.size(); ++end) {
        decoder->decode(QByteArray::fromRawData(gif.constData(), end), false);
        told |= decoder->takeChangedRect();
        if (frame < ends.size() && end == ends[frame]) {
            ASSERT_EQ(premultiplied(decoder->image()), played[frame]) << frame;
            const QRect place = frames[frame].rect & QRect(0, 0, 12, 10);
            EXPECT_TRUE(told.top() <= place.top() && told.bottom() >= place.bottom()) << frame;
            told = QRect();
            ++frame;
        }
    }
    EXPECT_EQ(frame, ends.size());

    // Frozen, an animation stays at its first frame.
    const auto frozen = ImageDecoder::create(gif);
    frozen->decode(gif.left(ends[0]), false);
    frozen->freezeFrames();
    frozen->decode(gif.left(ends[2]), false);
    EXPECT_EQ(premultiplied(frozen->image()), played[0]);
}

// A GIF whose rows are drawn as they come, yet which the reader refuses at the end of its data. Its first frame has no
// rows, and lies past the right edge of its screen.
QByteArray gifRefusedAtItsEnd()
{
    return QByteArray::fromBase64(
        "R0lGODlhAwAQAPAAAP8AAAAA/yH/C05FVFNDQVBFMi4wAwECAAAh+QQMAgAAACz//wEAAgAAAID/AAAAAP8CAAgDAAECACwAAP//AAH//w"
        "AC/wL/IfkEHAEAAAAsAgAAAAAAAwBAAgJEAQAh+QQJAgABACwAAAAA//8AAMAA/wAAAP8C/wL/IfkEBQEAAQAsAgD//wEAAgAAAgACAkwB"
        "AAA7Ciz//wIAAgABAEACAkQ=");
}

// Drawn as it came, yet refused by the reader at the end of its data: nothing is left drawn, nor told as drawn.
TEST(RowDecoding, APictureRefusedAtItsEndLeavesNothingDrawn)
{
    const QByteArray gif = gifRefusedAtItsEnd();
    const auto decoder = ImageDecoder::create(gif);
    feed(*decoder, gif, 30, [] {});
    ASSERT_EQ(decoder->validRect(), QRect(0, 0, 3, 16));
    testing::internal::CaptureStderr();
    decoder->decode(gif, true);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(decoder->image().isNull());
    EXPECT_TRUE(decoder->validRect().isEmpty());
    EXPECT_TRUE(decoder->takeChangedRect().isEmpty());
}

// However the data is cut, each byte of the image data is looked at once: drawing it in pieces of a byte takes no more
// work than in one piece.
TEST(RowDecoding, PiecesOfAByteTakeNoMoreWorkThanOne)
{
    const QByteArray png = encodeImage(patternImage(300, 200));
    const QByteArray gif = gifOf({ QSize(300, 120), QRect(0, 0, 300, 120) }, [](int x, int y) { return (x ^ y) % 16; });
    for (const QByteArray& bytes : { png, gif }) {
        const auto inPieces = [&](qsizetype pieceLength) {
            const auto decoder = ImageDecoder::create(bytes);
            qsizetype end = 0;
            while (decoder->size().isEmpty())
                decoder->decode(QByteArray::fromRawData(bytes.constData(), ++end), false);
            const int work = allocationsOf([&] {
                for (end = std::min(end + pieceLength, bytes.size());;
                     end = std::min(end + pieceLength, bytes.size())) {
                    decoder->decode(QByteArray::fromRawData(bytes.constData(), end), false);
                    if (end == bytes.size())
                        break;
                }
            });
            EXPECT_EQ(decoder->validRect().height(), decoder->size().height());
            return work;
        };
        EXPECT_LE(inPieces(1), inPieces(bytes.size())) << bytes.left(3).data();
    }
}

// Each later frame clears, puts back or keeps its place whatever its data draws: frames that draw a pixel each over a
// large screen cost no more while they arrive, however many they are, than a few of them.
TEST(RowDecoding, FramesThatDrawLittleOverALargeScreenCostLittle)
{
    const auto animation = [](int frames) {
        QByteArray gif = gifScreen(QSize(500, 500), true);
        for (int frame = 0; frame < frames; ++frame) {
            // Put back after it; one pixel of its place is drawn, then its codes end.
            gif += "\x21\xF9\x04\x0C\0\0\0\0,"_ba + littleEndianHalf(0) + littleEndianHalf(0) + littleEndianHalf(500)
                + littleEndianHalf(500) + "\0\x04\x02\x10\x44\0"_ba;
        }
        return gif + ';';
    };
    const auto work = [](const QByteArray& gif) {
        const auto decoder = ImageDecoder::create(gif);
        qsizetype end = 0;
        while (decoder->size().isEmpty())
            decoder->decode(gif.left(++end), false);
        const int allocations = allocationsOf([&] { decoder->decode(gif.left(gif.size() - 1), false); });
        EXPECT_EQ(decoder->validRect(), QRect(0, 0, 500, 500));
        return allocations;
    };
    EXPECT_LE(work(animation(400)), work(animation(3)));
}

// A PNG or a GIF that trickles in tells its clients of the rows that came, from the top down, and shows them.
TEST(CachedImage, APngOrAGifThatTricklesInIsShownRowByRow)
{
    const QByteArray gif
        = gifOf({ QSize(60, 40), QRect(0, 0, 60, 40) }, [](int x, int y) { return (x * 3 + y * 5 + x * y) % 16; });
    for (const QByteArray& bytes : { encodeImage(patternImage(60, 40)), gif }) {
        const QImage whole = wholePicture(bytes);
        struct Client : CachedObjectClient {
            void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool*) override
            {
                told.push_back({ changed, image->valid_rect(), premultiplied(pixmap.toImage()) });
            }
            struct Told {
                QRect changed, valid;
                QImage shown;
            };
            std::vector<Told> told;
        } client;
        const Ref image = freeImage();
        image->ref(&client);
        for (qsizetype end = 100; end < bytes.size(); end += 100) {
            image->data(bytes.left(end), false);
            runEventLoopTurn();
        }
        EXPECT_GE(client.told.size(), 4u) << bytes.left(3).data();
        int rows = 0;
        for (const auto& [changed, valid, shown] : client.told) {
            if (valid.isEmpty()) { // Of the size alone.
                EXPECT_TRUE(changed.isEmpty() && shown.isNull());
                continue;
            }
            EXPECT_EQ(changed, QRect(0, rows, 60, valid.height() - rows)) << bytes.left(3).data();
            EXPECT_EQ(shown, whole.copy(valid)) << bytes.left(3).data() << ": " << valid.height();
            rows = valid.height();
        }
        image->data(bytes, true);
        EXPECT_EQ(premultiplied(image->pixmap().toImage()), whole);
        image->deref(&client);
    }
}

// What was drawn while the data came gives way to what the data gives at its end, whole or cut short, or to nothing
// when the reader refuses it, as when it comes in one piece.
TEST(CachedImage, WhatTrickledInEndsAsWhatCameInOnePiece)
{
    QByteArray animation = gifScreen(QSize(12, 10), true);
    for (const GifFrameKind& frame : { GifFrameKind { QRect(0, 0, 12, 10) }, GifFrameKind { QRect(2, 2, 6, 5) } })
        animation += gifFrame(frame, [](int x, int y) { return (x + y) % 16; });
    animation += ';';
    const QByteArray cases[] { encodeImage(patternImage(300, 200)), interlacedPng(patternImage(64, 48)),
        gifOf({ QSize(40, 30), QRect(0, 0, 40, 30), true }, [](int x, int y) { return (x * y) % 16; }), animation,
        gifRefusedAtItsEnd() };
    for (const QByteArray& bytes : cases) {
        for (const qsizetype end : { bytes.size() / 3, bytes.size() * 2 / 3, bytes.size() - 1, bytes.size() }) {
            const QByteArray came = bytes.left(end);
            const auto shown = [&](const Ref<CachedImage>& image) {
                return std::pair(premultiplied(image->pixmap().toImage()), image->valid_rect());
            };
            const Ref whole = freeImage();
            testing::internal::CaptureStderr();
            whole->data(came, true);
            const Ref trickled = freeImage();
            for (qsizetype piece = 7; piece < came.size(); piece += 7)
                trickled->data(came.left(piece), false);
            trickled->error(0, u"Gone"_s, came);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(shown(trickled), shown(whole)) << bytes.left(3).data() << " cut at " << end;
            EXPECT_EQ(trickled->isErrorImage(), whole->isErrorImage());
        }
    }
}

// The rows of a BMP are stored from the bottom up, and its reader leaves those it did not come to as they were.
TEST(CachedImage, ABmpCutShortShowsNothingWhereItsRowsDidNotCome)
{
    const QImage picture = patternImage(64, 64);
    for (const QImage& source :
        { picture, picture.convertToFormat(QImage::Format_Indexed8), twoColourImage(5, 64), twoColourImage(12, 64) }) {
        const QByteArray bmp = encodeImage(source, "bmp");
        const Ref whole = freeImage();
        whole->data(bmp, true);
        EXPECT_EQ(whole->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
            source.convertToFormat(QImage::Format_RGB32));

        const Ref cut = freeImage();
        cut->data(bmp.left(bmp.size() / 2), true);
        ASSERT_FALSE(cut->isErrorImage());
        const QImage shown = cut->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), source.size());
        EXPECT_EQ(qAlpha(shown.pixel(3, 0)), 0) << source.width();
        EXPECT_EQ(shown.pixel(3, 63), source.convertToFormat(QImage::Format_ARGB32).pixel(3, 63)) << source.width();

        const Ref headerOnly = freeImage();
        headerOnly->data(bmp.left(60), true);
        EXPECT_TRUE(headerOnly->isErrorImage());
    }
}

// A BMP whose header gives a negative height is stored from the top down.
TEST(CachedImage, ABmpStoredFromTheTopDownIsShown)
{
    const QImage source = patternImage(64, 48);
    const QByteArray bottomUp = encodeImage(source, "bmp");
    const qsizetype dataStart = qFromLittleEndian<quint32>(bottomUp.constData() + 10);
    const qsizetype rowLength = (bottomUp.size() - dataStart) / source.height();
    QByteArray topDown = bottomUp.left(dataStart);
    qToLittleEndian<qint32>(-source.height(), topDown.data() + 22);
    for (int row = source.height() - 1; row >= 0; --row)
        topDown += bottomUp.mid(dataStart + row * rowLength, rowLength);

    const std::unique_ptr<ImageDecoder> arriving = ImageDecoder::create(topDown);
    ASSERT_TRUE(arriving);
    arriving->decode(topDown.left(dataStart + rowLength), false);
    EXPECT_EQ(arriving->size(), source.size()) << "The box gets its size before the rows come.";

    const Ref image = freeImage();
    image->data(topDown, true);
    ASSERT_FALSE(image->isErrorImage());
    EXPECT_EQ(
        image->pixmap().toImage().convertToFormat(QImage::Format_RGB32), source.convertToFormat(QImage::Format_RGB32));
}

// A bitmap cut short shows the rows that came, in the colours that the whole file has.
TEST(CachedImage, ABitmapCutShortShowsItsRowsThatCame)
{
    const QImage source = twoColourImage(20, 40);
    QByteArray plainPbm = "P1\n20 40\n";
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            plainPbm += source.pixelIndex(x, y) ? "0 " : "1 "; // One is black, and black is index 0 here.
        plainPbm += '\n';
    }
    const QByteArray xbm = encodeImage(source, "xbm");
    QByteArray bareXbm = xbm; // Its reader takes the values without the declaration that opens them too.
    bareXbm.remove(xbm.indexOf("static"), xbm.indexOf('{') + 1 - xbm.indexOf("static"));
    ASSERT_TRUE(bareXbm.startsWith("#define") && !bareXbm.contains('{'));
    const QByteArray capitalXbm = QByteArray(xbm).replace("0x", "0X"); // C's other way to begin a hexadecimal number.
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    for (const QByteArray& bytes : { encodeImage(source, "pbm"), plainPbm, xbm, bareXbm, capitalXbm }) {
        const auto shown = [&](qsizetype length) {
            const Ref image = freeImage();
            image->data(bytes.left(length), true);
            EXPECT_FALSE(image->isErrorImage()) << bytes.left(2).constData();
            return std::pair(image->valid_rect(), image->pixmap().toImage().convertToFormat(QImage::Format_RGB32));
        };
        EXPECT_EQ(shown(bytes.size()), std::pair(picture.rect(), picture)) << bytes.left(2).constData();
        const auto [rows, cut] = shown(bytes.size() / 2);
        EXPECT_TRUE(rows.height() > 10 && rows.height() < 30) << bytes.left(2).constData() << ": " << rows.height();
        EXPECT_EQ(cut, picture.copy(rows)) << bytes.left(2).constData();
    }
}

// A plain picture cut within the last value of a row shows the rows before it: the reader takes a number cut short,
// or one that never came, for a value of that row.
TEST(CachedImage, APlainPictureCutShortShowsOnlyItsWholeRows)
{
    for (const QByteArray& kind : { "P1"_ba, "P2"_ba, "P3"_ba }) {
        QByteArray bytes = kind + "\n10 6\n" + (kind == "P1" ? "" : "15\n");
        std::vector<qsizetype> rowEnds;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x) {
                const int value = x == 9 ? 10 + y : (x + y) % 8; // Each row ends with a number of two digits.
                if (kind == "P1")
                    bytes += QByteArray::number(value & 1);
                else if (kind == "P2")
                    bytes += QByteArray::number(value);
                else
                    bytes += QByteArray::number(value) + " 7 " + QByteArray::number(value);
                bytes += x == 9 ? '\n' : ' ';
            }
            rowEnds.push_back(bytes.size());
        }
        const auto shown = [&](qsizetype length) {
            const Ref image = freeImage();
            image->data(bytes.left(length), true);
            EXPECT_FALSE(image->isErrorImage()) << kind.constData() << " " << length;
            return std::pair(
                image->valid_rect().height(), image->pixmap().toImage().convertToFormat(QImage::Format_RGB32));
        };
        const QImage whole = shown(bytes.size()).second;
        ASSERT_EQ(whole.size(), QSize(10, 6)) << kind.constData();
        // Within the last number of the third row, or, of two colours, without its last pixel; and after it.
        for (const auto& [length, rows] : { std::pair(rowEnds[2] - 2, 2), std::pair(rowEnds[2], 3) }) {
            const auto [validRows, cut] = shown(length);
            EXPECT_EQ(validRows, rows) << kind.constData() << " " << length;
            EXPECT_EQ(cut, whole.copy(0, 0, 10, validRows)) << kind.constData() << " " << length;
        }
    }
}

// Its reader fills what it did not come to with black.
TEST(CachedImage, AGifCutShortShowsNothingWhereItsRowsDidNotCome)
{
    // 40 x 80, red above and blue below, and then with a transparent colour.
    const QByteArray gif = QByteArray::fromHex("47494638396128005000f00000ff00000000ff21f90400000000002c00000000280050"
                                               "00000259848fa9cbed0fa39cb4da8bb3debcfb0f86e24896e689a6eacab6ee0bc7f24c"
                                               "d7f68de7face23c10f0c0a87c4a2f1884c2a97cca6f3098d4aa7d4aaf58acd6ab7dcae"
                                               "f70b0e8bc7e4b2f98c4eabd7ecb6fb0d8fcbe7f47ab000003b");
    QByteArray blueSeeThrough = gif;
    blueSeeThrough[22] = 0x01; // The graphic control's flags, with the transparent colour of index 1.
    blueSeeThrough[25] = 0x01;
    const struct {
        QByteArray bytes;
        int bottomAlpha;
    } cases[] = { { gif, 255 }, { blueSeeThrough, 0 } };
    for (const auto& test : cases) {
        const auto shown = [&](qsizetype length) {
            const Ref image = freeImage();
            image->data(test.bytes.left(length), true);
            return image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage whole = shown(test.bytes.size());
        EXPECT_EQ(whole.pixel(5, 2), qRgb(255, 0, 0));
        EXPECT_EQ(qAlpha(whole.pixel(5, 75)), test.bottomAlpha);
        const QImage cut = shown(80);
        ASSERT_EQ(cut.size(), QSize(40, 80));
        EXPECT_EQ(cut.pixel(5, 2), qRgb(255, 0, 0));
        EXPECT_EQ(cut.pixel(5, 75), 0u);
    }
}

// A frame that does not cover the screen of its GIF leaves the rest to show through, although the file names a
// background colour, here red like the frame itself.
TEST(CachedImage, AGifFrameSmallerThanItsScreenLeavesTheRestTransparent)
{
    const QByteArray gif = QByteArray::fromHex("474946383961 0300 0300 800000 ff0000 0000ff"
                                               "2c 0100 0100 0100 0100 00 0202440100 3b");
    const Ref image = freeImage();
    image->data(gif, true);
    const QImage shown = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(3, 3));
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
    for (const QPoint outside : { QPoint(0, 0), QPoint(2, 1), QPoint(1, 2) })
        EXPECT_EQ(shown.pixel(outside), 0u) << outside.x() << "," << outside.y();
}

// Some writers give a GIF a screen smaller than its frames: the frame is shown whole, wherever it says that it lies on
// that screen, and so are the frames after it.
TEST(CachedImage, AGifFrameLargerThanItsScreenIsShownWhole)
{
    const QByteArray stillFrame = "2c 0300 0000 0200 0100 00 0202040a00"; // Two red pixels on a screen of one.
    const QByteArray animated = QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff"
                                                    "21ff0b 4e45545343415045322e30 03010000 00"
                                                    "21f90400000000 00 2c0000000002000100 00 0202040a00"
                                                    "21f90400000000 00 2c0000000002000100 00 02024c0a00 3b");
    const QByteArray still = QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff" + stillFrame + "3b");
    for (const QByteArray& gif : { still, animated }) {
        const Ref image = freeImage();
        QList<QImage> shown;
        struct Client : CachedObjectClient {
            void setPixmap(const QPixmap& pixmap, const QRect&, CachedImage* image, bool*) override
            {
                shown->append(pixmap.toImage().convertToFormat(QImage::Format_ARGB32));
                image->framePainted();
            }
            QList<QImage>* shown;
        } client;
        client.shown = &shown;
        image->ref(&client);
        image->data(gif, true);
        EXPECT_EQ(image->pixmap_size(), QSize(2, 1));
        ASSERT_TRUE(waitUntil([&] { return shown.size() >= (gif == animated ? 3 : 1); }));
        for (int frame = 0; frame < shown.size(); ++frame) {
            const QRgb colour = frame % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
            ASSERT_EQ(shown[frame].size(), QSize(2, 1)) << frame;
            EXPECT_EQ(shown[frame].pixel(0, 0), colour) << frame;
            EXPECT_EQ(shown[frame].pixel(1, 0), colour) << frame;
        }
        image->deref(&client);
    }
}

// A frame that passes one edge of its screen moves back onto it that way alone, and the screen grows to hold it.
TEST(CachedImage, AGifFrameThatPassesAnEdgeOfItsScreenMovesOnlyThatWay)
{
    const struct {
        QByteArray descriptor; // Of two red pixels on a screen of two by two.
        std::array<QPoint, 2> red;
    } cases[] {
        { "2c 0100 0100 0200 0100 00", { QPoint(0, 1), QPoint(1, 1) } }, // Past the right edge.
        { "2c 0100 0100 0100 0200 00", { QPoint(1, 0), QPoint(1, 1) } }, // Past the bottom.
        { "2c 0200 0000 0200 0100 00", { QPoint(0, 0), QPoint(1, 0) } }, // Wholly past the right edge.
    };
    for (const auto& [descriptor, red] : cases) {
        const Ref image = freeImage();
        image->data(
            QByteArray::fromHex("474946383961 0200 0200 800000 ff0000 0000ff" + descriptor + "0202040a00 3b"), true);
        const QImage shown = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(2, 2)) << descriptor.constData();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(shown.pixel(x, y), std::ranges::count(red, QPoint(x, y)) ? qRgb(255, 0, 0) : 0u)
                    << descriptor.constData() << ": " << x << "," << y;
            }
        }
    }
}

TEST(CachedImage, APngIsShownWithTheGammaOfTheDisplay)
{
    QImage grey(2, 1, QImage::Format_ARGB32);
    grey.setPixel(0, 0, qRgba(128, 128, 128, 255));
    grey.setPixel(1, 0, qRgba(64, 64, 64, 128));
    const QByteArray truecolour = encodeImage(grey);
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({ grey.pixel(0, 0), grey.pixel(1, 0) });
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QByteArray palette = encodeImage(indexed);
    const QByteArray linear = pngGamma(100000);
    const struct {
        QByteArray png;
        int opaque, translucent;
    } cases[] = {
        { truecolour, 128, 64 },
        { withPngChunk(truecolour, "gAMA", linear), 186, 136 },
        { withPngChunk(palette, "gAMA", linear), 186, 136 },
        { withPngChunk(truecolour, "gAMA", pngGamma(45455)), 128, 64 },
        { withPngChunk(withPngChunk(truecolour, "gAMA", linear), "sRGB", "\0"_ba), 128, 64 },
    };
    for (const auto& [png, opaque, translucent] : cases) {
        const Ref image = freeImage();
        testing::internal::CaptureStderr();
        image->data(png, true);
        testing::internal::GetCapturedStderr();
        const QImage shown = image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown.pixel(0, 0), qRgba(opaque, opaque, opaque, 255)) << png.toHex().data();
        // The translucent pixel is kept premultiplied.
        EXPECT_NEAR(qGreen(shown.pixel(1, 0)), translucent, 1) << png.toHex().data();
        EXPECT_EQ(qAlpha(shown.pixel(1, 0)), 128);
    }
}

TEST(CachedImage, UnreadableOrGiantDataIsBroken)
{
    for (const QByteArray& bytes : { "no image"_ba, plainImage(9, 9, Qt::red).left(40), "P4 60000 60000 "_ba }) {
        const Ref image = freeImage();
        image->data(bytes, true);
        EXPECT_TRUE(image->isErrorImage() && image->tiled_pixmap(Qt::red).isNull()) << bytes.data();
    }
}

// Eight bytes a pixel: within the bound on pixels, yet more than the toolkit's readers take by default.
TEST(CachedImage, APictureIsReadUpToTheBoundOnPixels)
{
    constexpr int width = 4096;
    constexpr int height = int(ImageDecoder::maxPixels / 2 / width) + 1;
    static_assert(qint64(width) * height * 8 > 128 * 1024 * 1024);
    for (const bool hasAlpha : { false, true }) {
        const QByteArray png = halfGreyPng16(width, height, hasAlpha, true);
        const auto decoder = ImageDecoder::create(png);
        ASSERT_TRUE(decoder);
        decoder->decode(png, true);
        EXPECT_EQ(decoder->validRect(), QRect(0, 0, width, height)) << hasAlpha;
        const QImage& image = decoder->image();
        ASSERT_EQ(image.size(), QSize(width, height)) << hasAlpha;
        EXPECT_EQ(image.pixel(width - 1, height - 1), qRgba(128, 128, 128, hasAlpha ? 128 : 255)) << hasAlpha;
    }
    // Past the bound the picture is refused before it is read, as soon as its header has come. The GIF's frame is
    // small, and its screen of 8000 by 8000 pixels is what the reader would draw it on.
    constexpr int side = 5793;
    static_assert(qint64(side) * side > ImageDecoder::maxPixels);
    const QByteArray giants[] = {
        halfGreyPng16(side, side, false, false),
        QByteArray::fromHex("474946383961 401f 401f 800000 ff0000 0000ff 2c 0000 0000 0a00 0a00 00 02024c01003b"),
    };
    for (const QByteArray& giant : giants) {
        const auto decoder = ImageDecoder::create(giant);
        ASSERT_TRUE(decoder);
        decoder->decode(giant, false);
        EXPECT_TRUE(decoder->size().isEmpty()) << giant.first(3).data();
        decoder->decode(giant, true);
        EXPECT_TRUE(decoder->image().isNull()) << giant.first(3).data();
        EXPECT_TRUE(decoder->size().isEmpty()) << giant.first(3).data();
    }
}

TEST(CachedImage, TextThatBeginsLikeAPictureIsNotReadAgainForEveryChunk)
{
    // A comment that does not end keeps the header of a bitmap from being read. Every look at the bytes makes a
    // reader for them, so the allocations count the looks.
    constexpr int chunks = 256;
    QByteArray text = "P1\n# "_ba + QByteArray(4096, 'a');
    ImageDecoder::create(text); // The first reader also sets up what all readers share.
    const int allocationsPerLook = allocationsOf([&] { ImageDecoder::create(text); });
    ASSERT_GT(allocationsPerLook, 0);
    const Ref image = freeImage();
    const int allocations = allocationsOf([&] {
        for (int chunk = 0; chunk < chunks; ++chunk) {
            text += QByteArray(4096, 'a');
            image->data(text, false);
        }
    });
    EXPECT_LT(allocations / allocationsPerLook, chunks / 10);
    image->data(text, true);
    EXPECT_TRUE(image->isErrorImage());

    // A header that tells its format only past the first bytes is still read as soon as it has come.
    QByteArray gimpPpm = encodeImage(patternImage(60, 40), "ppm");
    gimpPpm.insert(gimpPpm.indexOf('\n') + 1, "# CREATOR: GIMP PNM Filter Version 1.1\n");
    QByteArray longPgm = encodeImage(patternImage(60, 40), "pgm");
    longPgm.insert(longPgm.indexOf('\n') + 1, "# " + QByteArray(2000, 'a') + "\n");
    const struct {
        QByteArray bytes;
        const char* lastHeaderLine;
    } cases[]
        = { { encodeImage(patternImage(60, 40), "xbm"), "#define _height" }, { gimpPpm, "255" }, { longPgm, "255" } };
    for (const auto& [bytes, lastHeaderLine] : cases) {
        const Ref picture = freeImage();
        const qsizetype headerEnd = bytes.indexOf('\n', bytes.indexOf(lastHeaderLine)) + 1;
        for (qsizetype end = 1; end <= headerEnd; ++end)
            picture->data(bytes.left(end), false);
        runEventLoopTurn();
        EXPECT_EQ(picture->pixmap_size(), QSize(60, 40)) << bytes.left(2).toStdString();
        picture->data(bytes, true);
        EXPECT_FALSE(picture->isErrorImage()) << bytes.left(2).toStdString();
    }
}

TEST(CachedImage, TilesOverTheColourThatIsAskedFor)
{
    const Ref image = freeImage();
    image->data(plainImage(4, 3, Qt::transparent), true);
    EXPECT_TRUE(image->isTransparent());
    EXPECT_EQ(image->tiled_pixmap(QColor()).size(), QSize(4, 3));
    EXPECT_EQ(image->tiled_pixmap(Qt::red).size(), QSize(36, 33));
    EXPECT_EQ(image->tiled_pixmap(Qt::blue).toImage().pixelColor(35, 32).name(), "#0000ff");

    // Repeated to 33 rows, a picture a million pixels wide and one high would take a tile 33 times its size.
    const Ref thin = freeImage();
    thin->data(plainImage(1'100'000, 1, Qt::green, "bmp"), true);
    EXPECT_EQ(thin->tiled_pixmap(Qt::red).size(), QSize(1'100'000, 1));
    // Such a picture with transparent pixels is its own tile too, and the colour shows through it.
    const Ref tall = freeImage();
    tall->data(plainImage(20, 900'000, Qt::transparent), true);
    const QPixmap tiles = tall->tiled_pixmap(Qt::red);
    EXPECT_EQ(tiles.size(), QSize(20, 900'000));
    EXPECT_EQ(tiles.toImage().pixelColor(19, 899'999).name(), "#ff0000");
}

TEST(CachedImage, ClientsMayLeaveAndDropTheImageWhileTheyAreTold)
{
    CachedImage* image = nullptr;
    Watcher again, leaving, removed;
    {
        const Ref holder = freeImage();
        image = holder;
        for (Watcher* watcher : { &again, &leaving, &removed })
            image->ref(watcher);
    }
    again.onCall = [&](bool* callAgain) {
        if (std::exchange(*callAgain, true))
            image->deref(&again);
    };
    leaving.onCall = [&](bool*) {
        image->deref(&leaving);
        image->deref(&removed);
    };
    image->data(plainImage(1, 1, Qt::red), true);
    EXPECT_EQ(
        (QList { again.colors.size(), leaving.colors.size(), removed.colors.size() }), (QList<qsizetype> { 2, 1, 0 }));
}

TEST(CachedImage, AnAnimationLoopsUntilAClientFreezesIt)
{
    const Ref image = freeImage();
    Watcher watcher;
    watcher.onCall = [&](bool*) {
        image->framePainted();
        image->setShowAnimations(watcher.colors.size() < 4);
    };
    image->ref(&watcher);
    image->data(blinkingGif, true);
    // While it plays, the data that it plays from counts in its size; frozen, only its pixels do.
    EXPECT_EQ(image->size(), 1 * 1 * 2 + blinkingGif.size());
    ASSERT_TRUE(waitUntil([&] { return !image->isAnimated(); }));
    EXPECT_EQ(watcher.colors.join(u' '), "#ff0000 #0000ff #ff0000 #0000ff");
    EXPECT_EQ(image->size(), 1 * 1 * 2);
    image->deref(&watcher);

    const Ref arriving = freeImage();
    arriving->data(blinkingGif.left(40), false);
    arriving->setShowAnimations(false);
    arriving->data(blinkingGif, true);
    EXPECT_FALSE(arriving->isAnimated());
}

// The one that is drawn keeps the time: the other, which nobody draws, scrolled away or hidden, waits at the frame it
// showed until it is drawn again.
TEST(CachedImage, AnAnimationGoesOnOnlyFromAFrameThatWasDrawn)
{
    const Ref drawn = freeImage();
    const Ref unseen = freeImage();
    Watcher drawnWatcher;
    Watcher unseenWatcher;
    drawnWatcher.onCall = [&](bool*) { drawn->framePainted(); };
    drawn->ref(&drawnWatcher);
    unseen->ref(&unseenWatcher);
    drawn->data(blinkingGif, true);
    unseen->data(blinkingGif, true);
    ASSERT_TRUE(waitUntil([&] { return drawnWatcher.colors.size() >= 6; }));
    EXPECT_EQ(unseenWatcher.colors.join(u' '), "#ff0000");

    unseen->framePainted();
    ASSERT_TRUE(waitUntil([&] { return unseenWatcher.colors.size() >= 2; }));
    EXPECT_EQ(unseenWatcher.colors.join(u' '), "#ff0000 #0000ff");
    // Drawn once more after a frame ended, it goes on from there.
    ASSERT_TRUE(waitUntil([&] { return drawnWatcher.colors.size() >= 10; }));
    EXPECT_EQ(unseenWatcher.colors.size(), 2);
    unseen->framePainted();
    ASSERT_TRUE(waitUntil([&] { return unseenWatcher.colors.size() >= 3; }));
    unseen->deref(&unseenWatcher);

    // A frame of which nothing shows waits too, until its place is painted: a page of animated spacers that nobody
    // sees, in a view out of sight or a page left for another, costs nothing.
    QByteArray blinking = blinkingGif;
    blinking[41] = 1; // The first frame's only colour is transparent.
    const Ref spacer = freeImage();
    Watcher spacerWatcher;
    spacer->ref(&spacerWatcher);
    spacer->data(blinking, true);
    EXPECT_TRUE(spacer->isTransparent());
    qsizetype drawnFrames = drawnWatcher.colors.size();
    ASSERT_TRUE(waitUntil([&] { return drawnWatcher.colors.size() >= drawnFrames + 4; }));
    EXPECT_EQ(spacerWatcher.colors.size(), 1);
    spacer->framePainted();
    ASSERT_TRUE(waitUntil([&] { return spacerWatcher.colors.size() >= 2; }));
    drawnFrames = drawnWatcher.colors.size();
    ASSERT_TRUE(waitUntil([&] { return drawnWatcher.colors.size() >= drawnFrames + 4; }));
    EXPECT_EQ(spacerWatcher.colors.size(), 2);
    EXPECT_FALSE(spacer->isTransparent());
    spacer->deref(&spacerWatcher);
    drawn->deref(&drawnWatcher);
}

// Each frame covers the whole screen of the picture, however small the part that it changes: the frames of a dot on a
// screen larger than an ordinary banner's stay up longer than their delays ask, while a banner's screen keeps even the
// shortest delays.
TEST(Animation, KeepsTheFramesOfALargeScreenUpLonger)
{
    const struct {
        int width, height;
        quint16 delay; // In hundredths of a second.
        int milliseconds; // How long each frame stays.
    } cases[] = {
        { 1, 1, 5, 50 },
        { 800, 600, 2, 20 },
        { 1280, 720, 2, 38 },
        { 1280, 720, 10, 100 },
        { 3000, 3000, 0, 375 },
        { 4000, 4000, 2, 666 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        QByteArray gif = blinkingGif;
        qToLittleEndian(c.delay, gif.data() + 42);
        qToLittleEndian(c.delay, gif.data() + 65);
        qToLittleEndian<quint16>(c.width, gif.data() + 6);
        qToLittleEndian<quint16>(c.height, gif.data() + 8);
        QStringList shown;
        Animation animation(gif, [&](const QImage& frame) { shown.append(frame.pixelColor(0, 0).name()); });
        animation.play();
        EXPECT_EQ(animation.frameDelay(), c.milliseconds);
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
        EXPECT_EQ(shown.first(), "#0000ff");
        EXPECT_EQ(animation.frameDelay(), c.milliseconds);
    }
}

// Each frame shows what the frames before it drew and kept, and nothing where none has drawn; playing again starts
// afresh.
TEST(Animation, ShowsNothingWhereNoFrameHasDrawnOrKept)
{
    const struct {
        char firstFlags; // Of the first frame's graphic control: what becomes of its place after it.
        const char* second;
    } cases[] = {
        { 0x00, "#ffff0000 #ff0000ff" }, // No disposal given.
        { 0x04, "#ffff0000 #ff0000ff" }, // Kept.
        { 0x08, "#00000000 #ff0000ff" }, // Cleared; the reader paints the file's background colour, red.
        { 0x0C, "#00000000 #ff0000ff" }, // Given back as it was before.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.firstFlags));
        QByteArray gif = blinkingGif; // Red at the left of a screen of two pixels, and then blue at its right.
        qToLittleEndian<quint16>(2, gif.data() + 6);
        qToLittleEndian<quint16>(1, gif.data() + 70);
        gif[41] = c.firstFlags;
        QStringList shown;
        Animation animation(gif, [&](const QImage& frame) {
            shown.append(
                frame.pixelColor(0, 0).name(QColor::HexArgb) + " " + frame.pixelColor(1, 0).name(QColor::HexArgb));
        });
        animation.play();
        ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }));
        EXPECT_EQ(shown[0], c.second);
        EXPECT_EQ(shown[1], "#ffff0000 #00000000");
    }
}

// A place cleared is clear also where the next frame, drawn over it, has transparent pixels: the page shows through
// there, not the file's background colour.
TEST(Animation, ShowsThroughTheTransparentPixelsOfAFrameOverAClearedPlace)
{
    const QRect whole(0, 0, 2, 1);
    for (const int firstTransparent : { -1, 15 }) {
        SCOPED_TRACE(firstTransparent);
        const QByteArray gif = gifScreen(whole.size(), true)
            + gifFrame({ whole, false, false, firstTransparent, 2 }, [](int, int) { return 5; })
            + gifFrame({ whole, false, false, 9 }, [](int x, int) { return x ? 7 : 9; }) + ';';
        std::vector<QImage> shown;
        Animation animation(gif, [&](const QImage& frame) { shown.push_back(frame); });
        animation.play();
        // The animation begins with its first frame shown, and tells of the frames after it.
        ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
        EXPECT_EQ(qAlpha(shown[0].pixel(0, 0)), 0);
        EXPECT_EQ(shown[0].pixel(1, 0), qRgb(7 * 16, 255 - 7 * 11, 7 * 5 % 16 * 16));
    }
}

// The same with a table of all 256 colours, which leaves none over to be made transparent, whether the codes can name
// them all or not: a frame drawn with the last colour it can name clears its place, and the frame over it shows the
// page where it is transparent.
TEST(Animation, ShowsThroughAClearedPlaceOfAFrameWithAFullTable)
{
    QByteArray colours;
    for (int colour = 0; colour < 256; ++colour)
        colours += QByteArray(1, char(colour)) + char(255 - colour) + char(colour / 2);
    const auto colour = [](int index) { return qRgb(index, 255 - index, index / 2); };
    for (const int codeLength : { 8, 4 }) {
        for (const bool local : { false, true }) {
            SCOPED_TRACE(testing::Message() << codeLength << " " << local);
            const auto frame = [&](int transparent, int disposal, std::vector<uchar> pixels) {
                return "\x21\xF9\x04"_ba + char(disposal << 2 | (transparent >= 0)) + '\0' + '\0'
                    + char(std::max(transparent, 0)) + '\0' + ',' + littleEndianHalf(0) + littleEndianHalf(0)
                    + littleEndianHalf(2) + littleEndianHalf(1) + (local ? char(0x80 | 7) + colours : "\0"_ba)
                    + gifImageData(pixels, codeLength);
            };
            const uchar last = uchar((1 << codeLength) - 1);
            const QByteArray gif = "GIF89a" + littleEndianHalf(2) + littleEndianHalf(1)
                + (local ? "\0\3\0"_ba : char(0x80 | 7) + "\3\0"_ba + colours) + frame(-1, 1, { 1, 2 })
                + frame(-1, 2, { last, 5 }) + frame(9, 1, { 9, 3 }) + ';';
            std::vector<QImage> shown;
            Animation animation(gif, [&](const QImage& frame) { shown.push_back(frame); });
            animation.play();
            ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }));
            EXPECT_EQ(shown[0].pixel(0, 0), colour(last));
            EXPECT_EQ(shown[0].pixel(1, 0), colour(5));
            EXPECT_EQ(qAlpha(shown[1].pixel(0, 0)), 0);
            // Drawn in the background's colour, it is no background.
            EXPECT_EQ(shown[1].pixel(1, 0), colour(3));
        }
    }
}

// A later frame that passes the bottom of the screen shows its rows that lie within it in their order, interlaced or
// not, whatever part of it is cut off.
TEST(Animation, ShowsTheRowsOfALaterFramePastTheBottomInTheirOrder)
{
    const auto colour = [](int index) { return qRgb(index * 16, 255 - index * 11, index * 5 % 16 * 16); };
    for (const bool interlaced : { false, true }) {
        for (const auto& [left, top] : { std::pair(0, 1), std::pair(0, 4), std::pair(0, 6), std::pair(1, 3) }) {
            SCOPED_TRACE(testing::Message() << interlaced << " " << left << "," << top);
            const QByteArray gif = gifScreen(QSize(2, 8), true)
                + gifFrame({ QRect(0, 0, 2, 8), false, false, -1, 1 }, [](int, int) { return 0; })
                + gifFrame({ QRect(left, top, 2, 9), interlaced }, [](int x, int y) { return 1 + (y + x) % 15; }) + ';';
            std::vector<QImage> shown;
            Animation animation(gif, [&](const QImage& frame) { shown.push_back(frame); });
            animation.play();
            ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
            ASSERT_EQ(shown[0].size(), QSize(2, 8));
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 2; ++x)
                    EXPECT_EQ(shown[0].pixel(x, y), colour(y < top || x < left ? 0 : 1 + (y - top + x - left) % 15))
                        << x << "," << y;
            }
        }
    }
}

// Read on a screen grown to hold a later interlaced frame, an animation counts the grown screen towards the bound on
// what is drawn in a second: one of 800 by 1 whose frame reaches 900 rows down draws as much as 1.5 screens of 800 by
// 600, and turns that much more slowly.
TEST(Animation, ALaterFramePastTheBottomCountsTowardsTheBound)
{
    const QByteArray fast = "\x21\xF9\x04\0\x02\0\0\0"_ba;
    const QByteArray gif = gifScreen(QSize(800, 1), true) + fast
        + gifFrame({ QRect(0, 0, 800, 1) }, [](int, int) { return 1; }) + fast
        + gifFrame({ QRect(0, 0, 800, 900), true }, [](int, int) { return 2; }) + ';';
    Animation animation(gif, [](const QImage&) {});
    animation.play();
    EXPECT_EQ(animation.frameDelay(), 30);
}

// A graphic control speaks for the one frame after it: a frame without one has no transparent colour, whatever the
// frame before it had.
TEST(Animation, GivesAFrameWithoutControlNoTransparentColour)
{
    const QByteArray gif = gifScreen(QSize(2, 1), true) + gifFrame({ QRect(0, 0, 2, 1) }, [](int, int) { return 1; })
        + gifFrame({ QRect(0, 0, 2, 1), false, false, 5 }, [](int x, int) { return x ? 5 : 2; })
        + gifFrame({ QRect(0, 0, 2, 1) }, [](int x, int) { return x ? 3 : 5; }) + ';';
    std::vector<QImage> shown;
    Animation animation(gif, [&](const QImage& frame) { shown.push_back(frame); });
    animation.play();
    ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }));
    const auto colour = [](int index) { return qRgb(index * 16, 255 - index * 11, index * 5 % 16 * 16); };
    EXPECT_EQ(shown[0].pixel(1, 0), colour(1));
    EXPECT_EQ(shown[1].pixel(0, 0), colour(5));
}

// Screens that play at once share that bound by what they show in a second: two of 800 by 600 show their frames half as
// often as one alone, one that pauses, or waits for its frame to be drawn, leaves the other its own pace again, and one
// that turns slowly slows the other no more than it takes.
TEST(Animation, LargeScreensThatPlayAtOnceShareTheBound)
{
    QByteArray gif = blinkingGif;
    qToLittleEndian<quint16>(2, gif.data() + 42);
    qToLittleEndian<quint16>(2, gif.data() + 65);
    qToLittleEndian<quint16>(800, gif.data() + 6);
    qToLittleEndian<quint16>(600, gif.data() + 8);
    int firstFrames = 0;
    Animation first(gif, [&](const QImage&) { ++firstFrames; });
    const auto nextFrameOfFirst = [&] {
        const int before = firstFrames;
        return waitUntil([&] { return firstFrames > before; });
    };
    first.play();
    EXPECT_EQ(first.frameDelay(), 20);
    for (const bool drawn : { true, false }) {
        SCOPED_TRACE(drawn);
        int asked = 0;
        Animation second(
            gif, [](const QImage&) {}, [&] { return ++asked, drawn; });
        second.play();
        EXPECT_EQ(second.frameDelay(), 40);
        ASSERT_TRUE(nextFrameOfFirst());
        EXPECT_EQ(first.frameDelay(), 40);
        if (drawn)
            second.pause();
        else
            ASSERT_TRUE(waitUntil([&] { return asked > 0; }));
        ASSERT_TRUE(nextFrameOfFirst());
        EXPECT_EQ(first.frameDelay(), 20);
    }

    // A screen as large that turns every two seconds takes a hundredth of what the other one does.
    QByteArray slideshow = gif;
    qToLittleEndian<quint16>(200, slideshow.data() + 42);
    qToLittleEndian<quint16>(200, slideshow.data() + 65);
    Animation slow(slideshow, [](const QImage&) {});
    slow.play();
    EXPECT_EQ(slow.frameDelay(), 2020);
    ASSERT_TRUE(nextFrameOfFirst());
    EXPECT_EQ(first.frameDelay(), 20);
}

} // namespace
