/*
 * Runs a slave's conversation with the GUI process. dispatchLoop() reads one command at a time and
 * dispatch() stores its values or calls the handler, which replies through senders that all end in
 * send(). While a handler runs, waitForAnswer() reads from the same connection in place of the
 * loop. m_requestEnded ties these together: Get and Special clear it, finished() and error() set
 * it, and while it is set nothing is sent or awaited. Passwords and Digest nonce counts are shared
 * through a separate service, reached by m_ralkClient.
 */
#include "nuv/slavebase.h"

#include "dropin/connection.h"
#include "dropin/vconfig.h"
#include "dropin/vdebug.h"
#include "nuv/vprotocolmanager.h"
#include "vylcore/datastream.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

// Presents a slave's incoming metadata as a configuration without groups.
class SlaveConfig : public VConfigBackend {
public:
    explicit SlaveConfig(const SlaveBase& slave)
        : m_slave(slave)
    {
    }

    // There is nothing to load, because each lookup goes to the slave's current metadata.
    void load() override {}
    bool save() override { return true; }
    QString group() const override { return {}; }
    bool hasKey(const QString& key) const override { return m_slave.hasMetaData(key); }
    std::optional<QString> lookup(const QString& key) const override
    {
        // metaData() returns an empty string for a missing key, so hasKey() is what tells a
        // missing entry from an empty one.
        return hasKey(key) ? std::optional(m_slave.metaData(key)) : std::nullopt;
    }

    void setGroup(const QString&) override { unsupported(); }
    QStringList groupList() const override { unsupported(); }
    bool hasGroup(const QString&) const override { unsupported(); }
    EntryMap entryMap(const QString&) override { unsupported(); }
    void put(const QString&, const QString&) override { unsupported(); }
    void deleteGroup(const QString&) override { unsupported(); }

private:
    // qFatal() ends the process. As this never returns, the overrides above need no return value.
    [[noreturn]] static void unsupported() { qFatal("A slave's configuration has no groups and is read-only"); }

    const SlaveBase& m_slave;
};

constexpr char authCache[] = "authcache";

// Two ports of one host may be run by different people.
QString authCacheKey(const VURL& url)
{
    // A URL without a port shares its key with one that names the default: for https, both port 0
    // and port 443 give "host:443".
    const int defaultPort = url.protocol() == "https"_L1 ? 443 : 80;
    return url.host() + u':' + QString::number(url.port() ? url.port() : defaultPort);
}

void warnOfUnreachableAuthCache()
{
    vdWarning() << "Can't communicate with authcache!\n";
}

} // namespace

// The backend keeps a reference to this object, which can therefore be neither copied nor moved.
// m_config is declared after the metadata maps, so they exist before the backend does and outlive
// it.
SlaveBase::SlaveBase(const QByteArray& protocol, const QByteArray& /*poolSocket*/, const QByteArray& /*appSocket*/)
    : m_protocol(protocol)
    , m_config(std::make_unique<VConfig>(std::make_unique<SlaveConfig>(*this), true))
{
}

SlaveBase::~SlaveBase() = default;

bool SlaveBase::knownProtocol(const QString& protocol)
{
    // The slave program's table of factories has the same names; a new protocol has to be added to
    // both.
    return protocol == "http"_L1 || protocol == "https"_L1 || protocol == "file"_L1;
}

void SlaveBase::setConnection(std::unique_ptr<Connection> connection)
{
    m_connection = std::move(connection);
}

int SlaveBase::commandInput() const
{
    return m_connection ? m_connection->fd_from() : -1;
}

void SlaveBase::exitSlave()
{
    // std::exit() does not unwind the stack, so the handler that the slave program holds in a
    // local variable is not destroyed.
    std::exit(EXIT_SUCCESS);
}

// An idle slave has nothing to do on its own, so it simply blocks in the read.
void SlaveBase::dispatchLoop()
{
    Q_ASSERT(m_connection);
    int code = 0;
    QByteArray payload;
    while (m_connection->read(&code, payload) != -1)
        dispatch(static_cast<SlaveCommand>(code), payload);
    exitSlave();
}

void SlaveBase::dispatch(SlaveCommand command, const QByteArray& payload)
{
    switch (command) {
    case SlaveCommand::SetHost: {
        QString host;
        qint32 port = 0;
        QString user;
        QString password;
        unpack(payload, host, port, user, password);
        setHost(host, port, user, password);
        break;
    }
    case SlaveCommand::Get: {
        VURL url;
        unpack(payload, url);
        // Cleared before the handler runs, since send() would otherwise drop its replies and
        // waitForAnswer() would fail at once.
        m_requestEnded = false;
        get(url);
        break;
    }
    case SlaveCommand::Special:
        m_requestEnded = false;
        special(payload);
        break;
    case SlaveCommand::SetMetaData:
        unpack(payload, m_incomingMetaData);
        break;
    case SlaveCommand::SetConfig:
        unpack(payload, m_configData);
        break;
    // Answers such as Data or Cancel end up here when they arrive while no handler is waiting for
    // them.
    default:
        vdDebug() << "SlaveBase: unexpected command " << static_cast<int>(command) << "\n";
    }
}

