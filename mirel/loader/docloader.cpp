/*
 * Decides for one document whether an image, style sheet or script may be fetched, and passes what
 * is admitted on to the shared cache. Each request goes through `admit`, whose answer has three
 * outcomes: refused, take what the cache has, or fetch anew. The cache reports back through
 * `addCachedObject`, which records the order of requests and counts pictures already decoded.
 * Those counts sit in the budget of the page that shows the document, and move when that page
 * changes, the next time `imageBudget` is called.
 */
#include "mirel/loader/docloader.h"

#include "dropin/vglobal.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/imagebudget.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_part.h"
#include "vylcore/vcharsets.h"

#include <algorithm>

using DOM::DOMString;

namespace mirel {

DocLoader::DocLoader(MirelPart* part)
{
    // Goes through the setter so that `m_remote` is set from the part too.
    setPart(part);
    Cache::addDocLoader(this);
}

DocLoader::~DocLoader()
{
    Cache::removeDocLoader(this);
    // The budget may have died before the document, and then there is nothing to release. The
    // document's own budget is still alive here, since members are destroyed after this body.
    if (ImageBudget* budget = m_budget) {
        for (auto image = m_heldImages.keyBegin(); image != m_heldImages.keyEnd(); ++image)
            budget->release(this, *image);
    }
}

MirelPart* DocLoader::part() const
{
    return m_part;
}

void DocLoader::setPart(MirelPart* part)
{
    m_part = part;
    // Once true, this stays true: neither a null part nor a local page clears it.
    m_remote = m_remote || (part && part->isRemotePage());
}

CachedImage* DocLoader::requestImage(const DOMString& url, const DOMString& baseUrl)
{
    const std::optional<bool> reload = admit(url, baseUrl);
    // Tests whether there is an answer, not the answer itself: false still makes a request, one
    // that may use the cached copy.
    return reload ? Cache::requestImage(this, url, baseUrl, *reload, m_expireDate) : nullptr;
}

CachedCSSStyleSheet* DocLoader::requestStyleSheet(
    const DOMString& url, const DOMString& baseUrl, const QString& charset)
{
    const std::optional<bool> reload = admit(url, baseUrl);
    return reload ? Cache::requestStyleSheet(this, url, baseUrl, *reload, m_expireDate, charsetHint(charset)) : nullptr;
}

CachedScript* DocLoader::requestScript(const DOMString& url, const DOMString& baseUrl, const QString& charset)
{
    const std::optional<bool> reload = admit(url, baseUrl);
    return reload ? Cache::requestScript(this, url, baseUrl, *reload, m_expireDate, charsetHint(charset)) : nullptr;
}

// An unknown name counts as none, so a misspelt charset on an element gives the document's
// encoding, which may itself be empty.
QString DocLoader::charsetHint(const QString& charset) const
{
    bool known = false;
    VGlobal::charsets()->codecForName(charset, known);
    return known && !charset.isEmpty() ? charset : m_encoding;
}

std::optional<bool> DocLoader::admit(const DOMString& url, const DOMString& baseUrl)
{
    const VURL fullUrl = Cache::completeURL(url, baseUrl);
    const bool isLocal = fullUrl.protocol() == u"file";
    if (isLocal && m_remote)
        return std::nullopt;
    // The part is asked again because it may have turned to a remote page since `setPart`. Without
    // a part, only the `file` check above applies.
    if (m_part && (isLocal ? m_part->isRemotePage() : m_part->onlyLocalReferences()))
        return std::nullopt;

    const QString key = fullUrl.url();
    if (!m_reloading) {
        // A page asks again for what was missing when it is visited anew, but not each time it lays the element out,
        // even when another page has asked again since and failed too, nor for each of its frames.
        CachedObject* failed
            = m_restoring || m_missingURLs.contains(key) || pageMisses(key) ? nullptr : Cache::find(key);
        // Dropping the failed entry lets the request that follows fetch again, although the answer
        // is still false. An object that this document already has is left in place.
        if (failed && failed->fetchFailed() && !hasCachedObject(failed))
            Cache::removeCacheEntry(failed);
        return false;
    }
    if (m_reloadedURLs.contains(key))
        return false;
    // Two elements with the same URL get true, then false, so the second shares the fetch that the
    // first began.
    m_reloadedURLs.insert(key);
    if (CachedObject* stale = Cache::find(key))
        Cache::removeCacheEntry(stale);
    return true;
}

void DocLoader::setAutoloadImages(bool enable)
{
    // Only a change from off to on goes further.
    if (std::exchange(m_autoloadImages, enable) == enable || !enable)
        return;
    for (CachedImage* image : images()) {
        if (!image->isLoaded())
            Cache::loader()->load(this, image, image->baseURL());
    }
}

void DocLoader::setShowAnimations(bool show)
{
    for (CachedImage* image : images())
        image->setShowAnimations(show);
}

void DocLoader::addCachedObject(CachedObject* object)
{
    // Asking again overwrites the serial: requests for A, B and A leave B at 2 and A at 3, so A is
    // listed last.
    m_objects.insert(object, ++m_lastSerial);
    // A picture that another document has decoded counts against this one's page too, or a page could keep the
    // pictures of the frames that it leaves without their pixels counting anywhere.
    if (object->type() == CachedObject::Image) {
        const auto* image = static_cast<const CachedImage*>(object);
        if (const qint64 pixels = image->heldPixels(); pixels && !holdsImage(image))
            holdImage(image, pixels);
    }
}

// A picture that the cache gives up may still be shown, and goes on counting until it is cleared or dies.
void DocLoader::removeCachedObject(CachedObject* object)
{
    m_objects.remove(object);
}

ImageBudget& DocLoader::imageBudget()
{
    ImageBudget* budget = pageBudget();
    if (ImageBudget* old = m_budget; old != budget) {
        m_budget = budget;
        // The pixel counts move from the old budget to the new one. If the old one has died, they
        // are only added to the new.
        for (auto held = m_heldImages.cbegin(); held != m_heldImages.cend(); ++held) {
            if (old)
                old->release(this, held.key());
            budget->hold(this, held.key(), held.value());
        }
    }
    return *budget;
}

const ImageBudget* DocLoader::shownPage() const
{
    MirelPart* part = m_part;
    return part && part->xmlDocImpl() && part->xmlDocImpl()->docLoader() == this ? &part->imageBudget() : nullptr;
}

bool DocLoader::pageMisses(const QString& url) const
{
    const ImageBudget* page = shownPage();
    // Budgets are compared by address to tell pages apart. A document that is not shown has none
    // and stops at the null check, or all such documents would pass for one page.
    return page && std::ranges::any_of(Cache::docLoaders(), [&](const DocLoader* other) {
        return other->m_missingURLs.contains(url) && other->shownPage() == page;
    });
}

ImageBudget* DocLoader::pageBudget()
{
    MirelPart* part = m_part;
    if (part && part->xmlDocImpl() && part->xmlDocImpl()->docLoader() == this)
        return &part->imageBudget();
    if (!m_ownBudget)
        m_ownBudget = std::make_unique<ImageBudget>();
    return m_ownBudget.get();
}

void DocLoader::holdImage(const CachedImage* image, qint64 pixels)
{
    // Fetched before `m_heldImages` changes: a move to another budget then carries only the
    // earlier pictures, and this one is not held twice.
    ImageBudget& budget = imageBudget();
    if (pixels) {
        m_heldImages.insert(image, pixels);
        budget.hold(this, image, pixels);
    } else if (m_heldImages.remove(image)) {
        budget.release(this, image);
    }
}

std::vector<CachedObject*> DocLoader::cachedObjects() const
{
    std::vector<CachedObject*> objects(m_objects.keyBegin(), m_objects.keyEnd());
    // The hash has no order of its own, so the serials supply it.
    std::ranges::sort(objects, {}, [this](CachedObject* object) { return m_objects.value(object); });
    return objects;
}

std::vector<CachedImage*> DocLoader::images() const
{
    std::vector<CachedImage*> images;
    for (CachedObject* object : cachedObjects()) {
        if (object->type() == CachedObject::Image)
            images.push_back(static_cast<CachedImage*>(object));
    }
    return images;
}

} // namespace mirel
