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

#include <algorithm>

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
    // A size set by hand beyond the box's range would be shown, and saved, as another.
    const int minimumSize = settings->minFontSize();
    minimumFontSize->setRange(
        std::min(minimumFontSize->minimum(), minimumSize), std::max(minimumFontSize->maximum(), minimumSize));
    minimumFontSize->setValue(minimumSize);
    // A form sent by GET makes a long address, which a line edit would cut to 32,767 characters by default.
    homePage->setMaxLength(MainWindow::maxLocationLength);
    proxyServer->setMaxLength(MainWindow::maxLocationLength);
    setHomePage(MainWindow::homeURL());

    m_proxy = VProtocolManager::httpProxy();
    proxyServer->setText(m_proxy);
    if (VURL proxy = VProtocolManager::proxyURL(m_proxy); proxy.hasPass()) {
        proxy.setPass({});
        proxyServer->setText(proxy.url());
    }
    m_proxyText = proxyServer->text();
    useProxy->setChecked(!proxyServer->text().isEmpty());
    proxyServer->setEnabled(useProxy->isChecked());
    enableJavaScript->setChecked(settings->isJavaScriptEnabled());

    for (const char* advice : cookieAdvices)
        cookiePolicy->addItem(i18n(advice), QString::fromLatin1(advice));
    const VConfigGroupSaver saver(VGlobal::config(), u"Cookie Policy"_s);
    const QString advice = VGlobal::config()->readEntry(u"CookieGlobalAdvice"_s);
    cookiePolicy->setCurrentIndex(std::max(0, cookiePolicy->findData(advice, Qt::UserRole, Qt::MatchFixedString)));
    m_shown = shownSettings();
    m_shownProxy = shownProxy();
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

std::vector<Preferences::Setting> Preferences::shownSettings() const
{
    std::vector<Setting> settings;
    for (const FontField& field : fontFields())
        settings.push_back({ u"HTML Settings"_s, QString::fromLatin1(field.key), field.combo->currentText() });
    settings.push_back({ u"HTML Settings"_s, u"MinimumFontSize"_s, QString::number(minimumFontSize->value()) });
    settings.push_back({ u"Java/JavaScript Settings"_s, u"EnableJavaScript"_s,
        enableJavaScript->isChecked() ? u"true"_s : u"false"_s });
    // The field leaves out a password and decodes the path, so only an edited text is taken as it stands.
    settings.push_back({ u"General"_s, u"HomeURL"_s,
        homePage->text() == m_homePageText ? m_homePage.url() : MainWindow::typedAddress(homePage->text()) });
    settings.push_back({ u"Cookie Policy"_s, u"CookieGlobalAdvice"_s, cookiePolicy->currentData().toString() });
    return settings;
}

// Blanks pasted around an address would make it no address, while the dialog went on showing it as set. A field left
// as it was filled keeps the password that it does not show; one that the user edits holds the whole address.
QString Preferences::shownProxy() const
{
    if (!useProxy->isChecked())
        return {};
    return (proxyServer->text() == m_proxyText ? m_proxy : proxyServer->text()).trimmed();
}

bool Preferences::save() const
{
    // A value that the dialog showed only because nothing was stored when this program read the settings is left
    // out, unless the user chose it: another browser on the same home may have stored one since.
    VConfig* config = VGlobal::config();
    for (const Setting& setting : shownSettings()) {
        const VConfigGroupSaver saver(config, setting.group);
        if (m_defaultsChosen || std::ranges::find(m_shown, setting) == m_shown.end() || config->hasKey(setting.key))
            config->writeEntry(setting.key, setting.value);
    }
    const QString proxy = shownProxy();
    if (m_defaultsChosen || proxy != m_shownProxy || VProtocolManager::hasHTTPProxySetting())
        VProtocolManager::setHTTPProxy(proxy);
    return config->sync();
}

void Preferences::defaults()
{
    m_defaultsChosen = true;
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
    homePage->setText(url.prettyURL());
    m_homePageText = homePage->text(); // What the field holds of a longer one.
    homePage->setCursorPosition(0);
}
