/*
 * Draws the icons as vector paths at whatever size is asked for. makeIcon() puts an engine into a
 * QIcon; the engine's pixmap() looks among the pictures it has kept and otherwise calls paint(),
 * which scales the painter to a common grid and lets a short-lived Canvas draw. The Canvas takes
 * its ink from the application's palette when it is made, so a picture matches the palette of the
 * moment it was drawn.
 */
#include "src/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <vector>

namespace {

// Every picture is drawn on a square of this many units. Straight edges lie on whole units, and so between pixels.
constexpr qreal gridSize = 16;
// Pen widths are in grid units too: at 32 pixels a side, 1.7 units are 3.4 pixels.
constexpr qreal hairline = 0.5;
constexpr qreal boldStroke = 1.7;

constexpr QRgb brandBlue = 0x1f5f8b;
constexpr QRgb alertRed = 0xc8372d;
constexpr QRgb amber = 0xf2b63c;

class Canvas {
public:
    Canvas(QPainter& painter, bool enabled)
        : m_painter(painter)
        , m_enabled(enabled)
        , m_ink(QGuiApplication::palette().color(QPalette::ButtonText))
    {
        // The ink is translucent, so parts that overlap are joined into one path before filling.
        // Filled one after the other, they would reach an opacity of 0.96 where they meet instead
        // of 0.8.
        m_ink.setAlphaF(enabled ? 0.8f : 0.25f);
    }

    void draw(Icon icon)
    {
        switch (icon) {
        case Icon::None:
            return;
        case Icon::Application:
            return compass();
        case Icon::Menu:
            return menu();
        case Icon::Back:
            return arrow(180);
        case Icon::Forward:
            return arrow(0);
        case Icon::Up:
            return arrow(270);
        case Icon::Down:
            return arrow(90);
        case Icon::Home:
            return house();
        case Icon::Reload:
            return circlingArrow();
        case Icon::Stop:
            return stopSign();
        case Icon::Lock:
            return padlock();
        case Icon::Windows:
            return windows();
        case Icon::Close:
            return stroke(cross(4), boldStroke, m_ink);
        case Icon::Add:
            return stroke(lines({ { { 8, 3 }, { 8, 13 } }, { { 3, 8 }, { 13, 8 } } }), 2, m_ink);
        case Icon::Edit:
            return pencil();
        case Icon::Delete:
            return bin();
        case Icon::BrokenImage:
            return tornPicture();
        }
    }

private:
    static QPainterPath lines(std::initializer_list<QList<QPointF>> polylines)
    {
        QPainterPath path;
        for (const QList<QPointF>& points : polylines)
            path.addPolygon(points);
        return path;
    }

    static QPainterPath shape(const QList<QPointF>& corners)
    {
        QPainterPath path = lines({ corners });
        // A fill would close the outline by itself, but a stroke, such as that of the torn sheet,
        // would miss the last edge.
        path.closeSubpath();
        return path;
    }

    static QPainterPath box(const QRectF& rect, qreal radius)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        return path;
    }

    static QPainterPath disc(const QPointF& centre, qreal radius)
    {
        QPainterPath path;
        path.addEllipse(centre, radius, radius);
        return path;
    }

    static QPainterPath cross(qreal inset)
    {
        const qreal far = gridSize - inset;
        return lines({ { { inset, inset }, { far, far } }, { { far, inset }, { inset, far } } });
    }

    void stroke(const QPainterPath& path, qreal width, const QColor& color)
    {
        m_painter.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }

    void fill(const QPainterPath& path, const QColor& color) { m_painter.fillPath(path, color); }
    // A disabled icon trades its colour for the faint ink. The compass does not ask, and keeps its
    // colours.
    QColor accent(QRgb color) const { return m_enabled ? QColor(color) : m_ink; }

    void compass()
    {
        fill(disc({ 8, 8 }, 7.5), brandBlue);
        fill(shape({ { 12, 4 }, { 9.5, 9.5 }, { 6.5, 6.5 } }), amber);
        fill(shape({ { 4, 12 }, { 9.5, 9.5 }, { 6.5, 6.5 } }), Qt::white);
    }

    // Its button is 22 pixels wide, so it has a grid of its own.
    void menu()
    {
        // Multiplies the scale set by paint(): on 22 pixels the two cancel out to 1, and the bars
        // lie on whole pixels. It stays in force until paint() restores the painter.
        m_painter.scale(gridSize / 22, gridSize / 22);
        for (const qreal y : { 5, 10, 15 })
            fill(box({ 3, y, 16, 2 }, 1), m_ink);
    }

    void arrow(qreal degrees)
    {
        // The arrow is laid around the origin pointing right, turned clockwise and then moved to
        // the centre. At 90 degrees the tip goes from (6, 0) to (0, 6) and on to (8, 14), so it
        // points down.
        const QTransform turn = QTransform().translate(8, 8).rotate(degrees);
        stroke(turn.map(lines({ { { -6, 0 }, { 6, 0 } }, { { 1, -5 }, { 6, 0 }, { 1, 5 } } })), 2, m_ink);
    }

    void house()
    {
        fill(shape({ { 8, 0.8 }, { 16, 8.5 }, { 14, 8.5 }, { 14, 15 }, { 10, 15 }, { 10, 10 }, { 6, 10 }, { 6, 15 },
                 { 2, 15 }, { 2, 8.5 }, { 0, 8.5 } }),
            m_ink);
    }

