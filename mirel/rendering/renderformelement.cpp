#include "mirel/rendering/renderformelement.h"

#include "dropin/gui/vglobalsettings.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/htmlgenericformelementimpl.h"
#include "mirel/mirel_extensions.h"
#include "mirel/mirel_part.h"
#include "mirel/mirel_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdlib>
#include <utility>

using DOM::EventId;
using DOM::MouseState;
using Control = DOM::HTMLGenericFormElementImpl;

namespace mirel {

namespace {

constexpr int highlight = 100 + (2 * VGlobalSettings::contrast() + 4) * 16 / 10;
constexpr int lowlight = 100 + (2 * VGlobalSettings::contrast() + 4) * 10;

void setBackground(QPalette& palette, const QColor& color)
{
    for (QPalette::ColorRole role : { QPalette::Window, QPalette::Button, QPalette::Base })
        palette.setColor(role, color);
    palette.setColor(QPalette::Light, color.lighter(highlight));
    palette.setColor(QPalette::Midlight, color.lighter(110));
    palette.setColor(QPalette::Mid, color.darker(120));
    palette.setColor(QPalette::Dark, color.darker(lowlight));
    palette.setColor(QPalette::Disabled, QPalette::Text, color.darker(120));
}

QColor dimmed(const QColor& color)
{
    if (color.value() > 128)
        return color.darker(lowlight);
    return color == Qt::black ? QColor(Qt::darkGray) : color.lighter(highlight);
}

void setForeground(QPalette& palette, const QColor& color)
{
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
    }
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dimmed(color));
}

// The widget that took the focus from `owner` inside it: a window of the control's own, as a combo box's open list
// or a field's menu, which holds the focus for the control.
QWidget* focusHolder(const QWidget& owner)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == &owner)
        return nullptr;
    for (const QWidget* inside = focused; inside; inside = inside->parentWidget()) {
        if (inside == &owner)
            return focused;
    }
    return nullptr;
}

// Reports the first time that the widget it is made for loses the focus.
class FocusFollower final : public QObject {
public:
    FocusFollower(QWidget& holder, std::function<void(Qt::FocusReason)> lost)
        : QObject(&holder)
        , m_lost(std::move(lost))
    {
        holder.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_lost)
            std::exchange(m_lost, {})(static_cast<QFocusEvent*>(event)->reason());
        return false;
    }

private:
    std::function<void(Qt::FocusReason)> m_lost;
};

// Hands the moves over a part of a control that tells the page nothing else, as a scroll bar or a button beside a
// field, to the control.
class MoveFollower final : public QObject {
public:
    MoveFollower(QWidget& part, std::function<void(QObject*, QEvent*)> moved)
        : QObject(&part)
        , m_moved(std::move(moved))
    {
        part.installEventFilter(this);
        part.setMouseTracking(true);
    }

