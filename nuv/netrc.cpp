/*
 * Reads netrc-style files into a table of logins keyed by type, and picks from it the entry that
 * suits a URL. lookup() fills the table through readFile() and parse() while it is empty; once it
 * holds entries, the files are not read again. Within a line the helpers share one view, which
 * each value found shortens from the front, so keywords are recognised only in the order in which
 * takeEntry() asks for them.
 */
#include "nuv/netrc.h"

#include "vylcore/vstandarddirs.h"
#include "vylcore/vurl.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

constexpr qint64 lineBufferSize = 4096;
constexpr auto defaultMachine = "default"_L1;
constexpr auto presetMachine = "preset"_L1;

// Accepts nothing but a regular file of mode 0600 that belongs to the effective user: 0640 is
// refused, and so is 0400. A file that cannot be examined counts as not private, and readFile()
// passes over it silently.
bool isPrivateFile(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && status.st_mode == (S_IFREG | S_IRUSR | S_IWUSR)
        && status.st_uid == ::geteuid();
}

QStringView skipBlanks(QStringView text)
{
    while (text.startsWith(u' ') || text.startsWith(u'\t'))
        text = text.sliced(1);
    return text;
}

QStringView firstWord(QStringView text)
{
    qsizetype length = 0;
    while (length < text.size() && !QStringView(u" \t\r\n").contains(text[length]))
        ++length;
    return text.first(length);
}

// The word after the keyword's first occurrence. If there is one, `rest` moves past it.
QString takeValue(QStringView& rest, QLatin1StringView keyword)
{
    const qsizetype position = rest.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (position == -1)
        return {};
    const QStringView tail = skipBlanks(rest.sliced(position + keyword.size()));
    const QStringView value = firstWord(tail);
    // Without a value the view stays as it was, so the keywords asked for next can still be found.
    if (value.isEmpty())
        return {};
    rest = tail.sliced(value.size());
    return value.toString();
}

QString takeMachine(QStringView& rest)
{
    if (const QString host = takeValue(rest, "machine"_L1); !host.isEmpty())
        return host;
    for (const QLatin1StringView word : { defaultMachine, presetMachine }) {
        if (rest.startsWith(word, Qt::CaseInsensitive)) {
            rest = rest.sliced(word.size());
            // The constant's own spelling is returned, so "DEFAULT" in a file still passes the
            // case-sensitive comparison in lookup().
            return word;
        }
    }
    return {};
}

NetRC::AutoLogin takeEntry(QStringView& rest)
{
    NetRC::AutoLogin entry;
    entry.machine = takeMachine(rest);
    entry.login = takeValue(rest, "login"_L1);
    entry.password = takeValue(rest, "password"_L1);
    if (entry.password.isEmpty())
        entry.password = takeValue(rest, "account"_L1);
    entry.type = takeValue(rest, "type"_L1);
    // "machine h login u password p" becomes an entry of type "ftp"; an http URL finds it only if
    // the line also says "type http".
    if (entry.type.isEmpty() && !entry.machine.isEmpty())
        entry.type = u"ftp"_s;
    return entry;
}

} // namespace

NetRC* NetRC::self()
{
    static NetRC netrc;
    return &netrc;
}

bool NetRC::lookup(const VURL& url, AutoLogin& login, bool useRealNetrc, const QString& type, int mode)
{
    if (!url.isValid())
        return false;
    if (m_logins.isEmpty()) {
        readFile(locateLocal("config", u"nuvnetrc"_s));
        if (useRealNetrc)
            readFile(QDir::home().filePath(u".netrc"_s));
    }

    const QList<AutoLogin> entries = m_logins.value(type.isEmpty() ? url.protocol() : type);
    // A copy, because the loop overwrites `login`: the user name of a default entry would
    // otherwise restrict the search for the exact one.
    const QString wantedUser = login.login;
    for (const AutoLogin& entry : entries) {
        if (!wantedUser.isEmpty() && entry.login != wantedUser)
            continue;
        // Such a match is provisional. The loop goes on, and a later exact match replaces it and
        // ends the search.
        if (((mode & DefaultMatch) && entry.machine == defaultMachine)
            || ((mode & PresetMatch) && entry.machine == presetMachine)) {
            login = entry;
        } else if ((mode & ExactMatch) && entry.machine == url.host()) {
            login = entry;
            break;
        }
    }
    return !entries.isEmpty();
}

void NetRC::readFile(const QString& path)
{
    QFile file(path);
    if (isPrivateFile(path) && file.open(QIODevice::ReadOnly))
        parse(file);
}

void NetRC::parse(QIODevice& file)
{
    QString macro; // While not empty, lines belong to this macro of the latest entry.
    QString latestType;
    for (QByteArray bytes; !(bytes = file.readLine(lineBufferSize)).isEmpty();) {
        const QString text = QString::fromLocal8Bit(bytes);
        QStringView line = skipBlanks(text);
        if (line.startsWith(u'#'))
            continue;
        if (firstWord(line).isEmpty()) {
            // A blank line ends the macro, while a comment line inside it is merely skipped.
            macro.clear();
        } else if (macro.isEmpty()) {
            const AutoLogin entry = takeEntry(line);
            macro = takeValue(line, "macdef"_L1);
            latestType = entry.type;
            // The entry is stored before any line of its macro is read, so last() below is this
            // entry.
            m_logins[latestType].append(entry);
        } else if (!line.trimmed().isEmpty()) {
            m_logins[latestType].last().macdef[macro].append(line.trimmed().toString());
        }
    }
}

} // namespace Nuv
