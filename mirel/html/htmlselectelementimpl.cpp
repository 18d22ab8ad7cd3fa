/*
 * Keeps the options of a SELECT element and settles which of them are selected, for scripts, form
 * submission, saved state and the renderer. Two vectors cache the children: the list items, with a
 * row for each option group that has children, and the options alone. Changes to the tree mostly
 * just mark both stale, and the next read through listItems() or options() rebuilds them. In a
 * single-selection list the rebuild also leaves only the first selected option marked, so the
 * marks on the options are provisional while the list is stale. Code that takes away a mark or an
 * option, or changes the rule, must therefore settle the selection first.
 */
#include "mirel/html/htmlselectelementimpl.h"

#include "mirel/html/formencoding.h"
#include "mirel/html/markupcharacters.h"
#include "mirel/rendering/renderselect.h"

#include <algorithm>
#include <utility>

namespace DOM {

namespace {

// A saved state has one of these two marks for each list item, group rows included.
constexpr QChar selectedMark = u'X';
constexpr QChar unselectedMark = u'.';

template<typename Item>
int indexIn(const std::vector<Item*>& items, const NodeImpl* item)
{
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int(found - items.begin());
}

// The node must not be null.
HTMLOptionElementImpl* asOption(NodeImpl* node)
{
    return node->hasTag(TagId::Option) ? static_cast<HTMLOptionElementImpl*>(node) : nullptr;
}

} // namespace

HTMLSelectElementImpl::HTMLSelectElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLGenericFormElementImpl(document, TagId::Select, form)
{
}

void HTMLSelectElementImpl::parseAttribute(AttrImpl* attr)
{
    // A missing or unreadable number counts as 0, and a negative one is raised to 0.
    if (attr->attrId() == AttrId::Size)
        m_size = std::clamp(parseInteger(attr->value()).value_or(0), 0, maxSize);
    else if (attr->attrId() == AttrId::Multiple) {
        // The options that came selected while the list had one choice give way before it takes several.
        settleSelection();
        // A null value means that the attribute was removed; an empty one still turns multiple
        // selection on.
        m_multiple = !attr->value().isNull();
        invalidateListItems();
    } else
        HTMLGenericFormElementImpl::parseAttribute(attr);
}

void HTMLSelectElementImpl::attach()
{
    HTMLGenericFormElementImpl::attach();
    m_waitingState += registerForState();
    // Without children yet, the saved state waits in m_waitingState until finishOptions() is
    // called, since there are no options to apply it to.
    if (hasChildNodes())
        finishOptions();
}

void HTMLSelectElementImpl::finishOptions()
{
    // The state is taken out before it is applied, so a second call does not apply it again over a
    // newer choice.
    restoreState(std::exchange(m_waitingState, {}));
}

mirel::RenderObject* HTMLSelectElementImpl::createRenderer()
{
    if (!view())
        return nullptr;
    auto* renderer = new mirel::RenderSelect(this);
    renderer->setStyle(style());
    return renderer;
}

// The cast holds because createRenderer() makes no other kind. The result is null without a
// renderer, so callers test renderer() first.
mirel::RenderSelect* HTMLSelectElementImpl::selectRenderer() const
{
    return static_cast<mirel::RenderSelect*>(renderer());
}

// Scripts fill a list by appending options and reading its length in turn, so that change keeps the list.
void HTMLSelectElementImpl::childrenChanged()
{
    HTMLOptionElementImpl* last = lastChild() ? asOption(lastChild()) : nullptr;
    // The new option must directly follow the child that ended the list at the last update. In an
    // empty list both sides are null, so the first option counts as appended too.
    const bool appended = !m_listStale && last && last->previousSibling() == m_lastListedChild;
    // A selected newcomer in a single-selection list may have to give way to an earlier option,
    // which takes a full rebuild to settle.
    if (!appended || (last->m_selected && !multiple()))
        return invalidateListItems();
    listOption(last);
    m_lastListedChild = last;
    itemsChanged();
}

void HTMLSelectElementImpl::invalidateListItems()
{
    m_listStale = true;
    itemsChanged();
}

void HTMLSelectElementImpl::childWillBeRemoved(NodeImpl* child)
{
    settleBeforeRemoval(child);
}

// Must run while the node is still in the tree. Say A and B are both marked in a stale
// single-selection list: A wins, so B has to lose its mark before A leaves, or the next rebuild
// would select B. When nothing selected is leaving, the outcome cannot change and the rebuild is
// spared.
void HTMLSelectElementImpl::settleBeforeRemoval(const NodeImpl* leaving)
{
    if (!m_listStale || multiple())
        return;
    bool selected = false;
    if (const HTMLOptionElementImpl* option
        = leaving->hasTag(TagId::Option) ? static_cast<const HTMLOptionElementImpl*>(leaving) : nullptr)
        selected = option->m_selected;
    else if (leaving->hasTag(TagId::OptGroup)) {
        for (const NodeImpl* child = leaving->firstChild(); child && !selected; child = child->nextSibling())
            selected = child->hasTag(TagId::Option) && static_cast<const HTMLOptionElementImpl*>(child)->m_selected;
    }
    if (selected)
        recalcListItems();
}

void HTMLSelectElementImpl::settleSelection()
{
    if (m_listStale && !multiple())
        recalcListItems();
}

void HTMLSelectElementImpl::itemsChanged()
{
    if (renderer())
        selectRenderer()->setOptionsChanged();
}

const std::vector<HTMLGenericFormElementImpl*>& HTMLSelectElementImpl::listItems()
{
    recalcListItems();
    return m_listItems;
}

const std::vector<HTMLOptionElementImpl*>& HTMLSelectElementImpl::options()
{
    recalcListItems();
    return m_options;
}

// With option A and a group G of B and C, the list items are A, G, B, C and the options A, B, C.
// Groups are entered one level deep, and one without children gets no row.
void HTMLSelectElementImpl::recalcListItems()
{
    if (!std::exchange(m_listStale, false))
        return;
    m_listItems.clear();
    m_options.clear();
    // This may be a text node or a group; childrenChanged() compares siblings, not options.
    m_lastListedChild = lastChild();
    for (NodeImpl* child = firstChild(); child; child = child->nextSibling()) {
        listOption(child);
        if (!child->hasTag(TagId::OptGroup) || !child->hasChildNodes())
            continue;
        m_listItems.push_back(static_cast<HTMLOptGroupElementImpl*>(child));
        for (NodeImpl* member = child->firstChild(); member; member = member->nextSibling())
            listOption(member);
    }
    if (!multiple())
        keepFirstSelection();
}

void HTMLSelectElementImpl::listOption(NodeImpl* node)
{
    if (HTMLOptionElementImpl* option = asOption(node)) {
        m_listItems.push_back(option);
        m_options.push_back(option);
    }
}

void HTMLSelectElementImpl::keepFirstSelection()
{
    bool seen = false;
    for (HTMLOptionElementImpl* option : m_options) {
        // If B and C are marked, B finds seen false and keeps its mark, then C finds it true and
        // loses its own.
        if (option->m_selected)
            option->m_selected = !std::exchange(seen, true);
    }
}

// In the example of A, G, B, C, option 1 is list item 2. An index out of range gives -1.
int HTMLSelectElementImpl::optionToListIndex(int optionIndex)
{
    return optionIndex >= 0 && optionIndex < length() ? indexIn(m_listItems, m_options[optionIndex]) : -1;
}

int HTMLSelectElementImpl::listToOptionIndex(int listIndex)
{
    // Calling listItems() first brings both vectors up to date before they are indexed. A group's
    // row is not among the options and gives -1.
    return listIndex >= 0 && size_t(listIndex) < listItems().size() ? indexIn(m_options, m_listItems[listIndex]) : -1;
}

int32_t HTMLSelectElementImpl::selectedIndex()
{
    for (int32_t index = 0; index < length(); ++index) {
        if (m_options[index]->m_selected)
            return index;
    }
    // Without a mark the first option is reported; -1 means that there are no options.
    return m_options.empty() ? -1 : 0;
}

// An index that matches no option, such as -1, clears the whole selection. In a multiple-selection
// list too, the other options lose their marks.
void HTMLSelectElementImpl::setSelectedIndex(int32_t index)
{
    for (int32_t each = 0; each < length(); ++each)
        m_options[each]->m_selected = each == index;
    selectionChanged();
}

void HTMLSelectElementImpl::notifyOptionSelected(const HTMLOptionElementImpl* option, bool selected)
{
    // Deselecting an option leaves the others as they are, and so does any change in a
    // multiple-selection list.
    if (selected && !multiple()) {
        for (HTMLOptionElementImpl* other : options())
            other->m_selected = other == option;
    }
    selectionChanged();
}

void HTMLSelectElementImpl::selectionChanged()
{
    if (renderer())
        selectRenderer()->setSelectionChanged();
}

std::vector<HTMLOptionElementImpl*> HTMLSelectElementImpl::submittedOptions()
{
    // A copy, because the unselected options are erased from it and the cached list must stay
    // whole.
    std::vector<HTMLOptionElementImpl*> chosen = options();
    std::erase_if(chosen, [](const HTMLOptionElementImpl* option) { return !option->m_selected; });
    // A drop-down list without a selected option submits its first one; the option's own mark is
    // not changed.
    if (chosen.empty() && isDropDown() && !m_options.empty())
        chosen.push_back(m_options.front());
    return chosen;
}

DOMString HTMLSelectElementImpl::value()
{
    const std::vector<HTMLOptionElementImpl*> chosen = submittedOptions();
    return chosen.empty() ? DOMString() : DOMString(QStringView(chosen.front()->submittedValue()));
}

// The first option with this value is selected; when none has it, the selection stays as it was.
// The comparison uses what would be submitted, so an option without a value of its own is found by
// its text.
void HTMLSelectElementImpl::setValue(const DOMString& value)
{
    for (int32_t index = 0; index < length(); ++index) {
        if (value == m_options[index]->submittedValue())
            return setSelectedIndex(index);
    }
}

void HTMLSelectElementImpl::add(ElementImpl* element, ElementImpl* before)
{
    int ignored = 0;
    if (element && element->hasTag(TagId::Option))
        insertBefore(element, before, ignored);
}

void HTMLSelectElementImpl::remove(int32_t index)
{
    int ignored = 0;
    // The option may sit in a group, so it is removed from its own parent rather than from this
    // element.
    if (index >= 0 && index < length())
        m_options[index]->parentNode()->removeChild(m_options[index], ignored);
}

void HTMLSelectElementImpl::reset()
{
    // The selection goes back to what the SELECTED attributes say, and in a single-selection list
    // the first of several wins again.
    for (HTMLOptionElementImpl* option : options())
        option->m_selected = option->hasAttribute(AttrId::Selected);
    if (!multiple())
        keepFirstSelection();
    selectionChanged();
}

void HTMLSelectElementImpl::encoding(FormDataList& list)
{
    if (name().isEmpty())
        return;
    // Each chosen option adds an entry of its own under the same name.
    for (const HTMLOptionElementImpl* option : submittedOptions())
        list.append(name().string(), option->submittedValue());
}

// For A, G and a selected B this gives "..X". The marks are tied to positions, so restoreValue()
// must walk the same list items.
QString HTMLSelectElementImpl::savedValue()
{
    QString marks;
    for (HTMLGenericFormElementImpl* item : listItems())
        marks += asOption(item) && asOption(item)->m_selected ? selectedMark : unselectedMark;
    return marks;
}

void HTMLSelectElementImpl::restoreValue(const QString& value)
{
    // Without a mark, a drop-down list shows its first item.
    const qsizetype only = std::max<qsizetype>(value.lastIndexOf(selectedMark), isDropDown() ? 0 : -1);
    for (qsizetype index = 0; index < qsizetype(listItems().size()); ++index) {
        // A single-selection list takes the last mark, a multiple-selection one each mark at its
        // own row. Rows beyond the end of the saved value become unselected, and group rows are
        // passed over.
        if (HTMLOptionElementImpl* option = asOption(m_listItems[index]))
            option->m_selected = multiple() ? index < value.size() && value[index] == selectedMark : index == only;
    }
    selectionChanged();
}

// Gives null for an item that is not inside a SELECT, which callers have to check.
HTMLSelectElementImpl* HTMLSelectItemImpl::getSelect() const
{
    NodeImpl* ancestor = parentNode();
    while (ancestor && !ancestor->hasTag(TagId::Select))
        ancestor = ancestor->parentNode();
    return static_cast<HTMLSelectElementImpl*>(ancestor);
}

void HTMLSelectItemImpl::parseAttribute(AttrImpl* attr)
{
    HTMLGenericFormElementImpl::parseAttribute(attr);
    HTMLSelectElementImpl* select = getSelect();
    // SELECTED can change which option wins, so the list is rebuilt; other attributes leave the
    // list as it is and only the renderer is told.
    if (select && attr->attrId() == AttrId::Selected)
        select->invalidateListItems();
    else if (select)
        select->itemsChanged();
}

void HTMLSelectItemImpl::childrenChanged()
{
    HTMLSelectElementImpl* select = getSelect();
    // Children of a group can be options, which belong to the list. Those of an option affect only
    // what it shows.
    if (select && hasTag(TagId::OptGroup))
        select->invalidateListItems();
    else if (select)
        select->itemsChanged();
}

void HTMLSelectItemImpl::childWillBeRemoved(NodeImpl* child)
{
    if (HTMLSelectElementImpl* select = hasTag(TagId::OptGroup) ? getSelect() : nullptr)
        select->settleBeforeRemoval(child);
}

HTMLOptGroupElementImpl::HTMLOptGroupElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLSelectItemImpl(document, TagId::OptGroup, form)
{
}

HTMLOptionElementImpl::HTMLOptionElementImpl(DocumentPtr* document, HTMLFormElementImpl* form)
    : HTMLSelectItemImpl(document, TagId::Option, form)
{
}

void HTMLOptionElementImpl::parseAttribute(AttrImpl* attr)
{
    if (attr->attrId() == AttrId::Selected) {
        // Taking the mark from the winner of a stale list would let a later marked option move up,
        // so the list is settled while this mark still stands.
        HTMLSelectElementImpl* select = m_selected && attr->value().isNull() ? getSelect() : nullptr;
        if (select)
            select->settleSelection();
        m_selected = !attr->value().isNull();
    }
    HTMLSelectItemImpl::parseAttribute(attr);
}

// A non-empty LABEL goes before the content, of which only a text node in first place is read,
// with its white space as written.
DOMString HTMLOptionElementImpl::text() const
{
    const DOMString label = getAttribute(AttrId::Label);
    return label.isEmpty() && firstChild() && firstChild()->isTextNode() ? firstChild()->nodeValue() : label;
}

QString HTMLOptionElementImpl::shownText() const
{
    const DOMString label = getAttribute(AttrId::Label);
    // The same choice as in text(), but white space is collapsed in the content and left alone in
    // a label.
    if (!label.isEmpty() || !firstChild() || !firstChild()->isTextNode())
        return label.string();
    return mirel::collapsedMarkupSpace(firstChild()->nodeValue().string());
}

QString HTMLOptionElementImpl::submittedValue() const
{
    // Only a null value falls back to the shown text; an empty one is submitted as it is.
    return value().isNull() ? stripWhiteSpace(shownText()) : value().string();
}

int32_t HTMLOptionElementImpl::index() const
{
    HTMLSelectElementImpl* select = getSelect();
    // An option outside a SELECT, or one that the list does not hold, reports 0 rather than -1.
    return select ? std::max(indexIn(select->options(), this), 0) : 0;
}

// Reading the list settles which option of a single-selection list stays selected.
bool HTMLOptionElementImpl::selected() const
{
    if (HTMLSelectElementImpl* select = getSelect())
        select->options();
    return m_selected;
}

void HTMLOptionElementImpl::setSelected(bool selected)
{
    // selected() settles the list before the comparison. If A and B are marked in a stale
    // single-selection list, B reads as unselected, so selecting B goes on and clears A; its raw
    // mark would have ended the call here with A still winning.
    if (selected == this->selected())
        return;
    m_selected = selected;
    if (HTMLSelectElementImpl* select = getSelect())
        select->notifyOptionSelected(this, selected);
}

} // namespace DOM
