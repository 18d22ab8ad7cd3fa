// The form of the preferences dialog: its widgets, connected to the operations that Preferences supplies.
#pragma once

#include "src/forms.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// Abstract: a subclass supplies the values and the two operations behind the buttons.
class PreferencesBase : public FormDialog {
    Q_OBJECT

protected:
    PreferencesBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    // Runs on a click of the Defaults button.
    virtual void defaults() = 0;
    virtual void makeCurrentSiteHomePage() = 0;

    // The base constructor sets all of these, so a subclass may use them from the body of its own
    // constructor on.
    QLineEdit* homePage = nullptr;
    QCheckBox* useProxy = nullptr;
    QLineEdit* proxyServer = nullptr;
    QComboBox* cookiePolicy = nullptr;
    QCheckBox* enableJavaScript = nullptr;
    QSpinBox* minimumFontSize = nullptr;
    QComboBox* standardFont = nullptr;
    QComboBox* fixedFont = nullptr;
    QComboBox* serifFont = nullptr;
    QComboBox* sansSerifFont = nullptr;
    QComboBox* cursiveFont = nullptr;
    QComboBox* fantasyFont = nullptr;

private:
    // Each returns a new page, which the constructor hands to the tab widget.
    QWidget* createGeneralPage();
    QWidget* createNetworkPage();
    QWidget* createAppearancePage();
};
