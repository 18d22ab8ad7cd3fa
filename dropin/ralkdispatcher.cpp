/*
 * Carries calls from the slaves' pipes to the registered service objects and the answers back. A
 * notification on a descriptor reaches slotDispatch(), which reads one frame and passes it through
 * serve() and deliver() to the object. The reply leaves as soon as the service returns, unless the
 * service called beginTransaction(); then endTransaction() sends it later. m_currentCall links
 * these steps: it points at the call on serve()'s stack, and is null during a direct call. Pending
 * calls and transactions hold weak references, so a slave may go while its call is open.
 */
#include "dropin/ralkdispatcher.h"

#include "dropin/connection.h"
#include "dropin/ralkobject.h"
#include "dropin/ralkprotocol.h"
#include "vylcore/datastream.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

// An attached slave. Whatever may outlast it refers to it weakly.
class RalkDispatcher::Client {
public:
    Client(Nuv::Connection* connection, const QObject* owner)
        : connection(connection)
        , owner(owner)
    {
    }

    ~Client()
    {
        // Fetched first, so that it does not depend on what close() leaves in the connection; -1
        // means there is nothing to close.
        const int inputFd = connection->fd_from();
        connection->close();
        if (inputFd != -1)
            ::close(inputFd);
    }

    const std::unique_ptr<Nuv::Connection> connection;
    // Compared by address and not dereferenced, because it is already being destroyed when
    // slotDisconnectClient() looks for it.
    const QObject* const owner;
};

class RalkClientTransaction {
public:
    std::weak_ptr<RalkDispatcher::Client> client;
};

RalkDispatcher::RalkDispatcher() = default;
RalkDispatcher::~RalkDispatcher() = default;

RalkDispatcher* RalkDispatcher::self()
{
    // Never deleted, so a service object destroyed at program exit can still unregister.
    static auto* const dispatcher = new RalkDispatcher;
    return dispatcher;
}

void RalkDispatcher::addClient(Nuv::Connection* connection, QObject* owner)
{
    const auto isSame
        = [&](const auto& known) { return known->connection.get() == connection || known->owner == owner; };
    if (std::ranges::any_of(m_clients, isSame))
        return;

    m_clients.push_back(std::make_shared<Client>(connection, owner));
    connect(owner, &QObject::destroyed, this, &RalkDispatcher::slotDisconnectClient);
    // The handler keeps the descriptor, not a pointer to the client, which may be gone by the next
    // notification.
    connection->connect(this, [this, descriptor = connection->fd_from()] { slotDispatch(descriptor); });
}

void RalkDispatcher::slotDisconnectClient()
{
    disconnectClient(sender());
}

void RalkDispatcher::disconnectClient(const QObject* owner)
{
    std::erase_if(m_clients, [owner](const auto& client) { return client->owner == owner; });
}

void RalkDispatcher::drainAndDisconnectClient(const QObject* owner)
{
    if (const std::shared_ptr<Client> client = clientOf(owner)) {
        // Not delivered from here: a service may open a dialog, and our caller is in the middle of ending a slave.
        for (const Nuv::Task& frame : client->connection->readRemaining()) {
            // A call is dropped, as its slave will not be there for the reply. Other frames are
            // copied into the lambda and served without a client, which is detached before the
            // event loop runs them.
            if (frame.command != Ralk::callCommand)
                QTimer::singleShot(0, this, [this, frame] { serve(frame, {}); });
        }
    }
    disconnectClient(owner);
}

void RalkDispatcher::serveArrived(const QObject* owner)
{
    // This reference keeps the connection alive through the loop, even if a service disconnects
    // the slave meanwhile.
    if (const std::shared_ptr<Client> client = clientOf(owner)) {
        for (const Nuv::Task& frame : client->connection->readRemaining())
            serve(frame, client);
    }
}

std::shared_ptr<RalkDispatcher::Client> RalkDispatcher::clientOf(const QObject* owner) const
{
    const auto found = std::ranges::find_if(m_clients, [owner](const auto& client) { return client->owner == owner; });
    return found == m_clients.end() ? nullptr : *found;
}

