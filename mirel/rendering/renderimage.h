// The renderer of an image. It follows the picture as that arrives, scales it to the content box, and shows a frame
// with the alternative text while there is none.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/domstring.h"
#include "mirel/rendering/renderreplaced.h"

#include <QPixmap>
#include <QSize>
#include <QString>

namespace DOM {
class HTMLAreaElementImpl;
} // namespace DOM

namespace mirel {

class DocLoader;

// A picture at another size. All copies share one allowance of pixels, since a few tags can ask for gigabytes of them.
class ScaledCopy {
public:
    ScaledCopy() = default;
    ~ScaledCopy() { clear(); }
    Q_DISABLE_COPY_MOVE(ScaledCopy)

    const QPixmap& pixmap() const { return m_pixmap; }
    // Makes the copy unless it exists; false if there is no room for it.
    bool make(const QPixmap& picture, QSize size);
    void clear();

private:
    QPixmap m_pixmap;
};

class RenderImage : public RenderReplaced {
public:
    RenderImage();
    ~RenderImage() override;

    const char* renderName() const override { return "RenderImage"; }
    void setStyle(RenderStyle* style) override;

    void setImageUrl(const DOM::DOMString& url, const DOM::DOMString& baseUrl, DocLoader* loader);
    // The box leaves the document: a picture still coming that nobody uses once the script has returned is no longer
    // fetched or waited for.
    void releaseImage(DocLoader* loader);
    void setAlt(const DOM::DOMString& text);
    QPixmap pixmap() const { return m_picture; }

    // An image that cannot be shown takes the size of its alternative text, if it has one.
    int intrinsicWidth() const override { return intrinsicSize().width(); }
    int intrinsicHeight() const override { return intrinsicSize().height(); }
    // The box of the alternative text keeps the height of a line of it whatever its width, and the other way round.
    bool hasIntrinsicRatio() const override { return !showsAltText(); }
    void calcMinMaxWidth() override;
    void layout() override;
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    // The area of the picture's map that has the keyboard focus, which the picture marks; null for none.
    void setFocusedArea(DOM::HTMLAreaElementImpl* area);
    void setPixmap(const QPixmap& pixmap, const QRect& changed, CachedImage* image, bool* callAgain) override;

protected:
    bool usesImage(const CachedImage* image) const override;

private:
    QSize intrinsicSize() const;
    bool showsAltText() const;
    QSize altTextSize() const;
    bool altTextCanWrap() const;
    void dropImage();
    void takeIntrinsicSize();
    bool sizeDependsOnPicture() const;
    void repaintPicture(const QRect& changed);
    void printPlaceholder(QPainter* p, const QRect& content) const;
    bool printAltText(QPainter* p, const QRect& content) const;
    void printPicture(QPainter* p, const QRect& content, const QRect& area);
    void printFocusedArea(QPainter* p, const QRect& content) const;

    CachedImage* m_image = nullptr;
    QPixmap m_picture;
    ScaledCopy m_scaled; // The decoded part of the picture at the displayed size; made when first painted.
    QSize m_intrinsicSize { 0, 0 }; // Of the picture, or of the broken-image icon with room around it.
    QString m_alt;
    bool m_findingPreferredWidths = false;
    Ref<DOM::HTMLAreaElementImpl> m_focusedArea;
    bool m_broken = false;
};

} // namespace mirel
