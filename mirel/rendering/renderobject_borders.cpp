// The painting of borders and outlines.
#include "mirel/rendering/renderobject.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace mirel {

namespace {

using BorderSide = RenderObject::BorderSide;
using enum RenderObject::BorderSide;

// Turns each side of a box's border or outline into filled rectangles and triangles. printBorder
// and printOutline work out the edges and pass each side to drawBorder, which settles the colour
// and packs the side into a Side, so that SidePainter can paint all four directions with the same
// along and depth arithmetic. SidePainter::draw picks the routine for the style, and the relief
// styles come down to drawSolid with changed corners and shades. Inverted outlines need extra
// care, because a pixel painted twice would return to what it was.
constexpr QColor defaultReliefColor(238, 238, 238);
// In percent, as QColor::darker takes it: 200 halves the brightness, so the default grey of 238 is
// shaded to 119.
constexpr int shadowFactor = 200;

// In multiples of the border's width.
constexpr int dotLength = 1;
constexpr int dashLength = 4;
constexpr int gapLength = 2;

// Where a side meets its neighbour.
struct Corner {
    bool mitre;
    int size; // The neighbour's width.
};

// One side, in its own coordinates: "along" runs from its start to its end, "depth" from its outer edge inwards.
struct Side {
    BorderSide which;
    QPoint origin;
    int length;
    int width;
    Corner start;
    Corner end;

    bool isHorizontal() const { return which == BSTop || which == BSBottom; }
    bool isTopOrLeft() const { return which == BSTop || which == BSLeft; }

    QPoint point(int along, int depth) const
    {
        const int inwards = isTopOrLeft() ? depth : -depth;
        return origin + (isHorizontal() ? QPoint(along, inwards) : QPoint(inwards, along));
    }

    // Empty if `to` is not after `from`.
    QRect strip(int from, int to, int depth, int thickness) const
    {
        // For a bottom or right side the rectangle's top left lies on the strip's inner edge. A
        // bottom side at y 50 with depth 0 and thickness 3 covers rows 47 to 49.
        const QPoint topLeft = point(from, isTopOrLeft() ? depth : depth + thickness);
        return { topLeft, isHorizontal() ? QSize(to - from, thickness) : QSize(thickness, to - from) };
    }
};

// Draws in one colour, and only what lands on the device: a side can be millions of pixels long.
class SidePainter {
public:
    SidePainter(QPainter* painter, const QColor& color)
        : m_painter(painter)
        , m_color(color)
        , m_visible(painter->worldTransform().inverted().mapRect(painter->window()).adjusted(-1, -1, 1, 1))
    {
    }

    void draw(const Side& side, EBorderStyle style) const;

private:
    void fill(const QRect& rect) const;
    void fillTriangle(QPoint a, QPoint b, QPoint c) const;
    void drawSolid(const Side& side) const;
    void drawDashes(const Side& side, int dash) const;
    void drawDouble(const Side& side) const;
    void drawRelief(Side side, EBorderStyle style) const;
    void drawTwoTone(Side side, EBorderStyle inner, EBorderStyle outer) const;

