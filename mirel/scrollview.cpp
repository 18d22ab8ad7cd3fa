#include "mirel/scrollview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace mirel {
namespace {

constexpr int lineStep = 20;

void moveBar(QScrollBar& bar, qint64 position)
{
    bar.setValue(int(std::clamp<qint64>(position, 0, bar.maximum())));
}

void revealOnBar(QScrollBar& bar, qint64 point, int margin, int visibleLength)
{
    margin = std::min(margin, visibleLength / 2);
    moveBar(bar, std::clamp<qint64>(bar.value(), point + margin - visibleLength, point - margin));
}

// Whether the range changed, which has Qt show or hide the bars from the event loop.
bool fitBar(QScrollBar& bar, int contentsLength, int visibleLength)
{
    bar.setPageStep(visibleLength);
    const int maximum = std::max(0, contentsLength - visibleLength);
    if (bar.minimum() == 0 && bar.maximum() == maximum)
        return false;
    bar.setRange(0, maximum);
    return true;
}

// Qt shares a fill of 96 rows or more out among the threads of its pool and waits for them, which for a bar as tall as
// the view costs as much as painting the page does. So Fusion draws such a bar in bands, each into a picture of its own
// that is short enough to be filled at once, and the pictures go where the bar is painted. That gives Fusion's pixels
// where a pixel of the picture is one of the screen; elsewhere, and for any other style, the bar is drawn at once.
class BandedBarStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override
    {
        constexpr int bandRows = 95;
        const QPaintEngine* engine = painter->paintEngine();
        // The style may draw beyond the rectangle that a style sheet gives it, within the bar.
        const QRect bar = widget ? widget->rect() : option->rect;
        if (control != CC_ScrollBar || bar.height() <= bandRows || !engine || painter->device()->devicePixelRatio() != 1
            || painter->worldTransform().type() > QTransform::TxTranslate
            || painter->worldTransform().dx() != std::round(painter->worldTransform().dx())
            || painter->worldTransform().dy() != std::round(painter->worldTransform().dy()) || painter->opacity() != 1)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        QRect reach = bar;
        if (const QRegion painted = engine->systemClip(); !painted.isEmpty())
            reach &= painter->deviceTransform().inverted().mapRect(painted.boundingRect());
        if (painter->hasClipping())
            reach &= painter->clipBoundingRect().toAlignedRect();
        for (int top = reach.top(); top <= reach.bottom(); top += bandRows) {
            const QRect band(bar.left(), top, bar.width(), std::min(bandRows, reach.bottom() + 1 - top));
            QImage picture(band.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter bandPainter(&picture);
            bandPainter.setFont(painter->font());
            bandPainter.setPen(painter->pen());
            bandPainter.setBrush(painter->brush());
            bandPainter.setBackground(painter->background());
            bandPainter.setBackgroundMode(painter->backgroundMode());
            bandPainter.setRenderHints(painter->renderHints());
            bandPainter.setLayoutDirection(painter->layoutDirection());
            bandPainter.translate(-band.topLeft());
            QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
            bandPainter.end();
            painter->drawImage(band.topLeft(), picture);
        }
    }
};

// Null for a style other than Fusion.
QStyle* bandedBarStyle()
{
    static QPointer<BandedBarStyle> style;
    if (QApplication::style()->name() != "fusion"_L1)
        return nullptr;
    if (!style) {
        QStyle* base = QStyleFactory::create(u"fusion"_s);
        if (!base)
            return nullptr;
        style = new BandedBarStyle(base);
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

// The name of the style that draws a bar, under the banding.
QString styleNameOf(const QWidget& bar)
{
    const auto* banded = dynamic_cast<const BandedBarStyle*>(bar.style());
    return (banded ? banded->baseStyle() : bar.style())->name();
}

// A bar whose handle moves repaints where the handle was last painted and where it is, and the handle's frame around
// those. That holds in the styles that come with Qt, whose groove looks alike along the bar; a style sheet or another
// style may draw the pages from end to end, and gets the whole bar repainted. So does a handle that reaches or leaves
// an end, where some styles draw an arrow otherwise.
class ScrollBar final : public QScrollBar {
public:
    explicit ScrollBar(Qt::Orientation orientation)
        : QScrollBar(orientation)
    {
    }

protected:
    void sliderChange(SliderChange change) override
    {
        const int was = m_paintedPosition;
        const auto atEnd = [this](int position) { return position <= minimum() || position >= maximum(); };
        const QString styleName = styleNameOf(*this);
        if (change != SliderValueChange || was < minimum() || atEnd(was) || atEnd(value())
            || (styleName != "fusion"_L1 && styleName != "windows"_L1))
            return QScrollBar::sliderChange(change);
        const QRect moved = handleAt(was) | handleAt(value());
        constexpr int margin = 4;
        update(orientation() == Qt::Vertical ? QRect(0, moved.y() - margin, width(), moved.height() + 2 * margin)
                                             : QRect(moved.x() - margin, 0, moved.width() + 2 * margin, height()));
    }

    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        m_paintedPosition = sliderPosition();
    }

private:
    QRect handleAt(int position) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.sliderPosition = option.sliderValue = position;
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    }

    int m_paintedPosition = std::numeric_limits<int>::min();
};

} // namespace

ScrollView::ScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new ScrollBar(Qt::Vertical));
    verticalScrollBar()->setStyle(bandedBarStyle());
    setHorizontalScrollBar(new ScrollBar(Qt::Horizontal));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(lineStep);
    verticalScrollBar()->setSingleStep(lineStep);
    m_focusWatch = connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepKeyboardOnBarPress(now); });
}

