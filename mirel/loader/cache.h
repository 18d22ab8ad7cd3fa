// The process-wide memory cache: one object for each URL. Objects that nobody uses stay up to a size limit.
#pragma once

#include "mirel/dom-core/domstring.h"
#include "vylcore/vurl.h"

class QPixmap;

namespace mirel {

class CachedCSSStyleSheet;
class CachedImage;
class CachedObject;
class CachedScript;
class DocLoader;
class Loader;

class Cache {
public:
    static constexpr qint64 defaultMaxSize = 524288;

    // The cache makes itself on first use. Clearing ends all loads; objects in use live on until they are let go.
    static void init();
    static void clear();

    // Null for a malformed URL, and for one that is cached as another kind. The document loader may be null; an image
    // is loaded only for one that loads images. The charset of a text is read only when its reply has neither a
    // byte-order mark nor a known charset, nor a sheet an `@charset` rule; a text read with another is not shared.
    static CachedImage* requestImage(DocLoader* docLoader, const DOM::DOMString& url, const DOM::DOMString& baseUrl,
        bool reload = false, int expireDate = 0);
    static CachedCSSStyleSheet* requestStyleSheet(DocLoader* docLoader, const DOM::DOMString& url,
        const DOM::DOMString& baseUrl, bool reload = false, int expireDate = 0, const QString& charset = {});
    static CachedScript* requestScript(DocLoader* docLoader, const DOM::DOMString& url, const DOM::DOMString& baseUrl,
        bool reload = false, int expireDate = 0, const QString& charset = {});

    static CachedObject* find(const QString& fullUrl);
    // The object is deleted as soon as nobody uses it.
    static void removeCacheEntry(CachedObject* object);
    // Unless forced, does its work only when enough has been added since the last time.
    static void flush(bool force = false);
    // A forced flush once the event loop is idle, however often this is called before: for an object that has just
    // lost its last user, so that a page that is left gives its memory back while the next ones add nothing new. While
    // many objects are in use, the flush waits until an eighth as many as the last one found have been let go, or a
    // quarter of a second.
    static void flushSoon();
    // For tests: how many entries the flushes have looked at.
    static size_t walkedEntries();
    static void setSize(qint64 bytes);
    // Whether the pages of the documents that asked for the image have room for its decoded pixels; they then count
    // once in each. Zero gives them back.
    static bool holdImagePixels(CachedImage* image, qint64 pixels);
    static void statistics();

    static VURL completeURL(const DOM::DOMString& url, const DOM::DOMString& baseUrl);

    static Loader* loader();
    static const QPixmap& nullPixmap();
    static const QPixmap& brokenPixmap();

private:
    friend class DocLoader;
    static void addDocLoader(DocLoader* docLoader);
    static void removeDocLoader(DocLoader* docLoader);
    static const QSet<DocLoader*>& docLoaders();
};

} // namespace mirel