    bool eventFilter(QObject* source, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            m_moved(source, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_moved;
};

} // namespace

RenderFormElement::RenderFormElement(Control* element)
    : RenderWidget(element->view())
    , m_element(element)
{
}

void RenderFormElement::detach()
{
    m_element = nullptr;
    RenderWidget::detach();
}

QWidget* RenderFormElement::viewport() const
{
    return view()->viewport();
}

QWidget* RenderFormElement::offstage() const
{
    return view()->offstage();
}

void RenderFormElement::watch(QWidget* source)
{
    source->installEventFilter(this);
    source->setMouseTracking(true);
    source->setAttribute(Qt::WA_NoMousePropagation); // Or the view would send each event again.
    if (const auto* area = qobject_cast<QAbstractScrollArea*>(source)) {
        watch(area->viewport());
        followMoves(area->horizontalScrollBar());
        followMoves(area->verticalScrollBar());
    }
}

// The pointer is over the control there too, and the page is to know it.
void RenderFormElement::followMoves(QWidget* part)
{
    new MoveFollower(*part, [renderer = QPointer(this)](QObject* source, QEvent* event) {
        if (renderer)
            renderer->eventFilter(source, event);
    });
}

// Every change to the element or its style clears minMaxKnown().
void RenderFormElement::calcMinMaxWidth()
{
    if (!minMaxKnown() && widget()) {
        {
            const QSignalBlocker blocker(widget());
            updateWidget();
        }
        const QSize size = naturalSize();
        applyLayout(size.width(), size.height());
    }
    RenderWidget::calcMinMaxWidth();
    setMinMaxKnown(); // Even with a percentage width, or each layout would measure the widget anew.
}

void RenderFormElement::applyLayout(int width, int height)
{
    m_naturalSize = { saturate(width), saturate(height) };
    if (m_element->disabled())
        yieldFocus();
    widget()->setEnabled(!m_element->disabled());
    applyPalette();
}

void RenderFormElement::layout()
{
    calcMinMaxWidth();
    calcSize();
    fitWidgetToContentBox();
    setLayouted();
}

// An inherited text colour is not applied: it was chosen for the page's background, not for the widget's.
void RenderFormElement::applyPalette()
{
    QPalette palette;
    if (style()->backgroundColor().isValid())
        setBackground(palette, style()->backgroundColor());
    if (style()->color().isValid() && parent() && parent()->style()->color() != style()->color())
        setForeground(palette, style()->color());
    widget()->setPalette(palette);
}

void RenderFormElement::notifyElement(const std::function<void(Control&)>& action)
{
    if (!m_element || !view() || !view()->part())
        return;
    const MirelPart::BusyScope busy(view()->part());
    const Ref self(this);
    const Ref control(m_element);
    const QScopedValueRollback notifying(m_notifying, m_notifying + 1);
    action(*control);
}

bool RenderFormElement::eventFilter(QObject* source, QEvent* event)
{
    const QPointer<QObject> alive(this);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (auto& sourceWidget = static_cast<QWidget&>(*source); sourceWidget.isEnabled()) {
            bool taken = false;
            notifyElement([&](Control&) { taken = handleMouseEvent(sourceWidget, static_cast<QMouseEvent&>(*event)); });
            if (taken)
                return true;
        } else if (event->type() == QEvent::MouseMove) {
            // A disabled control hears nothing, but the pointer has left what it was over.
            notifyElement([this](Control&) { view()->disabledControlMouseMoved(); });
        }
        break;
    case QEvent::FocusIn:
        handleFocusIn();
        break;
    case QEvent::FocusOut: {
        const Ref self(this);
        const QScopedValueRollback losing(m_losingFocus, true);
        leaveFocus(static_cast<QWidget&>(*source), static_cast<QFocusEvent*>(event)->reason());
        break;
    }
    case QEvent::Show:
        if (m_focusWhenShown)
            focus();
        return false;
    case QEvent::Wheel:
        return scrollPage(static_cast<QWheelEvent&>(*event));
    default:
        return false;
    }
    return !alive || !m_element; // A handler may have removed the control.
}

// The wheel does not propagate either, so it is handed on unless the control has something to scroll.
bool RenderFormElement::scrollPage(QWheelEvent& event)
{
    // The bar that the wheel would move is the one for its main direction.
    const bool sideways = std::abs(event.angleDelta().x()) > std::abs(event.angleDelta().y());
    const auto* area = qobject_cast<QAbstractScrollArea*>(widget());
    if (!view()
        || (area && area->isEnabled()
            && (sideways ? area->horizontalScrollBar() : area->verticalScrollBar())->maximum() > 0))
        return false;
    QWheelEvent copy(viewport()->mapFromGlobal(event.globalPosition()), event.globalPosition(), event.pixelDelta(),
        event.angleDelta(), event.buttons(), event.modifiers(), event.phase(), event.inverted());
    QApplication::sendEvent(viewport(), &copy);
    return true;
}

MouseState RenderFormElement::mouseState(const QWidget& source, const QMouseEvent& event) const
{
    QPoint origin;
    absolutePosition(origin.rx(), origin.ry());
    MouseState mouse = MouseState::fromQt(event);
    mouse.client = origin + QPoint(contentOffset().width(), contentOffset().height())
        + source.mapTo(widget(), event.position().toPoint());
    return mouse;
}

bool RenderFormElement::handleMouseEvent(QWidget& source, QMouseEvent& event)
{
    const MouseState mouse = mouseState(source, event);
    if (event.type() == QEvent::MouseMove) {
        view()->controlMouseMoved(event, mouse.client);
    } else if (event.type() == QEvent::MouseButtonRelease) {
        bool taken = false;
        const QPointer<QWidget> target(&source);
        // What the event loop would do after the filters; a handler of "mouseup" may have taken the widget away.
        handleMouseReleased(mouse, [&] {
            if (target && !std::exchange(taken, true))
                static_cast<QObject*>(target)->event(&event);
        });
        return taken;
    } else {
        const bool held = QGuiApplication::mouseButtons().testFlag(event.button());
        m_doubleClick = event.type() == QEvent::MouseButtonDblClick;
        handleMousePressed(mouse);
        // A dialog of a listener may have taken the release, which a button would wait for, drawn pressed.
        return isRenderButton() && held && !QGuiApplication::mouseButtons().testFlag(event.button());
    }
    return false;
}

