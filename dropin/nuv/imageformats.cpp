#include "dropin/nuv/imageformats.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace Nuv {
namespace {

// A reader would want more bytes than the probe waits for; the length of the second header says enough.
bool hasBitmapHeader(const QByteArray& bytes, const char*)
{
    constexpr qsizetype lengthOffset = 14;
    constexpr quint32 knownLengths[] = { 12, 40, 52, 56, 64, 108, 124 };
    return bytes.size() >= lengthOffset + 4
        && std::ranges::count(knownLengths, qFromLittleEndian<quint32>(bytes.constData() + lengthOffset));
}

bool hasReadableSize(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return !reader.size().isEmpty();
}

constexpr QByteArrayView bitmapSignature = "#define";

constexpr struct {
    const char* signature;
    const char* format;
    bool (*confirm)(const QByteArray&, const char*) = nullptr; // For signatures that ordinary text can begin with.
} formats[] = {
    { "\x89PNG\r\n\x1A\n", "png" },
    { "\xFF\xD8\xFF", "jpeg" },
    { "GIF87a", "gif" },
    { "GIF89a", "gif" },
    { "/* XPM", "xpm" },
    { "BM", "bmp", hasBitmapHeader },
    { bitmapSignature.data(), "xbm", hasReadableSize },
    { "P1", "pbm", hasReadableSize },
    { "P2", "pgm", hasReadableSize },
    { "P3", "ppm", hasReadableSize },
    { "P4", "pbm", hasReadableSize },
    { "P5", "pgm", hasReadableSize },
    { "P6", "ppm", hasReadableSize },
};

// What follows the blank lines and C comments that an X bitmap may begin with, which its reader skips; nothing while
// a comment is still open.
std::optional<QByteArrayView> afterBitmapPreamble(QByteArrayView bytes)
{
    for (;;) {
        while (!bytes.isEmpty() && QChar::isSpace(uchar(bytes.front())))
            bytes = bytes.sliced(1);
        if (!bytes.startsWith("/*"))
            return bytes;
        const qsizetype end = bytes.indexOf("*/", 2);
        if (end < 0)
            return std::nullopt;
        bytes = bytes.sliced(end + 2);
    }
}

} // namespace

QByteArray imageFormat(const QByteArray& firstBytes)
{
    for (const auto& [signature, format, confirm] : formats) {
        if (firstBytes.startsWith(signature) && (!confirm || confirm(firstBytes, format)))
            return format;
    }
    const std::optional<QByteArrayView> rest = afterBitmapPreamble(firstBytes);
    if (rest && rest->size() < firstBytes.size() && rest->startsWith(bitmapSignature)
        && hasReadableSize(firstBytes, "xbm"))
        return "xbm";
    return {};
}

bool mayBeginImage(const QByteArray& firstBytes)
{
    // The reader of X bitmaps looks for the two lines of their size no further into the file than this.
    constexpr qsizetype bitmapHeaderLimit = 4096;
    if (firstBytes.size() < bitmapHeaderLimit) {
        const std::optional<QByteArrayView> rest = afterBitmapPreamble(firstBytes);
        if (!rest || bitmapSignature.startsWith(*rest) || (rest->startsWith(bitmapSignature) && rest->count('\n') < 2))
            return true;
    }
    if (firstBytes.size() >= imageSignatureLength)
        return false;
    return std::ranges::any_of(formats, [&](const auto& format) {
        const QByteArrayView signature(format.signature);
        return firstBytes.size() < signature.size() ? signature.startsWith(firstBytes)
                                                    : firstBytes.startsWith(signature);
    });
}

} // namespace Nuv
