// The image formats that the browser shows. The MIME probe and the image loader both decide by this one list.
#pragma once

#include <QByteArray>

namespace Nuv {

// Enough of a file to tell its format.
inline constexpr qsizetype imageSignatureLength = 32;

// The format's name for QImageReader, or empty when the bytes do not begin such an image.
QByteArray imageFormat(const QByteArray& firstBytes);

// Whether more bytes could still make the first ones an image: true while they are shorter than enough to tell and
// agree with a format's signature, or while an X bitmap's size may still follow within the length its reader looks at.
bool mayBeginImage(const QByteArray& firstBytes);

} // namespace Nuv
