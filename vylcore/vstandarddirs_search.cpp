// The searches of VStandardDirs: resource files by wildcard, and programs along a search path.

#include "vylcore/vstandarddirs.h"

#include "dropin/vdebug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

bool hasWildcard(const QString& text)
{
    return text.contains(u'*') || text.contains(u'?');
}

bool matches(const QString& pattern, const QString& name)
{
    return ::fnmatch(QFile::encodeName(pattern).constData(), QFile::encodeName(name).constData(), FNM_NOESCAPE) == 0;
}

// Without ".", ".." and backup files.
QStringList entriesOf(const QString& dir)
{
    QStringList names
        = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.removeIf([](const QString& name) { return name.endsWith(u'~'); });
    return names;
}

// The status of the file, or a mode of 0 after writing the complaint if it cannot be examined.
struct stat statusOf(const QString& path, const char* complaint)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return status;
    vdDebug() << complaint << path << perror << "\n";
    return {};
}

mode_t modeOf(const QString& path, const char* complaint)
{
    return statusOf(path, complaint).st_mode;
}

bool isSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A search below one directory after another. Directory names end in "/"; `dir` is relative to `root`.
struct WildcardSearch {
    void lookupPrefix(const QString& dir, const QStringList& dirPatterns);
    void lookupDirectory(const QString& dir);
    void add(const QString& relativeName);

    QString filePattern;
    bool recursive;
    bool unique;
    QStringList& relativeNames;
    QString root = {};
    QStringList paths = {};
    // The directories that a recursive search is inside of, so that a link back to one of them is not walked again.
    std::vector<struct stat> walking = {};
};

void WildcardSearch::lookupPrefix(const QString& dir, const QStringList& dirPatterns)
{
    if (dirPatterns.isEmpty())
        return lookupDirectory(dir);

    const QString& pattern = dirPatterns.first();
    const QStringList rest = dirPatterns.sliced(1);
    if (!hasWildcard(pattern))
        return lookupPrefix(dir + pattern + u'/', rest);

    for (const QString& name : entriesOf(root + dir)) {
        if (matches(pattern, name) && S_ISDIR(modeOf(root + dir + name, "Error statting ")))
            lookupPrefix(dir + name + u'/', rest);
    }
}

void WildcardSearch::lookupDirectory(const QString& dir)
{
    if (!recursive && !hasWildcard(filePattern)) {
        if (QFileInfo(root + dir + filePattern).isFile())
            add(dir + filePattern);
        return;
    }

    // Without a complaint: a candidate directory may well be missing.
    struct stat self;
    const bool entered = recursive && ::stat(QFile::encodeName(root + dir).constData(), &self) == 0;
    if (entered)
        walking.push_back(self);
    for (const QString& name : entriesOf(root + dir)) {
        const bool wanted = matches(filePattern, name);
        if (!wanted && !recursive)
            continue;
        const struct stat status = statusOf(root + dir + name, "Error stat'ing ");
        if (recursive && S_ISDIR(status.st_mode)) {
            if (std::ranges::none_of(walking, [&](const struct stat& outer) { return isSameFile(outer, status); }))
                lookupDirectory(dir + name + u'/');
        } else if (wanted && S_ISREG(status.st_mode)) {
            add(dir + name);
        }
    }
    if (entered)
        walking.pop_back();
}

void WildcardSearch::add(const QString& relativeName)
{
    if (unique && relativeNames.contains(relativeName))
        return;
    paths.append(root + relativeName);
    relativeNames.append(relativeName);
}

// The directories of a search path, which colons and backspaces separate. Only an empty last piece is dropped.
QStringList tokenize(const QString& searchPath)
{
    QString text = searchPath.isNull() ? qEnvironmentVariable("PATH") : searchPath;
    QStringList pieces = text.replace(u'\b', u':').split(u':');
    if (pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

// Replaces a leading "~" or "~user".
QString expandUserHome(const QString& dir)
{
    if (!dir.startsWith(u'~'))
        return dir;
    const QString user = dir.section(u'/', 0, 0).sliced(1);
    QString home;
    if (user.isEmpty())
        home = QDir::homePath();
    else if (const passwd* account = ::getpwnam(user.toLocal8Bit().constData()))
        home = QFile::decodeName(account->pw_dir);
    return home.isEmpty() ? dir : home + dir.sliced(1 + user.size());
}

bool isProgram(const QString& path, bool ignoreExecBit)
{
    const QFileInfo file(path);
    return file.isFile() && (ignoreExecBit || file.isExecutable());
}

} // namespace

QStringList VStandardDirs::findAllResources(
    const QByteArray& type, const QString& filter, bool recursive, bool unique) const
{
    QStringList relativeNames;
    return findAllResources(type, filter, recursive, unique, relativeNames);
}

QStringList VStandardDirs::findAllResources(
    const QByteArray& type, const QString& filter, bool recursive, bool unique, QStringList& relativeNames) const
{
    if (filter.startsWith(u'/'))
        return { filter };

    checkConfig();
    QStringList dirPatterns = filter.split(u'/');
    const QString filePart = dirPatterns.takeLast();

    if (!filePart.isEmpty() && !filter.contains(u'*')) {
        QStringList paths;
        for (const QString& dir : resourceDirs(type)) {
            if (exists(dir + filter))
                paths.append(dir + filter);
        }
        return paths;
    }

    WildcardSearch search { filePart.isEmpty() ? u"*"_s : filePart, recursive, unique, relativeNames };
    for (const QString& dir : resourceDirs(type)) {
        search.root = dir;
        search.lookupPrefix({}, dirPatterns);
    }
    return search.paths;
}

QString VStandardDirs::findExe(const QString& name, const QString& searchPath, bool ignoreExecBit)
{
    if (name.startsWith(u'/'))
        return isProgram(name, ignoreExecBit) ? name : QString();
    for (const QString& dir : tokenize(searchPath)) {
        if (const QString path = expandUserHome(dir) + u'/' + name; isProgram(path, ignoreExecBit))
            return path;
    }
    return {};
}

int VStandardDirs::findAllExe(QStringList& list, const QString& name, const QString& searchPath, bool ignoreExecBit)
{
    list.clear();
    for (const QString& dir : tokenize(searchPath)) {
        if (const QString path = dir + u'/' + name; isProgram(path, ignoreExecBit))
            list.append(path);
    }
    return static_cast<int>(list.size());
}
