/*
 * Ties a form control to its form, to the focus and to its saved contents. setForm() makes and
 * breaks the link to a form, keeping m_form and the form's own lists in step. setFocus() carries
 * the focus from the document to the widget, while dispatchBlur() and dispatchFocusAgain() carry
 * the widget's changes to the page's handlers. A handler may run scripts that drop the control, so
 * these three hold a Ref to it.
 */
#include "mirel/html/htmlgenericformelementimpl.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/tagset.h"
#include "mirel/rendering/renderformelement.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace DOM {

namespace {

// from() casts on the strength of these two sets, so a tag may stand here only if its elements
// derive from HTMLGenericFormElementImpl. LABEL does not.
constexpr TagSet dataTags = { TagId::Button, TagId::Input, TagId::IsIndex, TagId::Select, TagId::TextArea };
constexpr TagSet otherControlTags = { TagId::FieldSet, TagId::Legend, TagId::OptGroup, TagId::Option };

struct Handler {
    AttrId attribute;
    EventId event;
};

constexpr Handler handlers[] = {
    { AttrId::OnFocus, EventId::Focus },
    { AttrId::OnBlur, EventId::Blur },
    { AttrId::OnSelect, EventId::Select },
    { AttrId::OnChange, EventId::Change },
};

} // namespace

HTMLGenericFormElementImpl::HTMLGenericFormElementImpl(DocumentPtr* document, TagId id, HTMLFormElementImpl* form)
    : HTMLElementImpl(document, id)
{
    setForm(form);
}

HTMLGenericFormElementImpl::~HTMLGenericFormElementImpl()
{
    setForm(nullptr);
}

HTMLGenericFormElementImpl* HTMLGenericFormElementImpl::from(NodeImpl* node)
{
    const bool isControl
        = node && node->isHTMLElement() && (dataTags.contains(node->id()) || otherControlTags.contains(node->id()));
    return isControl ? static_cast<HTMLGenericFormElementImpl*>(node) : nullptr;
}

bool HTMLGenericFormElementImpl::holdsData() const
{
    return dataTags.contains(id());
}

MirelView* HTMLGenericFormElementImpl::view() const
{
    return document() && document()->attached() ? document()->view() : nullptr;
}

void HTMLGenericFormElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::Name)
        return setName(attr->value());
    for (const Handler& handler : handlers) {
        if (handler.attribute == attr->attrId() && holdsData())
            return setEventHandler(handler.event, attr->value());
    }
    HTMLElementImpl::parseAttribute(attr);
}

HTMLFormElementImpl* HTMLGenericFormElementImpl::form() const
{
    return m_form;
}

HTMLFormElementImpl* HTMLGenericFormElementImpl::getForm() const
{
    NodeImpl* ancestor = parentNode();
    while (ancestor && !ancestor->hasTag(TagId::Form))
        ancestor = ancestor->parentNode();
    return static_cast<HTMLFormElementImpl*>(ancestor);
}

void HTMLGenericFormElementImpl::setForm(HTMLFormElementImpl* form)
{
    // The old form lets go before the new one takes over. FIELDSET, LEGEND, OPTGROUP and OPTION
    // are associated with the form but not registered, so both branches must ask holdsData()
    // alike.
    if (m_form) {
        if (holdsData())
            m_form->removeFormElement(this);
        m_form->dissociate(this);
    }
    m_form = form;
    if (form) {
        form->associate(this);
        if (holdsData())
            form->registerFormElement(this);
    }
}

void HTMLGenericFormElementImpl::setParent(NodeImpl* parent)
{
    // At its first insertion the control has no parent yet and keeps the form that the constructor
    // was given. A later move drops that form, and getForm() looks for another once the base class
    // has set the new parent.
    if (parentNode())
        setForm(nullptr);
    HTMLElementImpl::setParent(parent);
    if (!m_form)
        setForm(getForm());
}

