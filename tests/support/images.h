// Image files for tests, made in memory.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace Test {

inline QByteArray encodeImage(const QImage& image, const char* format = "png", bool progressive = false)
{
    QBuffer buffer;
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return buffer.data();
}

inline QByteArray plainImage(int width, int height, const QColor& color, const char* format = "png")
{
    QImage image(width, height, color.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(color);
    return encodeImage(image, format);
}

// No two neighbouring rows or columns are alike, so a misplaced or coarse part shows.
inline QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 37, y * 23, x * y));
    }
    return image;
}

} // namespace Test
