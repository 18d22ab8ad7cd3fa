/*
 * Starts the transfer for a page and passes the type found for a child's content to its part, or
 * an empty address and type when nothing was found.
 */
#include "mirel/mirel_run.h"

#include "dropin/nuv/job.h"
#include "mirel/mirel_part.h"

Nuv::TransferJob* mirel::startPageJob(const VURL& url, const Segmal::URLArgs& args, bool reload)
{
    // The prefix takes in https too. Any other protocol is fetched by get even if a post was asked
    // for, and a post ignores `reload`.
    const bool post = args.doPost() && url.protocol().startsWith(u"http");
    Nuv::TransferJob* job = post ? Nuv::http_post(url, args.postData) : Nuv::get(url, reload);
    if (post)
        job->addMetaData(QStringLiteral("content-type"), args.contentType());
    job->addMetaData(args.metaData());
    return job;
}

MirelRun::MirelRun(
    MirelPart* part, mirel::ChildFrame* child, const VURL& url, const Segmal::URLArgs& args, bool silentOnError)
    : VRun(url)
    , m_part(part)
    , m_child(child)
    , m_args(args)
    , m_silentOnError(silentOnError)
{
}

Nuv::TransferJob* MirelRun::createJob()
{
    return mirel::startPageJob(m_url, m_args, false);
}

void MirelRun::foundMimeType(const QString& mimeType)
{
    if (m_part)
        m_part->processObjectRequest(m_child, m_url, mimeType);
}

void MirelRun::foundNothing(Nuv::Job* job)
{
    // The part's handling may destroy this run, so its members are read afterwards only if it
    // still exists.
    const QPointer self(this);
    if (m_part)
        m_part->processObjectRequest(m_child, {}, {});
    if (self && !m_silentOnError)
        VRun::foundNothing(job);
}
