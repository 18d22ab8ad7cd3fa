#include "mirel/rendering/renderbutton.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/formencoding.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/rendering/controlwidgets.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using DOM::HTMLInputElementImpl;

namespace mirel {

namespace {

// A key toggles a check box or radio button on its release, which the renderer wraps to give the page the click that
// the mouse would.
class ToggleKeys {
public:
    std::function<void(const std::function<void()>&)> releaseKey;
};

template<class Box>
class ToggleWidget : public Box, public ToggleKeys {
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (isArrow(*event))
            return event->ignore();
        Box::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        const auto release = [this, event] { Box::keyReleaseEvent(event); };
        if (releaseKey)
            releaseKey(release);
        else
            release();
    }
};

class CheckBoxWidget final : public ToggleWidget<QCheckBox> {};

// All widgets of a page share one parent, so it is the form that makes the groups, and that the arrow keys move in.
class RadioButtonWidget final : public ToggleWidget<QRadioButton> {
public:
    RadioButtonWidget() { setAutoExclusive(false); }

    // Takes the step through the group that an arrow key asks for; false when there is no other to go to.
    std::function<bool(int)> stepInGroup;

protected:
    void nextCheckState() override { setChecked(true); }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isArrow(*event) || (event->modifiers() & ~Qt::KeypadModifier) || !stepInGroup
            || !stepInGroup(event->key()))
            return ToggleWidget<QRadioButton>::keyPressEvent(event);
        event->accept();
    }
};

void storeChecked(HTMLInputElementImpl& input, bool checked)
{
    input.setChecked(checked);
    input.setAttribute(DOM::AttrId::Checked, checked ? DOM::DOMString("") : DOM::DOMString());
    if (input.document())
        input.document()->updateRendering();
}

void toggleWithoutWidget(HTMLInputElementImpl& input)
{
    if (input.inputType() == HTMLInputElementImpl::Type::CheckBox)
        storeChecked(input, !input.checked());
    else if (input.inputType() == HTMLInputElementImpl::Type::Radio)
        storeChecked(input, true);
}

void clickWithoutWidget(HTMLInputElementImpl& input)
{
    toggleWithoutWidget(input);
    input.dispatchUIEvent(DOM::EventId::DOMActivate, 1);
}

bool inSameRadioGroup(const HTMLInputElementImpl& input, const HTMLInputElementImpl& other)
{
    return &other != &input && input.inputType() == HTMLInputElementImpl::Type::Radio
        && other.inputType() == HTMLInputElementImpl::Type::Radio && input.form() && other.form() == input.form()
        && other.name().string() == input.name().string();
}

// The other checked radio buttons of its group, which checking it unchecks.
std::vector<Ref<HTMLInputElementImpl>> checkedPartners(const HTMLInputElementImpl& input)
{
    std::vector<Ref<HTMLInputElementImpl>> partners;
    if (!input.form())
        return partners;
    for (DOM::HTMLElementImpl* control : input.form()->listedControls()) {
        auto* other = dynamic_cast<HTMLInputElementImpl*>(control);
        if (other && other->checked() && inSameRadioGroup(input, *other))
            partners.emplace_back(other);
    }
    return partners;
}

// Handlers may have moved a partner to another group meanwhile; that one keeps its state.
void restoreChecked(HTMLInputElementImpl& input, bool checked, const std::vector<Ref<HTMLInputElementImpl>>& partners)
{
    storeChecked(input, checked);
    for (const Ref<HTMLInputElementImpl>& partner : partners) {
        if (inSameRadioGroup(input, *partner))
            partner->setChecked(true);
    }
}

} // namespace

RenderButton::RenderButton(HTMLInputElementImpl* element, QAbstractButton* button)
    : RenderFormElement(element)
{
    button->setParent(offstage());
    setQWidget(button);
    watch(button);
    connect(button, &QAbstractButton::clicked, this, &RenderButton::slotClicked);
    if (auto* keys = dynamic_cast<ToggleKeys*>(button)) {
        keys->releaseKey = [self = QPointer(this)](const std::function<void()>& release) {
            if (self)
                self->handleToggleKeyReleased(release);
            else
                release();
        };
    }
}

