/*
 * Converts typed settings to and from the strings a backend stores, and tracks whether there is
 * something to save. The typed readers build on readEntry() and the typed writers end in the
 * string writeEntry(), which sets m_changed if the stored value differs afterwards. The destructor
 * saves if that flag is set; loading and a successful sync() clear it.
 */
#include "dropin/vconfig.h"

#include "dropin/vconfigfilebackend.h"

using namespace Qt::StringLiterals;

VConfig::VConfig(const QString& fileName, bool readOnly, bool /*useGlobals*/)
    : VConfig(std::make_unique<VConfigFileBackend>(fileName), readOnly)
{
    reparseConfiguration();
}

VConfig::VConfig(std::unique_ptr<VConfigBackend> backend, bool readOnly)
    : m_backend(std::move(backend))
    , m_readOnly(readOnly)
{
    if (!m_backend)
        qFatal("ASSERT: \"m_backend\" in dropin/vconfig");
}

VConfig::~VConfig()
{
    if (m_changed)
        sync();
}

bool VConfig::sync()
{
    // A read-only store writes nothing and still succeeds. After a failed save m_changed stays as
    // it was, so the destructor tries again.
    if (!m_readOnly && !m_backend->save())
        return false;
    markClean();
    return true;
}

void VConfig::reparseConfiguration()
{
    m_backend->load();
    markClean();
}

void VConfig::deleteGroup(const QString& name)
{
    // Asked before the deletion, after which the group would no longer be found.
    m_changed |= m_backend->hasGroup(name);
    m_backend->deleteGroup(name);
}

QString VConfig::readEntry(const QString& key, const QString& defaultValue) const
{
    return m_backend->lookup(key).value_or(defaultValue);
}

// A value that is no number, or too large for the type, would make every user of the setting see 0.
int VConfig::readNumEntry(const QString& key, int defaultValue) const
{
    bool isNumber = false;
    const int value = readEntry(key).toInt(&isNumber);
    return isNumber ? value : defaultValue;
}

unsigned VConfig::readUnsignedNumEntry(const QString& key, unsigned defaultValue) const
{
    bool isNumber = false;
    // 3000000000 is read here, though it is too large for readNumEntry(); -1 gives the default.
    const unsigned value = readEntry(key).toUInt(&isNumber);
    return isNumber ? value : defaultValue;
}

bool VConfig::readBoolEntry(const QString& key, bool defaultValue) const
{
    const QString value = readEntry(key).toLower();
    if (value.isEmpty())
        return defaultValue;
    // So "2" is true, while "yes" is false because toInt() gives 0.
    return value == "true"_L1 || value == "on"_L1 || value.toInt() != 0;
}

QStringList VConfig::readListEntry(const QString& key, QChar separator) const
{
    // Empty items are lost: "a,,b" gives two.
    return readEntry(key).split(separator, Qt::SkipEmptyParts);
}

QDateTime VConfig::readDateTimeEntry(const QString& key) const
{
    enum Field { Year, Month, Day, Hour, Minute, Second, FieldCount };

    const QStringList fields = readListEntry(key);
    // A field that is no number becomes 0, which spoils a date but passes as an hour.
    if (fields.size() == FieldCount) {
        const QDate date(fields[Year].toInt(), fields[Month].toInt(), fields[Day].toInt());
        const QTime time(fields[Hour].toInt(), fields[Minute].toInt(), fields[Second].toInt());
        // QDateTime would take an impossible time for midnight.
        if (const QDateTime dateTime(date, time); time.isValid() && dateTime.isValid())
            return dateTime;
    }
    return QDateTime::currentDateTime();
}

void VConfig::writeEntry(const QString& key, const QString& value)
{
    const std::optional<QString> before = m_backend->lookup(key);
    m_backend->put(key, value);
    // Looked up again because a backend may refuse the entry, as the file backend does for a key
    // containing "=".
    m_changed |= m_backend->lookup(key) != before;
}

void VConfig::writeEntry(const QString& key, int value)
{
    writeEntry(key, QString::number(value));
}

void VConfig::writeEntry(const QString& key, bool value)
{
    // The literals select the const char* overload; without it they would convert to bool and this
    // function would call itself endlessly.
    writeEntry(key, value ? "true" : "false");
}

void VConfig::writeEntry(const QString& key, const QStringList& items, QChar separator)
{
    writeEntry(key, items.join(separator));
}

void VConfig::writeEntry(const QString& key, const QDateTime& value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QStringList fields;
    // The order must match Field in readDateTimeEntry(). Milliseconds and the time zone are not
    // kept.
    for (const int field : { date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second() })
        fields.append(QString::number(field));
    writeEntry(key, fields);
}
