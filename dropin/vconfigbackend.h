// The store behind a VConfig: named groups of string entries, one of which may be current.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class VConfigBackend {
public:
    using EntryMap = QMap<QString, QString>;

    virtual ~VConfigBackend() = default;

    virtual void load() = 0;
    virtual bool save() = 0;
    // Why the last save failed.
    virtual QString saveError() const { return {}; }

    // Null when no group is current.
    virtual QString group() const = 0;
    virtual void setGroup(const QString& name) = 0;
    virtual QStringList groupList() const = 0;
    virtual bool hasGroup(const QString& name) const = 0;

    virtual bool hasKey(const QString& key) const = 0;
    virtual EntryMap entryMap(const QString& group) = 0;
    virtual std::optional<QString> lookup(const QString& key) const = 0;
    virtual void put(const QString& key, const QString& value) = 0;
    virtual void deleteGroup(const QString& name) = 0;
};
