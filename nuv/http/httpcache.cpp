#include "nuv/http/httpcache.h"

#include "dropin/vdebug.h"
#include "nuv/http/httpresponse.h"
#include "nuv/http/httptext.h"
#include "vylcore/vstandarddirs.h"
#include "vylcore/vtempfile.h"
#include "vylcore/vurl.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Http {
namespace {

enum HeaderLine { Revision, Url, CreationDate, ExpireDate, ETag, LastModified, MimeType, Charset, LineCount };

constexpr char revision[] = "7";
constexpr qsizetype dateWidth = 16; // Fixed, so that dates can be rewritten in place.
constexpr qint64 longestLifetime = 30LL * 365 * 24 * 60 * 60;
constexpr qsizetype maxNameSize = 200; // Leaves room for the hash and the temporary suffix.
// The values come from one response's header, which has this limit too. A longer line makes the file no entry: read
// whole, a damaged or foreign file without line feeds would take as much memory as it is large.
constexpr qsizetype maxLineSize = maxHeaderSize;
// A line is read a piece at a time: QIODevice::readLine(n) allocates n bytes at once, and each short line of every
// entry that a load or the cleaner opens would allocate the whole limit.
constexpr qsizetype linePiece = 1024;
// An entry is written under its name, a dot, six random characters and this.
constexpr QLatin1StringView temporarySuffix(".new");
constexpr qsizetype temporaryNameSize = 6 + temporarySuffix.size();

// The browser ends a slave with SIGTERM when it stops the slave's load; a Ctrl+C or a hangup at the terminal that
// started the browser ends the slaves with it; and a slave whose browser has gone exits as soon as it has something
// to send. The entry that the slave was writing then goes with it: the next load of the address writes one under
// another name, and the cache would fill up with the temporary files of interrupted loads. The handler only has what
// it can read without taking a lock.
char entryBeingWritten[PATH_MAX];
std::atomic<bool> isWritingEntry = false; // Tells the handler when the name is whole.
static_assert(std::atomic<bool>::is_always_lock_free);
pid_t writingProcess = 0; // A child forked without a new program, as the cache cleaner is, keeps the handler.
constexpr std::array endingSignals = { SIGTERM, SIGINT, SIGHUP };

// The line with its line feed, or what there was of it when it ends early or runs on beyond `limit` bytes.
QByteArray readLine(QIODevice& file, qsizetype limit)
{
    QByteArray line;
    while (!line.endsWith('\n') && line.size() < limit) {
        // QIODevice::readLine(n) gives at most n - 1 bytes.
        const QByteArray piece = file.readLine(std::min(linePiece, limit - line.size()) + 1);
        if (piece.isEmpty())
            break;
        line += piece;
    }
    return line;
}

void removeEntryBeingWritten()
{
    if (isWritingEntry && getpid() == writingProcess)
        ::unlink(entryBeingWritten);
}

void removeEntryBeingWritten(int number)
{
    removeEntryBeingWritten();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Where whoever started the slave ignores a signal, or has a handler of its own for it, that one stays.
bool removeOnSignal(int number)
{
    struct sigaction action {};
    sigaction(number, nullptr, &action);
    if (action.sa_handler != SIG_DFL)
        return false;
    action.sa_handler = removeEntryBeingWritten;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(number, &action, nullptr) == 0;
}

void removeOnTermination(const QByteArray& temporaryPath)
{
    isWritingEntry = false;
    std::atomic_signal_fence(std::memory_order_seq_cst); // Not a byte of the name changes before that.
    if (temporaryPath.size() >= qsizetype(sizeof entryBeingWritten))
        return;
    static const bool installed = [] {
        bool any = std::atexit([] { removeEntryBeingWritten(); }) == 0;
        for (const int number : endingSignals)
            any = removeOnSignal(number) || any;
        return any;
    }();
    if (!installed)
        return;
    std::memcpy(entryBeingWritten, temporaryPath.constData(), temporaryPath.size() + 1);
    writingProcess = getpid();
    isWritingEntry = true;
}

void forgetOnTermination(const QByteArray& temporaryPath)
{
    if (isWritingEntry && temporaryPath == entryBeingWritten)
        isWritingEntry = false;
}

quint32 hashOf(const QByteArray& url)
{
    quint32 hash = 0;
    for (auto byte = url.rbegin(); byte != url.rend(); ++byte)
        hash = (hash * 12211 + static_cast<quint32>(static_cast<signed char>(*byte))) % 2147483563;
    return hash;
}

// Skipping "w" keeps all the "www." hosts from sharing one directory.
QChar directoryLetter(const QString& host)
{
    const auto letter = std::ranges::find_if(host, [](QChar c) { return c.isLetter() && c != u'w'; });
    return letter == host.end() ? u'0' : *letter;
}

QString safeFileName(const QString& text)
{
    QString name = text.left(maxNameSize);
    std::replace_if(
        name.begin(), name.end(), [](QChar c) { return c == u'/' || isControl(c); }, u'_');
    while (name.toUtf8().size() > maxNameSize || (!name.isEmpty() && name.back().isHighSurrogate()))
        name.chop(1);
    return name;
}

QByteArray dateLine(qint64 date)
{
    return QByteArray::number(date).leftJustified(dateWidth, ' ', true);
}

} // namespace

QString defaultCacheDirectory()
{
    return VGlobal::dirs()->saveLocation("data", u"nuv_http/cache"_s, true);
}

CacheKey::CacheKey(const QString& cacheDirectory, VURL requestURL)
{
    requestURL.setRef({});
    // An address without a path asks for the root, and the page that it shows is named so.
    if (requestURL.hasHost() && !requestURL.hasPath())
        requestURL.setPath(u"/"_s);
    url = textWithoutPassword(requestURL).toLatin1();
    const QString host = requestURL.host().toLower();
    const QString hash = QString::number(hashOf(url), 16).rightJustified(8, u'0');
    path = QDir(cacheDirectory).filePath(directoryLetter(host)) + u'/' + safeFileName(host + requestURL.path()) + u':'
        + hash;
}

void CacheKey::removeEntriesInTheMaking() const
{
    const QFileInfo entry(path);
    QDir directory = entry.dir();
    const QString prefix = entry.fileName() + u'.';
    for (const QString& name : directory.entryList({ u"*"_s + temporarySuffix }, QDir::Files | QDir::Hidden)) {
        if (name.size() == prefix.size() + temporaryNameSize && name.startsWith(prefix))
            directory.remove(name);
    }
}

std::optional<CacheHeader> CacheHeader::read(QIODevice& file)
{
    std::array<QByteArray, LineCount> lines;
    for (QByteArray& line : lines) {
        line = readLine(file, maxLineSize);
        if (!line.endsWith('\n'))
            return std::nullopt;
        line.chop(1);
        if (lines[Revision] != revision)
            return std::nullopt;
    }
    return CacheHeader { lines[Url], leadingNumber(lines[CreationDate]).value_or(0),
        leadingNumber(lines[ExpireDate]).value_or(0), lines[ETag].trimmed(), lines[LastModified].trimmed(),
        lines[MimeType].trimmed(), lines[Charset].trimmed().toLower() };
}

QByteArray CacheHeader::toLines() const
{
    const QByteArrayList lines { revision, url, dateLine(creationDate), dateLine(expireDate), etag, lastModified,
        mimeType, charset };
    return lines.join('\n') + '\n';
}

std::unique_ptr<CacheEntry> CacheEntry::open(const CacheKey& key, QIODevice::OpenMode mode)
{
    // Opening a pipe or a device would wait for a writer that may never come.
    if (!QFileInfo(key.path).isFile())
        return nullptr;
    auto entry = std::make_unique<CacheEntry>();
    entry->m_file.setFileName(key.path);
    if (!entry->m_file.open(mode | QIODevice::ExistingOnly))
        return nullptr;
    const std::optional<CacheHeader> header = CacheHeader::read(entry->m_file);
    if (!header || header->url != key.url) {
        key.removeEntry();
        return nullptr;
    }
    entry->m_header = *header;
    return entry;
}

void CacheEntry::updateExpireDate(const CacheKey& key, qint64 expireDate, bool updateCreationDate)
{
    const auto entry = open(key, QIODevice::ReadWrite);
    if (!entry || entry->m_header.creationDate == 0)
        return;
    CacheHeader header = entry->m_header;
    // Lines of another width cannot be overwritten without shifting the body.
    if (header.toLines().size() != entry->m_file.pos())
        return;
    header.expireDate = expireDate > longestLifetime ? expireDate : header.creationDate + expireDate;
    if (updateCreationDate)
        header.creationDate = QDateTime::currentSecsSinceEpoch();
    if (entry->m_file.seek(0))
        entry->m_file.write(header.toLines());
}

CacheWriter::CacheWriter(const QString& path, const CacheHeader& header, qint64 maxSize)
    : m_path(path)
    , m_spaceLeft(maxSize)
{
    ::mkdir(QFile::encodeName(QFileInfo(path).path()).constData(), S_IRWXU);
    const QString nameTemplate = QFileInfo(path).absoluteFilePath() + u'.' + QString(6, u'X') + temporarySuffix;
    // Named from the system's generator: seeding a generator of its own would cost every slave more than the load.
    QByteArray name = QFile::encodeName(nameTemplate);
    const int fd = VYL::mkstemps(name.data(), int(temporarySuffix.size()));
    if (fd == -1) {
        vdWarning() << "createCacheEntry: opening " << nameTemplate << " failed.\n";
        return;
    }
    m_temporaryPath = name;
    removeOnTermination(m_temporaryPath);
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        drop();
        return;
    }
    write(header.toLines());
}