    QPainter* m_painter;
    QColor m_color;
    QRect m_visible;
};

void SidePainter::draw(const Side& side, EBorderStyle style) const
{
    if (side.width <= 0)
        return;
    switch (style) {
    case EBorderStyle::None:
    case EBorderStyle::Hidden:
        return;
    case EBorderStyle::Dotted:
        return drawDashes(side, dotLength);
    case EBorderStyle::Dashed:
        return drawDashes(side, dashLength);
    case EBorderStyle::Solid:
        return drawSolid(side);
    case EBorderStyle::Double:
        // At width 2 the two lines would touch and at width 1 they would be empty.
        return side.width > 2 ? drawDouble(side) : drawSolid(side);
    case EBorderStyle::Groove:
        return drawTwoTone(side, EBorderStyle::Outset, EBorderStyle::Inset);
    case EBorderStyle::Ridge:
        return drawTwoTone(side, EBorderStyle::Inset, EBorderStyle::Outset);
    case EBorderStyle::Inset:
    case EBorderStyle::Outset:
        return drawRelief(side, style);
    }
}

void SidePainter::fill(const QRect& rect) const
{
    if (!rect.isEmpty() && rect.intersects(m_visible))
        m_painter->fillRect(rect & m_visible, m_color);
}

void SidePainter::fillTriangle(QPoint a, QPoint b, QPoint c) const
{
    const QPolygon triangle { a, b, c };
    if (!triangle.boundingRect().intersects(m_visible))
        return;
    // The pen and brush belong to the caller's painter, so they are put back afterwards.
    m_painter->save();
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(m_color);
    m_painter->drawConvexPolygon(triangle);
    m_painter->restore();
}

// A corner without a mitre belongs to the side that reaches it going clockwise.
void SidePainter::drawSolid(const Side& side) const
{
    // With length 100 and neighbours 5 and 3 wide, a top side without mitres fills 5 to 100. A
    // mitre at its end shortens that to 97, and the triangle takes the outer half of the corner.
    const int innerStart = side.start.size;
    const int innerEnd = side.length - side.end.size;
    if (side.start.mitre)
        fillTriangle(side.point(0, 0), side.point(innerStart, 0), side.point(innerStart, side.width));
    if (side.end.mitre)
        fillTriangle(side.point(side.length, 0), side.point(innerEnd, 0), side.point(innerEnd, side.width));

    // Top and right run clockwise from start to end, so they leave out the start corner and take
    // the end one; bottom and left do the reverse. An unmitred corner is thus filled once.
    const bool runsClockwise = side.which == BSTop || side.which == BSRight;
    const int from = runsClockwise || side.start.mitre ? innerStart : 0;
    const int to = !runsClockwise || side.end.mitre ? innerEnd : side.length;
    fill(side.strip(from, to, 0, side.width));
}

void SidePainter::drawDashes(const Side& side, int dash) const
{
    const int inset = side.isHorizontal() ? 0 : side.width;
    const int period = (dash + gapLength) * side.width;
    const QRect visible = m_visible.translated(-side.origin);
    const int visibleFrom = side.isHorizontal() ? visible.left() : visible.top();
    const int visibleTo = side.isHorizontal() ? visible.right() : visible.bottom();

    const int end = side.length - inset;
    // Goes back to the start of the period in which the visible part begins, so the pattern does
    // not shift with what is visible. A horizontal dashed side of width 2 has a period of 12, and
    // a visible part from 100 gives 96.
    const int first = inset + std::max(visibleFrom - inset, 0) / period * period;
    for (int along = first; along < end && along <= visibleTo; along += period)
        fill(side.strip(along, std::min(along + dash * side.width, end), 0, side.width));
}

void SidePainter::drawDouble(const Side& side) const
{
    // A third, rounded to the nearest: width 4 gives lines of 1 and a gap of 2, width 5 lines of 2
    // and a gap of 1.
    const int line = (side.width + 1) / 3;
    const int innerDepth = side.width - line;
    // The top's inner line starts past the corner that the inner lines of left and right cover. At
    // width 6 it starts at 6 and theirs at 4.
    const int inset = side.which == BSTop ? side.width : innerDepth;
    const int from = side.isHorizontal() && side.start.mitre ? 0 : inset;
    const int to = side.length - (side.isHorizontal() && side.end.mitre ? 0 : inset);
    fill(side.strip(0, side.length, 0, line));
    fill(side.strip(from, to, innerDepth, line));
}

// Light meets shadow at the top right and the bottom left.
void SidePainter::drawRelief(Side side, EBorderStyle style) const
{
    (side.isTopOrLeft() ? side.end : side.start).mitre = true;
    // The shade goes into a copy, since drawTwoTone needs the plain colour again for its second
    // pass.
    SidePainter shaded = *this;
    if (side.isTopOrLeft() == (style == EBorderStyle::Inset))
        shaded.m_color = m_color.darker(shadowFactor);
    shaded.drawSolid(side);
}

// The inner style is painted over the whole width first and the outer half then covers it, so the
// order matters. A groove 5 wide shows 2 of inset outside and 3 of outset inside. At width 1 the
// outer half is empty and only the inner style remains.
void SidePainter::drawTwoTone(Side side, EBorderStyle inner, EBorderStyle outer) const
{
    side.start.mitre = true;
    side.end.mitre = true;
    draw(side, inner);
    side.width /= 2;
    // The corners shrink with the width, which keeps the diagonal on the same line.
    side.start.size /= 2;
    side.end.size /= 2;
    draw(side, outer);
}

bool hasRelief(EBorderStyle style)
{
    using enum EBorderStyle;
    return style == Groove || style == Ridge || style == Inset || style == Outset;
}

bool isDrawn(const BorderValue& side)
{
    return side.style != EBorderStyle::None && side.style != EBorderStyle::Hidden;
}

// Printers cannot invert; on white paper black comes to the same.
bool canInvert(QPainter* p)
{
    return p->paintEngine()->hasFeature(QPaintEngine::BlendModes) && p->device()->devType() != QInternal::Printer;
}

// Whether the strips that draw a side, or two sides that meet, cover some pixels twice.
bool overlaps(EBorderStyle style)
{
    using enum EBorderStyle;
    // Solid sides share out the unmitred corners, and dots and dashes leave them to the horizontal
    // sides. The outer lines of double sides cross there, and groove and ridge paint their outer
    // half twice.
    return style != Solid && style != Dotted && style != Dashed;
}

void drawInverting(QPainter* p, const Side& side, EBorderStyle style)
{
    if (!canInvert(p))
        return SidePainter(p, Qt::black).draw(side, style);
    const QPainter::CompositionMode mode = p->compositionMode();
    // The difference from white is 255 minus what is there: 200 becomes 55, and a second pass
    // would bring back 200.
    p->setCompositionMode(QPainter::CompositionMode_Difference);
    SidePainter(p, Qt::white).draw(side, style);
    p->setCompositionMode(mode);
}

} // namespace