HTMLInputElementImpl* RenderButton::input() const
{
    return static_cast<HTMLInputElementImpl*>(element());
}

QAbstractButton* RenderButton::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

void RenderButton::updateWidget()
{
    button()->setChecked(input()->checked());
}

QSize RenderButton::naturalSize() const
{
    return button()->sizeHint();
}

// The widget sees the release next, and clicks if it is down. A handler's dialog takes the focus and so lets it up; a
// handler that hides the control takes the widget away, but has not cancelled the click.
bool RenderButton::handleMouseReleased(const DOM::MouseState& mouse, const std::function<void()>& takeRelease)
{
    if (button()->isCheckable())
        return handleToggleReleased(mouse, takeRelease);
    const Ref control(input());
    const bool wasDown = button()->isDown();
    const bool cancelled = RenderFormElement::handleMouseReleased(mouse, takeRelease);
    const bool clicks = wasDown && !cancelled;
    if (element() && button())
        button()->setDown(clicks);
    else if (clicks && control->attached() && !control->disabled())
        clickWithoutWidget(*control);
    return cancelled;
}

// A check box or radio button changes between "mouseup" and "click", so that the click's handlers read the new state.
// A cancelled click puts the old state back; DOMActivate follows the click events, and only one that went through.
bool RenderButton::handleToggleReleased(const DOM::MouseState& mouse, const std::function<void()>& takeRelease)
{
    const Ref control(input());
    const bool wasDown = button()->isDown();
    bool wasChecked = false;
    std::vector<Ref<HTMLInputElementImpl>> partners;
    bool toggled = false;
    const bool cancelled = dispatchMouseReleased(mouse, [&] {
        // The state that the "mouseup" handlers left is the one to toggle, and to put back.
        wasChecked = control->checked();
        partners = checkedPartners(*control);
        if (element() && button()) {
            updateWidget();
            button()->setDown(wasDown);
            m_activation = Activation::Held;
            takeRelease();
            toggled = std::exchange(m_activation, Activation::Now) == Activation::Due;
        } else if (wasDown && control->attached() && !control->disabled()) {
            toggleWithoutWidget(*control);
            toggled = true;
        }
    });
    if (!toggled)
        return cancelled;
    if (cancelled)
        restoreChecked(*control, wasChecked, partners);
    else if (element())
        dispatchActivate();
    else if (control->attached())
        control->dispatchUIEvent(DOM::EventId::DOMActivate, 1);
    return cancelled;
}

// The key gives the page the click that the mouse would give, in the middle of the control, after the widget has
// toggled, and the click may undo the change as it undoes the mouse's.
void RenderButton::handleToggleKeyReleased(const std::function<void()>& release)
{
    if (!element())
        return release();
    const Ref self(this);
    const Ref control(input());
    const bool wasChecked = control->checked();
    const std::vector<Ref<HTMLInputElementImpl>> partners = checkedPartners(*control);
    const DOM::MouseState mouse { .screen = button()->mapToGlobal(button()->rect().center()),
        .client = control->getRect().center() };
    m_activation = Activation::Held;
    release();
    if (std::exchange(m_activation, Activation::Now) != Activation::Due)
        return;
    const bool prevented = !control->dispatchMouseEvent(DOM::EventId::Click, mouse, 1);
    if (!control->dispatchViewClick(mouse, 1, false, prevented))
        restoreChecked(*control, wasChecked, partners);
    else if (element())
        dispatchActivate();
    else if (control->attached())
        control->dispatchUIEvent(DOM::EventId::DOMActivate, 1);
}

void RenderButton::activate()
{
    if (m_activation == Activation::Held)
        m_activation = Activation::Due;
    else
        dispatchActivate();
}

void RenderButton::notifyChecked(bool checked)
{
    notifyElement([checked](DOM::HTMLGenericFormElementImpl& control) {
        storeChecked(static_cast<HTMLInputElementImpl&>(control), checked);
    });
}

