// The SELECT element with its OPTGROUP and OPTION elements. A list index counts the groups as well; an option index
// counts only the options.
#pragma once

#include "mirel/html/htmlgenericformelementimpl.h"

#include <cstdint>
#include <vector>

namespace mirel {
class RenderSelect;
}

namespace DOM {

class HTMLOptionElementImpl;

class HTMLSelectElementImpl final : public HTMLGenericFormElementImpl {
public:
    HTMLSelectElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);

    DOMString type() const override { return multiple() ? "select-multiple" : "select-one"; }
    bool multiple() const { return m_multiple; }
    int size() const { return m_size; }
    bool isDropDown() const { return !multiple() && m_size <= 1; }

    // The options and the groups that have children, in tree order. Valid until the tree changes.
    const std::vector<HTMLGenericFormElementImpl*>& listItems();
    const std::vector<HTMLOptionElementImpl*>& options();
    // These two give -1 when there is no such option.
    int optionToListIndex(int optionIndex);
    int listToOptionIndex(int listIndex);

    int32_t length() { return int32_t(options().size()); }
    // 0 when no option is selected, -1 when there is none.
    int32_t selectedIndex();
    void setSelectedIndex(int32_t index);
    // What the first selected option submits, or else the option that a drop-down list shows; else null.
    DOMString value();
    // Selects the first option that has the value, if there is one.
    void setValue(const DOMString& value);
    // Both ignore errors. Only an OPTION can be added; a null `before` appends it.
    void add(ElementImpl* element, ElementImpl* before);
    void remove(int32_t index);

    void parseAttribute(AttrImpl* attr) override;
    void childrenChanged() override;
    void childWillBeRemoved(NodeImpl* child) override;
    void attach() override;
    void reset() override;
    void encoding(FormDataList& list) override;

    // The list is rebuilt when it is next read.
    void invalidateListItems();
    // Before a selected option leaves a list of one choice, the options that came selected while the list was not
    // read give way to the one selected before them, as they would have had the list been read at once.
    void settleBeforeRemoval(const NodeImpl* leaving);
    // The same, before an option loses its selection in some other way.
    void settleSelection();
    // The list has the same items, but the control must show them anew.
    void itemsChanged();
    void notifyOptionSelected(const HTMLOptionElementImpl* option, bool selected);
    // The parser has added the last option.
    void finishOptions();

protected:
    mirel::RenderObject* createRenderer() override;
    QString savedValue() override;
    void restoreValue(const QString& value) override;

private:
    mirel::RenderSelect* selectRenderer() const;
    void recalcListItems();
    void listOption(NodeImpl* node);
    void keepFirstSelection();
    void selectionChanged();
    std::vector<HTMLOptionElementImpl*> submittedOptions();

    std::vector<HTMLGenericFormElementImpl*> m_listItems;
    std::vector<HTMLOptionElementImpl*> m_options;
    const NodeImpl* m_lastListedChild = nullptr; // The last child of any kind, while the list is not stale.
    QString m_waitingState;
    int m_size = 0;
    bool m_multiple = false;
    bool m_listStale = false;
};

// What OPTGROUP and OPTION share: they tell their SELECT of any change to them.
class HTMLSelectItemImpl : public HTMLGenericFormElementImpl {
public:
    HTMLSelectElementImpl* getSelect() const;

    void parseAttribute(AttrImpl* attr) override;
    void childrenChanged() override;
    void childWillBeRemoved(NodeImpl* child) override;

protected:
    using HTMLGenericFormElementImpl::HTMLGenericFormElementImpl;
};

class HTMLOptGroupElementImpl final : public HTMLSelectItemImpl {
public:
    HTMLOptGroupElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);
};

class HTMLOptionElementImpl final : public HTMLSelectItemImpl {
public:
    HTMLOptionElementImpl(DocumentPtr* document, HTMLFormElementImpl* form);

    // The LABEL, or else the first child's text.
    DOMString text() const;
    DOMString value() const { return getAttribute(AttrId::Value); }
    // The LABEL, or else the first child's text as a line of the page shows it.
    QString shownText() const;
    // The VALUE, or else the shown text.
    QString submittedValue() const;
    // 0 outside a list.
    int32_t index() const;
    void setIndex(int32_t) {} // The index follows from the tree.
    bool selected() const;
    void setSelected(bool selected);

    void parseAttribute(AttrImpl* attr) override;

private:
    friend class HTMLSelectElementImpl;

    bool m_selected = false;
};

} // namespace DOM