bool RenderFormElement::isNearPress(const MouseState& mouse) const
{
    return (m_pressPosition - mouse.client).manhattanLength() <= QApplication::startDragDistance();
}

void RenderFormElement::handleMousePressed(const MouseState& mouse)
{
    if (!isNearPress(mouse)) {
        m_pressPosition = mouse.client;
        m_pressCount = 0;
    }
    m_element->dispatchMouseEvent(EventId::MouseDown, mouse, ++m_pressCount);
}

bool RenderFormElement::handleMouseReleased(const MouseState& mouse, const std::function<void()>&)
{
    return dispatchMouseReleased(mouse, [] {});
}

// A button is activated by its widget's signal, which the keyboard can raise too.
bool RenderFormElement::dispatchMouseReleased(const MouseState& mouse, const std::function<void()>& beforeClick)
{
    const Ref control(m_element);
    const bool doubleClick = m_doubleClick;
    bool cancelled = false;
    control->dispatchMouseEvent(EventId::MouseUp, mouse, m_pressCount);
    beforeClick();
    if (isNearPress(mouse)) {
        cancelled = !control->dispatchMouseEvent(EventId::Click, mouse, m_pressCount);
        if (!isRenderButton())
            dispatchActivate();
    }
    return !control->dispatchViewClick(mouse, m_pressCount, doubleClick, cancelled);
}

void RenderFormElement::dispatchActivate()
{
    const int detail = std::exchange(m_doubleClick, false) ? 2 : 1;
    notifyElement([detail](Control& control) { control.dispatchUIEvent(EventId::DOMActivate, detail); });
}

void RenderFormElement::handleFocusIn()
{
    notifyElement([this](Control& control) {
        if (isEditable())
            view()->part()->browserExtension()->editableWidgetFocused(widget());
        if (control.document())
            control.document()->setFocusNode(&control);
        control.dispatchFocusAgain();
    });
}

// The focus leaves `owner`, a widget of the control, or a window inside it that held the focus for it. The control
// keeps the focus while a window of its own holds it, and loses it when the focus goes on from there.
void RenderFormElement::leaveFocus(QWidget& owner, Qt::FocusReason reason)
{
    if (m_focusFollower)
        m_focusFollower->deleteLater();
    if (QWidget* holder = focusHolder(owner)) {
        m_focusFollower
            = new FocusFollower(*holder, [self = QPointer(this), watched = QPointer(&owner)](Qt::FocusReason lost) {
                  if (self && watched)
                      self->leaveFocus(*watched, lost);
              });
    } else if (reason != Qt::PopupFocusReason && QApplication::focusWidget() != &owner) {
        handleFocusOut();
    }
}

void RenderFormElement::handleFocusOut()
{
    // Layout takes the focus from a control that it hides or disables, and no script may run inside it.
    if (m_yieldingFocus)
        return QTimer::singleShot(0, this, [this] { handleFocusOut(); });
    notifyElement([this](Control& control) {
        if (isEditable())
            view()->part()->browserExtension()->editableWidgetBlurred(widget());
        control.dispatchBlur(keyboardStaysInPage());
    });
}

// Whether the keyboard went to another control of the page, to the view or to another frame of the same page.
bool RenderFormElement::keyboardStaysInPage() const
{
    MirelPart* top = view()->part();
    while (MirelPart* parent = top->parentPart())
        top = parent;
    const QWidget* page = top->view();
    const QWidget* keyboard = QApplication::focusWidget();
    return page && keyboard && (keyboard == page || page->isAncestorOf(keyboard));
}

bool RenderFormElement::lostKeyboardToPage() const
{
    return widget() && widget()->isVisible() && !hasKeyboard() && view() && view()->part() && keyboardStaysInPage();
}

void RenderFormElement::yieldFocus()
{
    const QScopedValueRollback yielding(m_yieldingFocus, true);
    RenderWidget::yieldFocus();
}

// Qt too would focus a hidden widget once it is shown, but could not be told to forget it.
void RenderFormElement::focus()
{
    revealWidget();
    m_focusWhenShown = widget() && widget()->isHidden();
    if (!m_focusWhenShown)
        RenderWidget::focus();
}

// The keys go to the page from now on.
void RenderFormElement::blur()
{
    const Ref self(this);
    m_focusWhenShown = false;
    RenderWidget::yieldFocus();
    // The blur handler, which ran as the view took the keyboard, may have given the focus back.
    if (!m_element || !m_element->focused())
        RenderWidget::blur();
}

} // namespace mirel
