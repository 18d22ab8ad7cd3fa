// Watching a job and the slave processes behind it. Header-only, for the test programs that link the job library.
#pragma once

#include "dropin/nuv/job.h"
#include "nuv/slaveprotocol.h"
#include "tests/support/wait.h"

#include <QByteArrayList>
#include <QFile>
#include <QList>
#include <QPointer>

#include <sys/wait.h>
#include <unistd.h>

namespace Test {

// Records what a job reports. A job that is still running when this goes is killed.
class Transfer : public QObject {
public:
    explicit Transfer(Nuv::TransferJob* transferJob)
        : job(transferJob)
    {
        connect(job, &Nuv::TransferJob::data, this, [this](Nuv::Job*, const QByteArray& chunk) { chunks << chunk; });
        connect(job, &Nuv::TransferJob::redirection, this, [this](Nuv::Job*, const VURL& to) { redirections << to; });
        connect(job, &Nuv::Job::result, this, [this] {
            ++results;
            error = job->error();
            errorText = job->errorText();
            metaData = job->metaData();
            url = job->url();
        });
    }

    explicit Transfer(const VURL& source)
        : Transfer(Nuv::get(source))
    {
    }

    ~Transfer() override
    {
        if (job)
            job->kill();
    }

    // Until the job has ended or been killed.
    [[nodiscard]] bool wait() const
    {
        return waitUntil([this] { return !job; });
    }

    QByteArray body() const { return chunks.join(); }

    QPointer<Nuv::TransferJob> job;
    QByteArrayList chunks;
    VURL::List redirections;

    // As of the `result` signal.
    int results = 0;
    int error = -1;
    QString errorText;
    Nuv::MetaData metaData;
    VURL url;
};

inline QList<pid_t> childrenOf(pid_t parent)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<pid_t> children;
    for (const QByteArray& word : file.readAll().split(' ')) {
        if (const pid_t pid = word.toInt())
            children.append(pid);
    }
    return children;
}

inline bool isSlaveFactory(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().split('\0').value(1) == Nuv::SlaveFactoryArgument;
}

// The ids of this process's living children, oldest first, where the slave factory stands for the slaves that it
// forked.
inline QList<pid_t> childProcesses()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    QList<pid_t> children;
    for (const pid_t pid : childrenOf(::getpid())) {
        if (isSlaveFactory(pid))
            children += childrenOf(pid);
        else
            children.append(pid);
    }
    return children;
}

} // namespace Test
