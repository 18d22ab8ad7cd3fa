/*
 * Streams a request's data to one receiver at a time and carries the request across redirections.
 * A redirection is only noted when the slave reports it; when the slave finishes, the job rewrites
 * its own request and submits itself again. From detach() to attach() the job stands in
 * s_detachedJobs, where get() and http_post() look before they make a new one, and its chunks
 * gather in m_cachedData. That queue is emptied in order before later chunks go straight to the
 * receiver.
 */
#include "dropin/nuv/job.h"

#include "dropin/connection.h"
#include "dropin/nuv/scheduler.h"
#include "dropin/nuv/slave.h"
#include "vylcore/datastream.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

constexpr qsizetype maxUploadBlock = 1024 * 1024;
constexpr qsizetype maxRedirections = 20;
constexpr qsizetype maxVisitsOfOneURL = 6;

// In the order in which they were detached.
std::vector<TransferJob*> s_detachedJobs;

void bypassCache(TransferJob* job)
{
    job->addMetaData(u"cache"_s, u"reload"_s);
}

TransferJob* takeDetachedJob(const VURL& url, const std::optional<QByteArray>& postBody)
{
    TransferJob* job = TransferJob::findDetachedJobForURL(url, postBody);
    // Attaching takes the job off the list, so the next caller cannot be given the same one.
    if (job)
        job->attach();
    return job;
}

} // namespace

TransferJob::TransferJob(const VURL& url, SlaveCommand command, const QByteArray& packedArgs,
    const QByteArray& staticData, bool showProgressInfo)
    : SimpleJob(url, command, packedArgs, showProgressInfo)
    , m_originalURL(url)
{
    if (command == SlaveCommand::Special) {
        m_postBody = staticData;
        // This is a view into m_postBody, which must stay unchanged while parts of it are still to
        // be sent.
        m_unsentData = *m_postBody;
    }
}

TransferJob::~TransferJob()
{
    // A job may be deleted while it is detached, and the list must not keep its pointer.
    std::erase(s_detachedJobs, this);
}

void TransferJob::start(Slave* slave)
{
    listen(slave, &Slave::metaData, &TransferJob::setIncomingMetaData);
    // Without this frame the slave would go on using its previous job's map, with another page's referrer in it.
    const QByteArray entries = pack(m_outgoingMetaData);
    slave->send(SlaveCommand::SetMetaData, entries.size() <= Connection::maxPayloadSize ? entries : pack(MetaData()));
    SimpleJob::start(slave);
}

void TransferJob::dataReq()
{
    // A body of 2.5 MiB goes out in blocks of 1, 1 and 0.5 MiB, and a further request gets an
    // empty block.
    const QByteArrayView block = m_unsentData.first(std::min(m_unsentData.size(), maxUploadBlock));
    m_unsentData = m_unsentData.sliced(block.size());
    if (m_slave)
        m_slave->send(SlaveCommand::Data, block.toByteArray());
}

void TransferJob::receiveData(const QByteArray& chunk)
{
    if (isRedirecting())
        return;
    // Even with a receiver attached, a new chunk must queue behind those that wait, or it would
    // overtake them.
    if (m_detached || !m_cachedData.empty())
        m_cachedData.push_back(chunk);
    else
        Q_EMIT data(this, chunk);
}

void TransferJob::slaveFinished()
{
    leaveSlave();
    if (isRedirecting()) {
        prepareRedirection();
        runLater([this] { slotRedirectDelayed(); });
        return;
    }

    const QPointer self(this);
    // The replay that attach() scheduled may not have run yet, and its chunks have to come before
    // the result.
    slotEmitCachedData();
    if (self)
        SimpleJob::slaveFinished();
}

bool TransferJob::isRedirecting() const
{
    return !m_redirectionURL.isEmpty() && m_redirectionURL.isValid() && !error();
}

Error TransferJob::checkRedirection(const VURL& target) const
{
    // The list holds the targets accepted so far, without the original URL. The twenty-first
    // redirection is refused, and so is the seventh to one target.
    if (m_redirectionList.size() >= maxRedirections || m_redirectionList.count(target) >= maxVisitsOfOneURL)
        return ErrCyclicLink;
    // A server must not make us read the user's files.
    if (target.protocol() == "file"_L1 && m_url.protocol() != "file"_L1)
        return ErrAccessDenied;
    return NoError;
}

