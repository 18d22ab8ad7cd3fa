#include "vylcore/vstandarddirs.h"

#include "dropin/vconfig.h"
#include "dropin/vdebug.h"
#include "dropin/vinstance.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto installPrefix = "/usr/local/vyl"_L1;

struct ResourceType {
    const char* name;
    const char* relativeDir;
    bool registered = true;
};

constexpr ResourceType resourceTypes[] = {
    { "html", "share/doc/HTML/" },
    { "icon", "share/icons/" },
    { "apps", "share/applinks/" },
    { "sound", "share/sounds/" },
    { "data", "share/apps/" },
    { "locale", "share/locale/" },
    { "services", "share/services/" },
    { "mime", "share/mimelinks/" },
    { "servicetypes", "share/servicetypes/" },
    { "config", "share/config/" },
    { "exe", "bin/" },
    { "wallpaper", "share/wallpapers/" },
    { "lib", "lib/" },
    { "pixmap", "share/pixmaps/" },
    { "templates", "share/templates/" },
    { "module", "lib/vyl2/" },
    { "cgi", "cgi-bin/", false },
};

QString withSlash(const QString& dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString expandTilde(const QString& path)
{
    return path.startsWith(u'~') ? QDir::homePath() + path.sliced(1) : path;
}

bool isDirectory(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The target as it is written in the link. Null on failure, with errno set.
QString readLink(const QString& path)
{
    std::array<char, PATH_MAX> target;
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), target.size());
    return length < 0 ? QString() : QString::fromLocal8Bit(target.data(), length);
}

QString userPrefix()
{
    const QString home = qEnvironmentVariable("VYLHOME");
    return home.isEmpty() ? QDir::homePath() + "/.vyl/"_L1 : expandTilde(home);
}

QStringList prefixesFromEnvironment()
{
    if (const QString dirs = qEnvironmentVariable("VYLDIRS"); !dirs.isEmpty())
        return dirs.split(u':');
    if (const QString dir = qEnvironmentVariable("VYLDIR"); !dir.isEmpty())
        return { dir };
    return {};
}

// The directory above the running program's. There may be no application object to ask.
QString programPrefix()
{
    const QString program = readLink(u"/proc/self/exe"_s);
    return program.isNull() ? QString() : program.section(u'/', 0, -3) + u'/';
}

void runAndWait(const QString& program, QByteArray argument)
{
    QByteArray path = QFile::encodeName(program);
    char* const arguments[] = { path.data(), argument.data(), nullptr };
    pid_t pid;
    if (::posix_spawn(&pid, path.constData(), nullptr, nullptr, arguments, environ) != 0)
        return;
    while (::waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
}

void createSocketLink()
{
    QString tool = VStandardDirs::findExe(u"rundirtool"_s, installPrefix + "/bin"_L1);
    if (tool.isNull())
        tool = VStandardDirs::findExe(u"rundirtool"_s);
    if (!tool.isNull())
        runAndWait(tool, "socket");
}

// Sockets live where a link in the user's prefix points.
QString socketDir(const QString& localPrefix)
{
    const QString link = u"%1socket-%2"_s.arg(localPrefix, QSysInfo::machineHostName());
    QString target = readLink(link);
    if (target.isNull() && errno == ENOENT) {
        createSocketLink();
        target = readLink(link);
    }
    return withSlash(target.startsWith(u'/') ? target : QDir::cleanPath(link + u'/' + target));
}

} // namespace

VStandardDirs::VStandardDirs()
{
    addVYLDefaults();
}

void VStandardDirs::addVYLDefaults()
{
    addPrefix(userPrefix());
    for (const QString& prefix : prefixesFromEnvironment())
        addPrefix(withSlash(expandTilde(prefix)));
    addPrefix(installPrefix);
    addPrefix(programPrefix());

    for (const ResourceType& type : resourceTypes) {
        if (type.registered)
            addResourceType(type.name, QString::fromLatin1(type.relativeDir));
    }
    addResourceDir("tmp", u"%1tmp-%2/"_s.arg(localvyldir(), QSysInfo::machineHostName()));
}

void VStandardDirs::addPrefix(const QString& dir)
{
    if (dir.isNull() || m_prefixes.contains(withSlash(dir)))
        return;
    m_prefixes.append(withSlash(dir));
    m_cache.clear();
}

bool VStandardDirs::addResourceType(const QByteArray& type, const QString& relativeDir)
{
    if (relativeDir.isNull() || m_relativeDirs.value(type).contains(withSlash(relativeDir)))
        return false;
    m_relativeDirs[type].prepend(withSlash(relativeDir));
    m_cache.remove(type);
    return true;
}

bool VStandardDirs::addResourceDir(const QByteArray& type, const QString& absoluteDir)
{
    if (m_absoluteDirs.value(type).contains(withSlash(absoluteDir)))
        return false;
    m_absoluteDirs[type].append(withSlash(absoluteDir));
    m_cache.remove(type);
    return true;
}