    void circlingArrow()
    {
        const QRectF circle(2.2, 2.2, 11.6, 11.6);
        QPainterPath arc;
        // Angles run counterclockwise from three o'clock: the arc starts at the upper right, where
        // the head sits, and ends at 335 degrees, leaving a gap of 70. It is turned into an
        // outline so that it can be united with the head.
        arc.arcMoveTo(circle, 45);
        arc.arcTo(circle, 45, 290);
        QPainterPathStroker stroker;
        stroker.setWidth(1.9);
        fill(stroker.createStroke(arc).united(shape({ { 15, 1 }, { 15, 7 }, { 9, 7 } })), m_ink);
    }

    void stopSign()
    {
        fill(shape({ { 5, 1 }, { 11, 1 }, { 15, 5 }, { 15, 11 }, { 11, 15 }, { 5, 15 }, { 1, 11 }, { 1, 5 } }),
            accent(alertRed));
        stroke(cross(5.5), boldStroke, Qt::white);
    }

    void padlock()
    {
        // The shackle is hollowed out before the body joins it. Its hollow reaches down to 11 and
        // the body starts at 7, so cutting afterwards would take a piece out of the body.
        const QPainterPath shackle = box({ 4, 1, 8, 12 }, 4) - box({ 6, 3, 4, 8 }, 2);
        fill((shackle + box({ 2, 7, 12, 8 }, 1.5)) - box({ 7, 9, 2, 4 }, 1), m_ink);
    }

    void windows()
    {
        // Cutting out (2, 8) to (11, 14) leaves a frame 1 unit wide under a title bar of 3. Of the
        // window behind, just the visible edge is drawn, since a whole one would show through the
        // hollow front.
        const QPainterPath front = box({ 1, 5, 11, 10 }, 1) - box({ 2, 8, 9, 6 }, 0);
        fill(
            front + shape({ { 4, 1 }, { 15, 1 }, { 15, 11 }, { 13, 11 }, { 13, 10 }, { 14, 10 }, { 14, 3 }, { 4, 3 } }),
            m_ink);
    }

    void pencil()
    {
        fill(shape({ { 1.5, 14.5 }, { 2.2, 10.8 }, { 9.2, 3.8 }, { 12.2, 6.8 }, { 5.2, 13.8 } }), m_ink);
        fill(shape({ { 10, 3 }, { 11.8, 1.2 }, { 14.8, 4.2 }, { 13, 6 } }), m_ink);
    }

    void bin()
    {
        fill(box({ 2, 2, 12, 2 }, 0.5) + box({ 6, 1, 4, 2 }, 0.5), m_ink);
        fill(box({ 3, 5, 10, 10 }, 1.5) - box({ 6, 7, 1, 6 }, 0) - box({ 9, 7, 1, 6 }, 0), m_ink);
    }

    // It lies on pages, so it does not follow the palette.
    void tornPicture()
    {
        const QPainterPath sheet = shape({ { 2.25, 1.25 }, { 13.75, 1.25 }, { 13.75, 7 }, { 11, 9 }, { 11.5, 11.5 },
            { 8.5, 12 }, { 7.5, 14.75 }, { 2.25, 14.75 } });
        fill(sheet, QColor(0xe4eef5));
        fill(sheet & shape({ { 2, 12 }, { 6, 7 }, { 13, 15 }, { 2, 15 } }), QColor(0x7fa86b));
        fill(disc({ 10.25, 4.75 }, 1.4), amber);
        // Drawn last, so that it covers the edges of the fills. Half a unit wide around 2.25, the
        // left edge spans 2 to 2.5.
        stroke(sheet, hairline, Qt::darkGray);
    }

    QPainter& m_painter;
    bool m_enabled;
    QColor m_ink;
};

class PaintedIconEngine final : public QIconEngine {
public:
    explicit PaintedIconEngine(Icon icon)
        : m_icon(icon)
    {
    }

    QIconEngine* clone() const override { return new PaintedIconEngine(m_icon); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / gridSize, rect.height() / gridSize);
        Canvas(*painter, mode != QIcon::Disabled).draw(m_icon);
        painter->restore();
    }

    // A tool button asks for its picture at every paint, and painting one costs as much as the rest of the button.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A picture is reused for the same side, mode and ink, so a changed text colour in the
        // palette leads to a new one. The state is left out because paint() ignores it.
        const Drawn wanted { std::min(size.width(), size.height()), mode,
            QGuiApplication::palette().color(QPalette::ButtonText).rgba(), {} };
        const auto same = [&](const Drawn& drawn) {
            return drawn.side == wanted.side && drawn.mode == wanted.mode && drawn.ink == wanted.ink;
        };
        if (const auto found = std::ranges::find_if(m_drawn, same); found != m_drawn.end())
            return found->pixmap;

        QPixmap pixmap(wanted.side, wanted.side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, pixmap.rect(), mode, state);
        painter.end();
        // The picture drawn longest ago makes room for a ninth, however recently it was used.
        if (m_drawn.size() == maxDrawn)
            m_drawn.erase(m_drawn.begin());
        m_drawn.push_back({ wanted.side, mode, wanted.ink, pixmap });
        return pixmap;
    }

private:
    struct Drawn {
        int side;
        QIcon::Mode mode;
        QRgb ink; // of the palette that it was drawn with
        QPixmap pixmap;
    };
    static constexpr size_t maxDrawn = 8;

    Icon m_icon;
    std::vector<Drawn> m_drawn;
};

} // namespace

QIcon makeIcon(Icon icon)
{
    // The QIcon takes ownership of the engine.
    return icon == Icon::None ? QIcon() : QIcon(new PaintedIconEngine(icon));
}