void SlaveBase::setHost(const QString& /*host*/, int /*port*/, const QString& /*user*/, const QString& /*password*/) {}

void SlaveBase::get(const VURL& /*url*/) {}

void SlaveBase::put(const VURL& /*url*/, int /*permissions*/, bool /*overwrite*/, bool /*resume*/) {}

void SlaveBase::stat(const VURL& /*url*/) {}

void SlaveBase::mimetype(const VURL& /*url*/) {}

void SlaveBase::special(const QByteArray& /*arguments*/)
{
    error(ErrUnsupportedAction, QString::fromLatin1(m_protocol));
}

void SlaveBase::slave_status() {}

void SlaveBase::reparseConfiguration() {}

// SIGPIPE is ignored, so nothing else would stop an endless transfer once the GUI process has gone.
void SlaveBase::send(SlaveMessage message, const QByteArray& payload)
{
    // setConnection() must have been called before the first message. After the end of a request
    // the connection is not touched at all.
    if (!m_requestEnded && !m_connection->sendnow(static_cast<int>(message), payload))
        exitSlave();
}

void SlaveBase::finished()
{
    sendMetaData();
    send(SlaveMessage::Finished);
    // Set last, or send() would drop the two messages above. A second finished() or error() for
    // the same request then sends nothing.
    m_requestEnded = true;
}

void SlaveBase::error(int code, const QString& text)
{
    // The protocol's configuration in m_configData stays, as it is not tied to one request.
    m_incomingMetaData.clear();
    m_outgoingMetaData.clear();
    send(SlaveMessage::Error, pack(qint32 { code }, text));
    m_requestEnded = true;
}

void SlaveBase::data(const QByteArray& block)
{
    // Metadata such as the content type thus arrives before the first byte it describes.
    sendMetaData();
    // A block too large for one frame goes out as several; an empty one still goes out.
    qsizetype offset = 0;
    // With a limit of N bytes, a block of 2N + 1 goes out as N, N and 1, and one of 2N as two
    // frames without an empty third.
    do {
        send(SlaveMessage::Data, block.mid(offset, Connection::maxPayloadSize));
        offset += Connection::maxPayloadSize;
    } while (offset < block.size());
}

void SlaveBase::totalSize(quint64 bytes)
{
    send(SlaveMessage::TotalSize, pack(toWireSize(bytes)));
}

void SlaveBase::processedSize(quint64 bytes)
{
    send(SlaveMessage::ProcessedSize, pack(toWireSize(bytes)));
}

void SlaveBase::redirection(const VURL& url)
{
    send(SlaveMessage::Redirection, pack(url));
}

void SlaveBase::infoMessage(const QString& text)
{
    send(SlaveMessage::InfoMessage, pack(text));
}

void SlaveBase::dataReq()
{
    sendMetaData();
    send(SlaveMessage::DataRequest);
}

int SlaveBase::readData(QByteArray& block)
{
    return waitForAnswer(SlaveCommand::Data, SlaveCommand::Data, nullptr, block);
}

int SlaveBase::waitForAnswer(
    SlaveCommand expected, SlaveCommand alternative, SlaveCommand* received, QByteArray& payload)
{
    // After the end of a request no question has gone out, and what comes in is the next job's.
    int code = 0;
    // Metadata that arrives during the wait is stored, and other commands are logged and lost. A
    // length of 0 is a valid answer, so callers must compare with -1; in that case `received` is
    // left as it was.
    while (!m_requestEnded && m_connection->read(&code, payload) != -1) {
        const auto command = static_cast<SlaveCommand>(code);
        if (command == expected || command == alternative) {
            if (received)
                *received = command;
            return static_cast<int>(payload.size());
        }
        if (command == SlaveCommand::SetMetaData) {
            dispatch(command, payload);
        } else {
            vdDebug() << "received unexpected command " << code << " while actually waiting for "
                      << static_cast<int>(expected) << "\n";
        }
    }
    return -1;
}

bool SlaveBase::openPassDlg(AuthInfo& info)
{
    send(SlaveMessage::NeedPassword, pack(info));
    // Cancel is also the outcome when the wait fails, because `received` is then not written.
    SlaveCommand received = SlaveCommand::Cancel;
    QByteArray payload;
    waitForAnswer(SlaveCommand::PasswordAnswer, SlaveCommand::Cancel, &received, payload);

    AuthInfo answer;
    if (received != SlaveCommand::PasswordAnswer || !unpack(payload, answer))
        return false;
    // Only these fields are taken over; the rest of `info` keeps the caller's values. When false
    // is returned, `info` is unchanged.
    info.userName = answer.userName;
    info.password = answer.password;
    info.dialogAccepted = answer.dialogAccepted;
    return true;
}

