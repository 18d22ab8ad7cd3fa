/*
 * Builds the row of buttons first and leaves the place above it for the main widget. A click ends
 * exec() through slotOk() or slotCancel().
 */
#include "dropin/gui/vdialogbase.h"

#include "dropin/vlocale.h"

#include <QBoxLayout>
#include <QPushButton>

VDialogBase::VDialogBase(const QString&, int, ButtonCode, ButtonCode, QWidget* parent, const char* name, bool modal,
    bool, const QString& yesLabel, const QString& noLabel, const QString&)
    : QDialog(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(name);
    setModal(modal);

    auto* yes = new QPushButton(yesLabel.isEmpty() ? i18n("Yes") : yesLabel, this);
    auto* no = new QPushButton(noLabel.isEmpty() ? i18n("No") : noLabel, this);
    connect(yes, &QPushButton::clicked, this, &VDialogBase::slotOk);
    connect(no, &QPushButton::clicked, this, &VDialogBase::slotCancel);

    // The stretches at both ends keep the buttons centred.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addStretch();
    m_layout->setContentsMargins({});
    m_layout->addLayout(buttons);
}

void VDialogBase::setMainWidget(QWidget* widget)
{
    // Index 0 is above the buttons. A second widget would go above the first, not replace it.
    m_layout->insertWidget(0, widget);
}
