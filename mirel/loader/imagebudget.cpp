/*
 * Keeps a running pixel total for a page in which a picture counts once, with the set of documents
 * holding it, so its pixels are given back only when the last one releases it.
 */
#include "mirel/loader/imagebudget.h"

#include "mirel/loader/docloader.h"

namespace mirel {

qint64 ImageBudget::pixels()
{
    dropDeparted();
    return m_total;
}

bool ImageBudget::hasRoom(const CachedImage* image, qint64 pixels)
{
    const qint64 more = pixels - this->pixels(image);
    return more <= 0 || this->pixels() + more <= s_maxPixels;
}

void ImageBudget::hold(DocLoader* document, const CachedImage* image, qint64 pixels)
{
    Holding& holding = m_images[image];
    // A new entry starts at 0 and adds its full size; a change from 100 to 40 takes 60 off.
    m_total += pixels - holding.pixels;
    holding.pixels = pixels;
    if (!holding.documents.contains(document)) {
        holding.documents.insert(document);
        ++m_documents[document];
    }
}

void ImageBudget::release(DocLoader* document, const CachedImage* image)
{
    const auto holding = m_images.find(image);
    if (holding == m_images.end() || !holding->documents.remove(document))
        return;
    if (--m_documents[document] == 0)
        m_documents.remove(document);
    if (holding->documents.isEmpty()) {
        m_total -= holding->pixels;
        m_images.erase(holding);
    }
}

void ImageBudget::dropDeparted()
{
    // The keys are copied because release() can remove entries from m_documents while documents
    // move their pictures out.
    const QList<DocLoader*> documents = m_documents.keys();
    for (DocLoader* document : documents)
        document->imageBudget(); // Moves what it holds when its page is another.
}

} // namespace mirel
