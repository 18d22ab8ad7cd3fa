/*
 * Runs the dialog that asks whether to accept one group of cookies. The constructor stacks the
 * question, the details box, the scope choice and the buttons; advice() then waits for the answer,
 * hands the dialog's state to the jar and, for the two wider scopes, the answer as well. Two
 * constant tables drive the rows of the details box and the radio buttons, so the widgets come
 * from loops over them. dismiss() can end a running dialog from outside, and m_dismissed tells
 * advice() that the rejection was not the user's.
 */
#include "cookiejar/vcookiewin.h"

#include "dropin/gui/activationreturn.h"
#include "dropin/gui/viconloader.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int fieldWidthInLetters = 25;

// A session cookie has no date to format, so it is sorted out before the number of seconds is read
// as one.
QString expiryText(const VHttpCookie& cookie)
{
    if (cookie.isSessionCookie())
        return i18n("Not specified");
    // The last second of a four-digit year. Both this and fromSecsSinceEpoch() work in local time,
    // so the capped date reads the same in every time zone: an expiry of 1000000000000 seconds is
    // shown as the end of 9999.
    const QDateTime latestShown(QDate(9999, 12, 31), QTime(23, 59, 59));
    const qint64 expiry = std::min(cookie.expireDate, latestShown.toSecsSinceEpoch());
    return VGlobal::locale()->formatDateTime(QDateTime::fromSecsSinceEpoch(expiry), false, false);
}

// One entry for each row of the details box, in display order; m_fields has the same order, so one
// index serves both. The labels stay plain literals here because i18n() can only run when the
// widgets are made.
constexpr struct {
    const char* label;
    QString (*text)(const VHttpCookie&);
} detailRows[] = {
    { "Name:", [](const VHttpCookie& cookie) { return decodeCookieText(cookie.name); } },
    { "Value:", [](const VHttpCookie& cookie) { return decodeCookieText(cookie.value); } },
    { "Expires:", expiryText },
    { "Path:", [](const VHttpCookie& cookie) { return decodeCookieText(cookie.path); } },
    { "Domain:",
        [](const VHttpCookie& cookie) { return cookie.domain.isEmpty() ? i18n("Not specified") : cookie.domain; } },
    { "Is Secure:", [](const VHttpCookie& cookie) { return cookie.secure ? i18n("True") : i18n("False"); } },
};

// The scope doubles as the button's id in m_btnGrp, which is how checkedId() yields a Scope later.
// An ampersand marks the letter that works as the keyboard shortcut.
constexpr struct {
    VCookieWin::Scope scope;
    const char* textForOne;
    const char* textForSeveral;
    const char* help;
} scopeChoices[] = {
    { VCookieWin::TheseCookies, "&Only this cookie", "&Only these cookies",
        "Select this option to accept/reject only this cookie. You will be prompted if another cookie is received. "
        "<em>(see WebBrowsing/Cookies in the Vantor)</em>." },
    { VCookieWin::ThisDomain, "All cookies from this do&main", "All cookies from this do&main",
        "Select this option to accept/reject all cookies from this site. Choosing this option will add a new policy "
        "for the site this cookie originated from.  This policy will be permanent until you manually change it from "
        "the Vantor <em>(see WebBrowsing/Cookies in the Vantor)</em>." },
    { VCookieWin::AllCookies, "All &cookies", "All &cookies",
        "Select this option to accept/reject all cookies from anywhere. Choosing this option will change the global "
        "cookie policy set in the Vantor for all cookies <em>(see WebBrowsing/Cookies in the Vantor)</em>." },
};

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Keeps its own copy of the group, so the caller's list need not outlive the constructor. The
// group must hold at least one cookie, because showCookie() reads the entry at index 0 straight
// away.
VCookieDetail::VCookieDetail(const VHttpCookieGroup& cookies, QWidget* parent)
    : QGroupBox(i18n("Cookie details"), parent)
    , m_cookieList(cookies)
{
    auto* grid = new QGridLayout(this);
    const int border = VDialog::spacingHint();
    grid->setContentsMargins(border, border, border, border);
    grid->setSpacing(VDialog::marginHint());

    int row = 0;
    for (const auto& detail : detailRows) {
        auto* field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setMaximumWidth(fieldWidthInLetters * fontMetrics().horizontalAdvance(u'W'));
        // The fields must be appended in table order, since showCookie() pairs m_fields[row] with
        // detailRows[row].
        m_fields.append(field);
        grid->addWidget(new QLabel(i18n(detail.label), this), row, 0);
        grid->addWidget(field, row++, 1);
    }
    // A single cookie has no next one, so the button is left out. After the loop, row is the first
    // free grid row, and the button spans both columns of it.
    if (cookies.size() > 1) {
        auto* next = new QPushButton(i18n("&Next >>"), this);
        next->setFixedSize(next->sizeHint());
        next->setToolTip(i18n("Show details of the next cookie"));
        connect(next, &QPushButton::clicked, this, &VCookieDetail::slotNextCookie);
        grid->addWidget(next, row, 0, 1, 2);
    }
    showCookie();
}

void VCookieDetail::slotNextCookie()
{
    // Wraps round: with three cookies the index runs 0, 1, 2 and then 0 again.
    m_current = (m_current + 1) % m_cookieList.size();
    showCookie();
}

void VCookieDetail::showCookie()
{
    for (qsizetype row = 0; row < m_fields.size(); ++row) {
        m_fields[row]->setText(detailRows[row].text(m_cookieList[m_current]));
        // setText() leaves the cursor at the end, which would scroll a long value to its tail.
        // Moving it back shows the beginning.
        m_fields[row]->setCursorPosition(0);
    }
}

