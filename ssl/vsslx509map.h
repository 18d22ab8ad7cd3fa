// The attributes of a distinguished name such as "/C=NZ/O=Example/CN=host".
#pragma once

#include <QHash>
#include <QString>

class VSSLX509Map {
public:
    explicit VSSLX509Map(const QString& name) { reset(name); }

    void reset(const QString& name);
    // The values of a repeated key, one to a line. Null for a key that is not there.
    QString getValue(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const QString& value) { m_values.insert(key, value); }

private:
    QHash<QString, QString> m_values;
};