void TransferJob::slaveRedirection(const VURL& url)
{
    if (const Error refusal = checkRedirection(url)) {
        setError(refusal, url.prettyURL());
        return;
    }
    m_redirectionURL = url;
    m_redirectionList.append(url);
    // The signal below announces the newest target, so a repeat still due from attach() is
    // dropped.
    m_repeatRedirection = false;
    Q_EMIT redirection(this, url);
}

// The sequel is a GET, unless the server asked for the same request again at the new place (307 and 308).
void TransferJob::prepareRedirection()
{
    m_url = std::exchange(m_redirectionURL, VURL());
    // This has to be read before slotRedirectDelayed() clears the incoming metadata.
    if (m_command == SlaveCommand::Special && m_postBody && queryMetaData(u"redirect-repeats-method"_s) == "true"_L1) {
        m_unsentData = *m_postBody;
        m_packedArgs = pack(SpecialCommand::Post, m_url);
        return;
    }
    // The entry stays in the outgoing metadata, so any further redirections carry it too.
    if (m_command == SlaveCommand::Special)
        bypassCache(this);
    m_unsentData = {};
    m_command = SlaveCommand::Get;
    m_packedArgs = pack(m_url);
}

void TransferJob::slotRedirectDelayed()
{
    m_incomingMetaData.clear();
    Scheduler::self()->releaseJob(this, false);
    submit();
}

void TransferJob::detach(const QByteArray& firstChunk)
{
    Q_ASSERT(!m_detached);
    m_detached = true;
    s_detachedJobs.push_back(this);
    // A receiver that detaches in the middle of a replay leaves the chunks that it has not seen yet.
    m_cachedData.push_front(firstChunk);
}

void TransferJob::attach()
{
    Q_ASSERT(m_detached);
    m_detached = false;
    std::erase(s_detachedJobs, this);
    m_repeatRedirection = !m_redirectionList.isEmpty();
    // Waiting for the event loop gives the new receiver time to connect its slots.
    runLater([this] { slotEmitCachedData(); });
}

TransferJob* TransferJob::findDetachedJobForURL(const VURL& url, const std::optional<QByteArray>& postBody)
{
    // A job that is emitting its result can still be in the list, but is about to be deleted.
    // Without a body to compare, a POST matches as well, so get() can take one over.
    const auto found = std::ranges::find_if(s_detachedJobs, [&](const TransferJob* job) {
        return !job->hasEnded() && (job->m_url == url || job->m_originalURL == url)
            && (!postBody || job->m_postBody == postBody);
    });
    return found == s_detachedJobs.end() ? nullptr : *found;
}

void TransferJob::slotEmitCachedData()
{
    const QPointer self(this);
    while (self && !m_detached && !m_cachedData.empty()) {
        // The repeat comes ahead of the data. As detach() queues a chunk even when it is empty,
        // the loop gets here although no data has arrived.
        if (std::exchange(m_repeatRedirection, false)) {
            const VURL target = m_redirectionList.last();
            Q_EMIT redirection(this, target);
        } else {
            // Taken off before the emission: a receiver that detaches in its slot puts a chunk at
            // the front, and popping afterwards would lose that one.
            const QByteArray chunk = std::move(m_cachedData.front());
            m_cachedData.pop_front();
            Q_EMIT data(this, chunk);
        }
    }
}

TransferJob* get(const VURL& url, bool reload, bool showProgressInfo)
{
    TransferJob* job = takeDetachedJob(url, std::nullopt);
    if (!job)
        job = new TransferJob(url, SlaveCommand::Get, pack(url), {}, showProgressInfo);
    if (reload)
        bypassCache(job);
    return job;
}

TransferJob* http_post(const VURL& url, const QByteArray& postData, bool showProgressInfo)
{
    if (TransferJob* job = takeDetachedJob(url, postData))
        return job;
    // The body is not part of the packed arguments, so the size check in submit() does not count
    // it; dataReq() sends it in blocks.
    return new TransferJob(url, SlaveCommand::Special, pack(SpecialCommand::Post, url), postData, showProgressInfo);
}

} // namespace Nuv
