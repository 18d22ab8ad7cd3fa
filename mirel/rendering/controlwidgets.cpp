#include "mirel/rendering/controlwidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QValidator>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace mirel {

namespace {

// The columns between tab stops, as in preformatted text.
constexpr int tabColumns = 8;

bool hasLineBreaks(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

bool isReturn(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// A key that types a letter to search for; the space bar opens a closed box, and the search leaves it alone.
bool isTyping(const QKeyEvent& event)
{
    return event.key() != Qt::Key_Space && !event.text().isEmpty() && event.text().front().isPrint()
        && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Control with an arrow, Home or End moves in read-only text, and is then no shortcut of the window.
bool claimsMovementKey(QEvent& event)
{
    if (event.type() != QEvent::ShortcutOverride)
        return false;
    const auto& key = static_cast<QKeyEvent&>(event);
    if (!key.modifiers().testFlag(Qt::ControlModifier) || key.key() < Qt::Key_Home || key.key() > Qt::Key_Down)
        return false;
    event.accept();
    return true;
}

// A field with a length limit takes no more of a typed or pasted text than fits, counted in UTF-16 units, and so
// may end what it took with the first half of a character outside the basic plane, which would be sent as a
// replacement character. That half goes: the character does not fit. The text the page writes comes in with the
// signals blocked and stays as the page wrote it, so that the field and the page keep the same text.
class WholeCharacters final : public QValidator {
public:
    explicit WholeCharacters(QLineEdit* edit)
        : QValidator(edit)
        , m_edit(edit)
    {
    }

    State validate(QString& text, int& position) const override
    {
        const bool cutPair = !m_edit->signalsBlocked() && text.size() >= m_edit->maxLength() && position > 0
            && position <= text.size() && text[position - 1].isHighSurrogate()
            && (position == text.size() || !text[position].isLowSurrogate());
        if (cutPair)
            text.remove(--position, 1);
        return Acceptable;
    }

private:
    QLineEdit* m_edit;
};

// A text field keeps the keys it has no use for, Up, Down and the page keys, and in text that may not be written in
// the letters and the space bar too: passed on, they would scroll the page away from the field that has the focus.
// Alt and Meta go on, as they do from the other controls.
void keepUnusedKey(QKeyEvent& event)
{
    if (!(event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        event.accept();
}

} // namespace

LineEditWidget::LineEditWidget(QWidget* parent)
    : VLineEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setValidator(new WholeCharacters(this));
}

bool LineEditWidget::event(QEvent* event)
{
    return (isReadOnly() && claimsMovementKey(*event)) || VLineEdit::event(event);
}

// The base class would pass Return on to the view as well. It leaves Control with Home or End, the start and end of
// the text, to the view, though in a single line they are those of the line.
void LineEditWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::MoveToStartOfDocument) || event->matches(QKeySequence::SelectStartOfDocument))
        return home(event->modifiers().testFlag(Qt::ShiftModifier));
    if (event->matches(QKeySequence::MoveToEndOfDocument) || event->matches(QKeySequence::SelectEndOfDocument))
        return end(event->modifiers().testFlag(Qt::ShiftModifier));
    // Control with Shift and Insert pastes the selection, as the toolkit does.
    const bool fromSelection = event->key() == Qt::Key_Insert
        && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
        && QGuiApplication::clipboard()->supportsSelection();
    if (event->matches(QKeySequence::Paste)
        && pasteAsOneLine(fromSelection ? QClipboard::Selection : QClipboard::Clipboard))
        return event->accept();
    VLineEdit::keyPressEvent(event);
    if (isReturn(*event))
        event->accept();
    keepUnusedKey(*event);
}

void LineEditWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()
        && hasLineBreaks(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
        deselect();
        pasteAsOneLine(QClipboard::Selection);
        return event->accept();
    }
    VLineEdit::mouseReleaseEvent(event);
}

void LineEditWidget::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data->hasText() || !hasLineBreaks(data->text()))
        return VLineEdit::dropEvent(event);
    QMimeData line;
    line.setText(QString(data->text()).remove(u'\r').remove(u'\n'));
    QDropEvent drop(event->position(), event->possibleActions(), &line, event->buttons(), event->modifiers());
    drop.setDropAction(event->dropAction());
    VLineEdit::dropEvent(&drop);
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

void LineEditWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) != QLineEdit::tr("&Paste"))
            continue;
        auto* paste = new QAction(action->icon(), action->text(), menu);
        paste->setEnabled(action->isEnabled());
        connect(paste, &QAction::triggered, this, [this] {
            if (!pasteAsOneLine(QClipboard::Clipboard))
                VLineEdit::paste();
        });
        menu->insertAction(action, paste);
        menu->removeAction(action);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The toolkit's own paste takes a text of one line. This one, like it, is undone apart from the typing around it.
bool LineEditWidget::pasteAsOneLine(QClipboard::Mode mode)
{
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (isReadOnly() || !hasLineBreaks(text))
        return false;
    endUndoStep();
    insert(QString(text).remove(u'\r').remove(u'\n'));
    endUndoStep();
    return true;
}

