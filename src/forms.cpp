/*
 * Builds the parts that dialogs share: OK and Cancel buttons wired to accept and reject, which end
 * the exec() that Forms::run() waits in, and labels, lines and margins of one look.
 */
#include "src/forms.h"

#include "dropin/vlocale.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

constexpr int margin = 11;
constexpr int spacing = 6;

} // namespace

FormDialog::FormDialog(QWidget* parent, const char* name, const char* defaultName, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : defaultName));
    setModal(modal);
}

void FormDialog::createButtons()
{
    okButton = Forms::make<QPushButton>(this, "okButton");
    okButton->setText(i18n("&OK"));
    // Return pressed in a text field accepts the dialog through this button.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    cancelButton = Forms::make<QPushButton>(this, "cancelButton");
    cancelButton->setText(i18n("&Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void Forms::setStandardMetrics(QLayout* layout)
{
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
}

// The label becomes a sibling of its buddy, which must therefore exist first. The letter after "&"
// in the text moves the focus to the buddy.
QLabel* Forms::makeLabel(const QString& text, QWidget* buddy, const char* name)
{
    auto* label = make<QLabel>(buddy->parentWidget(), name);
    label->setText(text);
    label->setBuddy(buddy);
    return label;
}

QFrame* Forms::makeLine(QWidget* parent, QFrame::Shape shape, const char* name)
{
    auto* line = make<QFrame>(parent, name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