RenderCheckBox::RenderCheckBox(HTMLInputElementImpl* element)
    : RenderButton(element, new CheckBoxWidget)
{
    connect(static_cast<QCheckBox*>(button()), &QCheckBox::stateChanged, this, &RenderCheckBox::slotStateChanged);
}

void RenderCheckBox::slotStateChanged(int state)
{
    notifyChecked(state == Qt::Checked);
}

RenderRadioButton::RenderRadioButton(HTMLInputElementImpl* element)
    : RenderButton(element, new RadioButtonWidget)
{
    // Down goes forwards, and so does the arrow that points the way the text runs.
    static_cast<RadioButtonWidget*>(button())->stepInGroup = [self = QPointer(this)](int key) {
        if (!self)
            return false;
        const bool rightToLeft = self->style() && self->style()->direction() == EDirection::Rtl;
        return self->stepInGroup(key == Qt::Key_Down || key == (rightToLeft ? Qt::Key_Left : Qt::Key_Right));
    };
}

// An arrow checks the next or previous shown, enabled button of the group, round from the end to the start, as a
// press of the space bar on it would.
bool RenderRadioButton::stepInGroup(bool forward)
{
    HTMLInputElementImpl* control = input();
    if (!control || !control->form())
        return false;
    std::vector<RenderRadioButton*> group;
    size_t here = 0;
    for (DOM::HTMLElementImpl* listed : control->form()->listedControls()) {
        auto* other = dynamic_cast<HTMLInputElementImpl*>(listed);
        if (other == control)
            here = group.size();
        auto* shown = other ? dynamic_cast<RenderRadioButton*>(other->renderer()) : nullptr;
        if (other == control
            || (shown && shown->isVisible() && !other->disabled() && inSameRadioGroup(*control, *other)))
            group.push_back(shown);
    }
    if (group.size() < 2)
        return false;
    // The focus handlers may take the button away.
    const QPointer<RenderRadioButton> next = group[(here + (forward ? 1 : group.size() - 1)) % group.size()];
    next->button()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (next && next->element())
        next->handleToggleKeyReleased([&next] {
            if (next && next->button())
                next->button()->click();
        });
    return true;
}

void RenderRadioButton::setChecked(bool checked)
{
    button()->setChecked(checked);
}

void RenderRadioButton::slotClicked()
{
    const Ref self(this);
    activate();
    notifyChecked(true);
}

RenderSubmitButton::RenderSubmitButton(HTMLInputElementImpl* element)
    : RenderButton(element, new PushButtonWidget)
{
}

QString RenderSubmitButton::defaultLabel() const
{
    return i18n("Submit");
}

// Sizing and drawing a button lay its whole label out, with each layout, hover, click and key: a value of megabytes
// shows its beginning, and is sent whole.
void RenderSubmitButton::updateWidget()
{
    const QString label = input()->value().isEmpty() ? defaultLabel() : input()->value().string();
    button()->setText(VMessageBox::shortened(DOM::stripWhiteSpace(label)).replace(u'&', "&&"_L1));
}

// A key gives the page the click that the mouse would, in the middle of the button. As for the mouse, a handler that
// hides the button has not cancelled the click.
void RenderSubmitButton::slotClicked()
{
    if (static_cast<PushButtonWidget*>(button())->isPressedByKey())
        clickFromKeyboard();
    else
        activate();
}

void RenderSubmitButton::clickFromKeyboard()
{
    const Ref self(this);
    const Ref control(input());
    const QPoint middle = control->getRect().center();
    const DOM::MouseState mouse { .screen = button()->mapToGlobal(button()->rect().center()), .client = middle };
    const bool prevented = !control->dispatchMouseEvent(DOM::EventId::Click, mouse, 1);
    if (!control->inDocument() || !control->dispatchViewClick(mouse, 1, false, prevented))
        return;
    if (element())
        dispatchActivate();
    else if (control->attached() && !control->disabled())
        control->dispatchUIEvent(DOM::EventId::DOMActivate, 1);
}

QString RenderResetButton::defaultLabel() const
{
    return i18n("Reset");
}

} // namespace mirel
