// The handles of a form and its controls.
#pragma once

#include "mirel/dom-api/htmlcollection.h"
#include "mirel/dom-api/htmlelement.h"

namespace DOM {

// Names only: the header needs them as template arguments, and the source file includes the full
// classes for its calls.
class HTMLFormElementImpl;
class HTMLInputElementImpl;
class HTMLButtonElementImpl;
class HTMLLabelElementImpl;
class HTMLLegendElementImpl;
class HTMLFieldSetElementImpl;
class HTMLIsIndexElementImpl;
class HTMLSelectElementImpl;
class HTMLOptGroupElementImpl;
class HTMLOptionElementImpl;
class HTMLTextAreaElementImpl;

// Stands before the controls because their form() accessors name it as return type.
class HTMLFormElement : public HTMLElementHandle<HTMLFormElement, HTMLFormElementImpl, TagId::Form> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_FORM_PROPERTIES(MIREL_ACCESSORS)

    void submit() const;
    void reset() const;
};

// Keeps two pairs apart: defaultValue and defaultChecked are attributes with inline accessors,
// while value and checked are current state, defined in the source file.
class HTMLInputElement : public HTMLElementHandle<HTMLInputElement, HTMLInputElementImpl, TagId::Input> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_INPUT_PROPERTIES(MIREL_ACCESSORS)

    void blur() const { dropFocus(); }
    // The base class does the work: a disabled control is passed over, and a control that gains
    // the focus is scrolled into view if it is visible.
    void focus() const { takeFocus(); }
    void select() const;
    void click() const;
};

// Its value is the plain attribute, so only form() and type() need a definition in the source
// file.
class HTMLButtonElement : public HTMLElementHandle<HTMLButtonElement, HTMLButtonElementImpl, TagId::Button> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_BUTTON_PROPERTIES(MIREL_ACCESSORS)
};

// Its form is that of the control it names.
class HTMLLabelElement : public HTMLElementHandle<HTMLLabelElement, HTMLLabelElementImpl, TagId::Label> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_LABEL_PROPERTIES(MIREL_ACCESSORS)
};

// Asks its own implementation for the form, where the label above goes through a control.
class HTMLLegendElement : public HTMLElementHandle<HTMLLegendElement, HTMLLegendElementImpl, TagId::Legend> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_LEGEND_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLFieldSetElement : public HTMLElementHandle<HTMLFieldSetElement, HTMLFieldSetElementImpl, TagId::FieldSet> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_FIELDSET_PROPERTIES(MIREL_ACCESSORS)
};

class HTMLIsIndexElement : public HTMLElementHandle<HTMLIsIndexElement, HTMLIsIndexElementImpl, TagId::IsIndex> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_ISINDEX_PROPERTIES(MIREL_ACCESSORS)
};

// Mixes attributes such as multiple and size with state such as the selected index, the value and
// the options, which the source file fetches from the implementation.
class HTMLSelectElement : public HTMLElementHandle<HTMLSelectElement, HTMLSelectElementImpl, TagId::Select> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_SELECT_PROPERTIES(MIREL_ACCESSORS)

    // A null `before` appends the option. Neither reports an error.
    void add(const HTMLElement& element, const HTMLElement& before) const;
    void remove(int32_t index) const;
    // Without effect when the focus is elsewhere, so it cannot take the focus from another
    // control.
    void blur() const { dropFocus(); }
    void focus() const { takeFocus(); }
};

// Both rows are attributes, so nothing is defined in the source file. It has no form().
class HTMLOptGroupElement : public HTMLElementHandle<HTMLOptGroupElement, HTMLOptGroupElementImpl, TagId::OptGroup> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_OPTGROUP_PROPERTIES(MIREL_ACCESSORS)
};

// setIndex() throws inline, so the source file defines just the getter of index.
class HTMLOptionElement : public HTMLElementHandle<HTMLOptionElement, HTMLOptionElementImpl, TagId::Option> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_OPTION_PROPERTIES(MIREL_ACCESSORS)
};

// Both value and defaultValue are State rows, so all four of their functions are in the source
// file.
class HTMLTextAreaElement : public HTMLElementHandle<HTMLTextAreaElement, HTMLTextAreaElementImpl, TagId::TextArea> {
public:
    using HTMLElementHandle::HTMLElementHandle;
    MIREL_TEXTAREA_PROPERTIES(MIREL_ACCESSORS)

    void blur() const { dropFocus(); }
    void focus() const { takeFocus(); }
    void select() const;
};

} // namespace DOM
