/*
 * Takes one request to a slave and ends it with a single result signal. The constructor submits
 * the job to the scheduler, and start() connects the slave and sends the command. Each message of
 * the slave then becomes a step, and runInTurn() runs the steps one after another. slaveFinished()
 * lets go of the slave, releases the job at the scheduler and emits the result, which deletes the
 * job. Receivers may delete it in a signal too, so code that goes on after an emission checks a
 * QPointer first.
 */
#include "dropin/nuv/job.h"

#include "dropin/connection.h"
#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/scheduler.h"
#include "dropin/nuv/slave.h"
#include "vylcore/datastream.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <utility>

namespace Nuv {

Job::Job(bool showProgressInfo)
    : m_showProgressInfo(showProgressInfo)
{
}

void Job::kill()
{
    // Once m_ended is set, emitResult() does the deleting, and a second delete here would free the
    // job twice.
    if (!m_ended)
        delete this;
}

QString Job::errorString() const
{
    return buildErrorString(m_error, m_errorText);
}

void Job::showErrorDialog(QWidget* parent) const
{
    // Timers and sockets are served while the box is open, and a page that loads itself again, or its frames or
    // pictures, can fail there again and again: each box would open inside the last until the stack ran out.
    static bool showing = false;
    if (m_error == ErrUserCanceled || showing)
        return;
    const QScopedValueRollback rollback(showing, true);
    VMessageBox::error(parent, errorString());
}

void Job::setError(int code, const QString& text)
{
    m_error = code;
    m_errorText = text;
}

void Job::emitPercent(quint64 processed, quint64 total)
{
    // A total of 0 counts as 100 percent. Of 200 bytes, 50 give 25 and 51 give 25 again, which is
    // not emitted; 100 is emitted each time.
    const quint64 previous = std::exchange(m_percent, total == 0 ? 100 : processed * 100 / total);
    if (m_percent != previous || m_percent == 100)
        Q_EMIT percent(this, m_percent);
}

void Job::emitResult()
{
    const QPointer self(this);
    m_ended = true;
    Q_EMIT result(this);
    delete self.data();
}

SimpleJob::SimpleJob(const VURL& url, SlaveCommand command, const QByteArray& packedArgs, bool showProgressInfo)
    : Job(showProgressInfo)
    , m_url(url)
    , m_command(command)
    , m_packedArgs(packedArgs)
{
    submit();
}

// A job that still holds a slave here has been killed in mid-request, so the slave cannot serve another.
SimpleJob::~SimpleJob()
{
    Scheduler::self()->releaseJob(this, true);
}

void SimpleJob::submit()
{
    if (m_url.isMalformed())
        failLater(ErrMalformedUrl, m_url.url());
    else if (m_packedArgs.size() > Connection::maxPayloadSize)
        failLater(ErrMalformedUrl, m_url.protocol()); // No slave could be sent this URL, and no box could show it.
    else if (!Scheduler::self()->doJob(this))
        failLater(ErrUnsupportedProtocol, m_url.protocol());
}

void SimpleJob::failLater(int code, const QString& text)
{
    // The event loop runs this step after the constructors have finished, so the creator can
    // connect to the result first and the call reaches an overriding slaveFinished().
    setError(code, text);
    runLater([this] { slaveFinished(); });
}

void SimpleJob::start(Slave* slave)
{
    Q_ASSERT(slave);
    m_slave = slave;
    listen(slave, &Slave::dataReq, &SimpleJob::dataReq);
    listen(slave, &Slave::redirection, &SimpleJob::slaveRedirection);
    listen(slave, &Slave::finished, &SimpleJob::slaveFinished);
    listen(slave, &Slave::data, &SimpleJob::receiveData);
    listen(slave, &Slave::infoMessage, &SimpleJob::slotInfoMessage);
    listen(slave, &Slave::error, &SimpleJob::slotError);
    listen(slave, &Slave::processedSize, &SimpleJob::slotProcessedSize);
    listen(slave, &Slave::totalSize, &SimpleJob::slotTotalSize);

    slave->send(SlaveCommand::SetHost, pack(m_url.host(), qint32 { m_url.port() }, m_url.user(), m_url.pass()));
    slave->send(m_command, m_packedArgs);
}

void SimpleJob::leaveSlave()
{
    if (!m_slave)
        return;
    // Disconnecting comes first, so that resuming a connection that runInTurn() suspended brings
    // this job no more messages.
    m_slave->disconnect(this);
    m_slave->connection()->resume();
    m_slave.clear();
}

void SimpleJob::runInTurn(std::function<void()> step)
{
    m_steps.push_back(std::move(step));
    if (m_runningSteps) {
        // A receiver is in a nested event loop. The slave's further messages can wait in its pipe.
        if (m_slave)
            m_slave->connection()->suspend();
        return;
    }

    const QPointer self(this);
    m_runningSteps = true;
    while (!m_steps.empty()) {
        // Moved out of the queue, the step outlives m_steps if it deletes the job while it runs.
        const std::function<void()> next = std::move(m_steps.front());
        m_steps.pop_front();
        next();
        if (!self)
            return;
    }
    m_runningSteps = false;
    if (m_slave)
        m_slave->connection()->resume();
}

void SimpleJob::runLater(std::function<void()> step)
{
    QTimer::singleShot(0, this, [this, step = std::move(step)] { runInTurn(step); });
}

void SimpleJob::receiveData(const QByteArray& /*chunk*/) {}

void SimpleJob::dataReq() {}

void SimpleJob::slaveRedirection(const VURL& /*url*/) {}

void SimpleJob::slaveFinished()
{
    leaveSlave();
    Scheduler::self()->releaseJob(this, false);
    emitResult();
}

void SimpleJob::slotError(int code, const QString& text)
{
    // Set before the finish, because TransferJob::slaveFinished() follows a pending redirection
    // only while there is no error.
    setError(code, text);
    slaveFinished();
}

void SimpleJob::slotInfoMessage(const QString& text)
{
    Q_EMIT infoMessage(this, text);
}

void SimpleJob::slotTotalSize(quint64 bytes)
{
    m_totalSize = bytes;
    Q_EMIT totalSize(this, bytes);
}

void SimpleJob::slotProcessedSize(quint64 bytes)
{
    const QPointer self(this);
    Q_EMIT processedSize(this, bytes);
    // Raises a missing or too small total: 300 bytes against a total of 200 make it 300, so the
    // percentage stays within 100.
    if (self && m_totalSize < bytes)
        slotTotalSize(bytes);
    if (self)
        emitPercent(bytes, m_totalSize);
}

void SimpleJob::slotPercent(quint64 value)
{
    Q_EMIT percent(this, value);
}

SimpleJob* http_update_cache(const VURL& url, bool noCache, qint64 expireDate)
{
    const QByteArray arguments = pack(SpecialCommand::UpdateCache, url, noCache, toWireLong(expireDate));
    return new SimpleJob(url, SlaveCommand::Special, arguments, false);
}

} // namespace Nuv
