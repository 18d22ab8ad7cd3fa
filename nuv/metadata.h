// The string map that travels with a request in both directions, and that carries a slave's configuration.
#pragma once

#include <QMap>
#include <QString>

namespace Nuv {

class MetaData : public QMap<QString, QString> {
public:
    using QMap<QString, QString>::QMap;
    MetaData() = default;
    MetaData(const QMap<QString, QString>& entries)
        : QMap<QString, QString>(entries)
    {
    }

    // Replaces the entries that have the same keys.
    MetaData& operator+=(const QMap<QString, QString>& entries)
    {
        insert(entries);
        return *this;
    }
};

} // namespace Nuv
