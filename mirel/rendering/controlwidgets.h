// The editors and the combo box of form controls, with the key handling that a page needs.
#pragma once

#include "dropin/gui/vcombobox.h"
#include "dropin/gui/vlineedit.h"
#include "dropin/gui/vlistbox.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace mirel {

// A text pasted or dropped into it loses its line breaks before its length limit counts the characters.
class LineEditWidget final : public VLineEdit {
public:
    explicit LineEditWidget(QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool pasteAsOneLine(QClipboard::Mode mode);
    void endUndoStep();
};

// A button has no use for the arrows, which scroll the page as they do everywhere else in it; Qt would take them as
// Tab and Shift+Tab, and move the focus instead.
bool isArrow(const QKeyEvent& event);

// Return and Enter press it as Space does, as a page's users expect of a focused button. Shift with them is left to
// the view, which takes no key with Shift but Space.
class PushButtonWidget final : public QPushButton {
public:
    explicit PushButtonWidget(const QString& text = {}, QWidget* parent = nullptr);

    // While a key is clicking it, when no mouse event goes with the click.
    bool isPressedByKey() const { return m_pressedByKey; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void pressByKey(const std::function<void()>& press);

    bool m_pressedByKey = false;
};

class TextAreaWidget final : public QPlainTextEdit {
public:
    TextAreaWidget(bool wraps, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setTabStops();
};

// Typing goes to the next row whose text begins with what was typed, with the indenting of a group's options left
// out; keys typed in quick succession make one text, and one letter typed again steps on to the next such row.
class TypeAhead {
public:
    int find(const QAbstractItemModel& rows, int current, const QString& typed);

private:
    QString m_typed;
    QElapsedTimer m_lastKey;
};

// The keys pass over the rows that cannot be chosen, a group's label, to the next row that can in their direction.
class ListBoxWidget final : public VListBox {
public:
    explicit ListBoxWidget(QWidget* parent);

    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    bool isChoosable(int row) const;

    TypeAhead m_typeAhead;
};

// Return opens the list; Tab closes it and moves on. Its size follows its items, as Qt's sizing to the contents
// would, but the popup list is only made when it first opens: Qt makes it as soon as the items or the font can
// change the size, and on a page of many selects that cost more than all the rest of the page.
class ComboBoxWidget final : public VComboBox {
public:
    explicit ComboBoxWidget(QWidget* parent);

    QSize sizeHint() const override;
    void showPopup() override;
    // Whether the box is taking a key that moves its choice upwards.
    bool isSteppingBack() const { return m_steppingBack; }
    // Whether the list is open; a box that has not opened it yet has not made it either.
    bool isListShown() const { return m_popupMade && view()->isVisible(); }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* source, QEvent* event) override;

private:
    mutable QSize m_sizeHint;
    bool m_popupMade = false;
    bool m_steppingBack = false;
    TypeAhead m_typeAhead;
};

} // namespace mirel
