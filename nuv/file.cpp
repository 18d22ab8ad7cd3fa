#include "nuv/file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cctype>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

constexpr qsizetype blockSize = 32768;

// The bytes of the name the path stands for. A byte that is no UTF-8 was decoded into a replacement character,
// which names another file, but the URL still holds it escaped.
QByteArray nameOnDisk(const VURL& url)
{
    const QString path = url.path();
    if (!path.contains(QChar::ReplacementCharacter))
        return QFile::encodeName(path);
    QString encoded = url.encodedPathAndQuery();
    encoded.chop(url.query().size());
    const QByteArray name = QByteArray::fromPercentEncoding(encoded.toLatin1());
    return QFile::decodeName(name) == path ? name : QFile::encodeName(path);
}

struct ListedName {
    QString shown;
    QByteArray onDisk; // The whole path.
};

// Names that are no UTF-8 cannot be listed through Qt, which leaves them out, and it cannot enter a directory so
// named at all: they are read as bytes (all of them for such a directory), and shown with a replacement character for
// each byte that is no character. Hidden ones and what is neither a file nor a directory are left out, as from the
// rest of the listing.
QList<ListedName> namesQtLeavesOut(const QByteArray& directory, bool all)
{
    QList<ListedName> names;
    DIR* listing = opendir(directory.constData());
    if (!listing)
        return names;
    while (const dirent* entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        const QString shown = QFile::decodeName(name);
        struct stat status {};
        const QByteArray path = directory + (directory.endsWith('/') ? "" : "/") + name;
        const bool self = name == "." || name == "..";
        const bool byQt = QFile::encodeName(shown) == name;
        if ((!all && (byQt || self)) || (name.startsWith('.') && !self) || ::stat(path.constData(), &status) != 0
            || !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
            continue;
        // Each byte stands for one Latin-1 character, so "." and ".." are resolved as Qt resolves them in its listing.
        names.append({ shown, QDir::cleanPath(QString::fromLatin1(path)).toLatin1() });
    }
    closedir(listing);
    // Names shown alike come in the order of their bytes.
    std::ranges::sort(names, {}, &ListedName::onDisk);
    return names;
}

// The parent of the root is the root itself, but a cleaned path keeps the "/.." that climbs above it, and each step up
// from there would add one more.
QByteArray withinRoot(QByteArray path)
{
    while (path.startsWith("/..") && (path.size() == 3 || path[3] == '/'))
        path.remove(0, 3);
    return path.isEmpty() ? "/" : path;
}

QByteArray listingLine(const ListedName& entry)
{
    return "<a href=\"file:" + withinRoot(entry.onDisk).toPercentEncoding("/") + "\">"
        + entry.shown.toHtmlEscaped().toUtf8() + "</a>\n";
}

// Pages are saved and negotiated under names such as "page.html.en" or "page.shtml", which the database does not
// know as HTML.
bool isNamedAsPage(const QString& fileName)
{
    const QStringList components = fileName.toLower().split(u'.');
    return std::any_of(components.begin() + 1, components.end(), [](const QString& component) {
        return component == "htm"_L1 || component == "html"_L1 || component == "shtml"_L1;
    });
}

// A tag, a declaration or a processing instruction first, after blanks and a byte-order mark.
bool beginsWithMarkup(QFile& file)
{
    QByteArray head = file.peek(512);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.size() > 1 && head[0] == '<' && (std::isalpha(uchar(head[1])) || head[1] == '!' || head[1] == '?');
}

// By the name, and by the first bytes where the name does not tell. Every kind of text that is no markup is plain
// text to the browser, which shows it as it is; but a file that is not named as text is a page when its name or
// its first bytes say so, as a saved or a server's page does. The bytes are those of the open file: the path may
// stand for a name that is no UTF-8, or name another file by now.
QString typeOfFile(const QString& path, QFile& file)
{
    const QMimeDatabase database;
    const QString fileName = QFileInfo(path).fileName();
    const QMimeType type = database.mimeTypeForFileNameAndData(fileName, &file);
    const bool isMarkup = type.inherits(u"text/html"_s) || type.inherits(u"application/xml"_s);
    if (!type.inherits(u"text/plain"_s) || isMarkup)
        return type.name();
    const bool isNamedAsText
        = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name() == "text/plain"_L1;
    if (!isNamedAsText && (isNamedAsPage(fileName) || beginsWithMarkup(file)))
        return u"text/html"_s;
    return u"text/plain"_s;
}

} // namespace

File::File()
    : SlaveBase("file")
{
}

void File::get(const VURL& url)
{
    const QString path = url.path();
    const QByteArray name = nameOnDisk(url);
    struct stat status {};
    Error failure = ErrCannotOpenForReading; // A device, a pipe or a socket.
    // To Qt, a path that begins with ":" names a built-in resource. A zero byte would end the name early.
    if (!QFileInfo(path).isNativePath() || name.contains('\0') || ::stat(name.constData(), &status) != 0)
        failure = ErrDoesNotExist;
    else if (S_ISREG(status.st_mode))
        failure = sendFile(name, path);
    else if (S_ISDIR(status.st_mode))
        failure = sendListing(name, path);

    if (failure) {
        error(failure, path);
        return;
    }
    data({});
    finished();
}

Error File::sendFile(const QByteArray& name, const QString& path)
{
    // The name may have been given to a pipe or a device since it was looked at, and opening a pipe that nobody
    // writes to would wait for a writer: it is opened without waiting, and served only if it is still a file.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    const bool isFile = descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
        && ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) == 0;
    QFile file;
    if (!isFile || !file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFile::AutoCloseHandle)) {
        if (descriptor >= 0)
            ::close(descriptor);
        return ErrCannotOpenForReading;
    }
    totalSize(file.size());
    mimeType(typeOfFile(path, file));

    QByteArray block(blockSize, Qt::Uninitialized);
    quint64 processed = 0;
    while (const qint64 count = file.read(block.data(), blockSize)) {
        if (count < 0)
            return ErrCannotRead;
        processed += count;
        processedSize(processed);
        data(QByteArray::fromRawData(block.constData(), count));
    }
    return NoError;
}

Error File::sendListing(const QByteArray& name, const QString& path)
{
    QList<ListedName> names;
    QByteArray directory = name;
    const bool byQt = QFile::encodeName(path) == name;
    if (byQt) {
        const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries)
            names.append({ entry.fileName(), QFile::encodeName(entry.absoluteFilePath()) });
        directory = QFile::encodeName(QDir(path).absolutePath());
    }
    while (directory.size() > 1 && directory.endsWith('/'))
        directory.chop(1);
    const auto byName = [](const ListedName& left, const ListedName& right) {
        return QString::compare(left.shown, right.shown, Qt::CaseInsensitive) < 0;
    };
    for (const ListedName& entry : namesQtLeavesOut(directory, !byQt))
        names.insert(std::upper_bound(names.begin(), names.end(), entry, byName), entry);
    if (names.isEmpty()) // A readable directory has at least "." and "..".
        return ErrCannotEnterDirectory;

    setMetaData(u"charset"_s, u"utf-8"_s);
    totalSize(names.size());
    data("<html><body><pre>");
    quint64 processed = 0;
    for (const ListedName& entry : names) {
        processedSize(++processed);
        data(listingLine(entry));
    }
    data("</pre></body></html>");
    return NoError;
}

} // namespace Nuv
