// The bound on the decoded pixels that the pictures of one page hold together: those of its documents and of its
// frames'. A picture counts once in a page, however many of its documents show it. The outermost part owns the budget
// of its page; a document that its part no longer shows, as one that a script keeps after its page was left, is a
// page of its own.
#pragma once

#include "mirel/dom-core/weakptr.h"

#include <QHash>
#include <QSet>

namespace mirel {

class CachedImage;
class DocLoader;

class ImageBudget : public Trackable {
public:
    // Two pictures of the largest size that is shown.
    static constexpr qint64 defaultMaxPixels = 64 * 1024 * 1024;
    static qint64 maxPixels() { return s_maxPixels; }
    static void setMaxPixels(qint64 pixels) { s_maxPixels = pixels; }

    ImageBudget() = default;
    Q_DISABLE_COPY_MOVE(ImageBudget)

    qint64 pixels();
    qint64 pixels(const CachedImage* image) const { return m_images.value(image).pixels; }
    // Whether the page may hold the picture at that many pixels. Only what that adds to the page counts, and giving
    // pixels back is never refused, even by a page that holds more than its share.
    bool hasRoom(const CachedImage* image, qint64 pixels);
    // For the document loaders, which keep what they hold up to date.
    void hold(DocLoader* document, const CachedImage* image, qint64 pixels);
    void release(DocLoader* document, const CachedImage* image);

private:
    struct Holding {
        qint64 pixels = 0;
        QSet<const DocLoader*> documents;
    };

    // A document that has left the page takes its pictures with it.
    void dropDeparted();

    QHash<const CachedImage*, Holding> m_images;
    QHash<DocLoader*, int> m_documents; // With the number of pictures that each holds here.
    qint64 m_total = 0;
    static inline qint64 s_maxPixels = defaultMaxPixels;
};

} // namespace mirel
