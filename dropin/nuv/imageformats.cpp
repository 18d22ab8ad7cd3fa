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

// Whether the bytes begin a portable bitmap, grey map or pixmap whose size, after comments, has not come in full yet.
bool netpbmSizeMayFollow(QByteArrayView bytes)
{
    if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6' || !QChar::isSpace(uchar(bytes[2])))
        return false;
    int numbers = bytes[1] == '1' || bytes[1] == '4' ? 2 : 3;
    bytes = bytes.sliced(3);
    while (!bytes.isEmpty()) {
        const char c = bytes.front();
        if (c == '#') {
            const qsizetype end = bytes.indexOf('\n');
            if (end < 0)
                return true;
            bytes = bytes.sliced(end + 1);
        } else if (QChar::isSpace(uchar(c))) {
            bytes = bytes.sliced(1);
        } else if (c >= '0' && c <= '9') {
            while (!bytes.isEmpty() && bytes.front() >= '0' && bytes.front() <= '9')
                bytes = bytes.sliced(1);
            // The last number may still grow while nothing follows it.
            if (--numbers == 0 && !bytes.isEmpty())
                return false;
        } else {
            return false;
        }
    }
    return true;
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
    // The reader of X bitmaps looks for the two lines of their size no further into the file than this; comments may
    // push the size of a portable map as far, and the probe waits no longer for either.
    constexpr qsizetype headerLimit = 4096;
    if (firstBytes.size() < headerLimit) {
        const std::optional<QByteArrayView> rest = afterBitmapPreamble(firstBytes);
        if (netpbmSizeMayFollow(firstBytes) || !rest || bitmapSignature.startsWith(*rest)
            || (rest->startsWith(bitmapSignature) && rest->count('\n') < 2))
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
