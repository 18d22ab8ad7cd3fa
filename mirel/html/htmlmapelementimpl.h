// Client-side image maps: MAP, which images find by its name, and the AREA links in it. Points are relative to the
// image's box, whose size is given with them.
#pragma once

#include "mirel/html/htmlanchorelementimpl.h"
#include "mirel/rendering/length.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QPolygon;
class QRect;
class QRegion;

namespace DOM {

class HTMLImageElementImpl;

class HTMLMapElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLMapElementImpl(DocumentPtr* document);
    ~HTMLMapElementImpl() override;

    void parseAttribute(AttrImpl* attr) override;
    // Without a leading "#".
    DOMString getName() const { return m_name ? DOMString(*m_name) : DOMString(); }
    // Records the first area that has the point in it; false if there is none.
    bool mapMouseEvent(int x, int y, int width, int height, MouseEvent* event) const;

private:
    void setName(const DOMString& name);

    std::optional<QString> m_name;
};

class HTMLAreaElementImpl final : public HTMLAnchorElementImpl {
public:
    explicit HTMLAreaElementImpl(DocumentPtr* document);

    void parseAttribute(AttrImpl* attr) override;
    // The image that shows the area marks its focus.
    void setFocus(bool focused) override;
    // An area has no box of its own: it shows through an image that uses its map.
    bool isSelectable() const override { return !href().isNull() && shownImage(); }
    // The first image to have taken a map that the area is in and that shows on the page; null when there is none.
    HTMLImageElementImpl* shownImage() const;
    bool isNoref() const { return hasAttribute(AttrId::NoHref) && href().isNull(); }
    // The shape on an image of that size. Hit tests do not use it: a huge region is empty.
    QRegion getRegion(int width, int height) const;
    QRect getBounds(int width, int height) const;
    // Records the area and its link if the point is in it.
    bool mapMouseEvent(int x, int y, int width, int height, MouseEvent* event);

private:
    enum class Shape : uint8_t { Unspecified, Default, Poly, Rect, Circle };

    void setShape(const DOMString& name);
    Shape usedShape() const;
    bool covers(QPoint point, QSize image) const;
    QPoint pointAt(size_t index, QSize image) const;
    int radius(QSize image) const;
    QPolygon polygon(QSize image) const;

    std::optional<std::vector<mirel::Length>> m_coordinates;
    Shape m_shape = Shape::Unspecified;
};

} // namespace DOM
