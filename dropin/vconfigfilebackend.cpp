#include "dropin/vconfigfilebackend.h"

#include "dropin/vdebug.h"
#include "dropin/vfilenotices.h"
#include "dropin/vglobal.h"
#include "vylcore/vsharedfile.h"
#include "vylcore/vstandarddirs.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr auto defaultGroup = "<default>"_L1;
// Long enough for another browser to save its settings.
constexpr std::chrono::seconds lockTime(5);
constexpr QByteArrayView byteOrderMark = "\xef\xbb\xbf";
// Settings can hold passwords, such as a proxy's.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QString::fromUtf8() would drop a leading U+FEFF, and so turn a key that goes on with "[" into a group header.
QString decodeLine(const QByteArray& line)
{
    using Flag = QStringDecoder::Flag;
    return QStringDecoder(QStringDecoder::Utf8, Flag::Stateless | Flag::ConvertInitialBom).decode(line.trimmed());
}

// Bytes that no text editor writes: a NUL, as in UTF-16, or a sequence that is no UTF-8.
bool isDamaged(const QByteArray& contents)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(contents);
    return contents.contains('\0') || decoder.hasError();
}

// A NUL counts too: a line holding one is passed over when read, and the file taken for damaged when next saved.
bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

bool isStorableGroup(const QString& name)
{
    return !hasLineBreak(name) && !name.contains(u']');
}

// What QByteArray::trimmed() cuts from the ends of a line as it is read.
bool isLineBlank(char character)
{
    return character == ' ' || (character >= '\t' && character <= '\r');
}

bool isStorableKey(const QString& key)
{
    // A key that began with a blank would be read back without it, as another key, or as a comment or header.
    const QByteArray bytes = key.toUtf8();
    const bool leadingBlank = !bytes.isEmpty() && isLineBlank(bytes.front());
    return !hasLineBreak(key) && !key.contains(u'=') && !leadingBlank && !bytes.startsWith('#')
        && !bytes.startsWith('[');
}

} // namespace

VConfigFileBackend::VConfigFileBackend(const QString& fileName)
    : m_fileName(fileName)
{
}

void VConfigFileBackend::load()
{
    readCopies();
    m_group = defaultGroup;
    m_changes.clear();
}

void VConfigFileBackend::readCopies()
{
    // Before anything is cleared: the search may consult this very store for its "Directories".
    QStringList paths = copies();
    m_groups.clear();
    m_unreadCopies.clear();
    m_stamps.clear();

    std::reverse(paths.begin(), paths.end()); // The user's copy is read last, and wins.
    for (const QString& path : paths) {
        // Taken before the reading, so that a save in between is taken in by the next save.
        m_stamps.insert(path, VFileStamp::of(path));
        // What is no file holds no settings; a pipe would hold the opening until a writer came.
        if (!QFileInfo(path).isFile())
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            merge(file.readAll());
            if (file.error() == QFileDevice::NoError)
                continue;
        }
        // As when no descriptor is left, or the disk fails: the file still holds what this store lacks.
        m_unreadCopies.insert(path, file.errorString());
    }
}

// What another program saved was never here, and would be lost by writing this store over it.
void VConfigFileBackend::takeInFile()
{
    const QString group = m_group;
    QMap<QString, EntryMap> held = m_groups;
    readCopies();
    const QFileInfo user(savePath());
    const auto unreadable = [&](const QString& copy) { return QFileInfo(copy) == user; };
    if (std::ranges::any_of(m_unreadCopies.keys(), unreadable)) {
        m_groups = std::move(held); // It is not saved over, and the settings in use stay as they were.
    } else {
        for (const Change& change : m_changes) {
            if (change.key)
                m_groups[change.group].insert(*change.key, change.value);
            else
                m_groups.remove(change.group);
        }
    }
    m_group = group;
    if (!m_group.isNull())
        m_groups[m_group];
}

QString VConfigFileBackend::savePath() const
{
    if (m_fileName.startsWith(u'/'))
        return m_fileName;
    return VGlobal::dirs()->saveLocation("config") + m_fileName;
}

QStringList VConfigFileBackend::copies() const
{
    if (m_fileName.isEmpty())
        return {};
    return VGlobal::dirs()->findAllResources("config", m_fileName);
}

