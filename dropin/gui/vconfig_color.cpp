/*
 * Reads a colour written with a leading #; a name such as "red" gives the default.
 */
#include "dropin/vconfig.h"

#include <QColor>

QColor VConfig::readColorEntry(const QString& key, const QColor& defaultValue) const
{
    const QString value = readEntry(key);
    const QColor color = value.startsWith(u'#') ? QColor::fromString(value) : QColor();
    return color.isValid() ? color : defaultValue;
}
