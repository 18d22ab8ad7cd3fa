/*
 * Builds the form of the preferences dialog: three tabbed pages above a row of buttons. The
 * constructor calls one builder for each page, and each builder stores its input fields in the
 * protected members. No settings are read or written here: Preferences fills the fields once this
 * constructor is done, and reads them back when it saves. The buttons reach it through the virtual
 * functions defaults() and makeCurrentSiteHomePage().
 */
#include "src/preferences.h"

#include "dropin/vlocale.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using Forms::make;
using Forms::makeLabel;
using Forms::makeLine;

namespace {

constexpr int fontComboLength = 20; // in characters

QGridLayout* makeGrid(QWidget* page)
{
    // Given the page as its parent, the grid becomes the layout of that page at once, so a page
    // can have only one.
    auto* grid = new QGridLayout(page);
    Forms::setStandardMetrics(grid);
    return grid;
}

} // namespace

PreferencesBase::PreferencesBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, name, "PreferencesBase", modal, flags)
{
    setWindowTitle(i18n("Preferences"));

    auto* tabs = make<QTabWidget>(this, "tabWidget");
    tabs->addTab(createGeneralPage(), i18n("General"));
    tabs->addTab(createNetworkPage(), i18n("Network"));
    tabs->addTab(createAppearancePage(), i18n("Appearance"));

    auto* defaultsButton = make<QPushButton>(this, "defaultsButton");
    defaultsButton->setText(i18n("Defaults"));
    // The function is pure virtual here, which is fine for a connection: the override is looked up
    // at the click, when the derived object is complete.
    connect(defaultsButton, &QPushButton::clicked, this, &PreferencesBase::defaults);
    createButtons();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaultsButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* column = new QVBoxLayout(this);
    Forms::setStandardMetrics(column);
    column->addWidget(tabs);
    column->addLayout(buttons);
    // Only a size to start from: the layout's minimum wins where it is larger.
    resize(275, 299);
}

QWidget* PreferencesBase::createGeneralPage()
{
    auto* page = make<QWidget>(this, "Widget4");
    homePage = make<QLineEdit>(page, "homePage");
    auto* currentPage = make<QPushButton>(page, "currentPage");
    currentPage->setText(i18n("Current"));
    connect(currentPage, &QPushButton::clicked, this, &PreferencesBase::makeCurrentSiteHomePage);

    QGridLayout* grid = makeGrid(page);
    grid->addWidget(makeLabel(i18n("Home Page:"), homePage), 0, 0);
    grid->addWidget(homePage, 1, 0, 1, 2);
    grid->addWidget(currentPage, 1, 2);
    grid->addWidget(makeLine(page, QFrame::HLine), 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // Row 3 is empty and takes all the spare height, which keeps rows 0 to 2 together at the top.
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* PreferencesBase::createNetworkPage()
{
    auto* page = make<QWidget>(this, "Widget5");
    useProxy = make<QCheckBox>(page, "useProxy");
    useProxy->setText(i18n("Use Proxy"));
    proxyServer = make<QLineEdit>(page, "proxyServer");
    // The signal comes only when the state changes. The box starts unchecked and the field
    // enabled, so unchecking it at the start would emit nothing: whoever fills the form must set
    // the enabled state once by hand, as the constructor of Preferences does.
    connect(useProxy, &QCheckBox::toggled, proxyServer, &QLineEdit::setEnabled);
    cookiePolicy = make<QComboBox>(page, "cookiePolicy");
    enableJavaScript = make<QCheckBox>(page, "enableJavaScript");
    enableJavaScript->setText(i18n("Enable Javascript"));

    QGridLayout* grid = makeGrid(page);
    grid->addWidget(useProxy, 0, 0, 1, 3);
    grid->addWidget(makeLabel(i18n("Proxy Server:"), proxyServer), 1, 0);
    grid->addWidget(proxyServer, 1, 1, 1, 2);
    grid->addWidget(makeLine(page, QFrame::HLine), 2, 0, 1, 3);
    // The label spans two columns, so that its length does not push the proxy field, which starts
    // in column 1, to the right.
    grid->addWidget(makeLabel(i18n("Cookie Policy:"), cookiePolicy), 3, 0, 1, 2);
    grid->addWidget(cookiePolicy, 3, 2);
    grid->addWidget(makeLine(page, QFrame::HLine), 4, 0, 1, 3);
    grid->addWidget(enableJavaScript, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* PreferencesBase::createAppearancePage()
{
    auto* page = make<QWidget>(this, "tab");
    QGridLayout* grid = makeGrid(page);
    int row = 0;
    // Puts a label and its field in the current row, then moves to the next. It returns the field
    // with its own type, so that the result can go straight into a member. The row is captured by
    // reference: seven calls fill rows 0 to 6 and leave it at 7.
    const auto addRow = [&](const QString& label, auto* field) {
        grid->addWidget(makeLabel(label, field), row, 0);
        grid->addWidget(field, row++, 1);
        return field;
    };
    minimumFontSize = addRow(i18n("Minimum Font Size:"), make<QSpinBox>(page, "minimumFontSize"));
    standardFont = addRow(i18n("Standard Font:"), make<QComboBox>(page, "standardFont"));
    fixedFont = addRow(i18n("Fixed Font:"), make<QComboBox>(page, "fixedFont"));
    serifFont = addRow(i18n("Serif Font:"), make<QComboBox>(page, "serifFont"));
    sansSerifFont = addRow(i18n("Sans Serif Font:"), make<QComboBox>(page, "sansSerifFont"));
    cursiveFont = addRow(i18n("Cursive Font:"), make<QComboBox>(page, "cursiveFont"));
    fantasyFont = addRow(i18n("Fantasy Font:"), make<QComboBox>(page, "fantasyFont"));
    // A configured family may be any length: the boxes keep a width of their own and the dialog its buttons.
    for (QComboBox* combo : { standardFont, fixedFont, serifFont, sansSerifFont, cursiveFont, fantasyFont }) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(fontComboLength);
        // Families have no icons: the box keeps no room for one, nor the height of one.
        combo->setIconSize(QSize(0, 0));
    }
    grid->setColumnStretch(1, 1);
    // By now this is the first row after the last field, 7, and it stays right when a field is
    // added above.
    grid->setRowStretch(row, 1);
    return page;
}
