// The cookie file, and the policy in the application's settings.

#include "cookiejar/vcookiejar.h"

#include "dropin/vconfig.h"
#include "vylcore/vsavefile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr char firstLine[] = "# VYL Cookie File\n";
constexpr int fileMode = 0600;
// Long enough for another browser to save thousands of cookies.
constexpr std::chrono::seconds lockTime(5);
// Of the changes that another browser's save makes this one apply again, the oldest beyond these are forgotten.
constexpr size_t maxChanges = 20000;
// Added to a cookie's version, it tells that the value is written as it is. Older files may put quotes around it.
constexpr qint64 verbatimValueOffset = 100;
// Added to the secure flag, it tells that the cookie is HttpOnly. A reader that knows only the flag takes such a cookie
// for a secure one, which it keeps from plain connections but still sends to the site's secure pages.
constexpr int httpOnlyFlag = 2;
// Stands for a quote within a quoted name. No name can hold an equals sign.
constexpr auto quoteInName = "=22"_L1;

constexpr auto policyGroup = "Cookie Policy"_L1;
constexpr auto globalAdviceKey = "CookieGlobalAdvice"_L1;
constexpr auto domainAdviceKey = "CookieDomainAdvice"_L1;
constexpr auto radioButtonKey = "DefaultRadioButton"_L1;
constexpr auto detailsKey = "ShowCookieDetails"_L1;

// The domain of an item of the advice list, empty where it names none. The domain may be an IPv6 address, and a list
// written by hand may have blanks around its commas and colons, which no domain or advice holds.
QString domainOfAdvice(const QString& item)
{
    const qsizetype colon = item.lastIndexOf(u':');
    return colon > 0 ? item.first(colon).trimmed() : QString();
}

