/*
 * Pins each VDataStream to one Qt serialization version, so that both ends agree on the format,
 * and reads and writes zero-terminated 8-bit text.
 */
#include "vylcore/datastream.h"

namespace {

constexpr QDataStream::Version streamVersion = QDataStream::Qt_2_1;

} // namespace

VDataStream::VDataStream(const QByteArray& bytes)
    : QDataStream(bytes)
{
    setVersion(streamVersion);
}

VDataStream::VDataStream(QByteArray* bytes, OpenMode mode)
    : QDataStream(bytes, mode)
{
    setVersion(streamVersion);
}

VDataStream::VDataStream(QIODevice* device)
    : QDataStream(device)
{
    setVersion(streamVersion);
}

QDataStream& operator<<(QDataStream& stream, const CString& string)
{
    if (string.text.isNull())
        return stream << quint32(0);
    // "abc" travels as the length 4 and four bytes; empty but non-null text has the length 1.
    return stream << string.text + '\0';
}

QDataStream& operator>>(QDataStream& stream, CString& string)
{
    string.text = readCString(stream);
    return stream;
}

QByteArray readCString(QDataStream& stream)
{
    QByteArray text;
    stream >> text;
    // Length 0 carries no terminator to chop off.
    if (text.isEmpty())
        return {};
    text.chop(1);
    return text;
}
