// IMG: it gives its renderer the picture's URL, and passes hit tests on to its client-side map.
#pragma once

#include "mirel/html/htmlelementimpl.h"

class QImage;

namespace mirel {
class RenderImage;
}

namespace DOM {

class HTMLDocumentImpl;
class HTMLMapElementImpl;

class HTMLImageElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLImageElementImpl(DocumentPtr* document);
    ~HTMLImageElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void detach() override;
    void applyChanges(bool top = true, bool force = true) override;
    // With a client-side map, only the map's areas are inside.
    bool prepareMouseEvent(int x, int y, int tx, int ty, MouseEvent* event) override;

    // Whether a link around the image is to be told where it was clicked.
    bool isServerMap() const;
    // A link's address with the point of a click on a server-side map, "?x,y", put where a query goes: before the
    // fragment, which the server never sees.
    static QString withServerMapPoint(const QString& url, const QString& point);
    // Whether the image passes hit tests on to a map of the document.
    bool showsClientMap() const { return renderer() && clientMap(); }
    // Null without a renderer.
    QImage currentImage() const;
    mirel::RenderImage* imageRenderer() const;

private:
    mirel::RenderObject* createRenderer() override;

    void requestPicture();
    void setBorder(const DOMString& width);
    void setMapReference(const DOMString& value);
    HTMLMapElementImpl* clientMap() const;
    // The document that keeps which images use which map; null when there is none.
    HTMLDocumentImpl* mapOwner() const;

    DOMString m_source;
    DOMString m_mapReference;
    uint64_t m_mapUserKey = 0; // Given by the document while the image is on its list of map users.
};

} // namespace DOM
