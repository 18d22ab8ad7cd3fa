#include "mirel/rendering/renderlineedit.h"

#include "dropin/gui/vfiledialog.h"
#include "dropin/vlocale.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/html/htmlformelementimpl.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/controlwidgets.h"
#include "mirel/rendering/textmetrics.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using DOM::HTMLInputElementImpl;

namespace mirel {

namespace {

constexpr int fallbackSize = 17;
constexpr int frameRoom = 8;
constexpr int windowsStyleHeight = 22;
constexpr int windowsStyleMaxHeight = 25;

// The file dialogs that are open, with the field that each fills. A field's renderer may change meanwhile.
using OpenDialog = std::pair<const DOM::HTMLGenericFormElementImpl*, std::unique_ptr<QObject>>;

std::vector<OpenDialog>& openDialogs()
{
    static std::vector<OpenDialog> dialogs;
    return dialogs;
}

// Each dialog closes as its closer goes.
void closeDialogs(const DOM::HTMLGenericFormElementImpl& field)
{
    std::vector<std::unique_ptr<QObject>> closers;
    std::erase_if(openDialogs(), [&](OpenDialog& dialog) {
        if (dialog.first != &field)
            return false;
        closers.push_back(std::move(dialog.second));
        return true;
    });
}

} // namespace

RenderTextField::RenderTextField(HTMLInputElementImpl* element)
    : RenderFormElement(element)
{
}

RenderTextField::~RenderTextField() = default;

HTMLInputElementImpl* RenderTextField::input() const
{
    return static_cast<HTMLInputElementImpl*>(element());
}

LineEditWidget* RenderTextField::edit() const
{
    return m_edit;
}

void RenderTextField::createEdit(QWidget* parent)
{
    m_edit = new LineEditWidget(parent);
    watch(m_edit);
    connect(m_edit, &QLineEdit::returnPressed, this, &RenderTextField::slotReturnPressed);
    connect(m_edit, &QLineEdit::textChanged, this, &RenderTextField::slotTextChanged);
}

// Writing the text loses the selection and the undo history, so it is done only for another text.
void RenderTextField::updateWidget()
{
    const QSignalBlocker blocker(m_edit);
    const int limit = maxLength() > 0 ? maxLength() : std::numeric_limits<int>::max();
    if (limit != m_edit->maxLength())
        m_edit->setMaxLength(limit);
    const QString value = input()->value().string();
    QString text = value.left(limit);
    if (text.size() < value.size() && !text.isEmpty() && text.back().isHighSurrogate())
        text.chop(1); // Half a character would be sent as a question mark.
    if (text != m_edit->text()) {
        const int cursor = m_edit->cursorPosition();
        m_edit->setText(text);
        m_edit->setCursorPosition(std::min(cursor, int(text.size())));
    }
    // The field cannot show more than its limit allows, and what it shows is what the page reads and sends.
    if (text.size() < value.size())
        slotTextChanged(text);
    if (m_edit->isReadOnly() != input()->readOnly())
        m_edit->setReadOnly(input()->readOnly());
}

QSize RenderTextField::naturalSize() const
{
    const QFontMetrics metrics = fontMetrics(m_edit->font());
    const int64_t size = input()->size() > 0 ? input()->size() : fallbackSize;
    const int height = metrics.height() + frameRoom;
    const bool standardHeight = height <= windowsStyleMaxHeight && m_edit->style()->name() == "windows"_L1;
    return { saturate(size * metrics.horizontalAdvance(u'x') + frameRoom),
        standardHeight ? windowsStyleHeight : height };
}

void RenderTextField::select()
{
    if (!m_edit)
        return;
    updateWidget();
    m_edit->selectAll();
    // A "blur" handler that sends the user back to the field selects its text before the field drops its selection
    // for the loss of the focus.
    if (isLosingFocus())
        QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->selectAll(); });
}

int RenderTextField::caret() const
{
    return m_edit ? m_edit->cursorPosition() : -1;
}

int RenderTextField::anchor() const
{
    if (!m_edit || !m_edit->hasSelectedText())
        return caret();
    return m_edit->cursorPosition() == m_edit->selectionStart() ? m_edit->selectionEnd() : m_edit->selectionStart();
}