// The C library gives the message in the encoding of the character locale, which need not be UTF-8.
QString systemErrorText(int error)
{
    const char* text = std::strerror(error);
    std::mbstate_t state {};
    const size_t length = std::mbsrtowcs(nullptr, &text, 0, &state);
    if (length == size_t(-1))
        return QString::fromLatin1(text);
    std::wstring wide(length, L'\0');
    std::mbsrtowcs(wide.data(), &text, length, &state);
    return QString::fromWCharArray(wide.data(), qsizetype(length));
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView withoutLeadingBlanks(QStringView text)
{
    return { std::ranges::find_if_not(text, isBlank), text.end() };
}

QStringView withoutTrailingBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Names, values and paths hold bytes, one to a character, but a host or a key is text. It is read as UTF-8 where its
// bytes are that, and is written so that it reads back: as it is where Latin-1 holds it and its bytes are no UTF-8 of
// other characters, and in UTF-8 otherwise.
QString hostOfBytes(const QString& bytes)
{
    return decodeCookieText(bytes);
}

QString hostBytes(const QString& host)
{
    const bool isLatin1 = std::ranges::all_of(host, [](QChar c) { return c.unicode() <= 0xff; });
    return isLatin1 && hostOfBytes(host) == host ? host : QString::fromLatin1(host.toUtf8());
}

QByteArray quotedField(const QString& text)
{
    return '"' + text.toLatin1() + '"';
}

// A host or a name, which is only quoted if it would not read back otherwise.
QByteArray wordField(QString text)
{
    if (std::ranges::none_of(text, isBlank) && !text.startsWith(u'"'))
        return text.toLatin1();
    return quotedField(text.replace(u'"', quoteInName));
}

void writeHeading(FILE* file)
{
    std::fprintf(file, "%s#\n", firstLine);
    std::fprintf(file, "%-20s %-20s %-12s %-9s %-4s %-10s %s %-4s\n", "# Host", "Domain", "Path", "Exp.date", "Prot",
        "Name", "Value", "Secure");
}

void writeCookie(FILE* file, const VHttpCookie& cookie)
{
    std::fprintf(file, "%-20s %-20s %-12s %9lld   %2lld %-10s %s %-4i\n", wordField(hostBytes(cookie.host)).constData(),
        quotedField(cookie.domain).constData(), quotedField(cookie.escapedPath()).constData(), cookie.expireDate,
        cookie.protocolVersion + verbatimValueOffset, wordField(cookie.name).constData(),
        cookie.value.toLatin1().constData(), int(cookie.secure) | (cookie.httpOnly ? httpOnlyFlag : 0));
}

// Cuts the next field, which may be quoted, and the blanks after it off the line.
QString parseField(QStringView& line)
{
    const bool isQuoted = line.startsWith(u'"');
    const auto begin = line.begin() + (isQuoted ? 1 : 0);
    const auto end = isQuoted ? std::find(begin, line.end(), u'"') : std::find_if(begin, line.end(), isBlank);
    const QString field = QStringView(begin, end).toString();
    line = end == line.end() ? QStringView() : withoutLeadingBlanks(QStringView(end + 1, line.end()));
    return field;
}

bool isDecimal(QStringView text)
{
    return !text.isEmpty() && std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The value may be empty or hold blanks, so it is everything up to the line's last field, the flags. A line written by
// hand may leave out the flags: a single field that is no number, as the flags always are, is then the value.
QString parseVerbatimValue(QStringView& line)
{
    line = withoutTrailingBlanks(line);
    const auto lastField = std::find_if(line.rbegin(), line.rend(), isBlank).base();
    if (lastField == line.begin() && !isDecimal(line)) {
        const QString value = line.toString();
        line = {};
        return value;
    }
    const QStringView value(line.begin(), lastField);
    line = QStringView(lastField, line.end());
    return withoutTrailingBlanks(value).toString();
}

// The blanks that an editor puts before a line, or leaves on a line of its own. Blanks before the quoted domain are
// the padding of an empty host, as that of a cookie of a local file.
QStringView withoutIndent(QStringView line)
{
    const QStringView rest = withoutLeadingBlanks(line);
    return rest.isEmpty() || !rest.startsWith(u'"') ? rest : line;
}

// Nothing where the expiry is no number: the line is damaged, not a cookie of the session. A number past the range
// that the jar holds lies as far ahead as any, or with a minus sign as far back.
std::optional<qint64> parseExpiry(const QString& field)
{
    bool isNumber = false;
    const qint64 expiry = field.toLongLong(&isNumber);
    if (isNumber || field.isEmpty())
        return expiry;
    const bool isNegative = field.startsWith(u'-');
    if (isDecimal(isNegative || field.startsWith(u'+') ? QStringView(field).sliced(1) : QStringView(field)))
        return isNegative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return std::nullopt;
}

std::optional<VHttpCookie> parseCookie(QStringView line)
{
    VHttpCookie cookie;
    // Hosts and domains are kept in lower case, which a file written by hand need not use.
    cookie.host = hostOfBytes(parseField(line)).toLower();
    cookie.domain = parseField(line).toLower();
    cookie.path = parseField(line);
    const std::optional<qint64> expiry = parseExpiry(parseField(line));
    if (!expiry)
        return std::nullopt;
    cookie.expireDate = *expiry;
    const qint64 version = parseField(line).toUInt();
    const bool isVerbatim = version >= verbatimValueOffset;
    cookie.protocolVersion
        = int(std::min<qint64>(isVerbatim ? version - verbatimValueOffset : version, std::numeric_limits<int>::max()));
    cookie.name = parseField(line).replace(quoteInName, "\""_L1);
    cookie.value = isVerbatim ? parseVerbatimValue(line) : parseField(line);
    const int flags = parseField(line).toInt();
    cookie.secure = (flags & ~httpOnlyFlag) != 0;
    cookie.httpOnly = (flags & httpOnlyFlag) != 0;
    return cookie;
}

} // namespace

bool VCookieJar::saveCookies(const QString& filename, QString* reason)
{
    // Keeps another browser from saving between the reading and the rename.
    const VFolderLock lock(filename, lockTime);
    // A file that could not be read before may be readable now: its cookies are then kept.
    if (filename == m_fileName && (m_fileDamaged || VFileStamp::of(filename) != m_fileStamp))
        takeInFile(filename);
    if (m_fileDamaged && filename == m_fileName && QFile::exists(filename)) {
        if (!keepDamagedFile(filename, reason))
            return false;
        m_fileDamaged = false; // One copy is enough, even if this save fails.
    }

    VSaveFile saveFile(filename, fileMode);
    FILE* file = saveFile.status() == 0 ? saveFile.fstream() : nullptr;
    if (!file) {
        if (reason)
            *reason = systemErrorText(saveFile.status());
        saveFile.abort();
        return false;
    }

    writeHeading(file);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& key : getDomainList()) {
        QList<VHttpCookie>& cookies = m_cookieDomains[key].cookies;
        cookies.removeIf([now](const VHttpCookie& cookie) { return cookie.isExpired(now); });
        reindex(key);
        if (std::ranges::all_of(cookies, &VHttpCookie::isSessionCookie))
            continue;
        // They are written oldest first, so that loading gives them their order of age again.
        std::fprintf(file, "[%s]\n", hostBytes(key).toLatin1().constData());
        for (const VHttpCookie& cookie : cookies) {
            if (!cookie.isSessionCookie())
                writeCookie(file, cookie);
        }
    }
    if (!saveFile.close()) {
        if (reason)
            *reason = systemErrorText(saveFile.status());
        return false;
    }
    m_fileName = filename;
    m_fileStamp = VFileStamp::of(filename);
    m_fileDamaged = false;
    m_changes.clear();
    m_changeOfCookie.clear();
    return true;
}

