#include "ssl/vsslx509map.h"

#include <QStringList>

namespace {

// A single character is a token even if it is the separator.
QStringList tokenize(const QString& text, QChar separator)
{
    return text.size() == 1 ? QStringList(text) : text.split(separator, Qt::SkipEmptyParts);
}

} // namespace

void VSSLX509Map::reset(const QString& name)
{
    m_values.clear();
    for (const QString& attribute : tokenize(name, u'/')) {
        const QStringList parts = tokenize(attribute, u'=');
        const QString key = parts.value(0);
        const QString value = parts.value(1, QStringLiteral(""));
        setValue(key, m_values.contains(key) ? getValue(key) + u'\n' + value : value);
    }
}
