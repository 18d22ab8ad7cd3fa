// The INPUT element in all its types, and the search field that stands for ISINDEX.
#pragma once

#include "mirel/html/htmlgenericformelementimpl.h"

#include <QPoint>

#include <cstdint>

namespace DOM {

class HTMLInputElementImpl : public HTMLGenericFormElementImpl {
public:
    enum class Type : uint8_t { Text, Password, CheckBox, Radio, Submit, Reset, File, Hidden, Image, Button, IsIndex };

    HTMLInputElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);

    // The first TYPE fixes it.
    Type inputType() const { return m_type; }
    DOMString type() const override;
    int maxLength() const { return m_maxLength; } // No limit unless it is positive.
    int size() const { return m_size; }
    // Whether what is typed is remembered and offered again.
    bool autoComplete() const;

    // Never null. That of a file input is its file name, which cannot be set this way.
    DOMString value() const;
    void setValue(const DOMString& value);
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    DOMString filename() const { return m_filename; }
    int clickX() const { return m_click.x(); }
    int clickY() const { return m_click.y(); }

    // What the user enters. The widget shows it already.
    void setTypedValue(const DOMString& value) { m_value = value; }
    void setFilename(const DOMString& name) { m_filename = name; }

    void select();
    // What a click of the mouse on the control does, for the kinds that take clicks.
    void click();

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
    void defaultEventHandler(EventImpl* event) override;
    void reset() override;
    bool isEnumeratable() const override { return m_type != Type::Image; }
    bool isCheckedRadio() const override { return m_checked && m_type == Type::Radio && hasTag(TagId::Input); }
    void encoding(FormDataList& list) override;

protected:
    HTMLInputElementImpl(DocumentPtr* document, TagId id, HTMLFormElementImpl* form);

    mirel::RenderObject* createRenderer() override;
    QString savedValue() override;
    void restoreValue(const QString& value) override;

    bool wasAttached() const { return m_wasAttached; }

private:
    static constexpr int defaultSize = 20;

    bool isTextField() const { return m_type == Type::Text || m_type == Type::Password || m_type == Type::IsIndex; }
    void parseType(const DOMString& keyword);
    void parseChecked(bool checked);
    void applyRadioGroup();
    // Tells the form of a change of what makes the control a checked radio button: type, state or name.
    void updateRadioRecord();
    void loadImage();
    void noteClickPosition(const EventImpl& event);
    void activate();
    void encodeSubmitButton(FormDataList& list) const;
    void encodeClickPosition(FormDataList& list) const;
    void encodeFile(FormDataList& list) const;

    DOMString m_value;
    DOMString m_defaultValue;
    DOMString m_filename = "";
    QPoint m_click;
    int m_maxLength = -1;
    int m_size = defaultSize;
    Type m_type = Type::Text;
    bool m_typeFixed = false;
    bool m_checked = false;
    bool m_defaultChecked = false;
    bool m_wasAttached = false;
    bool m_autoComplete;
};

// A text field named "isindex", on which the attributes of INPUT have no effect.
class HTMLIsIndexElementImpl final : public HTMLInputElementImpl {
public:
    HTMLIsIndexElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);

    void parseAttribute(AttrImpl* attr) override;
    void attach() override;
};

} // namespace DOM
