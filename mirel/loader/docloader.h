// A document's way to its images, style sheets and scripts. It applies the document's rules, goes through the
// memory cache, and knows which loads the document waits for.
#pragma once

#include "mirel/dom-core/domstring.h"
#include "mirel/dom-core/weakptr.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class MirelPart;

namespace mirel {

class CachedCSSStyleSheet;
class CachedImage;
class CachedObject;
class CachedScript;
class ImageBudget;

class DocLoader : public Trackable {
public:
    explicit DocLoader(MirelPart* part = nullptr);
    ~DocLoader(); // Cancels the loads that only this document waits for.
    Q_DISABLE_COPY_MOVE(DocLoader)

    // Null when the URL is malformed or refused. Take a `Ref` or become a client before requesting anything else.
    CachedImage* requestImage(const DOM::DOMString& url, const DOM::DOMString& baseUrl);
    // The charset, from the element or the importing sheet, stands before the document's own encoding; either counts
    // only when the reply has neither a byte-order mark nor a known charset, and a sheet's bytes begin with no
    // `@charset` rule of a known one.
    CachedCSSStyleSheet* requestStyleSheet(
        const DOM::DOMString& url, const DOM::DOMString& baseUrl, const QString& charset = {});
    CachedScript* requestScript(const DOM::DOMString& url, const DOM::DOMString& baseUrl, const QString& charset = {});

    MirelPart* part() const;
    void setPart(MirelPart* part);

    // The encoding of the document's own text, or UTF-8 when that is UTF-16 or UTF-32.
    const QString& encoding() const { return m_encoding; }
    void setEncoding(const QString& encoding) { m_encoding = encoding; }

    int expireDate() const { return m_expireDate; }
    void setExpireDate(int date) { m_expireDate = date; }
    bool autoloadImages() const { return m_autoloadImages; }
    void setAutoloadImages(bool enable);
    // While reloading, each URL is fetched anew, once.
    void setReloading(bool reloading) { m_reloading = reloading; }
    // A page that comes back from the history shows what the last fetch of each URL gave, a failure too; other pages
    // fetch again what failed.
    void setRestoring(bool restoring) { m_restoring = restoring; }
    void setShowAnimations(bool show);

    // Everything that the document has asked for and the cache still has, the latest last.
    std::vector<CachedObject*> cachedObjects() const;

    // For the cache.
    void addCachedObject(CachedObject* object);
    void removeCachedObject(CachedObject* object);
    void forgetMissingURL(const QString& url) { m_missingURLs.remove(url); }
    // For tests: how many URLs the document has found missing and not forgotten.
    qsizetype missingURLCount() const { return m_missingURLs.size(); }
    bool hasCachedObject(CachedObject* object) const { return m_objects.contains(object); }
    // The budget of the page that the document belongs to now, where the decoded pictures that it holds count.
    ImageBudget& imageBudget();
    bool holdsImage(const CachedImage* image) const { return m_heldImages.contains(image); }
    // The document holds the picture at that many pixels, until the picture is cleared or dies; zero lets it go.
    void holdImage(const CachedImage* image, qint64 pixels);

private:
    friend class Loader;

    // Whether the URL is to be fetched anew; nothing when it is refused.
    std::optional<bool> admit(const DOM::DOMString& url, const DOM::DOMString& baseUrl);
    std::vector<CachedImage*> images() const;
    QString charsetHint(const QString& charset) const;
    ImageBudget* pageBudget();
    // The page that the document's part shows it in, if any; each frame's document is part of its top's page.
    const ImageBudget* shownPage() const;
    bool pageMisses(const QString& url) const;

    QPointer<MirelPart> m_part;
    QSet<QString> m_reloadedURLs;
    QSet<QString> m_missingURLs; // Whose fetch failed for this document, and is not tried again for it.
    QHash<CachedObject*, quint64> m_objects; // With the serial number of the latest request.
    quint64 m_lastSerial = 0;
    QSet<CachedObject*> m_awaited; // Kept by the loader.
    QHash<const CachedImage*, qint64> m_heldImages; // With their decoded pixels.
    WeakPtr<ImageBudget> m_budget; // Where they count.
    std::unique_ptr<ImageBudget> m_ownBudget; // For a document that its part does not show.
    QString m_encoding;
    int m_expireDate = 0;
    bool m_remote = false; // A script can keep the document after its part has gone, or gone on to a local page.
    bool m_reloading = false;
    bool m_restoring = false;
    bool m_autoloadImages = true;
};

} // namespace mirel
