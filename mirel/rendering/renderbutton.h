// The renderers of the inputs that are clicked: check boxes, radio buttons, push buttons and images.
#pragma once

#include "mirel/rendering/renderformelement.h"
#include "mirel/rendering/renderimage.h"

#include <QString>

#include <cstdint>

class QAbstractButton;

namespace DOM {
class HTMLInputElementImpl;
}

namespace mirel {

class RenderButton : public RenderFormElement {
public:
    const char* renderName() const override { return "RenderButton"; }
    bool isRenderButton() const override { return true; }

protected:
    RenderButton(DOM::HTMLInputElementImpl* element, QAbstractButton* button);

    DOM::HTMLInputElementImpl* input() const;
    QAbstractButton* button() const;

    void updateWidget() override;
    QSize naturalSize() const override;
    bool handleMouseReleased(const DOM::MouseState& mouse, const std::function<void()>& takeRelease) override;
    virtual void slotClicked() { activate(); }
    // DOMActivate, which waits for the click events while the widget takes a mouse release.
    void activate();
    // Hands the user's choice to the element.
    void notifyChecked(bool checked);
    // Around the widget's handling of a key release, which may toggle it.
    void handleToggleKeyReleased(const std::function<void()>& release);

private:
    enum class Activation : uint8_t { Now, Held, Due };

    bool handleToggleReleased(const DOM::MouseState& mouse, const std::function<void()>& takeRelease);

    Activation m_activation = Activation::Now;
};

class RenderCheckBox final : public RenderButton {
public:
    explicit RenderCheckBox(DOM::HTMLInputElementImpl* element);

    const char* renderName() const override { return "RenderCheckBox"; }

private:
    void slotStateChanged(int state);
};

class RenderRadioButton final : public RenderButton {
public:
    explicit RenderRadioButton(DOM::HTMLInputElementImpl* element);

    const char* renderName() const override { return "RenderRadioButton"; }
    // Changes the widget only.
    void setChecked(bool checked);

protected:
    void slotClicked() override;

private:
    bool stepInGroup(bool forward);
};

class RenderSubmitButton : public RenderButton {
public:
    explicit RenderSubmitButton(DOM::HTMLInputElementImpl* element);

    const char* renderName() const override { return "RenderSubmitButton"; }
    virtual QString defaultLabel() const;

protected:
    void updateWidget() override;
    void slotClicked() override;

private:
    void clickFromKeyboard();
};

class RenderResetButton final : public RenderSubmitButton {
public:
    using RenderSubmitButton::RenderSubmitButton;

    const char* renderName() const override { return "RenderResetButton"; }
    QString defaultLabel() const override;
};

class RenderPushButton final : public RenderSubmitButton {
public:
    using RenderSubmitButton::RenderSubmitButton;

    QString defaultLabel() const override { return {}; }
};

// It has no widget: its element gets the clicks from the view.
class RenderImageButton final : public RenderImage {
public:
    explicit RenderImageButton(DOM::HTMLInputElementImpl*) {}

    const char* renderName() const override { return "RenderImageButton"; }
};

} // namespace mirel
