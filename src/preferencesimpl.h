// The preferences dialog. Nothing is written before save().
#pragma once

#include "src/preferences.h"
#include "vylcore/vurl.h"

#include <array>
#include <vector>

class MainWindow;
class MirelSettings;

class Preferences : public PreferencesBase {
    Q_OBJECT

public:
    explicit Preferences(MainWindow* mainWindow, const char* name = nullptr);

    // False if the settings could not be written.
    [[nodiscard]] bool save() const;

protected:
    void defaults() override;
    void makeCurrentSiteHomePage() override;

private:
    struct FontField {
        QComboBox* combo;
        const char* key;
        QString (MirelSettings::*current)() const;
        const char* defaultFamily;
    };

    // A value as the settings store it.
    struct Setting {
        QString group;
        QString key;
        QString value;
        bool operator==(const Setting&) const = default;
    };

    std::array<FontField, 6> fontFields() const;
    std::vector<Setting> shownSettings() const;
    QString shownProxy() const;
    void setHomePage(const VURL& url);

    MainWindow* m_mainWindow;
    // The home page as the field was last filled, and the text it was shown as.
    VURL m_homePage;
    QString m_homePageText;
    // The same for the proxy, which the field shows without its password.
    QString m_proxy;
    QString m_proxyText;
    // What the dialog showed as it opened, and whether the user has since asked for the defaults.
    std::vector<Setting> m_shown;
    QString m_shownProxy;
    bool m_defaultsChosen = false;
};
