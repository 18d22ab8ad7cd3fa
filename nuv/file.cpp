#include "nuv/file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cctype>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

constexpr qsizetype blockSize = 32768;

QByteArray listingLine(const QFileInfo& entry)
{
    const QByteArray target = entry.absoluteFilePath().toUtf8().toPercentEncoding("/");
    return "<a href=\"file:" + target + "\">" + entry.fileName().toHtmlEscaped().toUtf8() + "</a>\n";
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
bool beginsWithMarkup(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(512);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.size() > 1 && head[0] == '<' && (std::isalpha(uchar(head[1])) || head[1] == '!' || head[1] == '?');
}

// By the name, and by the first bytes where the name does not tell. Every kind of text that is no markup is plain
// text to the browser, which shows it as it is; but a file that is not named as text is a page when its name or
// its first bytes say so, as a saved or a server's page does.
QString typeOfFile(const QString& path)
{
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path);
    const bool isMarkup = type.inherits(u"text/html"_s) || type.inherits(u"application/xml"_s);
    if (!type.inherits(u"text/plain"_s) || isMarkup)
        return type.name();
    const bool isNamedAsText = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name() == "text/plain"_L1;
    if (!isNamedAsText && (isNamedAsPage(QFileInfo(path).fileName()) || beginsWithMarkup(path)))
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
    const QFileInfo info(path);
    Error failure = ErrCannotOpenForReading; // A device, a pipe or a socket.
    if (!info.exists() || !info.isNativePath()) // To Qt, a path that begins with ":" names a built-in resource.
        failure = ErrDoesNotExist;
    else if (info.isFile())
        failure = sendFile(path);
    else if (info.isDir())
        failure = sendListing(path);

    if (failure) {
        error(failure, path);
        return;
    }
    data({});
    finished();
}

Error File::sendFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return ErrCannotOpenForReading;
    totalSize(file.size());
    mimeType(typeOfFile(path));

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

Error File::sendListing(const QString& path)
{
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries, QDir::Name | QDir::IgnoreCase);
    if (entries.isEmpty()) // A readable directory has at least "." and "..".
        return ErrCannotEnterDirectory;

    setMetaData(u"charset"_s, u"utf-8"_s);
    totalSize(entries.size());
    data("<html><body><pre>");
    quint64 processed = 0;
    for (const QFileInfo& entry : entries) {
        processedSize(++processed);
        data(listingLine(entry));
    }
    data("</pre></body></html>");
    return NoError;
}

} // namespace Nuv
