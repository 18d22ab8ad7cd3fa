// The renderer of SELECT: a combo box, or a list box when several options can be selected or seen. Its rows are the
// element's list items.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/rendering/renderformelement.h"

#include <QStringList>

#include <vector>

class QComboBox;
class QListWidget;

namespace DOM {
class HTMLGenericFormElementImpl;
class HTMLOptionElementImpl;
class HTMLSelectElementImpl;
} // namespace DOM

namespace mirel {

class RenderSelect final : public RenderFormElement {
public:
    explicit RenderSelect(DOM::HTMLSelectElementImpl* element);
    ~RenderSelect() override;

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
    // The list items that the box's rows were made from, so that an open list finds the option it was on again.
    std::vector<Ref<DOM::HTMLGenericFormElementImpl>> m_comboItems;
};

} // namespace mirel
