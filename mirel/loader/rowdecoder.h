// Draws a PNG, or the frames of a GIF, while its bytes arrive, so that what has come is shown before the rest.
// The picture that the data ends with is read again in one piece: this one only stands for it until then.
#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

namespace mirel {

class RowDecoder {
public:
    // The rows drawn, from `first` up to `end`. Those drawn from the top always join, each step adding to them.
    struct Rows {
        int first = 0;
        int end = 0;
    };

    // Null for a format that it cannot draw. The colours of a PNG are raised to `gammaExponent`.
    static std::unique_ptr<RowDecoder> create(const QByteArray& format, double gammaExponent);
    virtual ~RowDecoder() = default;

    // Draws what the bytes that came since the last call hold into `image`, which it makes, transparent, once it
    // knows the size; it must be `size`. False once it draws no more: the picture has ended, or its bytes cannot be
    // read or are not of that size. Every byte is looked at once however the data is cut.
    virtual bool decode(const QByteArray& allBytesSoFar, QSize size, QImage& image, Rows& drawn) = 0;
    // The frames of an animation after its first are not drawn.
    virtual void stopAfterFirstFrame() {}
};

} // namespace mirel