// The edge runs rightwards or downwards from x1, y1, and x2 and y2 only give its length. sb1 and
// adjbw1 describe the corner at its start, sb2 and adjbw2 the one at its end.
void RenderObject::drawBorder(QPainter* p, int x1, int y1, int x2, int y2, int width, BorderSide side, QColor color,
    const QColor& textColor, EBorderStyle style, bool sb1, bool sb2, int adjbw1, int adjbw2, bool invalidIsInvert)
{
    const int length = side == BSTop || side == BSBottom ? x2 - x1 : y2 - y1;
    const Side shape { side, { x1, y1 }, length, width, { sb1, adjbw1 }, { sb2, adjbw2 } };
    if (!color.isValid()) {
        if (invalidIsInvert)
            return drawInverting(p, shape, style);
        // Darkening black leaves it black, so a relief in black text colour would look flat; the
        // grey gives two tones.
        color = hasRelief(style) ? defaultReliefColor : textColor;
    }
    if (color.alpha() > 0)
        SidePainter(p, color).draw(shape, style);
}

void RenderObject::printBorder(
    QPainter* p, int tx, int ty, int w, int h, const RenderStyle* style, bool begin, bool end)
{
    const BorderValue none;
    const BorderValue& top = style->border().top;
    const BorderValue& bottom = style->border().bottom;
    // A piece without the box's beginning or end gets an empty value there, which its top and
    // bottom sides also see as their neighbour.
    const BorderValue& left = begin ? style->border().left : none;
    const BorderValue& right = end ? style->border().right : none;

    const auto drawSide = [&](BorderSide side, const BorderValue& value, QLine edge, const BorderValue& atStart,
                              const BorderValue& atEnd) {
        const auto needsMitre
            = [&value](const BorderValue& other) { return isDrawn(other) && other.color != value.color; };
        if (isDrawn(value)) {
            drawBorder(p, edge.x1(), edge.y1(), edge.x2(), edge.y2(), value.width, side, value.color, style->color(),
                value.style, needsMitre(atStart), needsMitre(atEnd), atStart.usedWidth(), atEnd.usedWidth());
        }
    };
    const int x2 = tx + w;
    const int y2 = ty + h;
    // Where sides overlap, the one drawn later stays visible, so the top comes out over the
    // others.
    drawSide(BSRight, right, { x2, ty, x2, y2 }, top, bottom);
    drawSide(BSBottom, bottom, { tx, y2, x2, y2 }, left, right);
    drawSide(BSLeft, left, { tx, ty, tx, y2 }, top, bottom);
    drawSide(BSTop, top, { tx, ty, x2, ty }, left, right);
}

void RenderObject::printOutline(QPainter* p, int tx, int ty, int w, int h, const RenderStyle* style)
{
    const int width = style->outlineWidth();
    if (width == 0)
        return;
    // The four sides share one colour and width, so no corner is mitred. The last argument lets an
    // invalid colour invert.
    const auto drawSide = [&](QPainter* painter, const QColor& color, BorderSide side, QLine edge) {
        drawBorder(painter, edge.x1(), edge.y1(), edge.x2(), edge.y2(), width, side, color, style->color(),
            style->outlineStyle(), false, false, width, width, true);
    };
    // The outline lies outside the box: with tx 10, w 100 and width 3 it spans 7 to 113.
    const int x1 = tx - width;
    const int y1 = ty - width;
    const int x2 = tx + w + width;
    const int y2 = ty + h + width;
    const auto drawSides = [&](QPainter* painter, const QColor& color) {
        drawSide(painter, color, BSLeft, { x1, y1, x1, y2 });
        drawSide(painter, color, BSTop, { x1, y1, x2, y1 });
        drawSide(painter, color, BSRight, { x2, y1, x2, y2 });
        drawSide(painter, color, BSBottom, { x1, y2, x2, y2 });
    };
    // Sides can go straight to the painter if the colour is set, if they share no pixel, or if
    // black stands in for inverting.
    if (style->outlineColor().isValid() || !overlaps(style->outlineStyle()) || !canInvert(p))
        return drawSides(p, style->outlineColor());

    // Inverted twice, a pixel would show through: the sides are drawn in white together first, and what they cover is
    // then inverted once.
    const QRect visible = p->worldTransform().inverted().mapRect(p->window());
    const QRect area = QRect(x1, y1, x2 - x1, y2 - y1) & visible;
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and transparent pixels leave the target as it is under
    // Difference.
    layer.fill(Qt::transparent);
    QPainter sides(&layer);
    sides.translate(-area.topLeft());
    drawSides(&sides, Qt::white);
    sides.end();
    const QPainter::CompositionMode mode = p->compositionMode();
    p->setCompositionMode(QPainter::CompositionMode_Difference);
    p->drawImage(area.topLeft(), layer);
    p->setCompositionMode(mode);
}

} // namespace mirel
