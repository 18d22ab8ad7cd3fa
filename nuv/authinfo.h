// A request for credentials and its answer, as they travel between a protocol handler and the GUI process.
#pragma once

#include "vylcore/vurl.h"

#include <QString>

class QDataStream;

namespace Nuv {

struct AuthInfo {
    VURL url; // Its host and port are the key in the authorization cache.
    QString userName;
    QString password;
    QString prompt; // The password dialog does not show it.
    QString caption;
    QString comment; // Rich text, like its label: escape what a server has sent.
    QString commentLabel;
    QString realm;
    QString digestInfo; // Opaque; the cache keeps it with the credentials.
    bool extraFlagA = false;
    bool userReadOnly = false;
    bool dialogAccepted = false;
    bool extraFlagB = false;
};

QDataStream& operator<<(QDataStream& stream, const AuthInfo& info);
QDataStream& operator>>(QDataStream& stream, AuthInfo& info);

} // namespace Nuv
