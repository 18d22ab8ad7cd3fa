// The renderers of the inputs that take one line of text: text and password fields, and the file field with its
// button. Every edit goes to the element at once, and Return submits the form.
#pragma once

#include "mirel/rendering/renderformelement.h"

#include <QPointer>
#include <QString>

class QPushButton;

namespace DOM {
class HTMLInputElementImpl;
}

namespace mirel {

class LineEditWidget;

class RenderTextField : public RenderFormElement {
public:
    ~RenderTextField() override;

    bool isEditable() const override { return true; }
    void select() override;
    int caret() const override;
    int anchor() const override;
    void setCaret(int position, int anchor) override;

protected:
    explicit RenderTextField(DOM::HTMLInputElementImpl* element);

    DOM::HTMLInputElementImpl* input() const;
    LineEditWidget* edit() const;
    void createEdit(QWidget* parent);

    void updateWidget() override;
    QSize naturalSize() const override;
    // No limit unless it is positive.
    virtual int maxLength() const = 0;
    virtual void slotTextChanged(const QString& text) = 0;

private:
    void slotReturnPressed();

    QPointer<LineEditWidget> m_edit;
};

class RenderLineEdit final : public RenderTextField {
public:
    explicit RenderLineEdit(DOM::HTMLInputElementImpl* element);

    const char* renderName() const override { return "RenderLineEdit"; }

protected:
    int maxLength() const override;
    void slotTextChanged(const QString& text) override;
};

class RenderFileButton final : public RenderTextField {
public:
    explicit RenderFileButton(DOM::HTMLInputElementImpl* element);

    const char* renderName() const override { return "RenderFileButton"; }
    void detach() override;

protected:
    QSize naturalSize() const override;
    int maxLength() const override { return 0; } // A path that is cut short names another file.
    void slotTextChanged(const QString& text) override;

private:
    void slotClicked();

    QPushButton* m_browse; // A child of widget().
};

} // namespace mirel
