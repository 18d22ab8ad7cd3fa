// Where files of each resource type ("data", "config", ...) are found, and where the user's own copies are written.
// A type has relative directories, searched under every prefix with the user's first, and absolute directories.
#pragma once

#include "dropin/vglobal.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class VConfig;

class VStandardDirs {
public:
    VStandardDirs();

    // Registers the default types and these prefixes: $VYLHOME or ~/.vyl, $VYLDIRS or $VYLDIR, /usr/local/vyl, and
    // the directory above the running program's.
    void addVYLDefaults();
    void addPrefix(const QString& dir);
    // Both return false for a directory that the type has already. Relative directories added later are searched first.
    bool addResourceType(const QByteArray& type, const QString& relativeDir);
    bool addResourceDir(const QByteArray& type, const QString& absoluteDir);

    // Applies the group "Directories" once. Returns whether that changed the number of "config" directories.
    bool addCustomized(VConfig* config);
    // Applies the global instance's configuration, if that has been loaded.
    void checkConfig() const;

    // The user's directories, existing or not, and the other ones that exist.
    QStringList resourceDirs(const QByteArray& type) const;
    // Null if there is no such file. An absolute name is returned unchecked.
    QString findResource(const QByteArray& type, const QString& fileName) const;
    QString findResourceDir(const QByteArray& type, const QString& fileName) const;
    QStringList findDirs(const QByteArray& type, const QString& relativeDir) const;

    // The files that match a relative path. Wildcards count only if the filter is empty, ends in "/" or holds a "*";
    // only then are the names relative to the type's directories appended to `relativeNames`.
    QStringList findAllResources(
        const QByteArray& type, const QString& filter = {}, bool recursive = false, bool unique = false) const;
    QStringList findAllResources(
        const QByteArray& type, const QString& filter, bool recursive, bool unique, QStringList& relativeNames) const;

    // The user's directory for the type plus `suffix`. If that is missing and cannot or may not be created, the user's
    // prefix plus `suffix`.
    QString saveLocation(const QByteArray& type, const QString& suffix = {}, bool create = true) const;

    QStringList allTypes() const;
    QString vfsstnd_prefixes() const { return m_prefixes.join(u':'); }
    QString localvyldir() const { return m_prefixes.first(); }

    static QString vyl_default(const QByteArray& type);
    // Creates an absolute directory and its missing parents.
    static bool makeDir(const QString& dir, int mode = 0755);
    // Whether the path is a readable regular file or, if it ends in "/", a readable directory.
    static bool exists(const QString& path);

    // A null search path means $PATH. Only findExe() expands "~" in it and accepts an absolute name.
    static QString findExe(const QString& name, const QString& searchPath = {}, bool ignoreExecBit = false);
    static int findAllExe(
        QStringList& list, const QString& name, const QString& searchPath = {}, bool ignoreExecBit = false);

private:
    QStringList absoluteDirs(const QByteArray& type) const;

    QStringList m_prefixes;
    QHash<QByteArray, QStringList> m_relativeDirs;
    QHash<QByteArray, QStringList> m_absoluteDirs;
    mutable QHash<QByteArray, QStringList> m_cache;
    bool m_customized = false;
};

// The path of an existing resource file, or null.
QString locate(const QByteArray& type, const QString& fileName, const VInstance* instance = VGlobal::instance());

// The path at which the user's own copy of a file is written. Its directory is created.
QString locateLocal(const QByteArray& type, const QString& fileName, const VInstance* instance = VGlobal::instance());
