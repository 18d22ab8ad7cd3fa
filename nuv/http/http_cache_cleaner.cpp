#include "nuv/http/http_cache_cleaner.h"

#include "dropin/backgroundservice.h"
#include "dropin/ralkclient.h"
#include "dropin/vcmdlineargs.h"
#include "dropin/vdebug.h"
#include "dropin/vinstance.h"
#include "dropin/vlocale.h"
#include "nuv/http/httpcache.h"
#include "nuv/vprotocolmanager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char programName[] = "nuv_http_cache_cleaner";
constexpr VCmdLineOptions options[] = { { "clear-all", "Empty the cache." }, {} };
constexpr std::time_t cleaningInterval = 30 * 60;
constexpr qint64 kilobyte = 1024;

struct FileInfo {
    QString path;
    qint64 size; // Kilobytes, rounded up.
    qint64 age; // Seconds.
};

using FileInfoList = std::vector<FileInfo>;

// Deletes a file that is no entry or is too old.
std::optional<FileInfo> readEntry(const QString& path, qint64 now)
{
    // A link to a pipe or a device is listed with the files, but reading it might never end.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Http::CacheHeader> header = Http::CacheHeader::read(file);
    const qint64 maxAge = VProtocolManager::maxCacheAge();
    // One made later than now, under a clock that has been put back since, would count as the youngest for as long.
    // Slaves go on writing entries during the pass, so it is the time of reading that counts here.
    const bool madeAhead = header && QDateTime::currentSecsSinceEpoch() < header->creationDate;
    if (!header || madeAhead || (maxAge != 0 && now - header->creationDate > maxAge)) {
        file.remove();
        return std::nullopt;
    }
    return FileInfo { path, (file.size() + kilobyte - 1) / kilobyte, now - header->creationDate };
}

void scanDirectory(FileInfoList& entries, const QDir& directory, qint64 now)
{
    for (const QString& name : directory.entryList(QDir::Files | QDir::Hidden)) {
        if (const std::optional<FileInfo> entry = readEntry(directory.filePath(name), now))
            entries.push_back(*entry);
    }
}

// Returns the kilobytes kept.
qint64 keepYoungest(FileInfoList entries, qint64 maxSize)
{
    std::ranges::stable_sort(entries, {}, &FileInfo::age);
    qint64 total = 0;
    for (const FileInfo& entry : entries) {
        if (total + entry.size > maxSize)
            QFile::remove(entry.path);
        else
            total += entry.size;
    }
    return total;
}

bool anotherCleanerRuns()
{
    const QByteArray id = RalkClient().registerAs(programName, false);
    if (id.isEmpty() || id == programName)
        return false;
    std::fprintf(stderr, "%s: Already running! (%s)\n", programName, id.constData());
    return true;
}

} // namespace

int http_cache_cleaner_main(int argc, char** argv)
{
    VLocale::setMainCatalogue("vyllibs");
    VCmdLineArgs::init(argc, argv, programName, "VYL HTTP cache maintenance tool", "0.0.2", true);
    VCmdLineArgs::addCmdLineOptions(options);
    const bool clearAll = VCmdLineArgs::parsedArgs()->isSet(u"clear-all"_s);
    const VInstance instance(programName);
    if (!clearAll && anotherCleanerRuns())
        return 0;

    const QDir cache(Http::defaultCacheDirectory());
    if (!cache.exists()) {
        std::fprintf(stderr, "%s: '%s' does not exist.\n", programName, qPrintable(cache.path()));
        return 0;
    }

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    FileInfoList entries;
    // A linked directory lies outside the cache: what is no entry there is not the cleaner's to delete.
    for (const QString& letter : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        scanDirectory(entries, cache.filePath(letter), now);
    const qint64 total = keepYoungest(std::move(entries), clearAll ? -1 : VProtocolManager::maxCacheSize());
    vdDebug() << programName << ": Current size of cache = " << total << " kB.\n";
    return 0;
}

void Http::cleanCache()
{
    QFile stamp(QDir(defaultCacheDirectory()).filePath(u"cleaned"_s));
    const QByteArray stampPath = QFile::encodeName(stamp.fileName());
    struct stat status {};
    // A stamp from the future, left by a clock that has been put back since, would hold the cleaner off until then.
    // std::time reads a coarser clock than file times may come from: a stamp just set could seem to lie ahead of it.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const bool due = ::stat(stampPath.constData(), &status) == 0
        ? now - status.st_mtime > cleaningInterval || now < status.st_mtime
        : stamp.open(QIODevice::NewOnly);
    if (!due)
        return;
    ::utime(stampPath.constData(), nullptr);
    BackgroundService::startServiceByDesktopPath(cacheCleanerService);
}
