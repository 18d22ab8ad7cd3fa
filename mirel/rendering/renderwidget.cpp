/*
 * Ties the life, place and focus of a QWidget to a box in the render tree. setQWidget() hides the
 * widget, and each placeWidget() call then reads the box's position and visibility to move, show
 * or hide it, or leaves a form control waiting offstage. detach() takes the widget out of the view
 * and drops the renderer's reference on itself; the widget is released in the destructor, once no
 * other holder is left.
 */
#include "mirel/rendering/renderwidget.h"

#include "mirel/mirel_view.h"

#include <QWidget>

#include <algorithm>
#include <utility>

namespace mirel {

RenderWidget::RenderWidget(MirelView* view, WidgetOwner owner)
    : m_view(view)
    , m_widgetOwner(owner)
{
    // Balanced by the deref() at the end of detach().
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
            if (m_view && isFormElement() && widget->parentWidget() != m_view->offstage())
                widget->setParent(m_view->offstage());
            // Without a style yet, the font follows in setStyle().
            if (style())
                widget->setFont(style()->font());
            connect(widget, &QObject::destroyed, this, &RenderWidget::slotWidgetDestructed);
        }
    }
    setContainsWidget(m_widget != nullptr);
}

// The widget may be in the middle of one of its own events or signals. One that a closing view holds is deleted with
// the view, as it would be anyway: a deletion posted for each of thousands would make each of them search the rest.
void RenderWidget::releaseWidget()
{
    if (!m_widget)
        return;
    withdrawWidget();
    // Read again after withdrawWidget(): if the widget was destroyed meanwhile,
    // slotWidgetDestructed() has already cleared the pointer.
    if (QWidget* widget = std::exchange(m_widget, nullptr)) {
        widget->disconnect(this);
        const bool goesWithView = m_view && m_view->isClosing() && m_view->isAncestorOf(widget);
        if (m_widgetOwner == WidgetOwner::Renderer && !goesWithView)
            widget->deleteLater();
    }
}

// The filter goes first: hiding a widget that has the focus sends it an event.
void RenderWidget::withdrawWidget()
{
    m_widget->removeEventFilter(this);
    m_widget->setMouseTracking(false);
    // Named with its class, so that no subclass's override runs, from detach() as from the
    // destructor.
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
    // Last, because this may delete the renderer.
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
    fitWidgetTo(QSize(contentWidth(), contentHeight()));
}

void RenderWidget::fitWidgetTo(QSize contentSize)
{
    // Each dimension is bounded by the larger of limit and view: in a view of 2560 by 1440, a box
    // of 5000 by 5000 gets a widget of 2560 by 3072.
    constexpr QSize limit(2000, 3072);
    if (m_widget && m_view)
        m_widget->resize(contentSize.boundedTo(limit.expandedTo(m_view->size())));
}

bool RenderWidget::placeWidget()
{
    if (!m_widget || !m_view)
        return false;
    int x = 0;
    int y = 0;
    // absolutePosition() comes last in the test because it also fills in x and y, which the code
    // below needs.
    if (!m_hasPlace || !isVisible() || !absolutePosition(x, y)) {
        yieldFocus();
        m_widget->hide();
        return false;
    }
    const QPoint place(x + contentOffset().width(), y + contentOffset().height());
    // An empty rectangle intersects nothing, so a box without width or height counts as one pixel;
    // otherwise its control would wait even inside the view.
    if (isFormElement() && m_widget->isHidden() && !m_revealWhenPlaced
        && !QRect(x, y, std::max(width(), 1), std::max(height(), 1)).intersects(viewRect())) {
        m_widget->move(m_view->contentsToViewport(place));
        return true;
    }
    m_revealWhenPlaced = false;
    m_view->addChild(m_widget, place.x(), place.y());
    m_widget->show();
    return false;
}

void RenderWidget::revealWidget()
{
    if (!m_widget || !m_widget->isHidden() || !isFormElement())
        return;
    // Stays set until placeWidget() shows the widget, so a control focused before its box has a
    // place skips the wait later.
    m_revealWhenPlaced = true;
    if (m_hasPlace)
        placeWidget();
}

bool RenderWidget::hasKeyboard() const
{
    // The window remembers its focus widget while inactive, so this holds then too.
    return m_widget && m_widget->isAncestorOf(m_widget->window()->focusWidget());
}

void RenderWidget::yieldFocus()
{
    if (m_view && hasKeyboard())
        m_view->setFocus();
}

void RenderWidget::focus()
{
    revealWidget();
    if (m_widget)
        m_widget->setFocus(m_view ? m_view->controlFocusReason() : Qt::OtherFocusReason);
}

void RenderWidget::blur()
{
    if (m_widget)
        m_widget->clearFocus();
}

} // namespace mirel
