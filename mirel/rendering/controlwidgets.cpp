#include "mirel/rendering/controlwidgets.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace mirel {

namespace {

bool isReturn(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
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

} // namespace

LineEditWidget::LineEditWidget(QWidget* parent)
    : VLineEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

bool LineEditWidget::event(QEvent* event)
{
    return (isReadOnly() && claimsMovementKey(*event)) || VLineEdit::event(event);
}

// The base class would pass Return on to the view as well.
void LineEditWidget::keyPressEvent(QKeyEvent* event)
{
    VLineEdit::keyPressEvent(event);
    if (isReturn(*event))
        event->accept();
}

TextAreaWidget::TextAreaWidget(bool wraps, QWidget* parent)
    : QPlainTextEdit(parent)
{
    setLineWrapMode(wraps ? WidgetWidth : NoWrap);
    setHorizontalScrollBarPolicy(wraps ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
}

bool TextAreaWidget::event(QEvent* event)
{
    return (isReadOnly() && claimsMovementKey(*event)) || QPlainTextEdit::event(event);
}

ComboBoxWidget::ComboBoxWidget(QWidget* parent)
    : VComboBox(false, parent)
{
    setSizeAdjustPolicy(AdjustToContents);
}

void ComboBoxWidget::showPopup()
{
    view()->installEventFilter(this);
    VComboBox::showPopup();
}

void ComboBoxWidget::keyPressEvent(QKeyEvent* event)
{
    if (isReturn(*event))
        showPopup();
    else
        VComboBox::keyPressEvent(event);
}

bool ComboBoxWidget::eventFilter(QObject* source, QEvent* event)
{
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return VComboBox::eventFilter(source, event);
    hidePopup();
    focusNextPrevChild(key == Qt::Key_Tab);
    return true;
}

} // namespace mirel
