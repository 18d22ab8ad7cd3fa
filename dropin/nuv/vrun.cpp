#include "dropin/nuv/vrun.h"

#include "dropin/nuv/imageformats.h"
#include "dropin/nuv/job.h"
#include "nuv/vprotocolmanager.h"

#include <QFile>
#include <QTimer>

#include <csignal>
#include <spawn.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

VRun::VRun(const VURL& url)
    : m_url(url)
{
    QTimer::singleShot(0, this, &VRun::slotStart);
}

VRun::~VRun()
{
    if (m_job)
        m_job->kill();
}

Nuv::TransferJob* VRun::job() const
{
    return m_job;
}

void VRun::exec(const QString& handler, const QString& url)
{
    const QByteArray command = QFile::encodeName(handler) + " \"$1\"";
    const QByteArray argument = QFile::encodeName(url);
    const char* const argv[] = { "/bin/sh", "-c", command.constData(), "sh", argument.constData(), nullptr };

    // The handler inherits neither our descriptors nor the signals that we ignore.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    posix_spawn(nullptr, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

Nuv::TransferJob* VRun::createJob()
{
    return Nuv::get(m_url, false, false);
}

void VRun::slotStart()
{
    if (const QString handler = VProtocolManager::externalProtocolHandler(m_url.protocol()); !handler.isEmpty()) {
        exec(handler, m_url.url());
        return endWithoutType(nullptr);
    }
    m_job = createJob();
    connect(m_job, &Nuv::TransferJob::data, this, &VRun::slotJobData);
    connect(m_job, &Nuv::Job::result, this, &VRun::slotJobResult);
    emit started(m_job);
}

void VRun::slotJobData(Nuv::Job*, const QByteArray& data)
{
    m_firstBytes += data;
    // An empty block ends the data. A page that begins as no image does is shown at once, though its server may
    // take long over the rest.
    if (data.isEmpty() || !Nuv::mayBeginImage(m_firstBytes))
        handOver();
}

void VRun::handOver()
{
    const QPointer job = std::exchange(m_job, nullptr);
    job->disconnect(this);
    job->detach(m_firstBytes);

    const QPointer self(this);
    foundMimeType(Nuv::imageFormat(m_firstBytes).isEmpty() ? u"text/html"_s : u"image/*"_s);
    if (job) {
        QTimer::singleShot(0, job, [job] {
            if (job->isDetached())
                job->kill();
        });
    }
    delete self;
}

void VRun::slotJobResult(Nuv::Job* job)
{
    m_job = nullptr;
    endWithoutType(job);
}

void VRun::endWithoutType(Nuv::Job* job)
{
    const QPointer self(this);
    foundNothing(job);
    delete self;
}

void VRun::foundNothing(Nuv::Job* job)
{
    const QPointer self(this);
    if (job && job->error())
        job->showErrorDialog(nullptr);
    if (self)
        emit error();
}
