// The description of a file as a list of typed fields.
#pragma once

#include <QList>
#include <QString>

class QDataStream;

namespace Nuv {

struct UDSAtom {
    // The two lowest bits of a field code say which of the values is used.
    enum Field : quint32 {
        HasString = 1,
        HasNumber = 2,
        Size = 8 | HasNumber,
        Name = 64 | HasString,
        Access = 128 | HasNumber,
        FileType = 2048 | HasNumber,
    };

    quint32 field = 0;
    QString string = {};
    qint64 number = 0;

    bool operator==(const UDSAtom&) const = default;
};

using UDSEntry = QList<UDSAtom>;
using UDSEntryList = QList<UDSEntry>;

QDataStream& operator<<(QDataStream& stream, const UDSAtom& atom);
QDataStream& operator>>(QDataStream& stream, UDSAtom& atom);

} // namespace Nuv
