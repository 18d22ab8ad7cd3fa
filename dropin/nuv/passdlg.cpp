/*
 * Builds a login dialog from a heading, two labelled fields and two buttons, and gives out the
 * typed texts. The constructor creates both fields first, because the layout helpers only place
 * them. The caller reads the texts after exec(), while the dialog object still exists.
 */
#include "dropin/nuv/passdlg.h"

#include "dropin/vlocale.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

// The label starts without a parent; it gets the dialog as its parent when the grid joins the
// dialog's layout.
void addField(QGridLayout* grid, int row, const QString& name, QLineEdit* field)
{
    auto* label = new QLabel(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    grid->addWidget(label, row, 1);
    grid->addWidget(field, row, 3);
}

} // namespace

// The focus starts on the password if a user name is given, else on the user name.
PassDlg::PassDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags, const QString& head,
    const QString& user, const QString& password)
    : VDialog(parent, name, modal, flags)
    , m_userField(new QLineEdit(user, this))
    , m_passwordField(new QLineEdit(password, this))
{
    setWindowTitle(i18n("Authorization Request"));
    m_passwordField->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(marginHint(), marginHint(), marginHint(), marginHint());
    layout->setSpacing(spacingHint());
    layout->addWidget(new QLabel(
        head.isEmpty() ? i18n("Enter your user name and password.") : "<qt><center>"_L1 + head + "</center></qt>"_L1));
    layout->addLayout(createFields());
    layout->addSpacing(spacingHint());
    layout->addLayout(createButtons());
    layout->addStretch(10);

    (user.isEmpty() ? m_userField : m_passwordField)->setFocus();
    resize(sizeHint());
}

QLayout* PassDlg::createFields()
{
    auto* grid = new QGridLayout;
    addField(grid, 0, i18n("Username:"), m_userField);
    addField(grid, 2, i18n("Password:"), m_passwordField);
    grid->setColumnMinimumWidth(4, 0);
    return grid;
}

QLayout* PassDlg::createButtons()
{
    auto* ok = new QPushButton(i18n("OK"), this);
    auto* cancel = new QPushButton(i18n("Cancel"), this);
    // Enter in either field presses the default button and so accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QString PassDlg::user() const
{
    return m_userField->text();
}

QString PassDlg::password() const
{
    return m_passwordField->text();
}

void PassDlg::setEnableUserField(bool enable, bool focus)
{
    // The focus moves before the field is disabled, since a disabled field takes no typing.
    // focusWidget() also knows the choice made before the dialog is shown: with an empty,
    // read-only user name the constructor picks the user field, and this hands the focus to the
    // password.
    if (!enable && focusWidget() == m_userField)
        m_passwordField->setFocus();
    m_userField->setEnabled(enable);
    if (enable && focus)
        m_userField->setFocus();
}

} // namespace Nuv
