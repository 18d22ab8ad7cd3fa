/*
 * Finds the area of an image map under a point and works out the shapes that areas have on an
 * image of a given size. A map registers itself with its HTML document under its name, and the
 * document leads an area back to the image that shows it. Hit tests, regions and bounds all go
 * through usedShape, which also makes sure that there are enough coordinates for the helpers that
 * index them. Coordinates are stored as lengths and resolved for each call, so one area can serve
 * images of different sizes.
 */
#include "mirel/html/htmlmapelementimpl.h"

#include "mirel/html/htmldocumentimpl.h"
#include "mirel/html/htmlimageelementimpl.h"
#include "mirel/rendering/renderimage.h"

#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

// The right and bottom edges are outside.
bool rectangleContains(QPoint corner, QPoint opposite, QPoint point)
{
    // Corners may come in either order: from 30 to 10, the values 10 to 29 are inside.
    const auto between = [](int a, int b, int value) { return std::min(a, b) <= value && value < std::max(a, b); };
    return between(corner.x(), opposite.x(), point.x()) && between(corner.y(), opposite.y(), point.y());
}

bool circleContains(QPoint centre, int64_t radius, QPoint point)
{
    const int64_t dx = int64_t { point.x() } - centre.x();
    const int64_t dy = int64_t { point.y() } - centre.y();
    // A point on the circle itself is outside: with radius 5, an offset of 3 and 4 gives 25 < 25.
    // The 64-bit type matters, since an offset of 50000 squares to more than an int of 32 bits
    // holds.
    return dx * dx + dy * dy < radius * radius;
}

} // namespace

HTMLMapElementImpl::HTMLMapElementImpl(DocumentPtr* document)
    : HTMLElementImpl(document, TagId::Map)
{
}

HTMLMapElementImpl::~HTMLMapElementImpl()
{
    setName({});
}

void HTMLMapElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::Name)
        setName(attr->value());
    else
        HTMLElementImpl::parseAttribute(attr);
}

void HTMLMapElementImpl::setName(const DOMString& name)
{
    auto* owner = document() && document()->isHTMLDocument() ? static_cast<HTMLDocumentImpl*>(document()) : nullptr;
    // The old entry has to go while m_name still holds the name it was added under.
    if (owner && m_name)
        owner->removeMap(*m_name, this);
    m_name.reset();
    if (name.isNull())
        return;
    m_name = name.string().mid(name[0] == u'#' ? 1 : 0);
    if (owner)
        owner->addMap(*m_name, this);
}

bool HTMLMapElementImpl::mapMouseEvent(int x, int y, int width, int height, MouseEvent* event) const
{
    // Areas are tried in document order at any depth, and the first hit ends the search, so where
    // two overlap the earlier one gets the event.
    for (NodeImpl* node = firstChild(); node; node = node->traverseNextNode(this)) {
        if (node->hasTag(TagId::Area)
            && static_cast<HTMLAreaElementImpl*>(node)->mapMouseEvent(x, y, width, height, event))
            return true;
    }
    return false;
}

HTMLAreaElementImpl::HTMLAreaElementImpl(DocumentPtr* document)
    : HTMLAnchorElementImpl(document, TagId::Area)
{
}

// The map finds its areas anywhere inside it, also inside another map.
HTMLImageElementImpl* HTMLAreaElementImpl::shownImage() const
{
    if (!document() || !document()->isHTMLDocument())
        return nullptr;
    const auto* owner = static_cast<const HTMLDocumentImpl*>(document());
    for (const NodeImpl* node = parentNode(); node; node = node->parentNode()) {
        if (!node->hasTag(TagId::Map))
            continue;
        // An inner map that no shown image uses does not end the search; the next map outwards is
        // asked.
        if (HTMLImageElementImpl* image = owner->shownMapUser(static_cast<const HTMLMapElementImpl&>(*node)))
            return image;
    }
    return nullptr;
}

void HTMLAreaElementImpl::setFocus(bool focused)
{
    // Keeps the area alive through the base call, since it is used again afterwards.
    const Ref self(this);
    HTMLAnchorElementImpl::setFocus(focused);
    if (const HTMLImageElementImpl* image = shownImage(); image && image->imageRenderer())
        image->imageRenderer()->setFocusedArea(focused ? this : nullptr);
}

void HTMLAreaElementImpl::parseAttribute(AttrImpl* attr)
{
    const DOMString& value = attr->value();
    switch (attr->attrId()) {
    case AttrId::Shape:
        setShape(value);
        break;
    case AttrId::Coords:
        m_coordinates = value.isNull() ? std::nullopt : std::optional(value.implementation()->toLengthList());
        break;
    default:
        return HTMLAnchorElementImpl::parseAttribute(attr);
    }
    // The picture marks where the focused area now is.
    if (const HTMLImageElementImpl* image = focused() ? shownImage() : nullptr; image && image->imageRenderer())
        image->imageRenderer()->repaint();
}

