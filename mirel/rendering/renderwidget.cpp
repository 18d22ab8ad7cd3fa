#include "mirel/rendering/renderwidget.h"

#include "mirel/mirel_view.h"

#include <QWidget>

#include <utility>

namespace mirel {

RenderWidget::RenderWidget(MirelView* view, WidgetOwner owner)
    : m_view(view)
    , m_widgetOwner(owner)
{
    ref();
}

RenderWidget::~RenderWidget()
{
    RENDER_CHECK(refCount() <= 0);
    releaseWidget();
}

MirelView* RenderWidget::view() const
{
    return m_view;
}

void RenderWidget::setQWidget(QWidget* widget)
{
    if (widget != m_widget) {
        releaseWidget();
        m_widget = widget;
        if (widget) {
            widget->setFocusPolicy(Qt::ClickFocus);
            widget->hide();
            if (style())
                widget->setFont(style()->font());
            connect(widget, &QObject::destroyed, this, &RenderWidget::slotWidgetDestructed);
        }
    }
    setContainsWidget(m_widget != nullptr);
}

// The widget may be in the middle of one of its own events or signals.
void RenderWidget::releaseWidget()
{
    if (!m_widget)
        return;
    withdrawWidget();
    if (QWidget* widget = std::exchange(m_widget, nullptr)) {
        widget->disconnect(this);
        if (m_widgetOwner == WidgetOwner::Renderer)
            widget->deleteLater();
    }
}

// The filter goes first: hiding a widget that has the focus sends it an event.
void RenderWidget::withdrawWidget()
{
    m_widget->removeEventFilter(this);
    m_widget->setMouseTracking(false);
    RenderWidget::yieldFocus();
    if (m_view)
        m_view->removeChild(m_widget);
}

void RenderWidget::slotWidgetDestructed()
{
    m_widget = nullptr;
}

void RenderWidget::setStyle(RenderStyle* style)
{
    RenderReplaced::setStyle(style);
    if (m_widget)
        m_widget->setFont(style->font());
}

void RenderWidget::detach()
{
    remove();
    clearWeakPointers();
    forgetPlace();
    if (m_widget)
        withdrawWidget();
    deref();
}

int RenderWidget::intrinsicWidth() const
{
    return m_widget ? m_widget->width() : 0;
}

int RenderWidget::intrinsicHeight() const
{
    return m_widget ? m_widget->height() : 0;
}

void RenderWidget::setPos(int x, int y)
{
    RenderReplaced::setPos(x, y);
    m_hasPlace = true;
}

void RenderWidget::fitWidgetToContentBox()
{
    constexpr QSize limit(2000, 3072);
    if (m_widget && m_view)
        m_widget->resize(QSize(contentWidth(), contentHeight()).boundedTo(limit.expandedTo(m_view->size())));
}

void RenderWidget::placeWidget()
{
    if (!m_widget || !m_view)
        return;
    int x = 0;
    int y = 0;
    const bool shown = m_hasPlace && isVisible() && absolutePosition(x, y);
    if (shown)
        m_view->addChild(m_widget, x + contentOffset().width(), y + contentOffset().height());
    else
        yieldFocus();
    m_widget->setVisible(shown);
}

void RenderWidget::yieldFocus()
{
    if (m_widget && m_view && m_widget->isAncestorOf(m_widget->window()->focusWidget()))
        m_view->setFocus();
}

void RenderWidget::focus()
{
    if (m_widget)
        m_widget->setFocus();
}

void RenderWidget::blur()
{
    if (m_widget)
        m_widget->clearFocus();
}

} // namespace mirel
