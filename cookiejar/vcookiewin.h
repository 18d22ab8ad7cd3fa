// The dialog that asks whether to accept a host's cookies, and its box of details.
#pragma once

#include "cookiejar/vcookiejar.h"
#include "dropin/gui/vdialog.h"

#include <QGroupBox>

class QButtonGroup;
class QLineEdit;
class QPushButton;

// Shows the cookies of a group, one at a time.
class VCookieDetail : public QGroupBox {
    Q_OBJECT

public:
    VCookieDetail(const VHttpCookieGroup& cookies, QWidget* parent);

public Q_SLOTS:
    void slotNextCookie();

private:
    void showCookie();

    const VHttpCookieGroup m_cookieList;
    qsizetype m_current = 0;
    QList<QLineEdit*> m_fields;
};

class VCookieWin : public VDialog {
    Q_OBJECT

public:
    // How far the answer reaches. The numbers are stored in the settings.
    enum Scope { TheseCookies, ThisDomain, AllCookies };

    // The group must not be empty.
    VCookieWin(QWidget* parent, const VHttpCookieGroup& cookies, int defaultButton, bool showDetails);

    // Runs the dialog and applies the answer to the chosen scope. Anything but Accept is Reject.
    VCookieAdvice advice(VCookieJar& jar, const VHttpCookie& cookie);
    // Closes the dialog with nobody's answer: the cookies are rejected, and neither the scope nor the dialog's state
    // reaches the jar. An answer given before it stands.
    void dismiss();

public Q_SLOTS:
    void slotCookieDetails();

private:
    QLayout* createQuestion(const VHttpCookieGroup& cookies);
    QWidget* createScopeChoice(qsizetype cookieCount, int defaultButton);
    QLayout* createButtons();
    void setDetailsShown(bool shown);

    QPushButton* m_btnDetails = nullptr;
    QButtonGroup* m_btnGrp = nullptr;
    VCookieDetail* m_detailView = nullptr;
    bool m_showDetails = false;
    bool m_dismissed = false;
};
