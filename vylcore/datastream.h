// The one binary form used on pipes and in saved states. Make every data stream as a VDataStream, or go through
// pack() and unpack(). Give integers explicit widths, and wrap 8-bit text in a CString.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

class VDataStream : public QDataStream {
public:
    // Reads from the bytes.
    explicit VDataStream(const QByteArray& bytes);
    // Writes to the bytes.
    explicit VDataStream(QByteArray* bytes, OpenMode mode = WriteOnly);
    explicit VDataStream(QIODevice* device);
};

// 8-bit text. Unlike a plain QByteArray it travels with a terminating zero, which its length counts; null text is
// the length 0 alone.
struct CString {
    QByteArray text;
};

QDataStream& operator<<(QDataStream& stream, const CString& string);
QDataStream& operator>>(QDataStream& stream, CString& string);
QByteArray readCString(QDataStream& stream);

template<typename... Values>
QByteArray pack(const Values&... values)
{
    QByteArray bytes;
    VDataStream stream(&bytes);
    ((stream << values), ...);
    return bytes;
}

// Returns false if the bytes end early or are corrupt.
template<typename... Values>
bool unpack(const QByteArray& bytes, Values&... values)
{
    VDataStream stream(bytes);
    ((stream >> values), ...);
    return stream.status() == QDataStream::Ok;
}