// A control that comes or goes inside a larger subtree hears of it only through attach() and detach().
void HTMLGenericFormElementImpl::attach()
{
    if (!m_form)
        setForm(getForm());
    HTMLElementImpl::attach();
    // A control that a new style gives a new box keeps the keys that the user is typing into it.
    const std::optional<std::pair<int, int>> caret = std::exchange(m_caretAtDetach, std::nullopt);
    // The exchange has emptied m_caretAtDetach even if this test fails, so no later attach()
    // restores an old caret. The widget gets the keyboard directly, as setFocus() would call
    // onFocus() again.
    if (const Ref<mirel::RenderFormElement> control = widgetRenderer(); control && caret && focused()) {
        control->focus();
        if (caret->first >= 0)
            control->setCaret(caret->first, caret->second);
    }
}

void HTMLGenericFormElementImpl::detach()
{
    // The roots differ when the control was cut out of the form's tree. If the form goes along in
    // the same subtree, they are equal and the link stays.
    if (m_form && m_form->rootNode() != rootNode())
        setForm(nullptr);
    const mirel::RenderFormElement* control = widgetRenderer();
    m_caretAtDetach = control && control->hasKeyboard() ? std::optional(std::pair(control->caret(), control->anchor()))
                                                        : std::nullopt;
    HTMLElementImpl::detach();
}

// The Tab key does not enter what is selectable, so a FIELDSET must not be.
bool HTMLGenericFormElementImpl::isSelectable() const
{
    return holdsData() && !disabled() && showsBox();
}

mirel::RenderFormElement* HTMLGenericFormElementImpl::widgetRenderer() const
{
    return renderer() && renderer()->isFormElement() ? static_cast<mirel::RenderFormElement*>(renderer()) : nullptr;
}

namespace {

// Shared by all controls, since one sets it and another reads it: when A takes the focus back from
// B, B's dispatchBlur() must see DuringTakeBack.
bool takingBack = false;

} // namespace

void HTMLGenericFormElementImpl::dispatchBlur(bool keyboardStaysInPage)
{
    const Ref self(this);
    const Blur blur = takingBack ? Blur::DuringTakeBack
        : keyboardStaysInPage    ? Blur::KeyboardInPage
                                 : Blur::KeyboardOutside;
    const QScopedValueRollback scope(m_blur, blur);
    if (focused() && !m_dispatchingFocus)
        m_blurredInPlace = true;
    onBlur();
}

void HTMLGenericFormElementImpl::dispatchFocusAgain()
{
    // The exchange comes first, so the mark is used up even if another test fails: one "blur"
    // earns at most one further "focus".
    if (!std::exchange(m_blurredInPlace, false) || !focused() || !document() || document()->focusNode() != this)
        return;
    const Ref self(this);
    const QScopedValueRollback dispatching(m_dispatchingFocus, true);
    onFocus();
}

bool HTMLGenericFormElementImpl::hasLostKeyboardToPage() const
{
    const mirel::RenderFormElement* control = widgetRenderer();
    return control && control->lostKeyboardToPage();
}

void HTMLGenericFormElementImpl::takeFocusBack()
{
    const Ref self(this);
    const Ref<DocumentImpl> document = inDocument() ? this->document() : nullptr;
    if (!document)
        return;
    // The document has moved its focus on, so it can be set back at once. Otherwise only the
    // widget has lost the keyboard, and the timer below deals with that.
    if (document->focusNode() != this) {
        const QScopedValueRollback scope(takingBack, true);
        return document->setFocusNode(this);
    }
    const mirel::RenderFormElement* control = widgetRenderer();
    if (!control || !control->widget() || control->widget()->hasFocus())
        return;
    m_blur = Blur::None; // Once is enough, should the handler call focus() again.
    // Runs from the event loop, once the present event is done. The lambda's own Ref keeps the
    // control alive until then, and the conditions are tested again because they may have changed.
    QTimer::singleShot(0, [self] {
        // The handler may have disabled the control after asking for the focus: the keyboard stays where it went.
        const Ref<DocumentImpl> document = self->inDocument() && !self->disabled() ? self->document() : nullptr;
        if (!document)
            return;
        // A rollback outside the lambda would have reset the flag before the timer fires.
        const QScopedValueRollback scope(takingBack, true);
        if (document->focusNode() != self.get())
            document->setFocusNode(self.get());
        else if (const Ref<mirel::RenderFormElement> control = self->widgetRenderer())
            control->focus();
    });
}