// An unknown name leaves the shape as it was.
void HTMLAreaElementImpl::setShape(const DOMString& name)
{
    static constexpr struct {
        QLatin1StringView name;
        Shape shape;
    } shapes[] = {
        { "default"_L1, Shape::Default },
        { "circle"_L1, Shape::Circle },
        { "poly"_L1, Shape::Poly },
        { "rect"_L1, Shape::Rect },
    };
    if (name.isNull())
        m_shape = Shape::Unspecified;
    for (const auto& row : shapes) {
        if (name.equalsIgnoringCase(row.name))
            m_shape = row.shape;
    }
}

// Without a SHAPE, the number of coordinates decides. With too few of them, the area is the whole image; without COORDS
// it stays unspecified, and covers nothing.
HTMLAreaElementImpl::Shape HTMLAreaElementImpl::usedShape() const
{
    static constexpr struct {
        Shape shape;
        size_t minCoordinates;
    } needs[] = { { Shape::Poly, 5 }, { Shape::Rect, 4 }, { Shape::Circle, 3 } };
    if (!m_coordinates)
        return m_shape == Shape::Default ? Shape::Default : Shape::Unspecified;
    // Tried from the largest need down, so without a SHAPE six coordinates make a polygon, four a
    // rectangle and three a circle. A named shape is held to its own row: a circle with six stays
    // a circle, and a rectangle with three becomes Default.
    for (const auto& [shape, minCoordinates] : needs) {
        if ((m_shape == shape || m_shape == Shape::Unspecified) && m_coordinates->size() >= minCoordinates)
            return shape;
    }
    return Shape::Default;
}

QPoint HTMLAreaElementImpl::pointAt(size_t index, QSize image) const
{
    // Needs a list with at least 2 * index + 2 entries. Index 1 reads entries 2 and 3, the first
    // against the width and the second against the height.
    const std::vector<mirel::Length>& coordinates = *m_coordinates;
    return { coordinates[2 * index].minWidth(image.width()), coordinates[2 * index + 1].minWidth(image.height()) };
}

int HTMLAreaElementImpl::radius(QSize image) const
{
    return (*m_coordinates)[2].minWidth(std::min(image.width(), image.height()));
}

QPolygon HTMLAreaElementImpl::polygon(QSize image) const
{
    QPolygon points;
    // An odd coordinate at the end is dropped: seven give three points.
    for (size_t i = 0; i < m_coordinates->size() / 2; ++i)
        points << pointAt(i, image);
    return points;
}

QRegion HTMLAreaElementImpl::getRegion(int width, int height) const
{
    const QSize image(width, height);
    switch (usedShape()) {
    case Shape::Rect:
        return getBounds(width, height);
    case Shape::Circle:
        return { getBounds(width, height), QRegion::Ellipse };
    case Shape::Poly:
        return { polygon(image), Qt::OddEvenFill };
    case Shape::Default:
        return QRect({}, image);
    default:
        return {};
    }
}

// As the edges of a rectangle, those of a polygon are the lines between the pixels at its coordinates.
QRect HTMLAreaElementImpl::getBounds(int width, int height) const
{
    const QSize image(width, height);
    switch (usedShape()) {
    case Shape::Rect:
        // QRectF takes the second point as the edge itself: from (10, 10) to (30, 20) is 20 by 10,
        // where a QRect built from two points would be 21 by 11. Normalizing allows the corners in
        // either order.
        return QRectF(pointAt(0, image), pointAt(1, image)).normalized().toRect();
    case Shape::Circle: {
        const int r = radius(image);
        return { pointAt(0, image) - QPoint(r, r), QSize(2 * r, 2 * r) };
    }
    case Shape::Poly: {
        const QRect corners = polygon(image).boundingRect();
        // boundingRect counts the pixels at the far corners in, so a polygon from 0 to 10 comes
        // out 11 wide; taking one off gives the distance 10.
        return { corners.topLeft(), corners.size() - QSize(1, 1) };
    }
    case Shape::Default:
        return QRect({}, image);
    default:
        return {};
    }
}

bool HTMLAreaElementImpl::covers(QPoint point, QSize image) const
{
    switch (usedShape()) {
    case Shape::Rect:
        return rectangleContains(pointAt(0, image), pointAt(1, image), point);
    case Shape::Circle:
        return circleContains(pointAt(0, image), radius(image), point);
    case Shape::Poly:
        return QPolygonF(polygon(image)).containsPoint(point, Qt::OddEvenFill);
    case Shape::Default:
        return QRect({}, image).contains(point);
    default:
        return false;
    }
}

bool HTMLAreaElementImpl::mapMouseEvent(int x, int y, int width, int height, MouseEvent* event)
{
    if (!covers({ x, y }, { width, height }))
        return false;
    // Written only on a hit, so a miss leaves the event as it was for the next area.
    event->innerNode = this;
    if (isNoref())
        event->noHref = true;
    else
        event->url = recordedLink();
    return true;
}

} // namespace DOM
