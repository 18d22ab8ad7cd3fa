// The MIME probe. It starts a URL's job, decides from the first bytes between an image and a page, and leaves the
// running job for whoever next asks for that URL. It deletes itself when it is done, so hold it in a QPointer.
#pragma once

#include "vylcore/vurl.h"

#include <QObject>
#include <QPointer>

namespace Nuv {
class Job;
class TransferJob;
} // namespace Nuv

class VRun : public QObject {
    Q_OBJECT

public:
    // Starts from the event loop.
    explicit VRun(const VURL& url);
    // Abandoning a probe ends its job.
    ~VRun() override;

    // Null before the start and after the end.
    Nuv::TransferJob* job() const;

    // Runs the shell command with the URL as one further argument, and does not wait for it.
    static void exec(const QString& handler, const QString& url);
    // There are no other programs to show a URL in.
    static void runURL(const VURL&, const QString& /* mimeType */) {}

signals:
    void started(Nuv::Job* job);
    // The probe ends without a type.
    void error();

protected:
    // The last two may delete the probe.
    virtual Nuv::TransferJob* createJob();
    // "image/*" or "text/html". A job that nobody has taken over one turn of the event loop later is killed.
    virtual void foundMimeType(const QString& /* mimeType */) {}
    // Shows the job's error, if it has one, and emits error(). The job is null after an external handler.
    virtual void foundNothing(Nuv::Job* job);

    const VURL m_url;

private:
    void slotStart();
    void slotJobData(Nuv::Job* job, const QByteArray& data);
    void slotJobResult(Nuv::Job* job);
    void handOver();
    void endWithoutType(Nuv::Job* job);

    QPointer<Nuv::TransferJob> m_job;
    QByteArray m_firstBytes;
};
