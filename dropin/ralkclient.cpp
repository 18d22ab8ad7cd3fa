#include "dropin/ralkclient.h"

#include "dropin/connection.h"
#include "dropin/ralkdispatcher.h"
#include "dropin/ralkprotocol.h"
#include "vylcore/datastream.h"

namespace {

Nuv::Connection* s_connection = nullptr;

bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool sendCallPacket(int command, const QByteArray& application, const QByteArray& object, const QByteArray& function,
    const QByteArray& data)
{
    const QByteArray signature = normalizeFunctionSignature(function);
    return s_connection->sendnow(
        command, pack(CString { application }, CString { object }, CString { signature }, data));
}

bool receiveReplyPacket(QByteArray& replyType, QByteArray& replyData)
{
    int command = 0;
    QByteArray packet;
    CString type;
    QByteArray data;
    if (s_connection->read(&command, packet) == -1 || !unpack(packet, type, data))
        return false;
    replyType = type.text;
    replyData = data;
    return true;
}

} // namespace

bool RalkClient::send(
    const QByteArray& application, const QByteArray& object, const QByteArray& function, const QByteArray& data) const
{
    if (s_connection)
        return sendCallPacket(Ralk::sendCommand, application, object, function, data);
    QByteArray replyType;
    QByteArray replyData;
    return call(application, object, function, data, replyType, replyData);
}

bool RalkClient::call(const QByteArray& application, const QByteArray& object, const QByteArray& function,
    const QByteArray& data, QByteArray& replyType, QByteArray& replyData) const
{
    if (s_connection) {
        return sendCallPacket(Ralk::callCommand, application, object, function, data)
            && receiveReplyPacket(replyType, replyData);
    }
    return RalkDispatcher::self()->process(
        application, normalizeFunctionSignature(function), data, replyType, replyData);
}

RalkClientTransaction* RalkClient::beginTransaction() const
{
    return RalkDispatcher::self()->beginTransaction();
}

void RalkClient::endTransaction(
    RalkClientTransaction* transaction, const QByteArray& replyType, const QByteArray& replyData) const
{
    RalkDispatcher::self()->endTransaction(transaction, replyType, replyData);
}

Nuv::Connection* RalkClient::globalConnection()
{
    return s_connection;
}

void RalkClient::setGlobalConnection(Nuv::Connection* connection)
{
    s_connection = connection;
}

QByteArray normalizeFunctionSignature(const QByteArray& signature)
{
    QByteArray result;
    for (const QByteArray& word : signature.simplified().split(' ')) {
        if (!result.isEmpty() && isIdentChar(result.back()) && isIdentChar(word.front()))
            result += ' ';
        result += word;
    }
    return result;
}