// The bars are deleted before the widgets of the contents, and a field among those that has the keyboard gives it up
// as it goes: the bars must not be looked at then.
ScrollView::~ScrollView()
{
    disconnect(m_focusWatch);
}

// A press on a bar would give the keyboard to the view, the nearest of the bar's parents that a click can focus, and
// take it from the widget that has it: a field of the page, of a page around a frame, or the location bar. Qt's search
// stops at a parent that stands in for the widget that has the keyboard, and so the bars' parents stand in for it.
void ScrollView::keepKeyboardOnBarPress(QWidget* focused)
{
    QWidget* keeper = focused && focused != this && focused->window() == window() ? focused : nullptr;
    for (const QScrollBar* bar : { horizontalScrollBar(), verticalScrollBar() }) {
        if (QWidget* holder = bar->parentWidget(); holder && holder != this && holder->focusProxy() != keeper)
            holder->setFocusProxy(keeper);
    }
}

// The vertical bar has a style of its own, and follows the application's when that changes.
void ScrollView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::StyleChange && !testAttribute(Qt::WA_SetStyle))
        verticalScrollBar()->setStyle(bandedBarStyle());
}

void ScrollView::resizeContents(int width, int height)
{
    m_contentsSize = QSize(std::max(0, width), std::max(0, height));
    updateScrollBars();
}

void ScrollView::placeScrollBars()
{
    m_scrollBarsDue = false;
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

void ScrollView::setContentsPos(int x, int y)
{
    ++m_scrollRequests;
    moveBar(*horizontalScrollBar(), x);
    moveBar(*verticalScrollBar(), y);
}

void ScrollView::scrollBy(int dx, int dy)
{
    ++m_scrollRequests;
    moveBar(*horizontalScrollBar(), qint64(contentsX()) + dx);
    moveBar(*verticalScrollBar(), qint64(contentsY()) + dy);
}

void ScrollView::ensureVisible(int x, int y, int xMargin, int yMargin)
{
    ++m_scrollRequests;
    revealOnBar(*horizontalScrollBar(), x, xMargin, visibleWidth());
    revealOnBar(*verticalScrollBar(), y, yMargin, visibleHeight());
}

// A paint of one part that changes the rest is done again with the rest, once. Otherwise, while a page arrives, each
// part would in turn be painted alone and lay the page out anew.
void ScrollView::updateContents(const QRect& rect)
{
    const QRect visible = (rect & visibleContentsRect()).translated(-m_position);
    if (visible.isEmpty())
        return;
    QRegion dirty = QRegion(visible) - m_regionAboutToBePainted;
    if (!dirty.isEmpty() && !m_regionAboutToBePainted.isEmpty() && !m_paintingAgain) {
        dirty = visible;
        m_paintAgainRequested = true;
    }
    viewport()->update(dirty);
}

void ScrollView::addChild(QWidget* child, int x, int y)
{
    if (child->parentWidget() != viewport())
        child->setParent(viewport());
    moveChild(child, x, y);
}

void ScrollView::moveChild(QWidget* child, int x, int y)
{
    child->move(contentsToViewport({ x, y }));
}

void ScrollView::removeChild(QWidget* child)
{
    child->hide();
}

void ScrollView::paintEvent(QPaintEvent* event)
{
    m_regionAboutToBePainted = event->region();
    m_paintingAgain = std::exchange(m_paintAgainRequested, false);
    prepareContents();
    m_regionAboutToBePainted = {};

    QPainter painter(viewport());
    painter.translate(-m_position);
    const QRect dirty = event->rect().translated(m_position);
    drawContents(&painter, dirty.x(), dirty.y(), dirty.width(), dirty.height());
}

void ScrollView::resizeEvent(QResizeEvent*)
{
    updateScrollBars();
}

void ScrollView::scrollContentsBy(int, int)
{
    const QPoint position(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPoint shift = m_position - position;
    m_position = position;

    // QWidget::scroll() moves the children too, but not while updates are off.
    if (m_staticBackground || !viewport()->updatesEnabled() || !m_regionAboutToBePainted.isEmpty()) {
        for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->pos() + shift);
        }
        viewport()->update();
    } else {
        viewport()->scroll(shift.x(), shift.y());
    }
    emit contentsMoved(position.x(), position.y());
}

void ScrollView::updateScrollBars()
{
    // Contents that fit the room without bars need none; measured against the room that bars leave, each bar could
    // stay only for the room that the other takes.
    const bool asNeeded
        = horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    const QSize whole = maximumViewportSize();
    const bool fitsWithout = asNeeded && contentsWidth() <= whole.width() && contentsHeight() <= whole.height();
    const QSize visible = fitsWithout ? whole : QSize(visibleWidth(), visibleHeight());
    // A view at the side where the contents begin stays there, also when they turn to begin at the other side.
    QScrollBar& across = *horizontalScrollBar();
    const bool atStart = across.value() == (m_startsAtRight ? across.maximum() : 0);
    m_startsAtRight = contentsStartAtRight();
    const bool horizontal = fitBar(across, contentsWidth(), visible.width());
    const bool vertical = fitBar(*verticalScrollBar(), contentsHeight(), visible.height());
    if (atStart)
        moveBar(across, m_startsAtRight ? across.maximum() : 0);
    if (horizontal || vertical)
        m_scrollBarsDue = true;
}

} // namespace mirel
