// The GUI process's side of IPC: it reads calls from the slaves' pipes, hands them to the service objects and writes
// the replies back. A service may run a nested event loop, or hold its reply back in a transaction.
#pragma once

#include <QByteArray>
#include <QMultiHash>
#include <QObject>

#include <memory>
#include <vector>

namespace Nuv {
class Connection;
struct Task;
} // namespace Nuv

class RalkClientTransaction;
class RalkObject;

class RalkDispatcher : public QObject {
    Q_OBJECT

public:
    static RalkDispatcher* self();

    // Serves a slave's connection until its owner is destroyed or a read fails; then deletes the connection and closes
    // both descriptors. If the connection or the owner is attached already, nothing happens and nothing is taken over.
    void addClient(Nuv::Connection* connection, QObject* owner);
    void disconnectClient(const QObject* owner);
    // Like disconnectClient(), but the one-way messages still in the pipe are delivered, from the event loop.
    void drainAndDisconnectClient(const QObject* owner);
    // Serves at once the messages of a slave that are in the pipe already, so that what it told the services before it
    // reported a result counts for whatever that result starts.
    void serveArrived(const QObject* owner);

    // A direct call. Returns false if there is no such object or it does not handle the function.
    bool process(const QByteArray& objId, const QByteArray& function, const QByteArray& data, QByteArray& replyType,
        QByteArray& replyData);

    // Holds back the reply to the call being served. Returns null when no slave waits for one, as in a direct call:
    // the service must then answer at once.
    RalkClientTransaction* beginTransaction();
    // Sends the reply, unless the slave has gone, and frees the transaction.
    void endTransaction(RalkClientTransaction* transaction, const QByteArray& replyType, const QByteArray& replyData);

    void registerObject(RalkObject* object);
    void unregisterObject(RalkObject* object);

private Q_SLOTS:
    void slotDisconnectClient();
    void slotDispatch(int descriptor);

private:
    friend class RalkClientTransaction;
    class Client;

    // A slave's call that has yet to be answered.
    struct PendingCall {
        std::weak_ptr<Client> client;
        bool deferred = false;
    };

    RalkDispatcher();
    ~RalkDispatcher() override;

    std::shared_ptr<Client> clientOf(const QObject* owner) const;
    void serve(const Nuv::Task& frame, const std::weak_ptr<Client>& client);
    bool deliver(PendingCall* call, const QByteArray& objId, const QByteArray& function, const QByteArray& data,
        QByteArray& replyType, QByteArray& replyData);
    static void reply(const std::weak_ptr<Client>& client, const QByteArray& replyType, const QByteArray& replyData);

    std::vector<std::shared_ptr<Client>> m_clients;
    std::vector<std::unique_ptr<RalkClientTransaction>> m_transactions;
    QMultiHash<QByteArray, RalkObject*> m_objects;
    PendingCall* m_currentCall = nullptr;
};
