// Decodes one image from bytes that arrive in pieces.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <utility>

namespace mirel {

class ImageDecoder {
public:
    // Of a decoded picture. A format that can decode smaller does so to stay within it, or within the page's bound.
    static constexpr qint64 maxPixels = 32 * 1024 * 1024;

    // Null when the bytes do not begin an image that the browser shows.
    static std::unique_ptr<ImageDecoder> create(const QByteArray& firstBytes);
    virtual ~ImageDecoder() = default;

    // Each call passes the bytes of the previous one, and those that have arrived since. After an error the decoder
    // keeps what it has and ignores the rest.
    virtual void decode(const QByteArray& allBytesSoFar, bool eof) = 0;
    // No data has come for a while: what has arrived is shown even where more is awaited before the next step.
    virtual void dataPaused() {}
    // The frames of an animation after its first are not drawn while its data arrives.
    virtual void freezeFrames() {}
    // Whether the complete bytes hold more than one frame.
    virtual bool isAnimated() const { return false; }

    QSize size() const { return m_size; } // Empty until the header is read, and for an image that is too large.
    // That of image(), which is smaller than size() for a picture decoded at a reduced scale.
    QSize decodedSize() const { return m_decodedSize; }
    const QImage& image() const { return m_image; }
    // The decoded rows, in image().
    QRect validRect() const { return m_validRect; }
    // What has been drawn since the last call, in image().
    QRect takeChangedRect() { return std::exchange(m_changedRect, {}); }
    // Asked about each size before it is taken; false refuses the image as one too large.
    void setSizeCheck(std::function<bool(QSize)> check) { m_sizeCheck = std::move(check); }

protected:
    // False when the size is refused.
    bool setSize(const QSize& size);
    // For a format that can decode at 1/2, 1/4 and 1/8 of the size, down to 1/`maxDenominator`: the denominator of the
    // largest scale whose pixels are allowed, or 0 when none is. A scaled side is rounded up.
    int setScaledSize(const QSize& size, int maxDenominator);
    void rowsDecoded(int firstRow, int count);
    // Drops what was drawn while the data arrived, before the picture is read again whole.
    void clearDecoded();

    QImage m_image;

private:
    std::function<bool(QSize)> m_sizeCheck;
    QSize m_size { 0, 0 };
    QSize m_decodedSize { 0, 0 };
    QRect m_validRect;
    QRect m_changedRect;
};

} // namespace mirel
