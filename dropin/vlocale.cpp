#include "dropin/vlocale.h"

#include <QCoreApplication>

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