std::pair<QList<VHttpCookie>, bool> VCookieJar::readCookieFile(const QString& filename)
{
    QFile file(filename);
    // A file that is there but cannot be opened, as when no descriptor is left, is not an empty jar. What is no file
    // holds no cookies to keep, and a save tells why it cannot replace it; a pipe would hold the opening until a
    // writer came.
    if (!QFileInfo(filename).isFile() || !file.open(QIODevice::ReadOnly))
        return { {}, !QFileInfo(filename).isFile() };
    if (file.readLine() != firstLine)
        return { {}, file.size() == 0 };

    const QByteArray rest = file.readAll();
    // Nor is one whose reading failed half-way, as on a failing disk.
    bool whole = file.error() == QFileDevice::NoError;
    QList<VHttpCookie> cookies;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (QString line : QString::fromLatin1(rest).split(u'\n')) {
        // A line edited on another system may end in a carriage return, which no field holds.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView fields = withoutIndent(line);
        if (fields.isEmpty() || fields.startsWith(u'#') || fields.startsWith(u'['))
            continue;
        const std::optional<VHttpCookie> cookie = parseCookie(fields);
        if (!cookie || !cookie->isWellFormed())
            whole = false;
        // A host that no server can have would cost the square of its length to file, and its cookie is never sent.
        else if (!cookie->isSessionCookie() && !cookie->isExpired(now) && cookie->host.size() <= maxHostLength)
            cookies.append(*cookie);
    }
    return { cookies, whole };
}

void VCookieJar::loadCookies(const QString& filename)
{
    m_fileName = filename;
    m_fileStamp = VFileStamp::of(filename);
    const auto [cookies, whole] = readCookieFile(filename);
    m_fileDamaged = !whole && QFile::exists(filename);
    for (const VHttpCookie& cookie : cookies)
        storeCookie(cookie);
    m_cookiesChanged = false;
}

// The cookies of this session stay: they are in no file. A cookie deleted here that the other browser has since
// replaced by another of the same name stays too.
void VCookieJar::takeInFile(const QString& filename)
{
    m_fileStamp = VFileStamp::of(filename);
    // What is gone, or cannot be read, is no jar that another browser saved. Nor is a damaged file, since a browser
    // replaces the file whole: the cookies here stay, and the save keeps a copy of that file.
    if (const QFileInfo file(filename); !file.isFile() || !file.isReadable())
        return;
    const auto [cookies, whole] = readCookieFile(filename);
    m_fileDamaged = !whole;
    if (m_fileDamaged)
        return;
    for (const QString& key : getDomainList()) {
        m_cookieDomains[key].cookies.removeIf([](const VHttpCookie& cookie) { return !cookie.isSessionCookie(); });
        reindex(key);
    }
    for (const VHttpCookie& cookie : cookies)
        storeCookie(cookie);
    for (const auto& [order, change] : m_changes) {
        if (!change.eaten)
            storeCookie(change.cookie);
        else if (isStored(change.cookie))
            removeCookie(change.cookie);
    }
    for (const QString& key : getDomainList())
        removeListIfUnused(key);
}

