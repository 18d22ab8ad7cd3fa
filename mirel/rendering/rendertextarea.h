// The renderer of TEXTAREA. The editor is rewritten only when the element's value is set; the user's edits stay in it
// until the element asks for them.
#pragma once

#include "mirel/rendering/renderformelement.h"

#include <QString>

#include <cstdint>

class QPlainTextEdit;

namespace DOM {
class HTMLTextAreaElementImpl;
}

namespace mirel {

class RenderTextArea final : public RenderFormElement {
public:
    explicit RenderTextArea(DOM::HTMLTextAreaElementImpl* element);

    const char* renderName() const override { return "RenderTextArea"; }
    bool isEditable() const override { return true; }
    void select() override;
    int caret() const override;
    int anchor() const override;
    void setCaret(int position, int anchor) override;

    // With hard wrapping, the lines as they are shown.
    QString text() const;
    // The same, once the editor shows the element's value; the text without its breaks before a layout has placed
    // the editor.
    QString shownText();
    QString unwrappedText() const;
    // A layout has given the editor its width, and the text its lines.
    bool hasLines() const;
    // The editor follows at the next layout.
    void setValueChanged();
    // How often an editor has been given its element's value.
    static uint64_t textsSet() { return s_textsSet; }

protected:
    void updateWidget() override;
    QSize naturalSize() const override;

private:
    DOM::HTMLTextAreaElementImpl* textArea() const;
    QPlainTextEdit* editor() const;
    void slotTextChanged();
    void slotContentsChange(int position, int removed, int added);

    bool m_valueChanged = true;
    bool m_settingText = false;
    static inline uint64_t s_textsSet = 0;
};

} // namespace mirel