void CacheWriter::drop()
{
    m_file.close();
    if (isOpen()) {
        ::unlink(m_temporaryPath.constData()); // Then forgotten, so that no signal in between leaves it.
        forgetOnTermination(m_temporaryPath);
    }
    m_temporaryPath.clear();
}

void CacheWriter::write(QByteArrayView bytes)
{
    if (!isOpen())
        return;
    m_spaceLeft -= bytes.size();
    if (m_spaceLeft < 0) {
        m_tooLarge = true;
        drop();
    } else if (m_file.write(bytes.data(), bytes.size()) != bytes.size()) {
        vdWarning() << "writeCacheEntry: writing " << bytes.size() << " bytes failed.\n";
        drop();
    }
}

void CacheWriter::commit()
{
    if (!isOpen())
        return;
    const QString temporaryPath = QFile::decodeName(m_temporaryPath);
    if (!m_file.flush())
        vdWarning() << "closeCacheEntry: error closing cache entry. (" << temporaryPath << ")\n";
    else if (std::rename(m_temporaryPath.constData(), QFile::encodeName(m_path).constData()) != 0)
        vdWarning() << "closeCacheEntry: error renaming cache entry. (" << temporaryPath << " -> " << m_path << ")\n";
    else {
        forgetOnTermination(m_temporaryPath);
        m_temporaryPath.clear(); // The file is the entry now.
    }
    drop();
}

} // namespace Http
