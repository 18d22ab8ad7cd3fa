// The dialog that asks whether to send a client certificate, and which one.
#pragma once

#include "dropin/gui/vdialog.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QDataStream;
class QRadioButton;
class QTreeWidget;

class VSSLCertDlg : public VDialog {
    Q_OBJECT

public:
    explicit VSSLCertDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false);

    void setup(const QStringList& certificateNames, bool saveChecked, bool sendChecked);

    bool saveChoice() const;
    bool wantsToSend() const;
    // Empty if no certificate is selected.
    QString getChoice() const;

private:
    void setSending(bool sending);

    QRadioButton* m_send;
    QRadioButton* m_dontSend;
    QTreeWidget* m_certificates;
    QCheckBox* m_save;
};

// The dialog's answer, in a form that can travel to a slave.
struct VSSLCertDlgRet {
    bool accepted = false;
    QString choice;
    bool send = false;
    bool save = false;

    bool operator==(const VSSLCertDlgRet&) const = default;
};

QDataStream& operator<<(QDataStream& stream, const VSSLCertDlgRet& answer);
QDataStream& operator>>(QDataStream& stream, VSSLCertDlgRet& answer);