bool VCookieJar::isStored(const VHttpCookie& cookie) const
{
    return std::ranges::any_of(m_cookieDomains.value(stripDomain(cookie)).cookies, [&](const VHttpCookie& stored) {
        return stored.name == cookie.name && stored.host == cookie.host && stored.domain == cookie.domain
            && stored.path == cookie.path && stored.value == cookie.value && stored.expireDate == cookie.expireDate;
    });
}

bool VCookieJar::keepDamagedFile(const QString& filename, QString* reason)
{
    m_damagedCopy = keepDamagedCopy(filename, reason);
    return !m_damagedCopy.isNull();
}

void VCookieJar::recordChange(const VHttpCookie& cookie, bool eaten)
{
    QString identity = cookie.host + u'\0' + cookie.domain + u'\0' + cookie.escapedPath() + u'\0' + cookie.name;
    if (const auto earlier = m_changeOfCookie.constFind(identity); earlier != m_changeOfCookie.cend())
        m_changes.erase(*earlier);
    m_changeOfCookie.insert(identity, m_changeCount);
    m_changes.emplace(m_changeCount++, Change { cookie, std::move(identity), eaten });
    // Pages that make and delete cookies without end, while the file cannot be saved, must not fill the memory.
    if (m_changes.size() > maxChanges) {
        m_changeOfCookie.remove(m_changes.begin()->second.identity);
        m_changes.erase(m_changes.begin());
    }
}

// Another browser on the same home may have stored decisions of its own since this one read the policy. The first
// sync takes them in, and only what was decided here goes over them.
void VCookieJar::saveConfig(VConfig* config)
{
    if (!m_configChanged)
        return;

    const VConfigGroupSaver saver(config, {});
    config->sync();
    config->writeEntry(radioButtonKey, m_defaultRadioButton);
    config->writeEntry(detailsKey, m_showCookieDetails);
    config->setGroup(policyGroup);
    if (m_globalAdviceDecided || !config->hasKey(globalAdviceKey))
        config->writeEntry(globalAdviceKey, adviceToStr(m_globalAdvice));

    QStringList items;
    QSet<QString> written;
    const auto decided = [this](const QString& key) { return key + u':' + adviceToStr(getDomainAdvice(key)); };
    for (const QString& item : config->readListEntry(domainAdviceKey)) {
        const QString key = domainOfAdvice(item);
        if (!m_adviceDecided.contains(key))
            items.append(item);
        else if (getDomainAdvice(key) != VCookieDunno)
            items.append(decided(key));
        written.insert(key);
    }
    for (const QString& key : getDomainList()) {
        if (m_adviceDecided.contains(key) && !written.contains(key) && getDomainAdvice(key) != VCookieDunno)
            items.append(decided(key));
    }
    config->writeEntry(domainAdviceKey, items);
    if (config->sync()) {
        m_adviceDecided.clear();
        m_globalAdviceDecided = false;
    }
}

void VCookieJar::loadConfig(VConfig* config, bool reparse)
{
    if (reparse)
        config->reparseConfiguration();

    const VConfigGroupSaver saver(config, {});
    m_defaultRadioButton = config->readNumEntry(radioButtonKey);
    m_showCookieDetails = config->readBoolEntry(detailsKey);
    config->setGroup(policyGroup);
    m_globalAdvice = strToAdvice(config->readEntry(globalAdviceKey, adviceToStr(VCookieAsk)));

    for (const QString& key : getDomainList())
        setDomainAdvice(key, VCookieDunno);
    for (const QString& item : config->readListEntry(domainAdviceKey)) {
        if (const QString key = domainOfAdvice(item); !key.isEmpty())
            setDomainAdvice(key, strToAdvice(item.sliced(item.lastIndexOf(u':') + 1).trimmed()));
    }
    m_adviceDecided.clear(); // What was read is no decision of this browser's.
    m_globalAdviceDecided = false;
}
