/*
 * Lays out a choice between sending one of a list of certificates and sending none, and reads the
 * answer back from the widgets. Fill the dialog with setup before showing it; the getters hold no
 * copies and reflect the widgets at the time of the call. The stream operators carry a separate
 * answer structure, which the caller fills.
 */
#include "ssl/gui/vsslcertdlg.h"

#include "dropin/gui/vseparator.h"
#include "dropin/vlocale.h"

#include <QCheckBox>
#include <QDataStream>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// QDataStream writes a bool as one byte. Only 1 counts as true, so a byte of 2 gives false, as
// does a stream that ends early.
bool readFlag(QDataStream& stream)
{
    qint8 byte = 0;
    stream >> byte;
    return byte == 1;
}

} // namespace

VSSLCertDlg::VSSLCertDlg(QWidget* parent, const char* name, bool modal)
    : VDialog(parent, name, modal)
    , m_send(new QRadioButton(i18n("Send certificate..."), this))
    , m_dontSend(new QRadioButton(i18n("Do not send a certificate"), this))
    , m_certificates(new QTreeWidget(this))
    , m_save(new QCheckBox(i18n("Save selection for this host."), this))
{
    setWindowTitle(i18n("VYL SSL Certificate Dialog"));
    m_certificates->setHeaderLabel(i18n("Certificate"));
    m_certificates->setRootIsDecorated(false);
    m_certificates->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* proceed = new QPushButton(i18n("&Continue"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(marginHint(), marginHint(), marginHint(), marginHint());
    grid->setSpacing(spacingHint());
    grid->addWidget(m_send, 0, 0, 1, 3);
    grid->addWidget(m_dontSend, 1, 0, 1, 3);
    grid->addWidget(m_certificates, 0, 3, 5, 3);
    grid->addWidget(m_save, 5, 0, 1, 4);
    grid->addWidget(new VSeparator(QFrame::HLine, this), 6, 0, 1, 6);
    grid->addWidget(proceed, 7, 5);

    // A click signal comes from the user and not from setChecked, so setSending does not call
    // itself again through these.
    connect(m_send, &QRadioButton::clicked, this, [this] { setSending(true); });
    connect(m_dontSend, &QRadioButton::clicked, this, [this] { setSending(false); });
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
}

void VSSLCertDlg::setup(const QStringList& certificateNames, bool saveChecked, bool sendChecked)
{
    m_save->setChecked(saveChecked);
    setSending(sendChecked);
    for (const QString& name : certificateNames) {
        if (!name.isEmpty())
            m_certificates->addTopLevelItem(new QTreeWidgetItem(QStringList(name)));
    }
    // Makes the first certificate the preselected one. With no names there is no item, and
    // getChoice gives an empty string.
    m_certificates->setCurrentItem(m_certificates->topLevelItem(0));
}

// The buttons share a parent and so exclude each other: checking one clears the other, whereas
// unchecking the current one would have no effect.
void VSSLCertDlg::setSending(bool sending)
{
    (sending ? m_send : m_dontSend)->setChecked(true);
    m_certificates->setEnabled(sending);
}

bool VSSLCertDlg::saveChoice() const
{
    return m_save->isChecked();
}

bool VSSLCertDlg::wantsToSend() const
{
    return m_send->isChecked();
}

QString VSSLCertDlg::getChoice() const
{
    // Disabling the list keeps its selection, so a name can come back even when nothing is to be
    // sent. Ask wantsToSend as well.
    const QList<QTreeWidgetItem*> selected = m_certificates->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

QDataStream& operator<<(QDataStream& stream, const VSSLCertDlgRet& answer)
{
    // The save flag goes before the send flag, unlike in the structure. The reading operator must
    // keep the same order.
    return stream << answer.accepted << answer.choice << answer.save << answer.send;
}

QDataStream& operator>>(QDataStream& stream, VSSLCertDlgRet& answer)
{
    answer.accepted = readFlag(stream);
    stream >> answer.choice;
    answer.save = readFlag(stream);
    answer.send = readFlag(stream);
    return stream;
}