// A move of the caret ends the step that the next undo takes back; a selection is one already.
void LineEditWidget::endUndoStep()
{
    const int position = cursorPosition();
    if (hasSelectedText() || text().isEmpty())
        return;
    setCursorPosition(position > 0 ? position - 1 : position + 1);
    setCursorPosition(position);
}

bool isArrow(const QKeyEvent& event)
{
    const int key = event.key();
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Not a default button: that would change how it is drawn and sized.
PushButtonWidget::PushButtonWidget(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setAutoDefault(false);
}

void PushButtonWidget::keyPressEvent(QKeyEvent* event)
{
    if (isArrow(*event))
        return event->ignore();
    if (!isReturn(*event) || event->modifiers().testFlag(Qt::ShiftModifier))
        return pressByKey([this, event] { QPushButton::keyPressEvent(event); });
    if (!event->isAutoRepeat())
        pressByKey([this] { click(); });
    event->accept();
}

// Space clicks on its release.
void PushButtonWidget::keyReleaseEvent(QKeyEvent* event)
{
    pressByKey([this, event] { QPushButton::keyReleaseEvent(event); });
}

// A handler of the click may take the widget away.
void PushButtonWidget::pressByKey(const std::function<void()>& press)
{
    const QPointer self(this);
    const bool wasPressedByKey = std::exchange(m_pressedByKey, true);
    press();
    if (self)
        m_pressedByKey = wasPressedByKey;
}

TextAreaWidget::TextAreaWidget(bool wraps, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(wraps ? WidgetWidth : NoWrap);
    setHorizontalScrollBarPolicy(wraps ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    setTabStops();
}

bool TextAreaWidget::event(QEvent* event)
{
    return (isReadOnly() && claimsMovementKey(*event)) || QPlainTextEdit::event(event);
}

// A tab goes on to the next stop of eight spaces of the editor's font, as in preformatted text: the toolkit's
// own stops lie a fixed number of pixels apart, whatever the font.
void TextAreaWidget::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setTabStops();
}

void TextAreaWidget::setTabStops()
{
    setTabStopDistance(tabColumns * QFontMetricsF(font()).horizontalAdvance(u' '));
}

void TextAreaWidget::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    keepUnusedKey(*event);
}

// The page follows the pointer over its controls, so the editor is sent every move; it needs only those that drag
// a selection. Qt's handling of the others looks at each line of the text, milliseconds a move on a long one.
void TextAreaWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        QPlainTextEdit::mouseMoveEvent(event);
}

// Qt pastes the selection with the middle button from the selection owner's data object, which it deletes when the
// owner goes away during the transfer, and then reads on. The text alone is taken here, as a line edit does. While
// the left button drags a selection, the middle release only ends that drag, and Qt's own handling does so.
void TextAreaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() != Qt::MiddleButton || event->buttons().testFlag(Qt::LeftButton) || isReadOnly()
        || !clipboard->supportsSelection())
        return QPlainTextEdit::mouseReleaseEvent(event);
    setTextCursor(cursorForPosition(event->position().toPoint()));
    if (const QString text = clipboard->text(QClipboard::Selection); !text.isEmpty())
        insertPlainText(text);
    ensureCursorVisible();
    event->accept();
}

