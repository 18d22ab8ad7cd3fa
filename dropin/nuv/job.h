// Jobs: the GUI process's handles on requests that protocol slaves carry out.
//
// A job owns itself. It is deleted right after its one `result` signal, or by kill(), and it may be killed from any of
// its slots. Its signals come from the event loop and never nest: while a slot runs a dialog, the next signal waits.
#pragma once

#include "nuv/error.h"
#include "nuv/metadata.h"
#include "nuv/slaveprotocol.h"
#include "vylcore/vurl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>

class QWidget;

namespace Nuv {

class Slave;

class Job : public QObject {
    Q_OBJECT

public:
    static constexpr int noTask = -1;

    // Deletes the job, without a signal, and ends the slave that runs it. Does nothing once `result` is being emitted.
    virtual void kill();

    int error() const { return m_error; }
    QString errorText() const { return m_errorText; }
    QString errorString() const;
    // Shows nothing if the user has cancelled, or while the box of a failed job is open.
    void showErrorDialog(QWidget* parent = nullptr) const;

    // The scheduler's slot that the job runs on, or noTask.
    int taskNumber() const { return m_taskNumber; }
    void setTaskNumber(int number) { m_taskNumber = number; }

Q_SIGNALS:
    void result(Nuv::Job* job);
    void infoMessage(Nuv::Job* job, const QString& text);
    void percent(Nuv::Job* job, quint64 percent);
    void totalSize(Nuv::Job* job, quint64 bytes);
    void processedSize(Nuv::Job* job, quint64 bytes);
    // Never emitted. The first hides QObject::connect() in the job classes.
    void connect(Nuv::Job* job);
    void speed(Nuv::Job* job, quint64 bytesPerSecond);

protected:
    explicit Job(bool showProgressInfo);

    bool hasEnded() const { return m_ended; }
    void setError(int code, const QString& text);
    void emitPercent(quint64 processed, quint64 total);
    // Deletes the job.
    void emitResult();

private:
    int m_error = NoError;
    QString m_errorText;
    quint64 m_percent = 0;
    [[maybe_unused]] bool m_showProgressInfo;
    int m_taskNumber = noTask;
    bool m_ended = false;
};

// One command for one URL on one slave.
class SimpleJob : public Job {
    Q_OBJECT

public:
    // Queues the job at the scheduler.
    SimpleJob(const VURL& url, SlaveCommand command, const QByteArray& packedArgs, bool showProgressInfo);
    ~SimpleJob() override;

    // After a redirection, its target.
    VURL url() const { return m_url; }

    // For the scheduler.
    virtual void start(Slave* slave);
    // Ends the job with this error, from the event loop.
    void failLater(int code, const QString& text);

protected:
    virtual void receiveData(const QByteArray& chunk);
    virtual void slaveFinished();
    virtual void dataReq();
    virtual void slaveRedirection(const VURL& url);
    virtual void slotInfoMessage(const QString& text);
    virtual void slotError(int code, const QString& text);
    void slotProcessedSize(quint64 bytes);
    void slotTotalSize(quint64 bytes);
    void slotPercent(quint64 value);

    void submit();
    void leaveSlave();
    // Runs the step now or, if one of the job's signals is being emitted, right after that.
    void runInTurn(std::function<void()> step);
    // The same, from the event loop.
    void runLater(std::function<void()> step);

    // Connects a signal of the slave to a slot of this job, through runInTurn().
    template<typename Sender, typename Receiver, typename... Arguments>
    void listen(Sender* slave, auto signal, void (Receiver::*slot)(Arguments...))
    {
        QObject::connect(slave, signal, this, [this, slot](Arguments... arguments) {
            runInTurn(std::bind_front(slot, static_cast<Receiver*>(this), arguments...));
        });
    }

    QPointer<Slave> m_slave;
    VURL m_url;
    SlaveCommand m_command;
    QByteArray m_packedArgs;

private:
    quint64 m_totalSize = 0;
    std::deque<std::function<void()>> m_steps;
    bool m_runningSteps = false;
};

// A job that streams data, carries metadata both ways and follows redirections. It can be handed from one receiver to
// the next while it runs.
class TransferJob : public SimpleJob {
    Q_OBJECT

public:
    TransferJob(const VURL& url, SlaveCommand command, const QByteArray& packedArgs, const QByteArray& staticData,
        bool showProgressInfo);
    ~TransferJob() override;

    // Outgoing metadata. Set it before control returns to the event loop.
    void setMetaData(const MetaData& metaData) { m_outgoingMetaData = metaData; }
    void addMetaData(const QString& key, const QString& value) { m_outgoingMetaData.insert(key, value); }
    void addMetaData(const QMap<QString, QString>& entries) { m_outgoingMetaData += entries; }
    const MetaData& outgoingMetaData() const { return m_outgoingMetaData; }

    // Incoming metadata: the last map that the slave has sent.
    MetaData metaData() const { return m_incomingMetaData; }
    QString queryMetaData(const QString& key) const { return m_incomingMetaData.value(key); }
    bool isErrorPage() const { return false; }
    // Whether the job asks by POST at its current URL: a redirection other than 307 or 308 made it a GET.
    bool posts() const { return m_command == SlaveCommand::Special && m_postBody.has_value(); }

    // A detached job runs on and keeps its data, starting with `firstChunk`, for the next get() or http_post() of its
    // URL. Once attached, it repeats its last redirection and that data from the event loop.
    void detach(const QByteArray& firstChunk = {});
    void attach();
    bool isDetached() const { return m_detached; }
    // Finds a job under its current URL or the one it was made for. With a body, only a POST of that body.
    static TransferJob* findDetachedJobForURL(const VURL& url, const std::optional<QByteArray>& postBody = {});

    void start(Slave* slave) override;

Q_SIGNALS:
    void redirection(Nuv::Job* job, const VURL& url);
    // Slaves end a body with an empty chunk.
    void data(Nuv::Job* job, const QByteArray& chunk);

protected:
    void receiveData(const QByteArray& chunk) override;
    void slaveFinished() override;
    void dataReq() override;
    void slaveRedirection(const VURL& url) override;

private:
    void setIncomingMetaData(const MetaData& metaData) { m_incomingMetaData = metaData; }
    bool isRedirecting() const;
    Error checkRedirection(const VURL& target) const;
    void prepareRedirection();
    void slotRedirectDelayed();
    void slotEmitCachedData();

    const VURL m_originalURL;
    std::optional<QByteArray> m_postBody; // Set if the job was made as a POST.
    QByteArrayView m_unsentData; // Of m_postBody.
    MetaData m_outgoingMetaData;
    MetaData m_incomingMetaData;

    VURL::List m_redirectionList;
    VURL m_redirectionURL; // Malformed while no redirection is pending.

    bool m_detached = false;
    bool m_repeatRedirection = false;
    std::deque<QByteArray> m_cachedData;
};

// Both take over a matching detached job if there is one.
TransferJob* get(const VURL& url, bool reload = false, bool showProgressInfo = false);
TransferJob* http_post(const VURL& url, const QByteArray& postData, bool showProgressInfo = false);

// Drops the URL from the disk cache, or sets its expiry date (seconds since 1970).
SimpleJob* http_update_cache(const VURL& url, bool noCache, qint64 expireDate);

} // namespace Nuv
