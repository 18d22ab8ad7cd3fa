#include "mirel/scrollview.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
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

void fitBar(QScrollBar& bar, int contentsLength, int visibleLength)
{
    bar.setPageStep(visibleLength);
    bar.setRange(0, std::max(0, contentsLength - visibleLength));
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
        const QString styleName = style()->name();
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
    setHorizontalScrollBar(new ScrollBar(Qt::Horizontal));
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(lineStep);
    verticalScrollBar()->setSingleStep(lineStep);
}

void ScrollView::resizeContents(int width, int height)
{
    m_contentsSize = QSize(std::max(0, width), std::max(0, height));
    updateScrollBars();
}

void ScrollView::placeScrollBars()
{
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

void ScrollView::setContentsPos(int x, int y)
{
    moveBar(*horizontalScrollBar(), x);
    moveBar(*verticalScrollBar(), y);
}

void ScrollView::scrollBy(int dx, int dy)
{
    moveBar(*horizontalScrollBar(), qint64(contentsX()) + dx);
    moveBar(*verticalScrollBar(), qint64(contentsY()) + dy);
}

void ScrollView::ensureVisible(int x, int y, int xMargin, int yMargin)
{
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
    fitBar(*horizontalScrollBar(), contentsWidth(), visibleWidth());
    fitBar(*verticalScrollBar(), contentsHeight(), visibleHeight());
}

} // namespace mirel
