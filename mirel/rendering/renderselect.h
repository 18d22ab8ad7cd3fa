// The renderer of SELECT: a combo box, or a list box when several options can be selected or seen. Its rows are the
// element's list items.
#pragma once

#include "mirel/rendering/renderformelement.h"

#include <QStringList>

class QComboBox;
class QListWidget;

namespace DOM {
class HTMLOptionElementImpl;
class HTMLSelectElementImpl;
} // namespace DOM

namespace mirel {

class RenderSelect final : public RenderFormElement {
public:
    explicit RenderSelect(DOM::HTMLSelectElementImpl* element);

    const char* renderName() const override { return "RenderSelect"; }
    void close() override;

    // The widget follows at the next layout.
    void setOptionsChanged();
    void setSelectionChanged();

protected:
    void updateWidget() override;
    QSize naturalSize() const override;

private:
    DOM::HTMLSelectElementImpl* selectElement() const;
    // Null for a group, and beyond the list.
    DOM::HTMLOptionElementImpl* optionAt(int row) const;
    bool isDisabled(int row) const;
    bool isChoosable(int row) const;
    void showDisabledChoices();
    // One of the two is null.
    QListWidget* listBox() const;
    QComboBox* comboBox() const;

    void createWidget();
    void replaceWidget();
    QWidget* createListBox();
    QWidget* createComboBox();
    QStringList itemTexts() const;
    void updateItems();
    void updateSelection();
    void slotSelected(int row);
    void slotSelectionChanged();

    bool m_useListBox = false;
    bool m_multiple = false;
    bool m_optionsChanged = true;
    bool m_selectionChanged = true;
};

} // namespace mirel