VCookieWin::VCookieWin(QWidget* parent, const VHttpCookieGroup& cookies, int defaultButton, bool showDetails)
    : VDialog(parent, "cookiealert", true)
{
    setWindowTitle(i18n("Cookie Alert"));
    setWindowIcon(VIconLoader::self()->loadIcon(u"cookie"_s));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(marginHint(), marginHint(), marginHint(), marginHint());
    layout->setSpacing(spacingHint());
    // Ties the dialog's size to its layout, so that it grows and shrinks by itself when the
    // details box is shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(createQuestion(cookies));
    m_detailView = new VCookieDetail(cookies, this);
    layout->addWidget(m_detailView);
    layout->addWidget(createScopeChoice(cookies.size(), defaultButton));
    layout->addLayout(createButtons());
    // Comes last because it needs both m_detailView and m_btnDetails, and it gives the details
    // button its first text.
    setDetailsShown(showDetails);
}

QLayout* VCookieWin::createQuestion(const VHttpCookieGroup& cookies)
{
    QLabel* icon = centredLabel({}, this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    // Leaves room around the centred icon: a size hint of 48 by 48 makes a label of 96 by 96.
    icon->setFixedSize(2 * icon->sizeHint());

    const QString received = cookies.size() == 1 ? i18n("You received a cookie from")
                                                 : i18n("You received %1 cookies from").arg(cookies.size());
    auto* lines = new QVBoxLayout;
    lines->addWidget(centredLabel(received, this));
    // The bold tag makes the label read its text as rich text, so the host is escaped to keep its
    // characters from being taken for markup. The first cookie's host stands for the whole group.
    lines->addWidget(centredLabel(i18n("<b>%1</b>").arg(cookies.first().host.toHtmlEscaped()), this));
    lines->addWidget(centredLabel(i18n("Do you want to accept or reject ?"), this));

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(lines);
    row->addStretch();
    return row;
}

QWidget* VCookieWin::createScopeChoice(qsizetype cookieCount, int defaultButton)
{
    auto* box = new QGroupBox(i18n("Apply choice to"), this);
    auto* layout = new QVBoxLayout(box);
    m_btnGrp = new QButtonGroup(this);
    for (const auto& choice : scopeChoices) {
        auto* button = new QRadioButton(i18n(cookieCount == 1 ? choice.textForOne : choice.textForSeveral), box);
        button->setWhatsThis(i18n(choice.help));
        m_btnGrp->addButton(button, choice.scope);
        layout->addWidget(button);
    }
    // button() returns null for an id that is not in the group, so a default of 7, say, falls back
    // to TheseCookies. One button is therefore checked from the start, and checkedId() has a scope
    // to return.
    m_btnGrp->button(m_btnGrp->button(defaultButton) ? defaultButton : TheseCookies)->setChecked(true);
    return box;
}

QLayout* VCookieWin::createButtons()
{
    auto* acceptButton = new QPushButton(i18n("&Accept"), this);
    acceptButton->setDefault(true);
    acceptButton->setFocus();
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* rejectButton = new QPushButton(i18n("&Reject"), this);
    connect(rejectButton, &QPushButton::clicked, this, &QDialog::reject);
    // Escape goes through the Reject button rather than straight to reject(), so the user sees
    // which button was pressed.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, rejectButton, &QPushButton::animateClick);

    m_btnDetails = new QPushButton(this);
    m_btnDetails->setWhatsThis(i18n("See or modify the cookie information"));
    connect(m_btnDetails, &QPushButton::clicked, this, &VCookieWin::slotCookieDetails);

    auto* row = new QHBoxLayout;
    row->addWidget(acceptButton);
    row->addWidget(rejectButton);
    row->addStretch();
    row->addWidget(m_btnDetails);
    return row;
}

VCookieAdvice VCookieWin::advice(VCookieJar& jar, const VHttpCookie& cookie)
{
    VCookieAdvice answer = VCookieReject;
    {
        // The inner block ends this object's life as soon as exec() returns, before the jar is
        // called.
        const ActivationReturn activation(this); // The keys go back to the window behind once it closes.
        answer = exec() == Accepted ? VCookieAccept : VCookieReject;
    }
    // Leaves before the jar is touched, so a dismissal changes neither the remembered dialog state
    // nor a policy.
    if (m_dismissed)
        return VCookieReject;
    const int scope = m_btnGrp->checkedId();
    // The state is stored after a rejection as well as after an acceptance. For TheseCookies
    // nothing more is stored, and the answer reaches the caller only as the return value.
    jar.setDialogState(scope, m_showDetails);
    if (scope == ThisDomain)
        jar.setDomainAdvice(cookie, answer);
    else if (scope == AllCookies)
        jar.setGlobalAdvice(answer);
    return answer;
}

void VCookieWin::dismiss()
{
    if (!isVisible()) // Answered already: the answer stands.
        return;
    // Must be set before reject(), which ends exec() with the same result as the Reject button;
    // the flag is all that tells the two apart.
    m_dismissed = true;
    reject();
}

void VCookieWin::slotCookieDetails()
{
    setDetailsShown(!m_showDetails);
}

// The one place that changes the flag, the box and the button text, which keeps them in step.
// advice() later passes the flag to the jar.
void VCookieWin::setDetailsShown(bool shown)
{
    m_showDetails = shown;
    m_detailView->setVisible(shown);
    m_btnDetails->setText(shown ? i18n("&Details <<") : i18n("&Details >>"));
}
