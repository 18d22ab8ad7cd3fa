// The image formats that the browser shows. The MIME probe and the image loader both decide by this one list.
#pragma once

#include <QByteArray>

namespace Nuv {

// Enough of a file to tell its format.
inline constexpr qsizetype imageSignatureLength = 32;

// The format's name for QImageReader, or empty when the bytes do not begin such an image.
QByteArray imageFormat(const QByteArray& firstBytes);

} // namespace Nuv