bool VStandardDirs::addCustomized(VConfig* config)
{
    if (m_customized)
        return false;
    m_customized = true;

    const qsizetype configDirCount = resourceDirs("config").size();
    const VConfigGroupSaver saver(config, u"Directories"_s);
    for (const QString& prefix : config->readListEntry(u"prefixes"_s))
        addPrefix(prefix);

    constexpr auto typePrefix = "dir_"_L1;
    for (const QString& key : config->entryMap(config->group()).keys()) {
        if (!key.startsWith(typePrefix))
            continue;
        for (const QString& dir : config->readListEntry(key))
            addResourceDir(key.sliced(typePrefix.size()).toUtf8(), dir);
    }
    return resourceDirs("config").size() != configDirCount;
}

void VStandardDirs::checkConfig() const
{
    // To callers the customised directories were always there, so completing them lazily counts as const.
    const VInstance* instance = VGlobal::instance();
    if (!m_customized && instance && instance->hasConfig())
        const_cast<VStandardDirs*>(this)->addCustomized(instance->config());
}

QStringList VStandardDirs::absoluteDirs(const QByteArray& type) const
{
    QStringList dirs = m_absoluteDirs.value(type);
    if (type == "socket")
        dirs.append(socketDir(localvyldir()));
    return dirs;
}

QStringList VStandardDirs::resourceDirs(const QByteArray& type) const
{
    if (const auto cached = m_cache.constFind(type); cached != m_cache.cend())
        return *cached;

    QStringList candidates;
    for (const QString& prefix : m_prefixes) {
        for (const QString& relativeDir : m_relativeDirs.value(type)) {
            if (prefix == localvyldir() || isDirectory(prefix + relativeDir))
                candidates.append(prefix + relativeDir + u'/');
        }
    }
    for (const QString& dir : absoluteDirs(type)) {
        if (isDirectory(dir))
            candidates.append(dir + u'/');
    }
    candidates.removeDuplicates();
    m_cache.insert(type, candidates);
    return candidates;
}

QString VStandardDirs::findResource(const QByteArray& type, const QString& fileName) const
{
    if (fileName.startsWith(u'/'))
        return fileName;
    const QString dir = findResourceDir(type, fileName);
    return dir.isNull() ? dir : dir + fileName;
}

QString VStandardDirs::findResourceDir(const QByteArray& type, const QString& fileName) const
{
    if (fileName.isEmpty()) {
        vdWarning() << "filename for type " << type
                    << " in VStandardDirs::findResourceDir is not supposed to be empty!!\n";
        return {};
    }
    for (const QString& dir : resourceDirs(type)) {
        if (exists(dir + fileName))
            return dir;
    }
    return {};
}

QStringList VStandardDirs::findDirs(const QByteArray& type, const QString& relativeDir) const
{
    checkConfig();
    QStringList dirs;
    for (const QString& candidate : resourceDirs(type)) {
        if (const QDir dir(candidate + relativeDir); dir.exists())
            dirs.append(withSlash(dir.absolutePath()));
    }
    return dirs;
}

QString VStandardDirs::saveLocation(const QByteArray& type, const QString& suffix, bool create) const
{
    checkConfig();
    QString path;
    if (const QStringList relative = m_relativeDirs.value(type); !relative.isEmpty())
        path = localvyldir() + relative.last() + suffix;
    else if (const QStringList absolute = absoluteDirs(type); !absolute.isEmpty())
        path = absolute.last() + suffix;
    else
        qFatal("VStandardDirs: The resource type %s is not registered", type.constData());

    if (isDirectory(path))
        return path;
    if (!create) {
        vdDebug() << "save location " << path << " doesn't exist\n";
        return localvyldir() + suffix;
    }
    if (!makeDir(path, S_IRWXU)) {
        vdDebug() << "failed to create " << path << "\n";
        return localvyldir() + suffix;
    }
    m_cache.remove(type);
    return path;
}

QStringList VStandardDirs::allTypes() const
{
    QStringList names;
    for (const ResourceType& type : resourceTypes) {
        if (type.registered)
            names.append(QString::fromLatin1(type.name));
    }
    return names;
}

QString VStandardDirs::vyl_default(const QByteArray& type)
{
    for (const ResourceType& known : resourceTypes) {
        if (type == known.name)
            return QString::fromLatin1(known.relativeDir);
    }
    qFatal("unknown resource type %s", type.constData());
}

bool VStandardDirs::makeDir(const QString& dir, int mode)
{
    if (!dir.startsWith(u'/'))
        return false;

    QString path;
    for (const QString& component : dir.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + component;
        // Creating first and looking afterwards lets another process win the race.
        if (::mkdir(QFile::encodeName(path).constData(), mode) == 0)
            continue;
        if (const int error = errno; !isDirectory(path)) {
            errno = error;
            std::perror("trying to create local folder");
            return false;
        }
    }
    return true;
}

bool VStandardDirs::exists(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (::access(name.constData(), R_OK) != 0 || ::stat(name.constData(), &status) != 0)
        return false;
    return path.endsWith(u'/') ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

QString locate(const QByteArray& type, const QString& fileName, const VInstance* instance)
{
    return instance->dirs()->findResource(type, fileName);
}

QString locateLocal(const QByteArray& type, const QString& fileName, const VInstance* instance)
{
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    return instance->dirs()->saveLocation(type, fileName.first(nameStart)) + fileName.sliced(nameStart);
}
