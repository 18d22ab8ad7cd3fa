// The translation hook for every text the user sees, and the fixed, minimal locale.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The text as the installed translators give it in the context "QObject", or the text itself.
QString i18n(const char* text);

class VLocale {
public:
    QString charset() const;
    QString language() const;
    QString languages() const { return language(); }
    QStringList languageList() const { return { language() }; }

    // There is only one catalogue.
    static void setMainCatalogue(const char* /*name*/) {}
    // The path of the translation that $LANG names, or null.
    static QString translationFile();
    // Hands that translation, if it loads, to the application object.
    static void installTranslation();

    // `precision` counts significant digits.
    QString formatNumber(double number, int precision) const;
    QString formatDate(QDate date) const;
    QString formatTime(QTime time) const;
    QString formatDateTime(const QDateTime& dateTime, bool shortFormat = true, bool includeSeconds = false) const;
};
