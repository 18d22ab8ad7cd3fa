#include "src/preferencesimpl.h"

#include "dropin/gui/vfontcharsets.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "mirel/mirel_factory.h"
#include "mirel/mirel_settings.h"
#include "nuv/vprotocolmanager.h"
#include "src/htmlview.h"
#include "src/mainwindow.h"
#include "src/view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

constexpr int defaultMinimumFontSize = 7;
// As the configuration spells them. The first is the default.
constexpr const char* cookieAdvices[] = { "Ask", "Reject", "Accept" };

// A family that is not listed may be an alias, and must survive a save.
void setFontComboEntry(QComboBox* combo, const QString& family)
{
    if (combo->findText(family, Qt::MatchFixedString) < 0)
        combo->addItem(family);
    combo->setCurrentIndex(combo->findText(family, Qt::MatchFixedString));
}

template<typename Value>
void writeSetting(const QString& group, const QString& key, const Value& value)
{
    const VConfigGroupSaver saver(VGlobal::config(), group);
    VGlobal::config()->writeEntry(key, value);
}

} // namespace

Preferences::Preferences(MainWindow* mainWindow, const char* name)
    : PreferencesBase(mainWindow, name, true)
    , m_mainWindow(mainWindow)
{
    const MirelSettings* settings = MirelFactory::defaultHTMLSettings();
    for (const FontField& field : fontFields()) {
        field.combo->addItems(VFontCharsets::availableFamilies());
        setFontComboEntry(field.combo, (settings->*field.current)());
    }
    minimumFontSize->setValue(settings->minFontSize());
    setHomePage(MainWindow::homeURL());

    proxyServer->setText(VProtocolManager::httpProxy());
    useProxy->setChecked(!proxyServer->text().isEmpty());
    proxyServer->setEnabled(useProxy->isChecked());
    enableJavaScript->setChecked(settings->isJavaScriptEnabled());

    for (const char* advice : cookieAdvices)
        cookiePolicy->addItem(i18n(advice), QString::fromLatin1(advice));
    const VConfigGroupSaver saver(VGlobal::config(), u"Cookie Policy"_s);
    const QString advice = VGlobal::config()->readEntry(u"CookieGlobalAdvice"_s);
    cookiePolicy->setCurrentIndex(std::max(0, cookiePolicy->findData(advice, Qt::UserRole, Qt::MatchFixedString)));
}

std::array<Preferences::FontField, 6> Preferences::fontFields() const
{
    return { {
        { standardFont, "StandardFont", &MirelSettings::stdFontName, "helvetica" },
        { fixedFont, "FixedFont", &MirelSettings::fixedFontName, "courier" },
        { serifFont, "SerifFont", &MirelSettings::serifFontName, "times" },
        { sansSerifFont, "SansSerifFont", &MirelSettings::sansSerifFontName, "helvetica" },
        { cursiveFont, "CursiveFont", &MirelSettings::cursiveFontName, "helvetica" },
        { fantasyFont, "FantasyFont", &MirelSettings::fantasyFontName, "helvetica" },
    } };
}

bool Preferences::save() const
{
    for (const FontField& field : fontFields())
        writeSetting(u"HTML Settings"_s, QString::fromLatin1(field.key), field.combo->currentText());
    writeSetting(u"HTML Settings"_s, u"MinimumFontSize"_s, minimumFontSize->value());
    writeSetting(u"Java/JavaScript Settings"_s, u"EnableJavaScript"_s, enableJavaScript->isChecked());
    // Blanks pasted around an address would make it no address, while the dialog went on showing it as set.
    VProtocolManager::setHTTPProxy(useProxy->isChecked() ? proxyServer->text().trimmed() : QString());
    // The field leaves out a password and decodes the path, so only an edited text is taken as it stands.
    const QString home = homePage->text() == m_homePageText ? m_homePage.url() : homePage->text().trimmed();
    writeSetting(u"General"_s, u"HomeURL"_s, home);
    writeSetting(u"Cookie Policy"_s, u"CookieGlobalAdvice"_s, cookiePolicy->currentData().toString());
    return VGlobal::config()->sync();
}

void Preferences::defaults()
{
    for (const FontField& field : fontFields())
        setFontComboEntry(field.combo, QString::fromLatin1(field.defaultFamily));
    minimumFontSize->setValue(defaultMinimumFontSize);
    setHomePage(MainWindow::startPageURL());
    useProxy->setChecked(false);
    enableJavaScript->setChecked(false);
    cookiePolicy->setCurrentIndex(0);
}

void Preferences::makeCurrentSiteHomePage()
{
    // A page's password does not go into the settings with it.
    if (const View* view = m_mainWindow->currentView()) {
        VURL url = view->document()->url();
        url.setPass(QString());
        setHomePage(url);
    }
}

void Preferences::setHomePage(const VURL& url)
{
    m_homePage = url;
    m_homePageText = url.prettyURL();
    homePage->setText(m_homePageText);
    homePage->setCursorPosition(0);
}
