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

} // namespace

RenderButton::RenderButton(HTMLInputElementImpl* element, QAbstractButton* button)
    : RenderFormElement(element)
{
    button->setParent(viewport());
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

// The widget sees the release next, and clicks if it is down. A handler's dialog takes the focus and so lets it up.
bool RenderButton::handleMouseReleased(const DOM::MouseState& mouse)
{
    const bool wasDown = button()->isDown();
    const bool cancelled = RenderFormElement::handleMouseReleased(mouse);
    if (button())
        button()->setDown(wasDown && !cancelled);
    return cancelled;
}

void RenderButton::storeChecked(bool checked)
{
    notifyElement([checked](DOM::HTMLGenericFormElementImpl& control) {
        static_cast<HTMLInputElementImpl&>(control).setChecked(checked);
        control.setAttribute(DOM::AttrId::Checked, checked ? DOM::DOMString("") : DOM::DOMString());
        if (control.document())
            control.document()->updateRendering();
    });
}

RenderCheckBox::RenderCheckBox(HTMLInputElementImpl* element)
    : RenderButton(element, new QCheckBox)
{
    connect(button(), &QAbstractButton::toggled, this, &RenderCheckBox::storeChecked);
}

RenderRadioButton::RenderRadioButton(HTMLInputElementImpl* element)
    : RenderButton(element, new RadioButtonWidget)
{
}

void RenderRadioButton::slotClicked()
{
    const Ref self(this);
    dispatchActivate();
    storeChecked(true);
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
