// The base of the form controls that are widgets. It turns the widget's mouse and focus events into DOM events, sizes
// the widget and gives it the style's colours. The element's state is copied into the widget before a layout.
#pragma once

#include "mirel/rendering/renderwidget.h"

#include <QPoint>
#include <QPointer>
#include <QSize>

#include <functional>

class QMouseEvent;
class QWheelEvent;

namespace DOM {
class HTMLGenericFormElementImpl;
struct MouseState;
} // namespace DOM

namespace mirel {

class RenderFormElement : public RenderWidget {
public:
    const char* renderName() const override { return "RenderForm"; }
    bool isFormElement() const override { return true; }
    virtual bool isRenderButton() const { return false; }
    virtual bool isEditable() const { return false; }

    // The widget shows the element's content, so child renderers are refused.
    void insertChild(RenderObject*, RenderObject*) override {}
    void detach() override;

    int intrinsicWidth() const override { return m_naturalSize.width(); }
    int intrinsicHeight() const override { return m_naturalSize.height(); }
    void calcMinMaxWidth() override;
    void layout() override;

    void focus() override;
    void blur() override;
    // Whether the user has taken the keyboard from the shown widget to the page, as by a click on its background: the
    // element may still count as the document's focus, since only "blur" tells the page.
    bool lostKeyboardToPage() const;
    // Selects the text, if the control has any.
    virtual void select() {}
    // The caret in the text, if the control has any: -1 when it has none.
    virtual int caret() const { return -1; }
    // Where the selection that ends at the caret begins: the caret itself when nothing is selected.
    virtual int anchor() const { return caret(); }
    // Shows the element's text with the caret at `position` and what lies from `anchor` to it selected, or as near to
    // them as the text allows.
    virtual void setCaret(int /*position*/, int /*anchor*/) {}

protected:
    // The element must have a view.
    explicit RenderFormElement(DOM::HTMLGenericFormElementImpl* element);

    // Null once the renderer is detached.
    DOM::HTMLGenericFormElementImpl* element() const { return m_element; }
    QWidget* viewport() const;
    // The parent to make the widget in. It waits there, hidden, until it is first shown in the viewport.
    QWidget* offstage() const;
    // Reports the events of the widget, or of a part of it, to the element.
    void watch(QWidget* source);
    // Reports only the moves over a part of the widget to the page.
    void followMoves(QWidget* part);

    // Copies the element's state into the widget, whose signals are blocked meanwhile.
    virtual void updateWidget() = 0;
    // The content size when the style gives none.
    virtual QSize naturalSize() const = 0;
    // Takes the natural size for the coming layout, and enables and colours the widget.
    void applyLayout(int width, int height);

    // Runs what may run scripts or dialogs, keeping renderer, widget, element and part alive. After detach(), or
    // without a part, it does nothing.
    void notifyElement(const std::function<void(DOM::HTMLGenericFormElementImpl&)>& action);
    bool isNotifying() const { return m_notifying > 0; }
    // The page is hearing that the widget lost the focus, which the widget itself hears of only afterwards.
    bool isLosingFocus() const { return m_losingFocus; }
    void dispatchActivate();
    // Returns whether the click was cancelled. `takeRelease` hands the release to the widget at once, between
    // "mouseup" and "click"; a renderer that does not call it leaves the release to the widget after the filter.
    virtual bool handleMouseReleased(const DOM::MouseState& mouse, const std::function<void()>& takeRelease);
    // "mouseup", then `beforeClick`, then the click events.
    bool dispatchMouseReleased(const DOM::MouseState& mouse, const std::function<void()>& beforeClick);

    bool eventFilter(QObject* source, QEvent* event) override;
    void yieldFocus() override;

private:
    void applyPalette();
    DOM::MouseState mouseState(const QWidget& source, const QMouseEvent& event) const;
    // Returns whether the widget has had the event.
    bool handleMouseEvent(QWidget& source, QMouseEvent& event);
    void handleMousePressed(const DOM::MouseState& mouse);
    bool isNearPress(const DOM::MouseState& mouse) const;
    void handleFocusIn();
    void leaveFocus(QWidget& owner, Qt::FocusReason reason);
    void handleFocusOut();
    bool keyboardStaysInPage() const;
    bool scrollPage(QWheelEvent& event);

    DOM::HTMLGenericFormElementImpl* m_element;
    QSize m_naturalSize { 0, 0 };
    QPoint m_pressPosition;
    int m_pressCount = 0;
    int m_notifying = 0;
    bool m_doubleClick = false;
    bool m_yieldingFocus = false;
    bool m_losingFocus = false;
    bool m_focusWhenShown = false;
    QPointer<QObject> m_focusFollower;
};

// No element creates these three: FIELDSET, LEGEND and LABEL are rendered as their display says.
class RenderFieldset : public RenderFormElement {
public:
    using RenderFormElement::RenderFormElement;

    const char* renderName() const override { return "RenderFieldSet"; }
};

class RenderLegend : public RenderFormElement {
public:
    using RenderFormElement::RenderFormElement;

    const char* renderName() const override { return "RenderLegend"; }
};

class RenderLabel : public RenderFormElement {
public:
    using RenderFormElement::RenderFormElement;

    const char* renderName() const override { return "RenderLabel"; }
};

} // namespace mirel
