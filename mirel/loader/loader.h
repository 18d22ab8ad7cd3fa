// Turns cached objects into transfer jobs, feeds them the bytes, and tells when a load has ended. The one loader
// belongs to the memory cache.
#pragma once

#include "mirel/loader/cachedobject.h"
#include "mirel/loader/docloader.h"

#include <QObject>

#include <memory>
#include <unordered_map>

class VURL;

namespace Nuv {
class Job;
}

namespace mirel {

// What a request made for this page may tell the server about it: nothing unless it is an HTTP page, and never the
// user, password or fragment.
QString referrerFor(const VURL& page);

class Loader : public QObject {
    Q_OBJECT

public:
    Loader();
    ~Loader() override;

    // Starts the load, or joins the running one, on behalf of a document. A load for no document is never cancelled.
    void load(DocLoader* docLoader, CachedObject* object, const DOM::DOMString& baseURL);

    int numRequests(const DocLoader* docLoader) const;
    int numRequests(const DocLoader* docLoader, CachedObject::Type type) const;
    // The document waits for nothing any more. Loads that no other document waits for are ended, without a signal.
    void cancelRequests(DocLoader* docLoader);
    // An element of the document has taken another picture, or none (a null replacement), in place of one that is
    // still coming. When nobody else uses or waits for the old one, its load is ended, without a signal of its own.
    void dropReplaced(DocLoader* docLoader, CachedObject* replaced, CachedObject* replacement);
    void cancelAll();
    Nuv::Job* jobForRequest(const DOM::DOMString& url) const;
    // Whether the fetch under way for the address has brought any of its bytes yet.
    bool requestHasData(const DOM::DOMString& url) const;

signals:
    // Once for each document that waited for the object. Done with a null object: the document gave up one that it
    // waited for, and may wait for nothing more.
    void requestDone(mirel::DocLoader* docLoader, mirel::CachedObject* object);
    void requestFailed(mirel::DocLoader* docLoader, mirel::CachedObject* object);

private:
    void startRequest(CachedObject* object, const DOM::DOMString& baseURL);
    // The pictures of a page share one base, and an address can be long: its requests share one text of it.
    const QString& referrerForBase(const DOM::DOMString& baseURL);
    std::unique_ptr<Request> takeRequest(Nuv::Job* job);
    static void markMissing(const Request& request);
    void abort(Nuv::Job* job);
    void slotData(Nuv::Job* job, const QByteArray& data);
    void slotFinished(Nuv::Job* job);

    std::unordered_map<Nuv::Job*, std::unique_ptr<Request>> m_requests;
    DOM::DOMString m_referrerBase;
    QString m_referrer;
};

} // namespace mirel
