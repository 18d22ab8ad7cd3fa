// The editors and the combo box of form controls, with the key handling that a page needs.
#pragma once

#include "dropin/gui/vcombobox.h"
#include "dropin/gui/vlineedit.h"

#include <QPlainTextEdit>

namespace mirel {

class LineEditWidget final : public VLineEdit {
public:
    explicit LineEditWidget(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TextAreaWidget final : public QPlainTextEdit {
public:
    TextAreaWidget(bool wraps, QWidget* parent);

protected:
    bool event(QEvent* event) override;
};

// Return opens the list; Tab closes it and moves on.
class ComboBoxWidget final : public VComboBox {
public:
    explicit ComboBoxWidget(QWidget* parent);

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* source, QEvent* event) override;
};

} // namespace mirel
