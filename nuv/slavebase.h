// The slave's side of the slave protocol, and the base of every protocol handler. The dispatch loop calls setHost(),
// get() and special(); the handler reports through the senders and ends each request with finished() or error().
#pragma once

#include "dropin/ralkclient.h"
#include "nuv/authinfo.h"
#include "nuv/error.h"
#include "nuv/metadata.h"
#include "nuv/slaveprotocol.h"
#include "nuv/udsentry.h"

#include <QByteArray>
#include <QString>

#include <memory>

class VConfig;

namespace Nuv {

class Connection;

class SlaveBase {
public:
    // The two further names are ignored.
    explicit SlaveBase(const QByteArray& protocol, const QByteArray& poolSocket = {}, const QByteArray& appSocket = {});
    virtual ~SlaveBase();
    Q_DISABLE_COPY_MOVE(SlaveBase)

    // Whether the slave program is meant to have a handler for it.
    static bool knownProtocol(const QString& protocol);
    QByteArray protocol() const { return m_protocol; }

    void setConnection(std::unique_ptr<Connection> connection);
    // Ends the process when the GUI process closes the pipe.
    [[noreturn]] void dispatchLoop();
    // The pipe on which commands arrive, or -1. A handler that blocks on anything but the GUI process watches it, and
    // calls exitSlave() when it hangs up.
    int commandInput() const;
    // The normal end of a slave, once the GUI process has closed the pipe.
    [[noreturn]] static void exitSlave();
    void dispatch(SlaveCommand command, const QByteArray& payload);

    virtual void setHost(const QString& host, int port, const QString& user, const QString& password);
    virtual void get(const VURL& url);
    virtual void put(const VURL& url, int permissions, bool overwrite, bool resume);
    virtual void stat(const VURL& url);
    virtual void mimetype(const VURL& url);
    // Unless overridden, fails with ErrUnsupportedAction.
    virtual void special(const QByteArray& arguments);
    virtual void slave_status();
    virtual void reparseConfiguration();

    // Once a request has ended nothing more is sent for it: it would reach the slave's next job.
    void finished();
    void error(int code, const QString& text); // Drops the metadata of both directions.
    bool requestEnded() const { return m_requestEnded; }

    void data(const QByteArray& block);
    void totalSize(quint64 bytes);
    void processedSize(quint64 bytes);
    void redirection(const VURL& url);
    void infoMessage(const QString& text);

    // The GUI process has no use for these, so nothing is sent.
    void connected() {}
    void slaveStatus(const QString& /*host*/, bool /*connected*/) {}
    void statEntry(const UDSEntry& /*entry*/) {}
    void speed(quint64 /*bytesPerSecond*/) {}
    void errorPage() {}
    void canResume() {}
    // The type of the reply, without its parameters. It travels as the metadata "content-type".
    void mimeType(const QString& type);

    // Each dataReq() is answered with one block. readData() waits for it and returns its length: 0 at the end of the
    // upload, -1 on failure.
    void dataReq();
    int readData(QByteArray& block);

    // These block until the user has answered.
    bool openPassDlg(AuthInfo& info);
    // `text` is rich text: escape what a server has sent.
    MessageBoxResult messageBox(MessageBoxType type, const QString& text, const QString& caption = {},
        const QString& buttonYes = {}, const QString& buttonNo = {});
    // Returns the length of the answer's payload, or -1 when the connection fails. `received` may be null.
    int waitForAnswer(SlaveCommand expected, SlaveCommand alternative, SlaveCommand* received, QByteArray& payload);

    // Outgoing metadata waits for the next data(), dataReq() or finished().
    void setMetaData(const QString& key, const QString& value);
    void sendMetaData();
    // Incoming metadata: the request's, else the protocol's configuration.
    bool hasMetaData(const QString& key) const;
    QString metaData(const QString& key) const;
    // The same entries with typed readers. It has no groups and cannot be written.
    VConfig* config() const { return m_config.get(); }

    int connectTimeout() const;
    int proxyConnectTimeout() const;
    int responseTimeout() const;
    int readTimeout() const;

    // Looks for the host and port of the info's URL and, if it names one, its realm. Fills in the user name, the
    // password and the digest text.
    bool checkCachedAuthentication(AuthInfo& info);
    void cacheAuthentication(const AuthInfo& info);
    // The count for the next request with a Digest nonce of the URL's host and port, from the authorization cache,
    // which counts for every slave and may hold the caller back until the request before has been answered. `last`
    // is this slave's latest; one above it is all that is known when the cache cannot be reached.
    quint32 takeNonceCount(const VURL& url, const QString& nonce, quint32 last);
    // The request with that count has been answered, or will never be sent.
    void releaseNonceCount(const VURL& url, const QString& nonce, quint32 count);
    void setMultipleAuthCaching(bool enable) { m_multipleAuthCaching = enable; }

private:
    void send(SlaveMessage message, const QByteArray& payload = {});

    QByteArray m_protocol;
    RalkClient m_ralkClient;
    std::unique_ptr<Connection> m_connection;
    MetaData m_incomingMetaData;
    MetaData m_outgoingMetaData;
    MetaData m_configData;
    std::unique_ptr<VConfig> m_config;
    bool m_multipleAuthCaching = false;
    bool m_requestEnded = false;
};

} // namespace Nuv
