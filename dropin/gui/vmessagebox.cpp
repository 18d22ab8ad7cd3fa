#include "dropin/gui/vmessagebox.h"

#include "dropin/gui/activationreturn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

VMessageBox::Responder* currentResponder = nullptr;
// The program's event loop has been told to end, and the last box could not wait for its answer.
bool programLoopEnded = false;
// Deleted once the program's event loop has returned, and ends the above: the loops that run after it wait again.
QPointer<QObject> programLoopEnd;

void noteProgramLoopEnded()
{
    programLoopEnded = true;
    if (programLoopEnd)
        return;
    programLoopEnd = new QObject;
    QObject::connect(programLoopEnd, &QObject::destroyed, [] { programLoopEnded = false; });
    programLoopEnd->deleteLater();
}

void relabel(QAbstractButton* button, const QString& label)
{
    if (button && !label.isEmpty())
        button->setText(label);
}

// Holds back the input of one widget, and of those within it in its window, for as long as it lives.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* widget)
        : m_widget(widget)
    {
        qApp->installEventFilter(this);
    }
    Q_DISABLE_COPY_MOVE(InputBlocker)

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!isInput(event->type()) || !m_widget || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        return widget == m_widget || m_widget->isAncestorOf(widget);
    }

private:
    static bool isInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    QPointer<QWidget> m_widget;
};

// Whether a window is shown whose close ends the program; a box that stays with its window is none.
bool hasClosingWindow()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return std::ranges::any_of(widgets, [](const QWidget* widget) {
        const QWindow* window = widget->windowHandle();
        return widget->isVisible() && widget->testAttribute(Qt::WA_QuitOnClose) && window && !window->transientParent();
    });
}

// The dialog's result code; 0 when it was destroyed, or its loop ended with the program's.
int execute(QDialog* dialog, const VMessageBox::Box& box)
{
    const QPointer guard(dialog);
    const ActivationReturn activation(dialog);
    if (box.closesWith)
        QObject::connect(box.closesWith, &QObject::destroyed, dialog, &QDialog::reject);
    if (!box.modalTo)
        return dialog->exec();

    const InputBlocker blocker(box.modalTo);
    if (!dialog->parentWidget()) { // It stays in front of the window that it belongs to.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(box.modalTo->window()->windowHandle());
    }
    // Showing the box takes back a quit that the close of the program's last window has asked for, and the box, kept
    // with its window, asks for none when it closes: so the program ends here once the box is answered.
    const bool quitDue = QGuiApplication::quitOnLastWindowClosed() && !hasClosingWindow();
    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    dialog->activateWindow(); // As a modal box is, so that its keys and the program's shortcuts work in it.
    if (dialog->isVisible()) {
        programLoopEnded = false;
        if (loop.exec(QEventLoop::DialogExec) == -1)
            noteProgramLoopEnded();
    }
    if (quitDue && !hasClosingWindow())
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit));
    if (!guard || guard->isVisible())
        return 0;
    return guard->result();
}

QString fieldText(const QString& offered)
{
    constexpr qsizetype most = VMessageBox::maxFieldLength;
    if (offered.size() <= most)
        return offered;
    return offered.first(offered.at(most - 1).isHighSurrogate() ? most - 1 : most);
}

VMessageBox::ButtonCode runInputDialog(const VMessageBox::Box& box)
{
    const QPointer dialog = new QInputDialog(box.parent);
    dialog->setWindowTitle(box.caption);
    dialog->setLabelText(QString(box.text).replace(u'&', QStringLiteral("&&"))); // A single one marks a shortcut.
    dialog->findChild<QLabel*>()->setTextFormat(box.format);
    // Its field would otherwise stop at the toolkit's length, and give back an offered text cut there.
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->findChild<QLineEdit*>()->setMaxLength(std::numeric_limits<int>::max());
    const QString shown = fieldText(*box.input);
    dialog->setTextValue(shown);

    const bool accepted = execute(dialog, box) == QDialog::Accepted && dialog;
    if (accepted && dialog->textValue() != shown)
        *box.input = dialog->textValue();
    delete dialog.data();
    return accepted ? VMessageBox::Yes : VMessageBox::No;
}

VMessageBox::ButtonCode run(const VMessageBox::Box& box)
{
    if (box.input)
        return runInputDialog(box);
    // The parent may be destroyed while the box is open, and takes the box with it.
    const QPointer dialog = new QMessageBox(box.parent);
    dialog->setWindowTitle(box.caption);
    dialog->setTextFormat(box.format);
    dialog->setText(box.text);
    dialog->setStandardButtons(box.okOnly ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No);
    relabel(dialog->button(QMessageBox::Yes), box.yesLabel);
    relabel(dialog->button(QMessageBox::No), box.noLabel);

    const int result = execute(dialog, box);
    delete dialog.data();
    return result == QMessageBox::Yes ? VMessageBox::Yes : VMessageBox::No;
}

} // namespace

VMessageBox::Responder::Responder(std::function<ButtonCode(const Box&)> answer)
    : m_answer(std::move(answer))
    , m_outer(std::exchange(currentResponder, this))
{
}

VMessageBox::Responder::~Responder()
{
    currentResponder = m_outer;
}

bool VMessageBox::isAnsweredByProgram()
{
    return currentResponder != nullptr || programLoopEnded;
}

QString VMessageBox::shortened(const QString& text)
{
    if (text.size() <= maxTextLength)
        return text;
    const qsizetype kept = text.at(maxTextLength - 1).isHighSurrogate() ? maxTextLength - 1 : maxTextLength;
    return text.first(kept) + u'\u2026';
}

VMessageBox::ButtonCode VMessageBox::show(const Box& box)
{
    Box shown = box;
    if (box.format == Qt::PlainText)
        shown.text = shortened(box.text);
    const ButtonCode answer = currentResponder ? currentResponder->m_answer(shown) : run(shown);
    return answer == Yes && !box.okOnly ? Yes : No;
}

VMessageBox::ButtonCode VMessageBox::questionYesNo(QWidget* parent, const QString& text, const QString& caption,
    const QString& yesLabel, const QString& noLabel, bool okOnly)
{
    return show({ parent, text, caption, yesLabel, noLabel, okOnly });
}

VMessageBox::ButtonCode VMessageBox::warningYesNo(
    QWidget* parent, const QString& text, const QString& caption, const QString& yesLabel, const QString& noLabel)
{
    return questionYesNo(parent, text, caption, yesLabel, noLabel);
}

VMessageBox::ButtonCode VMessageBox::warningContinueCancel(QWidget* parent, const QString& text, const QString& caption,
    const QString& continueLabel, const QString& cancelLabel)
{
    return questionYesNo(parent, text, caption, continueLabel, cancelLabel);
}

VMessageBox::ButtonCode VMessageBox::information(QWidget* parent, const QString& text, const QString& caption)
{
    return questionYesNo(parent, text, caption, {}, {}, true);
}

VMessageBox::ButtonCode VMessageBox::sorry(QWidget* parent, const QString& text, const QString& caption)
{
    return information(parent, text, caption);
}

VMessageBox::ButtonCode VMessageBox::error(QWidget* parent, const QString& text, const QString& caption)
{
    return information(parent, text, caption);
}

std::optional<QString> VMessageBox::getText(
    QWidget* parent, const QString& text, const QString& caption, const QString& initialInput)
{
    QString input = initialInput;
    Box box { parent, text, caption, {}, {} };
    box.input = &input;
    return show(box) == Yes ? std::optional(input) : std::nullopt;
}
