#include "src/run.h"

#include "dropin/nuv/job.h"
#include "src/view.h"

Run::Run(View* view, const VURL& url, const Segmal::URLArgs& args)
    : MirelRun(nullptr, nullptr, url, args, false)
    , m_view(view)
    , m_finalURL(url)
{
}

Nuv::TransferJob* Run::createJob()
{
    Nuv::TransferJob* job = MirelRun::createJob();
    connect(job, &Nuv::TransferJob::redirection, this, [this](Nuv::Job*, const VURL& url) { m_finalURL = url; });
    return job;
}

void Run::foundMimeType(const QString& mimeType)
{
    // A page hears of a redirection from the job that it takes over; an image's page has no job of its own.
    const VURL url = mimeType.startsWith(u"image/") ? m_finalURL : m_url;
    m_view->openURL(url, mimeType, urlArgs());
}
