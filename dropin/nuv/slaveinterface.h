// Reads a slave's messages and turns each into a signal or, where the slave waits for the user, into a dialog and an
// answer.
#pragma once

#include "nuv/authinfo.h"
#include "nuv/metadata.h"
#include "nuv/slaveprotocol.h"
#include "nuv/udsentry.h"

#include <QObject>

#include <sys/types.h>

class QDataStream;

namespace Nuv {

class Connection;

class SlaveInterface : public QObject {
    Q_OBJECT

public:
    // Does not own the connection. From now on the process ignores SIGPIPE.
    explicit SlaveInterface(Connection* connection);

    Connection* connection() const { return m_pConnection; }

    // Reads and handles one message. False if the read fails or the message is unknown.
    virtual bool dispatch();
    virtual bool dispatch(SlaveMessage message, const QByteArray& payload);

    void openPassDlg(AuthInfo& info);
    void openPassDlg(const QString& prompt, const QString& user, bool readOnly);
    void openPassDlg(const QString& prompt, const QString& user, const QString& caption, const QString& comment,
        const QString& commentLabel, bool readOnly);
    void messageBox(MessageBoxType type, const QString& text, const QString& caption, const QString& buttonYes,
        const QString& buttonNo);

    // The network is always there.
    void requestNetwork(const QString& host, const QString& slaveId);
    void dropNetwork(const QString& /*host*/, const QString& /*slaveId*/) {}
    void sendResumeAnswer(bool resume);

Q_SIGNALS:
    void data(const QByteArray& block);
    void dataReq();
    void error(int code, const QString& text);
    void finished();
    void metaData(const Nuv::MetaData& metaData);
    void totalSize(quint64 bytes);
    void processedSize(quint64 bytes);
    void redirection(const VURL& url);
    void infoMessage(const QString& text);

    // No job listens to these.
    void connected();
    void connectFinished();
    void slaveStatus(pid_t pid, const QByteArray& protocol, const QString& host, bool connected);
    void listEntries(const Nuv::UDSEntryList& entries);
    void statEntry(const Nuv::UDSEntry& entry);
    void needSubURLData();
    void needProgressId();
    void canResume(quint64 offset);
    void speed(quint64 bytesPerSecond);
    void errorPage();
    void mimeType(const QString& type);
    void warning(const QString& text);
    void gettingFile(const QString& text);
    void authenticationKey(const QByteArray& key, const QByteArray& groupKey);
    void authorizationKey(const QByteArray& key, const QByteArray& groupKey, bool keepPassword);
    void delAuthorization(const QByteArray& key);

private:
    bool dispatchProgress(SlaveMessage message, QDataStream& stream);
    bool dispatchRequest(SlaveMessage message, QDataStream& stream);
    bool dispatchNotice(SlaveMessage message, QDataStream& stream);
    void reportMimeType(const QString& type);
    void reportAuthenticationKey(QDataStream& stream);
    void answer(SlaveCommand command, const QByteArray& payload = {});
    void answerPassword(const AuthInfo& info, bool accepted);

    Connection* m_pConnection;
    int m_progressId = 0;
};

} // namespace Nuv
