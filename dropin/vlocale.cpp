/*
 * Answers with fixed locale values and Qt's default formats, and loads a translation chosen by
 * LANG. i18n() asks the translators installed at that moment, so texts fetched before
 * installTranslation() stay untranslated by it.
 */
#include "dropin/vlocale.h"

#include "vylcore/vstandarddirs.h"

#include <QCoreApplication>
#include <QTranslator>

using namespace Qt::StringLiterals;

QString i18n(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString VLocale::charset() const
{
    return u"iso-8859-1"_s;
}

QString VLocale::language() const
{
    return u"C"_s;
}

QString VLocale::formatNumber(double number, int precision) const
{
    // The 'g' format turns to an exponent when the digits do not suffice: 1234567 with precision 3
    // gives "1.23e+06".
    return QString::number(number, 'g', precision);
}

QString VLocale::formatDate(QDate date) const
{
    return date.toString();
}

QString VLocale::formatTime(QTime time) const
{
    return time.toString();
}

QString VLocale::formatDateTime(const QDateTime& dateTime, bool /*shortFormat*/, bool /*includeSeconds*/) const
{
    return formatDate(dateTime.date()) + u' ' + formatTime(dateTime.time());
}

QString VLocale::translationFile()
{
    if (!qEnvironmentVariableIsSet("LANG"))
        return {};
    return locate("locale", u"wanderlin_%1.qm"_s.arg(QString::fromLatin1(qgetenv("LANG"))));
}

void VLocale::installTranslation()
{
    const QString path = translationFile();
    if (path.isEmpty())
        return;
    // Installing does not pass ownership, so the application object is made the parent and deletes
    // the translator.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(path))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
