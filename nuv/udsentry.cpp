/*
 * Streams one atom of a file description: the field code first, then at most one value, which the
 * code's low bits select for writer and reader alike.
 */
#include "nuv/udsentry.h"

#include "nuv/slaveprotocol.h"

#include <QDataStream>

namespace Nuv {

QDataStream& operator<<(QDataStream& stream, const UDSAtom& atom)
{
    stream << atom.field;
    if (atom.field & UDSAtom::HasNumber)
        stream << toWireLong(atom.number);
    else if (atom.field & UDSAtom::HasString)
        stream << atom.string;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, UDSAtom& atom)
{
    // Values that were not sent must not survive from an earlier atom.
    atom = {};
    stream >> atom.field;
    if (atom.field & UDSAtom::HasNumber) {
        qint32 number = 0;
        stream >> number;
        atom.number = number;
    } else if (atom.field & UDSAtom::HasString) {
        stream >> atom.string;
    }
    return stream;
}

} // namespace Nuv