void RalkDispatcher::slotDispatch(int descriptor)
{
    const auto found = std::ranges::find_if(
        m_clients, [descriptor](const auto& client) { return client->connection->fd_from() == descriptor; });
    if (found == m_clients.end())
        return;
    Nuv::Task frame;
    switch ((*found)->connection->readArrived(&frame.command, frame.data)) {
    case Nuv::Connection::Arrival::Frame:
        // A nested event loop in the service may change m_clients and invalidate the iterator, so
        // it is not used after this.
        serve(frame, std::weak_ptr(*found));
        break;
    case Nuv::Connection::Arrival::Incomplete:
        break;
    case Nuv::Connection::Arrival::Failed:
        disconnectClient((*found)->owner);
        break;
    }
}

void RalkDispatcher::serve(const Nuv::Task& frame, const std::weak_ptr<Client>& client)
{
    const bool awaitsReply = frame.command == Ralk::callCommand;
    PendingCall call { client };
    QByteArray replyType;
    QByteArray replyData;

    CString application;
    CString object;
    CString function;
    QByteArray data;
    if (unpack(frame.data, application, object, function, data))
        deliver(awaitsReply ? &call : nullptr, application.text, function.text, data, replyType, replyData);

    // A call that cannot be unpacked, or that no object handles, is answered too, with whatever
    // the reply holds, usually nothing; otherwise the slave would wait in vain.
    if (awaitsReply && !call.deferred)
        reply(client, replyType, replyData);
}

bool RalkDispatcher::process(const QByteArray& objId, const QByteArray& function, const QByteArray& data,
    QByteArray& replyType, QByteArray& replyData)
{
    // The null call also hides a slave's call further up the stack, so the service cannot hold
    // back that reply by mistake.
    return deliver(nullptr, objId, function, data, replyType, replyData);
}

bool RalkDispatcher::deliver(PendingCall* call, const QByteArray& objId, const QByteArray& function,
    const QByteArray& data, QByteArray& replyType, QByteArray& replyData)
{
    // Restored on return: if call B is served in a nested event loop during call A, A is current
    // again afterwards.
    const QScopedValueRollback current(m_currentCall, call);
    RalkObject* object = m_objects.value(objId);
    return object && object->process(function, data, replyType, replyData);
}

void RalkDispatcher::reply(
    const std::weak_ptr<Client>& client, const QByteArray& replyType, const QByteArray& replyData)
{
    if (const std::shared_ptr<Client> attached = client.lock())
        attached->connection->send(Ralk::replyCommand, pack(CString { replyType }, replyData));
}

RalkClientTransaction* RalkDispatcher::beginTransaction()
{
    if (!m_currentCall)
        return nullptr;
    // A call gets one reply, so it can be held back just once.
    if (m_currentCall->deferred)
        qFatal("ASSERT: \"!m_transactionAdded\" in dropin/ralkdispatcher");
    m_currentCall->deferred = true;
    // The client is copied because the pending call lies on serve()'s stack and ends with it.
    m_transactions.push_back(std::make_unique<RalkClientTransaction>(RalkClientTransaction { m_currentCall->client }));
    return m_transactions.back().get();
}

void RalkDispatcher::endTransaction(
    RalkClientTransaction* transaction, const QByteArray& replyType, const QByteArray& replyData)
{
    // Searched by address before it is used, so ending a transaction twice aborts here unless its
    // address has been reused.
    const auto found = std::ranges::find(m_transactions, transaction, &std::unique_ptr<RalkClientTransaction>::get);
    if (found == m_transactions.end())
        qFatal("ASSERT: \"m_transactions.findRef( transaction ) != -1\" in dropin/ralkdispatcher");
    reply(transaction->client, replyType, replyData);
    m_transactions.erase(found);
}

void RalkDispatcher::registerObject(RalkObject* object)
{
    m_objects.insert(object->objId(), object);
}

void RalkDispatcher::unregisterObject(RalkObject* object)
{
    // Removes this object's own entry; another object registered under the same id stays
    // reachable.
    m_objects.remove(object->objId(), object);
}