MessageBoxResult SlaveBase::messageBox(
    MessageBoxType type, const QString& text, const QString& caption, const QString& buttonYes, const QString& buttonNo)
{
    MessageBoxResult result = MessageBoxResult::No;
    // Without this check, waitForAnswer() would return -1 for an ended request and the process
    // would exit below, although the connection still works.
    if (m_requestEnded)
        return result;
    send(SlaveMessage::MessageBox, pack(type, text, caption, buttonYes, buttonNo));
    QByteArray payload;
    if (waitForAnswer(SlaveCommand::MessageBoxAnswer, SlaveCommand::MessageBoxAnswer, nullptr, payload) == -1)
        exitSlave();
    unpack(payload, result);
    return result;
}

void SlaveBase::setMetaData(const QString& key, const QString& value)
{
    m_outgoingMetaData.insert(key, value);
}

void SlaveBase::mimeType(const QString& type)
{
    setMetaData(u"content-type"_s, type);
}

void SlaveBase::sendMetaData()
{
    // The exchange empties the map, so each entry goes out once. That holds even when send() drops
    // the message because the request has ended.
    if (!m_outgoingMetaData.isEmpty())
        send(SlaveMessage::MetaData, pack(std::exchange(m_outgoingMetaData, {})));
}

bool SlaveBase::hasMetaData(const QString& key) const
{
    return m_incomingMetaData.contains(key) || m_configData.contains(key);
}

QString SlaveBase::metaData(const QString& key) const
{
    // An entry of the request wins even if its value is empty; the configuration counts only when
    // the request lacks the key.
    return m_incomingMetaData.value(key, m_configData.value(key));
}

int SlaveBase::connectTimeout() const
{
    return VProtocolManager::connectTimeout();
}

int SlaveBase::proxyConnectTimeout() const
{
    return VProtocolManager::proxyConnectTimeout();
}

int SlaveBase::responseTimeout() const
{
    return VProtocolManager::responseTimeout();
}

int SlaveBase::readTimeout() const
{
    return VProtocolManager::readTimeout();
}

bool SlaveBase::checkCachedAuthentication(AuthInfo& info)
{
    QByteArray replyType;
    QByteArray reply;
    // The types in the signature must match the packed values in number and order. A failure here
    // only means that no password is known, and `info` stays untouched.
    if (!m_ralkClient.call(authCache, authCache, "searchAuthCache(QString,QString)",
            pack(authCacheKey(info.url), info.realm), replyType, reply)) {
        warnOfUnreachableAuthCache();
        return false;
    }
    if (replyType != "QStringList") {
        vdError() << "Ralk function searchAuthCache(...) returns " << replyType << ", expected QStringList\n";
        return false;
    }

    QStringList credentials;
    // The list must hold exactly the user name, the password and the digest text, in that order;
    // any other length counts as no entry.
    if (!unpack(reply, credentials) || credentials.size() != 3)
        return false;
    info.userName = credentials[0];
    info.password = credentials[1];
    info.digestInfo = credentials[2];
    return true;
}

void SlaveBase::cacheAuthentication(const AuthInfo& info)
{
    // Stored under the key that checkCachedAuthentication() searches for. No reply is read, and a
    // failure costs only a warning.
    if (!m_ralkClient.send(authCache, authCache, "storeAuthCache(QString,QString,QString,QString,QString)",
            pack(authCacheKey(info.url), info.realm, info.userName, info.password, info.digestInfo)))
        warnOfUnreachableAuthCache();
}

quint32 SlaveBase::takeNonceCount(const VURL& url, const QString& nonce, quint32 last)
{
    QByteArray replyType;
    QByteArray reply;
    quint32 count = 0;
    if (!m_ralkClient.call(authCache, authCache, "takeNonceCount(QString,QString,Q_UINT32)",
            pack(authCacheKey(url), nonce, last), replyType, reply))
        warnOfUnreachableAuthCache();
    else if (replyType != "Q_UINT32" || !unpack(reply, count))
        vdError() << "Ralk function takeNonceCount(...) returns " << replyType << ", expected Q_UINT32\n";
    // The result stays above `last` whatever the cache says. With `last` at 4, a reply of 7 gives
    // 7, while a reply of 3 or none at all gives 5.
    return std::max(count, last + 1);
}

void SlaveBase::releaseNonceCount(const VURL& url, const QString& nonce, quint32 count)
{
    // The URL must lead to the same host and port as in takeNonceCount(), since they form the key
    // under which the count was taken.
    if (!m_ralkClient.send(
            authCache, authCache, "releaseNonceCount(QString,QString,Q_UINT32)", pack(authCacheKey(url), nonce, count)))
        warnOfUnreachableAuthCache();
}

} // namespace Nuv
