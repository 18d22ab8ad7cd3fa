#include "mirel/loader/docloader.h"

#include "dropin/vglobal.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/loader.h"
#include "mirel/mirel_part.h"
#include "vylcore/vcharsets.h"

#include <algorithm>

using DOM::DOMString;

namespace mirel {

DocLoader::DocLoader(MirelPart* part)
{
    setPart(part);
    Cache::addDocLoader(this);
}

DocLoader::~DocLoader()
{
    Cache::removeDocLoader(this);
}

MirelPart* DocLoader::part() const
{
    return m_part;
}

void DocLoader::setPart(MirelPart* part)
{
    m_part = part;
    m_remote = m_remote || (part && part->isRemotePage());
}

CachedImage* DocLoader::requestImage(const DOMString& url, const DOMString& baseUrl)
{
    const std::optional<bool> reload = admit(url, baseUrl);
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
    if (m_part && (isLocal ? m_part->isRemotePage() : m_part->onlyLocalReferences()))
        return std::nullopt;

    const QString key = m_reloading ? fullUrl.url() : QString();
    if (!m_reloading || m_reloadedURLs.contains(key))
        return false;
    m_reloadedURLs.insert(key);
    if (CachedObject* stale = Cache::find(key))
        Cache::removeCacheEntry(stale);
    return true;
}

void DocLoader::setAutoloadImages(bool enable)
{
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
    m_objects.insert(object, ++m_lastSerial);
    // A picture that another document has decoded counts against this one too, or a page could keep the pictures of
    // the frames that it leaves without their pixels counting anywhere.
    if (object->type() == CachedObject::Image && !m_imagePixels.contains(object)) {
        const auto* image = static_cast<const CachedImage*>(object);
        if (const qint64 pixels = image->heldPixels())
            holdImagePixels(image, pixels);
    }
}

void DocLoader::removeCachedObject(CachedObject* object)
{
    m_objects.remove(object);
    m_imagePixelTotal -= m_imagePixels.take(object);
}

const void* DocLoader::page() const
{
    // A document that its part no longer shows, as one that a script keeps after its page was left, is one of its own.
    const MirelPart* page = m_part;
    if (!page || !page->xmlDocImpl() || page->xmlDocImpl()->docLoader() != this)
        return this;
    while (const MirelPart* outer = page->parentPart())
        page = outer;
    return page;
}

qint64 DocLoader::imagePixels(const CachedImage* image) const
{
    return m_imagePixels.value(image);
}

void DocLoader::holdImagePixels(const CachedImage* image, qint64 pixels)
{
    m_imagePixelTotal += pixels - m_imagePixels.value(image);
    if (pixels)
        m_imagePixels.insert(image, pixels);
    else
        m_imagePixels.remove(image);
}

std::vector<CachedObject*> DocLoader::cachedObjects() const
{
    std::vector<CachedObject*> objects(m_objects.keyBegin(), m_objects.keyEnd());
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
