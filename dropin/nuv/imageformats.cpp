#include "dropin/nuv/imageformats.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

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
    { "#define", "xbm", hasReadableSize },
    { "P1", "pbm", hasReadableSize },
    { "P2", "pgm", hasReadableSize },
    { "P3", "ppm", hasReadableSize },
    { "P4", "pbm", hasReadableSize },
    { "P5", "pgm", hasReadableSize },
    { "P6", "ppm", hasReadableSize },
};

} // namespace

QByteArray imageFormat(const QByteArray& firstBytes)
{
    for (const auto& [signature, format, confirm] : formats) {
        if (firstBytes.startsWith(signature) && (!confirm || confirm(firstBytes, format)))
            return format;
    }
    return {};
}

bool mayBeginImage(const QByteArray& firstBytes)
{
    return std::ranges::any_of(formats, [&](const auto& format) {
        const QByteArrayView signature(format.signature);
        return firstBytes.size() < signature.size() ? signature.startsWith(firstBytes)
                                                    : firstBytes.startsWith(signature);
    });
}

} // namespace Nuv
