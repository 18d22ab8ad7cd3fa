#include "mirel/loader/loader.h"

#include "dropin/nuv/job.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "vylcore/vurl.h"

#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mirel {

// One load of one object, which it keeps alive.
class Request {
public:
    Request(CachedObject* object, Nuv::Job* job)
        : object(object)
        , job(job)
    {
        object->setRequest(this);
    }
    ~Request() { object->setRequest(nullptr); }
    Q_DISABLE_COPY_MOVE(Request)

    CachedObject* const object;
    Nuv::Job* job; // Null once it has ended.
    QByteArray buffer;
    QString charset; // The reply's, read with its first data: later metadata replace what came before.
    std::vector<WeakPtr<DocLoader>> waiters;
    bool cancellable = true;
};

QString referrerFor(const VURL& page)
{
    if (page.protocol() != u"http" && page.protocol() != u"https")
        return {};
    VURL referrer = page;
    referrer.setUser({});
    referrer.setPass({});
    referrer.setRef({});
    return referrer.url();
}

Loader::Loader() = default;

Loader::~Loader() = default;

void Loader::load(DocLoader* docLoader, CachedObject* object, const DOM::DOMString& baseURL)
{
    if (!object->request())
        startRequest(object, baseURL);
    Request& request = *object->request();
    if (!request.job)
        return; // Its clients are being told at this moment.
    if (!docLoader) {
        request.cancellable = false;
    } else if (!docLoader->m_awaited.contains(object)) {
        docLoader->m_awaited.insert(object);
        request.waiters.emplace_back(docLoader);
    }
}

void Loader::startRequest(CachedObject* object, const DOM::DOMString& baseURL)
{
    Nuv::TransferJob* job = Nuv::get(VURL(object->url().string()), object->reload(), false);
    if (!object->accept().isEmpty())
        job->addMetaData(u"accept"_s, object->accept());
    if (const QString& referrer = referrerForBase(baseURL); !referrer.isEmpty())
        job->addMetaData(u"referrer"_s, referrer);
    // The text of a 404 is neither script nor style sheet; a picture that a server sends with one is shown.
    if (object->type() != CachedObject::Image)
        job->addMetaData(u"errorPage"_s, u"false"_s);
    connect(job, &Nuv::TransferJob::data, this, &Loader::slotData);
    connect(job, &Nuv::Job::result, this, &Loader::slotFinished);
    m_requests.emplace(job, std::make_unique<Request>(object, job));
}

const QString& Loader::referrerForBase(const DOM::DOMString& baseURL)
{
    if (baseURL != m_referrerBase) {
        m_referrerBase = baseURL;
        m_referrer = referrerFor(VURL(baseURL.string()));
    }
    return m_referrer;
}

std::unique_ptr<Request> Loader::takeRequest(Nuv::Job* job)
{
    auto node = m_requests.extract(job);
    if (!node)
        return nullptr;
    node.mapped()->job = nullptr;
    return std::move(node.mapped());
}

void Loader::slotData(Nuv::Job* job, const QByteArray& data)
{
    const auto entry = m_requests.find(job);
    if (entry == m_requests.end())
        return;
    Request& request = *entry->second;
    if (request.buffer.isEmpty())
        request.charset = static_cast<Nuv::TransferJob*>(job)->queryMetaData(u"charset"_s);
    request.buffer.append(data);
    request.object->data(request.buffer, false);
}

void Loader::slotFinished(Nuv::Job* job)
{
    const std::unique_ptr<Request> request = takeRequest(job);
    if (!request)
        return;
    const QPointer self(this); // A client may run a script, and that may close the last window.
    const bool failed = job->error() || static_cast<Nuv::TransferJob*>(job)->isErrorPage();
    if (failed) {
        markMissing(*request);
        request->object->error(job->error(), job->errorText(), request->buffer);
    } else {
        request->object->setResponseCharset(request->charset);
        request->object->data(request->buffer, true);
        // No picture could be made of what came, such as the text of a 404: the next page asks again.
        const CachedObject* object = request->object;
        if (object->type() == CachedObject::Image && static_cast<const CachedImage*>(object)->isErrorImage())
            markMissing(*request);
    }
    request->object->finish();

    for (const WeakPtr<DocLoader>& waiter : request->waiters) {
        if (!waiter || !waiter->m_awaited.remove(request->object) || !self)
            continue;
        if (failed)
            emit requestFailed(waiter, request->object);
        else
            emit requestDone(waiter, request->object);
    }
}

void Loader::markMissing(const Request& request)
{
    request.object->setFetchFailed();
    for (const WeakPtr<DocLoader>& waiter : request.waiters) {
        if (waiter)
            waiter->m_missingURLs.insert(request.object->url().string());
    }
}

int Loader::numRequests(const DocLoader* docLoader) const
{
    return int(docLoader->m_awaited.size());
}

int Loader::numRequests(const DocLoader* docLoader, CachedObject::Type type) const
{
    return int(std::ranges::count(docLoader->m_awaited, type, &CachedObject::type));
}

void Loader::cancelRequests(DocLoader* docLoader)
{
    for (CachedObject* object : std::exchange(docLoader->m_awaited, {})) {
        Request& request = *object->request();
        if (!request.job)
            continue;
        std::erase_if(
            request.waiters, [&](const WeakPtr<DocLoader>& waiter) { return !waiter || waiter == docLoader; });
        if (request.waiters.empty() && request.cancellable)
            abort(request.job);
    }
}

// A page that changes a picture faster than its server sends them would otherwise queue the loads without end.
void Loader::dropReplaced(DocLoader* docLoader, CachedObject* replaced, CachedObject* replacement)
{
    Request* request = replaced->request();
    if (!request || !request->job || !replaced->hasNoUsers())
        return;
    const bool awaited = docLoader->m_awaited.remove(replaced);
    std::erase_if(request->waiters, [&](const WeakPtr<DocLoader>& waiter) { return !waiter || waiter == docLoader; });
    if (request->waiters.empty() && request->cancellable)
        abort(request->job);
    // The page may have nothing left to wait for. It hears so as of a load that ended, once the script that changed
    // the picture has returned.
    if (awaited && !(replacement && docLoader->m_awaited.contains(replacement))) {
        QTimer::singleShot(0, this, [this, waiter = WeakPtr<DocLoader>(docLoader)] {
            if (waiter)
                emit requestDone(waiter, nullptr);
        });
    }
}

void Loader::cancelAll()
{
    while (!m_requests.empty())
        abort(m_requests.begin()->first);
}

void Loader::abort(Nuv::Job* job)
{
    const std::unique_ptr<Request> request = takeRequest(job);
    for (const WeakPtr<DocLoader>& waiter : request->waiters) {
        if (waiter)
            waiter->m_awaited.remove(request->object);
    }
    Cache::removeCacheEntry(request->object);
    job->kill();
}

Nuv::Job* Loader::jobForRequest(const DOM::DOMString& url) const
{
    const CachedObject* object = Cache::find(url.string());
    return object && object->request() ? object->request()->job : nullptr;
}

bool Loader::requestHasData(const DOM::DOMString& url) const
{
    const CachedObject* object = Cache::find(url.string());
    return object && object->request() && !object->request()->buffer.isEmpty();
}

} // namespace mirel
