// The rc file format: "[group]" headers, "key=value" entries and "#" comments, one to a line, in UTF-8, without
// escapes. All copies of a file in the "config" directories are merged, and the result is saved as the user's copy.
#pragma once

#include "dropin/vconfigbackend.h"
#include "vylcore/vsharedfile.h"

#include <QHash>

#include <optional>
#include <vector>

class VConfigFileBackend : public VConfigBackend {
public:
    // A name under the "config" resource type, or an absolute path. An empty name gives a store in memory.
    explicit VConfigFileBackend(const QString& fileName);

    // Leaves the default group current.
    void load() override;
    // A user's copy that could not be read whole is first copied to "<path>.damaged", and the user is told. One
    // that the last load could not read at all, or not to its end, is not written over. When another program has
    // saved the file since it was read, as a second browser on the same home does, its entries are taken in first,
    // and the changes made here go over them.
    bool save() override;
    QString saveError() const override { return m_saveError; }

    QString group() const override { return m_group; }
    void setGroup(const QString& name) override;
    QStringList groupList() const override { return m_groups.keys(); }
    bool hasGroup(const QString& name) const override { return m_groups.contains(name); }

    bool hasKey(const QString& key) const override { return lookup(key).has_value(); }
    EntryMap entryMap(const QString& group) override { return m_groups[group]; }
    std::optional<QString> lookup(const QString& key) const override;

    // Refuses an entry, or a group name, that would read back as something else.
    void put(const QString& key, const QString& value) override;
    void deleteGroup(const QString& name) override;

private:
    // An entry set, or a whole group deleted when there is no key.
    struct Change {
        QString group;
        std::optional<QString> key;
        QString value;
    };

    void readCopies();
    void takeInFile();
    QStringList copies() const;
    QString savePath() const;
    bool keepDamagedFile(const QString& path);
    void merge(const QByteArray& contents);
    QByteArray serialize() const;

    QString m_fileName;
    QMap<QString, EntryMap> m_groups;
    QString m_group;
    QString m_saveError;
    QHash<QString, QString> m_unreadCopies; // path -> why it could not be read
    QHash<QString, VFileStamp> m_stamps; // of each copy, as last read or written
    std::vector<Change> m_changes; // since then
};
