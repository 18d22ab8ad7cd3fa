// The caller's side of IPC. A call names a service object in the GUI process and one of its functions; a slave reaches
// it over its IPC pipes, code in the GUI process directly. Arguments and replies are written as in datastream.h.
#pragma once

#include <QByteArray>

namespace Nuv {
class Connection;
}

class RalkClientTransaction;

class RalkClient {
public:
    // Only `application` selects the service. Both return false if the pipe fails or, within the GUI process, if the
    // function was not handled. In a slave, an unhandled call succeeds with an empty reply type.
    bool send(const QByteArray& application, const QByteArray& object, const QByteArray& function,
        const QByteArray& data) const;
    bool call(const QByteArray& application, const QByteArray& object, const QByteArray& function,
        const QByteArray& data, QByteArray& replyType, QByteArray& replyData) const;

    // For a service that answers later; see RalkDispatcher.
    RalkClientTransaction* beginTransaction() const;
    void endTransaction(
        RalkClientTransaction* transaction, const QByteArray& replyType, const QByteArray& replyData) const;

    // A slave's end of its IPC pipes, not owned. Null in the GUI process.
    static Nuv::Connection* globalConnection();
    static void setGlobalConnection(Nuv::Connection* connection);

    // There is no broker to attach to or register with.
    QByteArray appId() const { return "wand-embed"; }
    bool attach() const { return true; }
    bool isApplicationRegistered(const QByteArray& /*appId*/) const { return true; }
    QByteArray registerAs(const QByteArray& /*appId*/, bool /*addPid*/ = true) const { return {}; }
};

// Removes all white space, except for one blank between two words: "f( long  int )" becomes "f(long int)".
QByteArray normalizeFunctionSignature(const QByteArray& signature);
