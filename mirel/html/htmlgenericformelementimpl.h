// The base of the form controls, and the elements that only group or name them: FIELDSET, LEGEND and LABEL.
#pragma once

#include "mirel/html/htmlelementimpl.h"

#include <QString>

#include <optional>

class MirelView;

namespace mirel {
class RenderFormElement;
}

namespace DOM {

class FormDataList;
class HTMLFormElementImpl;

class HTMLGenericFormElementImpl : public HTMLElementImpl {
public:
    ~HTMLGenericFormElementImpl() override;

    // Null unless the node is of this class.
    static HTMLGenericFormElementImpl* from(NodeImpl* node);

    // The form that was open when the control was parsed; once it has been moved, the one around it.
    HTMLFormElementImpl* form() const;
    // Null unless the control is shown.
    MirelView* view() const;
    DOMString name() const { return m_name; }
    bool disabled() const { return hasAttribute(AttrId::Disabled); }
    bool readOnly() const { return hasAttribute(AttrId::ReadOnly); }
    virtual DOMString type() const { return {}; }

    void parseAttribute(AttrImpl* attr) override;
    void setParent(NodeImpl* parent) override;
    void attach() override;
    void detach() override;
    bool isSelectable() const override;
    void setFocus(bool focused) override;

    void onFocus() { dispatchHTMLEvent(EventId::Focus, false, false); }
    void onBlur() { dispatchHTMLEvent(EventId::Blur, false, false); }
    void onSelect() { dispatchHTMLEvent(EventId::Select, true, false); }
    void onChange() { dispatchHTMLEvent(EventId::Change, true, false); }

    // For the form.
    virtual void reset() {}
    virtual bool isEnumeratable() const { return holdsData(); }
    // A checked radio button is one of those that the form unchecks when another of its group is checked.
    virtual bool isCheckedRadio() const { return false; }
    // Appends what the control submits.
    virtual void encoding(FormDataList&) {}

    // States come back by position, perhaps to a page that has changed. So each names its control's type and name, and
    // no other control takes it.
    QString state() final;
    void restoreState(const QString& state);

    // "blur" from the widget. `keyboardStaysInPage` says whether the keyboard went elsewhere in the same page's view
    // (another control, the view, another frame), where the handler may take it back with focus().
    void dispatchBlur(bool keyboardStaysInPage);
    // "focus" from the widget that gets the keyboard back while the control is still the document's focus: the page
    // has had a "blur" since the last "focus", when the keyboard went to the page or out of it.
    void dispatchFocusAgain();
    // focus() from the handler of the control's own "blur" takes the focus back. The document may still count the
    // control as focused while its widget has lost the keyboard, which moves on to the next control: once that move is
    // done, the keyboard comes back. A control that loses the focus because another one takes it back may not hold on
    // to it, or two such controls would pull it to and fro.
    bool mayTakeFocusBack() const { return m_blur == Blur::KeyboardInPage; }
    // The control counts as the document's focus, but the user has taken the keyboard from it to the page.
    bool hasLostKeyboardToPage() const;
    bool isLosingToATakeBack() const { return m_blur == Blur::DuringTakeBack; }
    void takeFocusBack();

    // What the value that the control holds apart from its attribute or its text weighed when its page's count of what
    // scripts put in last took it. The user, a reset and a restored state change the value without being counted, so
    // what is given back for it is this, not what it weighs by then.
    qsizetype countedValueWeight() const { return m_countedValueWeight; }
    void setCountedValueWeight(qsizetype weight) { m_countedValueWeight = weight; }

protected:
    // For SIZE, ROWS and COLS.
    static constexpr int maxSize = 32767;

    HTMLGenericFormElementImpl(DocumentPtr* document, TagId id, HTMLFormElementImpl* form);

    // What the user has entered; empty when there is nothing to keep.
    virtual QString savedValue() { return {}; }
    virtual void restoreValue(const QString&) {}
    // Enters the control in the document's history list. The first call returns its saved state, if there is one.
    QString registerForState();

    // The control's button counts as pressed while the submission that it has started is under way.
    void submitAsActiveButton();
    bool isActiveSubmit() const { return m_activeSubmit; }
    // Raises "DOMActivate" if the event is a left click that no handler has cancelled.
    void activateOnClick(const EventImpl& event);
    bool isOwnActivation(const EventImpl& event) const;

    // Null unless the control is shown as a widget.
    mirel::RenderFormElement* widgetRenderer() const;
    void setName(const DOMString& name) { m_name = name; }

private:
    // False for the groups and the options, which the form need not know.
    bool holdsData() const;
    QString stateLabel() const;
    HTMLFormElementImpl* getForm() const;
    void setForm(HTMLFormElementImpl* form);

    DOMString m_name;
    WeakPtr<HTMLFormElementImpl> m_form;
    bool m_activeSubmit = false;
    enum class Blur : uint8_t { None, KeyboardInPage, KeyboardOutside, DuringTakeBack };
    Blur m_blur = Blur::None;
    // A "blur" has gone to the page while the control stayed the document's focus.
    bool m_blurredInPlace = false;
    // Set while the control's "focus" is dispatched: a dialog of its handler takes the keyboard and gives it back,
    // which must not ask for the handler again.
    bool m_dispatchingFocus = false;
    qsizetype m_countedValueWeight = 0;
    // The caret (-1 for none) and the selection's anchor of a widget that had the keyboard when a new style took the
    // control's box away.
    std::optional<std::pair<int, int>> m_caretAtDetach;
};

class HTMLFieldSetElementImpl final : public HTMLGenericFormElementImpl {
public:
    HTMLFieldSetElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
        : HTMLGenericFormElementImpl(document, TagId::FieldSet, form)
    {
    }
};

class HTMLLegendElementImpl final : public HTMLGenericFormElementImpl {
public:
    HTMLLegendElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
        : HTMLGenericFormElementImpl(document, TagId::Legend, form)
    {
    }
};

// It forwards neither clicks nor the focus.
class HTMLLabelElementImpl final : public HTMLElementImpl {
public:
    explicit HTMLLabelElementImpl(DocumentPtr* document)
        : HTMLElementImpl(document, TagId::Label)
    {
    }

    void parseAttribute(AttrImpl* attr) override;
    // The element that FOR names, of whatever kind.
    ElementImpl* formElement() const;
};

} // namespace DOM
