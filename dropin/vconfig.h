// Settings in named groups, with typed readers and writers. Entries are read from and written to the current group.
#pragma once

#include "dropin/vconfigbackend.h"

#include <QDateTime>

#include <memory>

class QColor;

class VConfig {
public:
    // Loads the rc file of that name, or at that absolute path. The default group is current afterwards.
    explicit VConfig(const QString& fileName, bool readOnly = false, bool useGlobals = true);
    // Does not load the backend.
    explicit VConfig(std::unique_ptr<VConfigBackend> backend, bool readOnly = false);
    // Syncs if there are unsaved changes.
    ~VConfig();
    Q_DISABLE_COPY_MOVE(VConfig)

    // Writes the store back, unless it is read-only. False if that failed, which leaves the file as it was.
    bool sync();
    // Why the last sync failed.
    QString saveError() const { return m_backend->saveError(); }
    // Reloads the store, dropping unsaved changes.
    void reparseConfiguration();
    // Keeps the destructor from writing the changes made so far.
    void markClean() { m_changed = false; }

    // An empty name selects the default group. A missing group is created, here and by entryMap().
    void setGroup(const QString& name) { m_backend->setGroup(name); }
    QString group() const { return m_backend->group(); }
    bool hasGroup(const QString& name) const { return m_backend->hasGroup(name); }
    QStringList groupList() const { return m_backend->groupList(); }
    bool hasKey(const QString& key) const { return m_backend->hasKey(key); }
    QMap<QString, QString> entryMap(const QString& group) { return m_backend->entryMap(group); }
    void deleteGroup(const QString& name);

    // Only readEntry() tells an empty value from a missing one. A number that does not parse or fit reads as the
    // default; a flag that is no word and no number reads as false.
    QString readEntry(const QString& key, const QString& defaultValue = {}) const;
    int readNumEntry(const QString& key, int defaultValue = 0) const;
    unsigned readUnsignedNumEntry(const QString& key, unsigned defaultValue = 0) const;
    bool readBoolEntry(const QString& key, bool defaultValue = false) const;
    QStringList readListEntry(const QString& key, QChar separator = u',') const;
    QColor readColorEntry(const QString& key, const QColor& defaultValue) const; // Defined in the GUI half.
    // Defaults to the current time.
    QDateTime readDateTimeEntry(const QString& key) const;

    void writeEntry(const QString& key, const QString& value);
    void writeEntry(const QString& key, const char* value) { writeEntry(key, QString::fromUtf8(value)); }
    void writeEntry(const QString& key, int value);
    void writeEntry(const QString& key, bool value);
    // Separators inside the items are not escaped.
    void writeEntry(const QString& key, const QStringList& items, QChar separator = u',');
    void writeEntry(const QString& key, const QDateTime& value);

private:
    std::unique_ptr<VConfigBackend> m_backend;
    bool m_readOnly;
    bool m_changed = false;
};

// Makes a group current for the length of a scope.
class VConfigGroupSaver {
public:
    VConfigGroupSaver(VConfig* config, const QString& group)
        : m_config(config)
        , m_previousGroup(config->group())
    {
        m_config->setGroup(group);
    }
    ~VConfigGroupSaver() { m_config->setGroup(m_previousGroup); }
    Q_DISABLE_COPY_MOVE(VConfigGroupSaver)

private:
    VConfig* m_config;
    QString m_previousGroup;
};