void RenderTextField::setCaret(int position, int anchor)
{
    if (!m_edit)
        return;
    updateWidget();
    const int length = int(m_edit->text().size());
    position = std::clamp(position, 0, length);
    anchor = std::clamp(anchor, 0, length);
    if (anchor == position)
        m_edit->setCursorPosition(position);
    else
        m_edit->setSelection(anchor, position - anchor);
}

void RenderTextField::slotReturnPressed()
{
    const VCompletionBox* completions = m_edit->completionBox(false);
    if (completions && completions->isVisible() && completions->currentItem() != -1)
        return;
    notifyElement([](DOM::HTMLGenericFormElementImpl& control) {
        if (control.form())
            control.form()->submit();
    });
}

RenderLineEdit::RenderLineEdit(HTMLInputElementImpl* element)
    : RenderTextField(element)
{
    createEdit(offstage());
    if (element->inputType() == HTMLInputElementImpl::Type::Password)
        edit()->setEchoMode(QLineEdit::Password);
    const QStringList completions
        = element->autoComplete() ? view()->formCompletionItems(element->name().string()) : QStringList();
    if (!completions.isEmpty()) {
        edit()->completionObject()->setItems(completions);
        edit()->setContextMenuEnabled(true);
    }
    setQWidget(edit());
}

int RenderLineEdit::maxLength() const
{
    return input()->maxLength();
}

void RenderLineEdit::slotTextChanged(const QString& text)
{
    if (input())
        input()->setTypedValue(text);
}

RenderFileButton::RenderFileButton(HTMLInputElementImpl* element)
    : RenderTextField(element)
{
    auto* box = new QWidget(offstage());
    box->setAttribute(Qt::WA_NoMousePropagation);
    createEdit(box);
    m_browse = new PushButtonWidget(i18n("Browse..."), box);
    m_browse->setFocusPolicy(Qt::ClickFocus);
    connect(m_browse, &QPushButton::clicked, this, &RenderFileButton::slotClicked);
    followMoves(m_browse);

    auto* row = new QHBoxLayout(box);
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->setContentsMargins({});
    row->setSpacing(0);
    row->addWidget(edit(), 2);
    row->addWidget(m_browse);
    box->setFocusProxy(edit());
    setQWidget(box);
}

QSize RenderFileButton::naturalSize() const
{
    return RenderTextField::naturalSize() + QSize(m_browse->sizeHint().width(), 0);
}

void RenderFileButton::slotTextChanged(const QString& text)
{
    if (input())
        input()->setFilename(text);
}

void RenderFileButton::slotClicked()
{
    notifyElement([](DOM::HTMLGenericFormElementImpl& control) {
        // A name chosen once the field has left its page goes to none.
        QObject* closer = openDialogs().emplace_back(&control, std::make_unique<QObject>()).second.get();
        const QString name = VFileDialog::getOpenFileName({}, {}, nullptr, i18n("Browse..."), closer);
        std::erase_if(openDialogs(), [closer](const OpenDialog& dialog) { return dialog.second.get() == closer; });
        // A field hidden and then taken out has no renderer to close its dialog.
        if (name.isNull() || !control.inDocument())
            return;
        static_cast<HTMLInputElementImpl&>(control).setFilename(name);
        control.setChanged(true);
    });
}

// A field that leaves its page, by a script or with the page, takes its open file dialog along. One that is only shown
// anew or hidden keeps it, and so does one that a script moves: that takes it out and puts it back before the dialog
// looks again.
void RenderFileButton::detach()
{
    DOM::HTMLGenericFormElementImpl* control = element();
    const auto open = std::ranges::find(openDialogs(), control, &OpenDialog::first);
    if (control && open != openDialogs().end()) {
        if (control->document() && control->document()->tearingDown())
            closeDialogs(*control);
        else if (!control->inDocument())
            QTimer::singleShot(0, open->second.get(), [control = Ref(control)] {
                if (!control->inDocument())
                    closeDialogs(*control);
            });
    }
    RenderTextField::detach();
}

} // namespace mirel