void VConfigFileBackend::merge(const QByteArray& contents)
{
    QString group = defaultGroup;
    const qsizetype start = contents.startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    for (const QByteArray& rawLine : contents.mid(start).split('\n')) {
        const QString line = decodeLine(rawLine);
        // A NUL is in no text, and would make the file that a save writes no text either.
        if (line.startsWith(u'#') || line.contains(QChar(0)))
            continue;
        if (line.startsWith(u'[')) {
            if (const qsizetype end = line.indexOf(u']'); end != -1) {
                group = line.sliced(1, end - 1);
                m_groups[group];
            }
        } else if (const qsizetype equals = line.indexOf(u'='); equals != -1) {
            m_groups[group].insert(line.first(equals), line.sliced(equals + 1));
        }
    }
}

bool VConfigFileBackend::save()
{
    if (m_fileName.isEmpty())
        return true;
    // Judged as it is now: another store may have written it since this one read it.
    const QString path = savePath();
    const VFolderLock lock(path, lockTime); // Keeps another program from saving between the reading and the rename.
    if (VFileStamp::of(path) != m_stamps.value(path))
        takeInFile();
    for (const auto& [copy, error] : m_unreadCopies.asKeyValueRange()) {
        // A copy that is gone holds nothing more, and would be taken for any other missing file.
        if (const QFileInfo unread(copy); unread.exists() && unread == QFileInfo(path)) {
            m_saveError = error;
            vdWarning() << "not saving " << path << ", which could not be read: " << error << "\n";
            return false;
        }
    }
    if (QFile old(path);
        QFileInfo(path).isFile() && old.open(QIODevice::ReadOnly) && isDamaged(old.readAll()) && !keepDamagedFile(path))
        return false;

    QSaveFile file(path);
    const QByteArray bytes = serialize();
    // A full disk makes the write fall short without an error, and QSaveFile::commit() overlooks a failure of its
    // own flush: either would put a truncated file in place.
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(ownerOnly) && file.write(bytes) == bytes.size()
        && file.flush() && file.commit()) {
        m_saveError.clear();
        m_stamps.insert(path, VFileStamp::of(path));
        m_changes.clear();
        return true;
    }
    m_saveError = file.errorString();
    vdWarning() << "could not save " << file.fileName() << ": " << m_saveError << "\n";
    return false;
}

bool VConfigFileBackend::keepDamagedFile(const QString& path)
{
    // A save that fails after the copy, and every save after it, would keep another, and tell of it again.
    static QHash<QString, VFileStamp> copied;
    const VFileStamp stamp = VFileStamp::of(path);
    if (copied.value(path) == stamp)
        return true;
    const QString copy = keepDamagedCopy(path, &m_saveError);
    if (copy.isNull()) {
        vdWarning() << "could not keep a copy of " << path << ": " << m_saveError << "\n";
        return false;
    }
    copied.insert(path, stamp);
    VFileNotices::tellDamaged(path, copy);
    return true;
}

QByteArray VConfigFileBackend::serialize() const
{
    QString text;
    for (const auto& [name, entries] : m_groups.asKeyValueRange()) {
        if (entries.isEmpty())
            continue;
        text += u'[' + name + u"]\n"_s;
        for (const auto& [key, value] : entries.asKeyValueRange())
            text += key + u'=' + value + u'\n';
    }
    return text.toUtf8();
}

void VConfigFileBackend::setGroup(const QString& name)
{
    m_group = name.isEmpty() ? QString(defaultGroup) : name;
    m_groups[m_group];
}

std::optional<QString> VConfigFileBackend::lookup(const QString& key) const
{
    const auto group = m_groups.constFind(m_group);
    if (m_group.isNull() || group == m_groups.cend())
        return std::nullopt;
    const auto entry = group->constFind(key);
    if (entry == group->cend())
        return std::nullopt;
    return *entry;
}

void VConfigFileBackend::put(const QString& key, const QString& value)
{
    if (m_group.isNull())
        vdDebug() << "writeEntry without previous setGroup!\n";
    else if (isStorableGroup(m_group) && isStorableKey(key) && !hasLineBreak(value)) {
        EntryMap& entries = m_groups[m_group];
        // Rewriting what is stored changes nothing that another program may have changed since.
        if (const auto entry = entries.constFind(key); entry != entries.cend() && *entry == value)
            return;
        entries.insert(key, value);
        m_changes.push_back({ m_group, key, value });
    }
}

void VConfigFileBackend::deleteGroup(const QString& name)
{
    if (m_groups.remove(name) != 0)
        m_changes.push_back({ name, std::nullopt, {} });
    if (name == m_group)
        m_group = QString();
}
