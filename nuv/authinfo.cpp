/*
 * Writes an AuthInfo to a stream and reads it back as a bare run of its fields. Nothing in the
 * stream names a field, so both operators must list the same ones in the same order, and change
 * together.
 */
#include "nuv/authinfo.h"

#include <QDataStream>

namespace Nuv {

QDataStream& operator<<(QDataStream& stream, const AuthInfo& info)
{
    stream << info.url << info.userName << info.password << info.prompt << info.caption;
    stream << info.comment << info.commentLabel << info.realm << info.digestInfo;
    return stream << info.extraFlagA << info.userReadOnly << info.dialogAccepted << info.extraFlagB;
}

QDataStream& operator>>(QDataStream& stream, AuthInfo& info)
{
    stream >> info.url >> info.userName >> info.password >> info.prompt >> info.caption;
    stream >> info.comment >> info.commentLabel >> info.realm >> info.digestInfo;
    return stream >> info.extraFlagA >> info.userReadOnly >> info.dialogAccepted >> info.extraFlagB;
}

} // namespace Nuv