void HTMLGenericFormElementImpl::setFocus(bool focused)
{
    const Ref self(this);
    m_blurredInPlace = false;
    HTMLElementImpl::setFocus(focused);
    const Ref<mirel::RenderFormElement> control = widgetRenderer();
    if (focused) {
        if (control)
            control->focus();
        const QScopedValueRollback dispatching(m_dispatchingFocus, true);
        onFocus();
    } else if (control) {
        control->blur(); // It sends "blur" when the widget loses the focus.
    } else {
        onBlur();
    }
}

// The length keeps names apart that begin alike. Type "text", name "q" and value "12" give
// "text:1:q12", which does not start with "text:2:q1", the label of a control named "q1". Without
// the length, "text:q12" would start with "text:q1".
QString HTMLGenericFormElementImpl::stateLabel() const
{
    return u"%1:%2:%3"_s.arg(type().string(), QString::number(m_name.length()), m_name.string());
}

QString HTMLGenericFormElementImpl::state()
{
    const QString value = savedValue();
    return value.isEmpty() ? QString() : stateLabel() + value;
}

void HTMLGenericFormElementImpl::restoreState(const QString& state)
{
    if (state.isEmpty())
        return;
    if (const QString label = stateLabel(); state.startsWith(label))
        restoreValue(state.sliced(label.size()));
}

// Every control takes its place, shown or not: the saved contents are handed back by position, and a sheet may hide
// a control on one load of the page and not on the next.
QString HTMLGenericFormElementImpl::registerForState()
{
    return document() ? document()->registerElement(this) : QString();
}

void HTMLGenericFormElementImpl::submitAsActiveButton()
{
    // Declared first and so destroyed last: the rollback writes to m_activeSubmit after submit()
    // returns, even if scripts have dropped the control.
    const Ref self(this);
    const QScopedValueRollback active(m_activeSubmit, true);
    if (m_form)
        m_form->submit();
}

// ONCLICK listens to the view's click, which follows "click"; so only that one knows whether a handler has objected.
void HTMLGenericFormElementImpl::activateOnClick(const EventImpl& event)
{
    if (!event.isMouseEvent() || (event.id() != EventId::ViewClick && event.id() != EventId::ViewDoubleClick))
        return;
    if (static_cast<const MouseEventImpl&>(event).button() == MouseState::LeftButton && !disabled())
        dispatchUIEvent(EventId::DOMActivate, event.id() == EventId::ViewClick ? 1 : 2);
}

bool HTMLGenericFormElementImpl::isOwnActivation(const EventImpl& event) const
{
    // An activation that bubbles up from an element inside the control has another target and does
    // not count.
    return event.id() == EventId::DOMActivate && event.target() == this && !disabled();
}

void HTMLLabelElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::OnFocus)
        setEventHandler(EventId::Focus, attr->value());
    else if (attr->attrId() == AttrId::OnBlur)
        setEventHandler(EventId::Blur, attr->value());
    else
        HTMLElementImpl::parseAttribute(attr);
}

ElementImpl* HTMLLabelElementImpl::formElement() const
{
    // Only FOR counts: without it the result is null, even if the label encloses a control.
    const DOMString target = getAttribute(AttrId::For);
    return target.isEmpty() || !document() ? nullptr : document()->getElementById(target);
}

} // namespace DOM
