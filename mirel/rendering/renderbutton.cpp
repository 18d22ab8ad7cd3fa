#include "mirel/rendering/renderbutton.h"

#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/formencoding.h"
#include "mirel/html/htmlinputelementimpl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using DOM::HTMLInputElementImpl;

namespace mirel {

namespace {

// All widgets of a page share one parent, so it is the form that makes the groups.
class RadioButtonWidget final : public QRadioButton {
public:
    RadioButtonWidget() { setAutoExclusive(false); }

protected:
    void nextCheckState() override { setChecked(true); }
};

void storeChecked(HTMLInputElementImpl& input, bool checked)
{
    input.setChecked(checked);
    input.setAttribute(DOM::AttrId::Checked, checked ? DOM::DOMString("") : DOM::DOMString());
    if (input.document())
        input.document()->updateRendering();
}

void clickWithoutWidget(HTMLInputElementImpl& input)
{
    if (input.inputType() == HTMLInputElementImpl::Type::CheckBox)
        storeChecked(input, !input.checked());
    else if (input.inputType() == HTMLInputElementImpl::Type::Radio)
        storeChecked(input, true);
    input.dispatchUIEvent(DOM::EventId::DOMActivate, 1);
}

} // namespace

RenderButton::RenderButton(HTMLInputElementImpl* element, QAbstractButton* button)
    : RenderFormElement(element)
{
    button->setParent(offstage());
    setQWidget(button);
    watch(button);
    connect(button, &QAbstractButton::clicked, this, &RenderButton::slotClicked);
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
bool RenderButton::handleMouseReleased(const DOM::MouseState& mouse)
{
    const Ref control(input());
    const bool wasDown = button()->isDown();
    const bool cancelled = RenderFormElement::handleMouseReleased(mouse);
    const bool clicks = wasDown && !cancelled;
    if (element() && button())
        button()->setDown(clicks);
    else if (clicks && control->attached() && !control->disabled())
        clickWithoutWidget(*control);
    return cancelled;
}

void RenderButton::notifyChecked(bool checked)
{
    notifyElement([checked](DOM::HTMLGenericFormElementImpl& control) {
        storeChecked(static_cast<HTMLInputElementImpl&>(control), checked);
    });
}

RenderCheckBox::RenderCheckBox(HTMLInputElementImpl* element)
    : RenderButton(element, new QCheckBox)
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
}

void RenderRadioButton::setChecked(bool checked)
{
    button()->setChecked(checked);
}

void RenderRadioButton::slotClicked()
{
    const Ref self(this);
    dispatchActivate();
    notifyChecked(true);
}

RenderSubmitButton::RenderSubmitButton(HTMLInputElementImpl* element)
    : RenderButton(element, new QPushButton)
{
    static_cast<QPushButton*>(button())->setAutoDefault(false);
}

QString RenderSubmitButton::defaultLabel() const
{
    return i18n("Submit");
}

void RenderSubmitButton::updateWidget()
{
    const QString label = input()->value().isEmpty() ? defaultLabel() : input()->value().string();
    button()->setText(DOM::stripWhiteSpace(label).replace(u'&', "&&"_L1));
}

QString RenderResetButton::defaultLabel() const
{
    return i18n("Reset");
}

} // namespace mirel
