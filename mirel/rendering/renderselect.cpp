#include "mirel/rendering/renderselect.h"

#include "dropin/gui/vlistbox.h"
#include "dropin/gui/vmessagebox.h"
#include "mirel/html/htmlselectelementimpl.h"
#include "mirel/rendering/controlwidgets.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;
using DOM::HTMLOptionElementImpl;
using DOM::HTMLSelectElementImpl;
using DOM::TagId;

namespace mirel {

namespace {

constexpr int maxAutomaticRows = 15;
constexpr std::chrono::milliseconds retryInterval(100);

} // namespace

RenderSelect::RenderSelect(HTMLSelectElementImpl* element)
    : RenderFormElement(element)
{
    createWidget();
}

RenderSelect::~RenderSelect() = default;

HTMLSelectElementImpl* RenderSelect::selectElement() const
{
    return static_cast<HTMLSelectElementImpl*>(element());
}

HTMLOptionElementImpl* RenderSelect::optionAt(int row) const
{
    const auto& items = selectElement()->listItems();
    const bool isOption = row >= 0 && size_t(row) < items.size() && items[row]->hasTag(TagId::Option);
    return isOption ? static_cast<HTMLOptionElementImpl*>(items[row]) : nullptr;
}

// A disabled option, or one in a disabled group, is shown but cannot be chosen; so is a disabled group's label.
bool RenderSelect::isDisabled(int row) const
{
    const DOM::HTMLGenericFormElementImpl* item = selectElement()->listItems()[row];
    const DOM::NodeImpl* parent = item->parentNode();
    return item->disabled()
        || (parent && parent->hasTag(TagId::OptGroup)
            && static_cast<const DOM::HTMLGenericFormElementImpl*>(parent)->disabled());
}

bool RenderSelect::isChoosable(int row) const
{
    return optionAt(row) && !isDisabled(row);
}

QListWidget* RenderSelect::listBox() const
{
    return m_useListBox ? static_cast<QListWidget*>(widget()) : nullptr;
}

QComboBox* RenderSelect::comboBox() const
{
    return m_useListBox ? nullptr : static_cast<QComboBox*>(widget());
}

void RenderSelect::createWidget()
{
    m_useListBox = !selectElement()->isDropDown();
    m_multiple = selectElement()->multiple();
    m_optionsChanged = true;
    setQWidget(m_useListBox ? createListBox() : createComboBox());
    watch(widget());
}

QWidget* RenderSelect::createListBox()
{
    auto* list = new ListBoxWidget(offstage());
    list->setSelectionMode(m_multiple ? QListWidget::ExtendedSelection : QListWidget::SingleSelection);
    connect(list, &QListWidget::itemSelectionChanged, this, &RenderSelect::slotSelectionChanged);
    return list;
}

QWidget* RenderSelect::createComboBox()
{
    auto* combo = new ComboBoxWidget(offstage());
    connect(combo, &QComboBox::activated, this, &RenderSelect::slotSelected);
    return combo;
}

// The user on the old widget goes on with the keys on the new one.
void RenderSelect::replaceWidget()
{
    const bool hadKeyboard = hasKeyboard();
    createWidget();
    if (hadKeyboard && selectElement()->focused())
        focus();
}

void RenderSelect::close()
{
    selectElement()->finishOptions();
    RenderFormElement::close();
}

void RenderSelect::setOptionsChanged()
{
    if (!std::exchange(m_optionsChanged, true))
        updateSize();
}

void RenderSelect::setSelectionChanged()
{
    if (!std::exchange(m_selectionChanged, true))
        updateSize();
}

void RenderSelect::updateWidget()
{
    if (m_useListBox == selectElement()->isDropDown()) {
        // A handler's dialog would delete the old widget in the middle of its own signal.
        if (isNotifying())
            QTimer::singleShot(retryInterval, this, [this] { updateSize(); });
        else
            replaceWidget();
    }

    const QSignalBlocker blocker(widget());
    if (listBox() && std::exchange(m_multiple, selectElement()->multiple()) != m_multiple)
        listBox()->setSelectionMode(m_multiple ? QListWidget::MultiSelection : QListWidget::SingleSelection);
    if (std::exchange(m_optionsChanged, false))
        updateItems();
    if (std::exchange(m_selectionChanged, false))
        updateSelection();
}

// The widget lays out an item's whole text each time it sizes or draws its row, as with every click and key in a list
// box: a page's text of megabytes is shown by its beginning.
QStringList RenderSelect::itemTexts() const
{
    QStringList texts;
    for (const DOM::HTMLGenericFormElementImpl* item : selectElement()->listItems()) {
        if (item->hasTag(TagId::OptGroup)) {
            texts << VMessageBox::shortened(item->getAttribute(DOM::AttrId::Label).string());
        } else {
            const QString text = VMessageBox::shortened(static_cast<const HTMLOptionElementImpl*>(item)->shownText());
            texts << (item->parentNode()->hasTag(TagId::OptGroup) ? u"    "_s + text : text);
        }
    }
    return texts;
}

void RenderSelect::updateItems()
{
    m_selectionChanged = true;
    if (QComboBox* combo = comboBox()) {
        // The open list stays on the option that the user has gone to, as a page changes its options on a timer, or
        // on its row when that option has gone.
        const bool listShown = static_cast<const ComboBoxWidget*>(combo)->isListShown();
        int current = listShown ? combo->view()->currentIndex().row() : -1;
        const auto& listItems = selectElement()->listItems();
        if (current >= 0 && size_t(current) < m_comboItems.size()) {
            const auto found = std::find(listItems.begin(), listItems.end(), m_comboItems[size_t(current)].get());
            if (found != listItems.end())
                current = int(found - listItems.begin());
        }
        m_comboItems.assign(listItems.begin(), listItems.end());
        combo->clear();
        combo->addItems(itemTexts());
        auto* items = static_cast<QStandardItemModel*>(combo->model());
        for (int row = 0; row < combo->count(); ++row) {
            if (isDisabled(row))
                items->item(row)->setEnabled(false);
        }
        if (current >= 0 && current < combo->count())
            combo->view()->setCurrentIndex(items->index(current, combo->modelColumn()));
        return;
    }
    m_comboItems.clear();
    QListWidget* list = listBox();
    list->clear();
    list->addItems(itemTexts());
    for (int row = 0; row < list->count(); ++row) {
        if (isDisabled(row))
            list->item(row)->setFlags(Qt::NoItemFlags);
        else if (!optionAt(row))
            list->item(row)->setFlags(Qt::ItemIsEnabled);
    }
}

void RenderSelect::updateSelection()
{
    const auto isSelected = [this](int row) { return optionAt(row) && optionAt(row)->selected(); };
    if (QComboBox* combo = comboBox()) {
        // The selected option, or the first when none is: never a group's label.
        combo->setCurrentIndex(selectElement()->optionToListIndex(selectElement()->selectedIndex()));
        return;
    }
    QListWidget* list = listBox();
    showDisabledChoices();
    QItemSelection selection;
    for (int row = 0; row < list->count(); ++row) {
        const int first = row;
        while (isSelected(row))
            ++row;
        if (row > first)
            selection.select(list->model()->index(first, 0), list->model()->index(row - 1, 0));
    }
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current row is scrolled into view, and is where the arrow keys start.
    if (!selection.isEmpty() && !selection.contains(list->currentIndex()))
        list->selectionModel()->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

// The list cannot select a disabled row; one that is chosen still shows so, for it is sent.
void RenderSelect::showDisabledChoices()
{
    QListWidget* list = listBox();
    for (int row = 0; row < list->count(); ++row) {
        if (HTMLOptionElementImpl* option = optionAt(row); option && isDisabled(row)) {
            const bool chosen = option->selected();
            list->item(row)->setBackground(
                chosen ? list->palette().brush(QPalette::Disabled, QPalette::Highlight) : QBrush());
            list->item(row)->setForeground(
                chosen ? list->palette().brush(QPalette::Disabled, QPalette::HighlightedText) : QBrush());
        }
    }
}

QSize RenderSelect::naturalSize() const
{
    const QListWidget* list = listBox();
    if (!list)
        return comboBox()->sizeHint();

    // The widest and the tallest item, each measured once: measuring shapes the item's text. Qt's measures of a
    // column or a row polish the list first, and so does this.
    list->ensurePolished();
    QSize item(0, list->count() > 0 ? 0 : list->fontMetrics().height());
    for (int row = 0; row < list->count(); ++row)
        item = item.expandedTo(list->sizeHintForIndex(list->model()->index(row, 0)));
    const int size = selectElement()->size();
    const int64_t rows = size > 0 ? size : std::min(list->count(), maxAutomaticRows);
    const int frame = 2 * list->frameWidth();
    return { item.width() + list->verticalScrollBar()->sizeHint().width() + frame,
        saturate(rows * item.height() + frame) };
}

// Choosing a group chooses the first option after it, or else the last of all. A key that moves up past a group
// chooses the option before it, so that the keys can leave the first option of a group.
void RenderSelect::slotSelected(int row)
{
    const auto* combo = static_cast<const ComboBoxWidget*>(comboBox());
    const bool back = combo && combo->isSteppingBack();
    notifyElement([this, row, back](DOM::HTMLGenericFormElementImpl& control) mutable {
        const int count = int(selectElement()->listItems().size());
        if (row >= 0 && row < count) {
            int before = row;
            while (back && before >= 0 && !isChoosable(before))
                --before;
            if (back && before >= 0)
                row = before;
            while (row < count && !isChoosable(row))
                ++row;
            if (row == count) {
                while (row > 0 && !isChoosable(row - 1))
                    --row;
                --row;
            }
            if (row >= 0)
                selectElement()->setSelectedIndex(selectElement()->listToOptionIndex(row));
        }
        control.onChange();
    });
}

void RenderSelect::slotSelectionChanged()
{
    notifyElement([this](DOM::HTMLGenericFormElementImpl& control) {
        const bool wasCurrent = !std::exchange(m_selectionChanged, true);
        for (int row = 0; row < listBox()->count(); ++row) {
            // The page's choice of a disabled option stands.
            if (HTMLOptionElementImpl* option = optionAt(row); option && !isDisabled(row))
                option->setSelected(listBox()->item(row)->isSelected());
        }
        m_selectionChanged = !wasCurrent; // The widget shows this selection already.
        showDisabledChoices();
        control.onChange();
    });
}

} // namespace mirel