int TypeAhead::find(const QAbstractItemModel& rows, int current, const QString& typed)
{
    if (typed.isEmpty())
        return -1;
    if (!m_lastKey.isValid() || m_lastKey.elapsed() >= QApplication::keyboardInputInterval())
        m_typed.clear();
    m_lastKey.start();
    m_typed += typed;
    if (m_typed.count(m_typed.front()) == m_typed.size())
        m_typed.truncate(1);
    const int count = rows.rowCount();
    const int start = m_typed.size() == 1 ? current + 1 : std::max(current, 0);
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (!rows.flags(rows.index(row, 0)).testFlag(Qt::ItemIsEnabled))
            continue;
        const QString text = rows.index(row, 0).data().toString();
        if (QStringView(text).trimmed().startsWith(m_typed, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

ListBoxWidget::ListBoxWidget(QWidget* parent)
    : VListBox(parent)
{
}

bool ListBoxWidget::isChoosable(int row) const
{
    return item(row)->flags().testFlag(Qt::ItemIsSelectable);
}

// Typing a label's beginning goes to the first row after it that can be chosen, and the selection changes once.
void ListBoxWidget::keyboardSearch(const QString& search)
{
    const QItemSelection before = selectionModel()->selection();
    {
        const QSignalBlocker blocker(this);
        int row = m_typeAhead.find(*model(), currentRow(), search);
        while (row >= 0 && row + 1 < count() && !isChoosable(row))
            ++row;
        if (row >= 0 && row != currentRow())
            setCurrentRow(row);
    }
    if (selectionModel()->selection() != before)
        Q_EMIT itemSelectionChanged();
}

// The keys that move in the list are its own also at its first or last row, as a text area's are at its ends, and so
// are Left and Right, which scroll a row wider than the list into view: passed on, they would scroll the page away
// from the list that the user is going through.
void ListBoxWidget::keyPressEvent(QKeyEvent* event)
{
    const bool sideways = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (sideways && event->modifiers() == Qt::NoModifier)
        QAbstractScrollArea::keyPressEvent(event);
    else
        VListBox::keyPressEvent(event);
    const bool moves = isArrow(*event) || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown
        || event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    if (moves && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        event->accept();
}

// A click on a label leaves the selection as it was. With Shift held, it leaves the row where the range began as
// well, as a Shift click on an option does, so that the next Shift click still reaches from there.
QItemSelectionModel::SelectionFlags ListBoxWidget::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (!index.isValid() || isChoosable(index.row()))
        return VListBox::selectionCommand(index, event);
    const bool shifted = event && event->type() == QEvent::MouseButtonPress && selectionMode() == ExtendedSelection
        && static_cast<const QMouseEvent*>(event)->modifiers().testFlag(Qt::ShiftModifier);
    return shifted ? QItemSelectionModel::Current : QItemSelectionModel::NoUpdate;
}

// Control held, a press on a label chooses nothing but, as on an option, keeps the rows that Shift took: the next
// Shift click then adds its rows to them instead of putting its own in their place.
void ListBoxWidget::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && !isChoosable(index.row()) && selectionMode() == ExtendedSelection
        && event->modifiers() == Qt::ControlModifier)
        selectionModel()->select(QModelIndex(), QItemSelectionModel::Select);
    VListBox::mousePressEvent(event);
}

QModelIndex ListBoxWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = VListBox::moveCursor(action, modifiers);
    const auto choosable = [this](int row) { return isChoosable(row); };
    if (!target.isValid() || choosable(target.row()))
        return target;
    const bool back = action == MoveUp || action == MovePageUp || action == MoveLeft || action == MovePrevious;
    for (const int step : { back ? -1 : 1, back ? 1 : -1 }) {
        for (int row = target.row() + step; row >= 0 && row < count(); row += step) {
            if (choosable(row))
                return model()->index(row, 0);
        }
    }
    return target;
}

ComboBoxWidget::ComboBoxWidget(QWidget* parent)
    : VComboBox(false, parent)
{
    const auto forgetSize = [this] { m_sizeHint = QSize(); };
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, forgetSize);
    connect(items, &QAbstractItemModel::rowsRemoved, this, forgetSize);
    connect(items, &QAbstractItemModel::dataChanged, this, forgetSize);
    connect(items, &QAbstractItemModel::modelReset, this, forgetSize);
    connect(items, &QAbstractItemModel::layoutChanged, this, forgetSize);
}

// The widest item's text, at least 14 pixels high and 2 more, in the frame and with the arrow that the style adds.
QSize ComboBoxWidget::sizeHint() const
{
    if (m_sizeHint.isValid())
        return m_sizeHint;
    const QFontMetrics& metrics = fontMetrics();
    int width = count() == 0 ? 7 * metrics.horizontalAdvance(u'x') : -1;
    for (int i = 0; i < count(); ++i)
        width = std::max(width, metrics.boundingRect(itemText(i)).width());
    const QSize text(width, std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return m_sizeHint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

void ComboBoxWidget::showPopup()
{
    // A list made now has the application's font, and takes the box's at each change from here on.
    QAbstractItemView* list = view();
    if (!std::exchange(m_popupMade, true)) {
        list->window()->setFont(font());
        list->installEventFilter(this);
    }
    VComboBox::showPopup();
}

// The base class makes the popup list for a new font, to give it the font too.
void ComboBoxWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_sizeHint = QSize();
    if (event->type() == QEvent::FontChange && !m_popupMade)
        return QWidget::changeEvent(event);
    VComboBox::changeEvent(event);
}

void ComboBoxWidget::keyPressEvent(QKeyEvent* event)
{
    if (isReturn(*event))
        return showPopup();
    if (isTyping(*event)) {
        // Qt's own search would make the popup list, and match no option of a group.
        if (const int row = m_typeAhead.find(*model(), currentIndex(), event->text());
            row >= 0 && row != currentIndex()) {
            setCurrentIndex(row);
            Q_EMIT activated(row);
        }
        return event->accept();
    }
    const QScopedValueRollback stepping(m_steppingBack, event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp);
    VComboBox::keyPressEvent(event);
    // Left and Right, which the box has no use for, stay with it as they do with a list: passed on, they would scroll
    // the page sideways away from the choice that the user is making.
    if (isArrow(*event))
        keepUnusedKey(*event);
}

bool ComboBoxWidget::eventFilter(QObject* source, QEvent* event)
{
    const auto* press = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    // Typing in the open list searches it as the closed box is searched, from the row under the cursor.
    if (press && m_popupMade && source == view() && isTyping(*press)) {
        QAbstractItemView* list = view();
        if (const int row = m_typeAhead.find(*model(), list->currentIndex().row(), press->text()); row >= 0)
            list->setCurrentIndex(model()->index(row, modelColumn()));
        return true;
    }
    const int key = press ? press->key() : 0;
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return VComboBox::eventFilter(source, event);
    hidePopup();
    focusNextPrevChild(key == Qt::Key_Tab);
    return true;
}

} // namespace mirel
