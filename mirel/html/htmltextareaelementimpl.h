// The TEXTAREA element. Its value is the text of its children until a script sets it or the user edits it.
#pragma once

#include "mirel/html/htmlgenericformelementimpl.h"

#include <cstdint>
#include <optional>

namespace mirel {
class RenderTextArea;
}

namespace DOM {

class HTMLTextAreaElementImpl final : public HTMLGenericFormElementImpl {
public:
    // Hard wrapping submits a line break wherever the user saw one.
    enum class Wrap : uint8_t { Off, Soft, Hard };

    HTMLTextAreaElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);

    DOMString type() const override { return "textarea"; }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    Wrap wrap() const { return m_wrap; }

    // Neither is ever null.
    DOMString value() const;
    DOMString defaultValue() const;
    void setValue(const DOMString& value);
    void setDefaultValue(const DOMString& value);
    void select();
    // The user has changed the text, which from now on is read from the widget.
    void setEdited() { m_edited = true; }
    // The text without the breaks of hard wrapping.
    QString unwrappedValue() const;

    void parseAttribute(AttrImpl* attr) override;
    void childrenChanged() override;
    void attach() override;
    void detach() override;
    void reset() override { replaceValue(std::nullopt); }
    void encoding(FormDataList& list) override;

protected:
    mirel::RenderObject* createRenderer() override;
    QString savedValue() override;
    void restoreValue(const QString& value) override;

private:
    static constexpr int defaultRows = 3;
    static constexpr int defaultCols = 60;

    mirel::RenderTextArea* editor() const;
    void replaceValue(const std::optional<QString>& value);

    std::optional<QString> m_value;
    int m_rows = defaultRows;
    int m_cols = defaultCols;
    Wrap m_wrap = Wrap::Soft;
    bool m_edited = false; // Only while there is a renderer.
    // The user wrote the text, which an editor now gives back only by its value: a hard-wrapped one is still sent
    // as the editor shows it.
    bool m_typed = false;
    // How the last editor showed the user's hard-wrapped text, sent until another one shows it in lines of its own.
    std::optional<QString> m_shown;
};

} // namespace DOM
