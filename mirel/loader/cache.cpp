#include "mirel/loader/cache.h"

#include "dropin/gui/viconloader.h"
#include "dropin/vdebug.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/loader/docloader.h"
#include "mirel/loader/imagebudget.h"
#include "mirel/loader/loader.h"

#include <QCoreApplication>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <list>
#include <vector>

using DOM::DOMString;

namespace mirel {
namespace {

constexpr size_t minAdditionsBetweenFlushes = 10;
constexpr int deferredFlushDelay = 250; // Milliseconds.
// What an entry takes besides its URL and its data: the object itself and its places in the lists.
constexpr qint64 entryOverhead = 1024;

struct State {
    using LRUList = std::list<CachedObject*>;

    LRUList lru; // Least recently used first.
    QHash<QString, LRUList::iterator> entries;
    Loader loader;
    size_t flushCount = 0;
    // Objects that have lost their last user since the last flush, and the objects in use that it passed over.
    size_t releasedSinceFlush = 0;
    size_t inUseAtFlush = 0;
    bool flushDeferred = false;
    size_t walkedEntries = 0; // For tests.
    QTimer flushTimer;
    QPixmap nullPixmap;
    QPixmap brokenPixmap;
};

State* s_state = nullptr;
qint64 s_maxSize = Cache::defaultMaxSize;
QSet<DocLoader*> s_docLoaders; // They may outlive the cache.

// An entry weighs at least what it takes itself with its URL, which it holds twice, so that objects of next to no data,
// such as the one-pixel pictures and empty replies that a page fetches under a new address each time, do not pile up.
qint64 weight(const CachedObject* object)
{
    return std::max(object->size(), entryOverhead + qint64(2 * sizeof(QChar)) * object->url().length());
}

bool enoughReleasedToFlush()
{
    return s_state->releasedSinceFlush * 8 >= s_state->inUseAtFlush;
}

State& state()
{
    if (!s_state) {
        s_state = new State;
        s_state->flushTimer.setSingleShot(true);
        // A walk passes over every object in use, and thousands may wait for their data: it is made at once when an
        // eighth as many objects as the last one found in use have been let go since, and otherwise a little later.
        QObject::connect(&s_state->flushTimer, &QTimer::timeout, [] {
            if (s_state->flushDeferred || enoughReleasedToFlush())
                return Cache::flush(true);
            s_state->flushDeferred = true;
            s_state->flushTimer.start(deferredFlushDelay);
        });
        qAddPostRoutine(Cache::clear); // Pixmaps and jobs must not outlive the application object.
    }
    return *s_state;
}

// The cached object of the URL, or the one that `create` makes for it.
template<typename Kind, typename Create>
Kind* request(DocLoader* docLoader, const DOMString& url, const DOMString& baseUrl, bool replace, int expireDate,
    const Create& create)
{
    const VURL fullUrl = Cache::completeURL(url, baseUrl);
    if (fullUrl.isMalformed())
        return nullptr;
    const QString key = fullUrl.url();
    State& cache = state();

    CachedObject* object = Cache::find(key);
    if (object && replace)
        Cache::removeCacheEntry(std::exchange(object, nullptr));
    if (!object) {
        Cache::flush();
        object = create(key);
        cache.entries.insert(key, cache.lru.insert(cache.lru.end(), object));
    }
    object->setExpireDate(expireDate);
    if (object->type() != Kind::staticType)
        return nullptr;

    cache.lru.splice(cache.lru.end(), cache.lru, cache.entries.value(key));
    if (docLoader)
        docLoader->addCachedObject(object);
    const bool wanted = object->type() != CachedObject::Image || (docLoader && docLoader->autoloadImages());
    if (wanted && !object->isLoaded())
        cache.loader.load(docLoader, object, baseUrl);
    return static_cast<Kind*>(object);
}

// A text that was or will be read with another hint is not shared: the request gets an object of its own, which
// takes the URL over in the cache.
template<typename Kind>
Kind* requestText(DocLoader* docLoader, const DOMString& url, const DOMString& baseUrl, bool reload, int expireDate,
    const QString& hint)
{
    CachedObject* cached = Cache::find(Cache::completeURL(url, baseUrl).url());
    const bool replace = cached && cached->type() == Kind::staticType && !static_cast<Kind*>(cached)->servesHint(hint);
    return request<Kind>(docLoader, url, baseUrl, replace, expireDate,
        [&](const QString& fullUrl) { return new Kind(fullUrl, reload, expireDate, hint); });
}

} // namespace

void Cache::init()
{
    state();
}

void Cache::clear()
{
    if (!s_state)
        return;
    s_state->loader.cancelAll();
    while (!s_state->lru.empty())
        removeCacheEntry(s_state->lru.front());
    qRemovePostRoutine(Cache::clear);
    delete std::exchange(s_state, nullptr);
}

CachedImage* Cache::requestImage(
    DocLoader* docLoader, const DOMString& url, const DOMString& baseUrl, bool reload, int expireDate)
{
    return request<CachedImage>(docLoader, url, baseUrl, reload, expireDate,
        [&](const QString& fullUrl) { return new CachedImage(fullUrl, baseUrl, reload, expireDate); });
}

CachedCSSStyleSheet* Cache::requestStyleSheet(DocLoader* docLoader, const DOMString& url, const DOMString& baseUrl,
    bool reload, int expireDate, const QString& charset)
{
    return requestText<CachedCSSStyleSheet>(docLoader, url, baseUrl, reload, expireDate, charset);
}

CachedScript* Cache::requestScript(DocLoader* docLoader, const DOMString& url, const DOMString& baseUrl, bool reload,
    int expireDate, const QString& charset)
{
    return requestText<CachedScript>(docLoader, url, baseUrl, reload, expireDate, charset);
}

CachedObject* Cache::find(const QString& fullUrl)
{
    if (!s_state)
        return nullptr;
    const auto entry = s_state->entries.constFind(fullUrl);
    return entry == s_state->entries.cend() ? nullptr : **entry;
}

void Cache::removeCacheEntry(CachedObject* object)
{
    const Ref holder(object); // Letting go of a free object deletes it.
    object->setFree(true);
    // The URL may belong to a newer object by now.
    if (const QString key = object->url().string(); find(key) == object)
        s_state->lru.erase(s_state->entries.take(key));
    for (DocLoader* docLoader : std::as_const(s_docLoaders))
        docLoader->removeCachedObject(object);
}

void Cache::flush(bool force)
{
    State& cache = state();
    if (!force && cache.lru.size() < cache.flushCount)
        return;

    std::vector<CachedObject*> surplus;
    qint64 unusedSize = 0;
    size_t inUse = 0;
    cache.walkedEntries += cache.lru.size();
    for (auto entry = cache.lru.rbegin(); entry != cache.lru.rend(); ++entry) {
        CachedObject* object = *entry;
        if (!object->canDelete() || object->status() == CachedObject::Pinned)
            ++inUse;
        else if (object->status() == CachedObject::TooLarge || (unusedSize += weight(object)) >= s_maxSize)
            surplus.push_back(object);
    }
    for (CachedObject* object : surplus) {
        const QString url = object->url().string();
        removeCacheEntry(object);
        // With nothing cached under the URL the next request fetches it anyway; a page that asks for ever new
        // missing pictures must not keep their URLs without end.
        for (DocLoader* docLoader : std::as_const(s_docLoaders))
            docLoader->forgetMissingURL(url);
    }
    // A page with thousands of images must not pay a whole walk for every ten of them.
    cache.flushCount = cache.lru.size() + std::max(minAdditionsBetweenFlushes, inUse / 8);
    cache.releasedSinceFlush = 0;
    cache.inUseAtFlush = inUse;
    cache.flushDeferred = false;
    cache.flushTimer.stop();
}

void Cache::flushSoon()
{
    if (!s_state)
        return;
    ++s_state->releasedSinceFlush;
    // A waiting flush is brought forward once enough has been let go, as when a page with many pictures is left.
    if (!s_state->flushTimer.isActive() || (s_state->flushDeferred && enoughReleasedToFlush()))
        s_state->flushTimer.start(0);
}

size_t Cache::walkedEntries()
{
    return state().walkedEntries;
}

void Cache::setSize(qint64 bytes)
{
    s_maxSize = bytes;
    flush(true);
}

bool Cache::holdImagePixels(CachedImage* image, qint64 pixels)
{
    std::vector<DocLoader*> holders;
    for (DocLoader* docLoader : std::as_const(s_docLoaders)) {
        if (docLoader->holdsImage(image) || docLoader->hasCachedObject(image))
            holders.push_back(docLoader);
    }
    if (pixels) {
        QSet<ImageBudget*> pages;
        for (DocLoader* holder : holders)
            pages.insert(&holder->imageBudget());
        for (ImageBudget* page : std::as_const(pages)) {
            if (!page->hasRoom(image, pixels))
                return false;
        }
    }
    for (DocLoader* holder : holders)
        holder->holdImage(image, pixels);
    return true;
}

void Cache::statistics()
{
    struct {
        int count = 0;
        qint64 size = 0;
    } images, movies, styleSheets;
    for (const CachedObject* object : state().lru) {
        if (object->type() == CachedObject::Script)
            continue;
        auto& kind = object->type() == CachedObject::StyleSheet     ? styleSheets
            : static_cast<const CachedImage*>(object)->isAnimated() ? movies
                                                                    : images;
        ++kind.count;
        kind.size += object->size();
    }
    vdDebug() << "------------------------- image cache statistics -------------------\n"
              << "Number of items in cache: " << int(state().entries.size()) << "\n"
              << "Number of items in lru: " << int(state().lru.size()) << "\n"
              << "Number of cached images: " << images.count + movies.count << "\n"
              << "Number of cached movies: " << movies.count << "\n"
              << "Number of cached style sheets: " << styleSheets.count << "\n"
              << "pixmaps: allocated space approx. " << int(images.size / 1024) << " kB\n"
              << "movies: allocated space approx. " << int(movies.size / 1024) << " kB\n";
}

VURL Cache::completeURL(const DOMString& url, const DOMString& baseUrl)
{
    return VURL(VURL(baseUrl.string()), url.string());
}

Loader* Cache::loader()
{
    return &state().loader;
}

const QPixmap& Cache::nullPixmap()
{
    return state().nullPixmap;
}

const QPixmap& Cache::brokenPixmap()
{
    QPixmap& pixmap = state().brokenPixmap;
    if (pixmap.isNull())
        pixmap = VIconLoader::self()->loadIcon(QStringLiteral("file_broken"));
    return pixmap;
}

void Cache::addDocLoader(DocLoader* docLoader)
{
    s_docLoaders.insert(docLoader);
}

const QSet<DocLoader*>& Cache::docLoaders()
{
    return s_docLoaders;
}

void Cache::removeDocLoader(DocLoader* docLoader)
{
    s_docLoaders.remove(docLoader);
    if (s_state)
        s_state->loader.cancelRequests(docLoader);
}

} // namespace mirel
