/*
 * Forwards the live state and the actions of a form and its controls to their implementation
 * objects. Each function here backs a State, Query or ReadOnly row of htmlproperties.h, or a
 * method declared in the class; attribute properties are expanded inline in the header. A null
 * handle is harmless in the forwarding functions: getters give null, 0 or false, and setters and
 * actions do nothing. The two collection getters differ, as they pass handle() on without a check.
 */
#include "mirel/dom-api/htmlformelements.h"

#include "mirel/html/htmlbuttonelementimpl.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlgenericformelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmlselectelementimpl.h"
#include "mirel/html/htmltextareaelementimpl.h"

namespace DOM {

HTMLCollection HTMLFormElement::elements() const
{
    // The result is handed back as a plain HTMLCollection, so only what that type can hold
    // survives the return.
    return HTMLFormCollection(handle());
}

int32_t HTMLFormElement::length() const
{
    return isNull() ? 0 : static_cast<int32_t>(handle()->length());
}

void HTMLFormElement::submit() const
{
    if (!isNull())
        handle()->submit();
}

void HTMLFormElement::reset() const
{
    if (!isNull())
        handle()->reset();
}

HTMLFormElement HTMLInputElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

DOMString HTMLInputElement::type() const
{
    // The type comes from the implementation, not from the text of the attribute, and it has no
    // setter.
    return isNull() ? DOMString() : handle()->type();
}

bool HTMLInputElement::checked() const
{
    return !isNull() && handle()->checked();
}

void HTMLInputElement::setChecked(bool checked) const
{
    if (!isNull())
        handle()->setChecked(checked);
}

DOMString HTMLInputElement::value() const
{
    // This is the current value. The value attribute is read by defaultValue().
    return isNull() ? DOMString() : handle()->value();
}

void HTMLInputElement::setValue(const DOMString& value) const
{
    // Passes on a copy, where the setters of the select and the text area pass the caller's own
    // string.
    if (!isNull())
        handle()->setValue(value.copy());
}

void HTMLInputElement::select() const
{
    if (!isNull())
        handle()->select();
}

void HTMLInputElement::click() const
{
    if (!isNull())
        handle()->click();
}

HTMLFormElement HTMLButtonElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

DOMString HTMLButtonElement::type() const
{
    return isNull() ? DOMString() : handle()->type();
}

HTMLFormElement HTMLLabelElement::form() const
{
    // A label has no form of its own, so this goes from the label to its element, then to that
    // element as a form control, then to the control's form. A missing control, or an element that
    // is not one, ends as a null form.
    const auto* control = isNull() ? nullptr : HTMLGenericFormElementImpl::from(handle()->formElement());
    return control ? control->form() : nullptr;
}

HTMLFormElement HTMLLegendElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

HTMLFormElement HTMLFieldSetElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

HTMLFormElement HTMLIsIndexElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

HTMLFormElement HTMLSelectElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

DOMString HTMLSelectElement::type() const
{
    return isNull() ? DOMString() : handle()->type();
}

int32_t HTMLSelectElement::selectedIndex() const
{
    // A null handle reads 0, the same as a select whose first option is chosen, so test isNull()
    // to tell them apart.
    return isNull() ? 0 : handle()->selectedIndex();
}

void HTMLSelectElement::setSelectedIndex(int32_t index) const
{
    if (!isNull())
        handle()->setSelectedIndex(index);
}

DOMString HTMLSelectElement::value() const
{
    return isNull() ? DOMString() : handle()->value();
}

void HTMLSelectElement::setValue(const DOMString& value) const
{
    // A null string is dropped here and leaves the selection as it is. The input and the text area
    // pass a null value on.
    if (!isNull() && !value.isNull())
        handle()->setValue(value);
}

int32_t HTMLSelectElement::length() const
{
    return isNull() ? 0 : handle()->length();
}

HTMLCollection HTMLSelectElement::options() const
{
    return { handle(), HTMLCollection::Kind::SelectOptions };
}

void HTMLSelectElement::add(const HTMLElement& element, const HTMLElement& before) const
{
    // Both handles are unwrapped without looking at their tags. Whether the element is an option
    // is left to the implementation.
    if (!isNull())
        handle()->add(element.handle(), before.handle());
}

void HTMLSelectElement::remove(int32_t index) const
{
    // The index goes on unchecked, negative or too large ones included.
    if (!isNull())
        handle()->remove(index);
}

HTMLFormElement HTMLOptionElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

DOMString HTMLOptionElement::text() const
{
    return isNull() ? DOMString() : handle()->text();
}

int32_t HTMLOptionElement::index() const
{
    // 0 is also the index of a first option, so it does not prove that the handle holds one.
    return isNull() ? 0 : handle()->index();
}

bool HTMLOptionElement::selected() const
{
    return !isNull() && handle()->selected();
}

void HTMLOptionElement::setSelected(bool selected) const
{
    if (!isNull())
        handle()->setSelected(selected);
}

HTMLFormElement HTMLTextAreaElement::form() const
{
    return isNull() ? nullptr : handle()->form();
}

DOMString HTMLTextAreaElement::type() const
{
    return isNull() ? DOMString() : handle()->type();
}

DOMString HTMLTextAreaElement::defaultValue() const
{
    // Unlike that of an input, the default comes from the implementation and not from an
    // attribute.
    return isNull() ? DOMString() : handle()->defaultValue();
}

void HTMLTextAreaElement::setDefaultValue(const DOMString& value) const
{
    if (!isNull())
        handle()->setDefaultValue(value);
}

DOMString HTMLTextAreaElement::value() const
{
    return isNull() ? DOMString() : handle()->value();
}

void HTMLTextAreaElement::setValue(const DOMString& value) const
{
    if (!isNull())
        handle()->setValue(value);
}

void HTMLTextAreaElement::select() const
{
    if (!isNull())
        handle()->select();
}

} // namespace DOM
