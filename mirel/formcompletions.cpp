#include "mirel/formcompletions.h"

#include "dropin/vfilenotices.h"
#include "dropin/vlocale.h"
#include "vylcore/vsharedfile.h"
#include "vylcore/vstandarddirs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace mirel {
namespace {

// Long enough for another browser to save thousands of completions.
constexpr std::chrono::seconds lockTime(5);

bool containsAny(const QString& text, QStringView characters)
{
    return std::ranges::any_of(characters, [&](QChar character) { return text.contains(character); });
}

// The blanks that are cut from the ends of the file's lines as they are read.
bool isLineBlank(QChar character)
{
    return character == u' ' || (character >= u'\t' && character <= u'\r');
}

// What only a script can put in a text: a half of a surrogate pair, which is saved as a question mark, or a NUL, which
// the file holds nowhere.
bool isFileText(const QString& text)
{
    return text.isValidUtf16() && !text.contains(QChar(0));
}

// A name is read back as another, or as a comment or a group's header, when it begins so.
bool isStorableName(const QString& name)
{
    return !name.isEmpty() && isFileText(name) && !containsAny(name, u"\r\n=") && !isLineBlank(name.front())
        && !name.startsWith(u'#') && !name.startsWith(u'[');
}

// A comma would part the value in two, and a blank at its end is lost when it comes last on its line.
bool isStorableValue(const QString& value)
{
    return !value.isEmpty() && isFileText(value) && !containsAny(value, u"\r\n,") && !isLineBlank(value.back());
}

} // namespace

std::shared_ptr<FormCompletions> FormCompletions::shared()
{
    static std::weak_ptr<FormCompletions> current;
    std::shared_ptr<FormCompletions> store = current.lock();
    if (!store)
        current = store = std::make_shared<FormCompletions>(locateLocal("data", u"mirel/formcompletions"_s));
    return store;
}

FormCompletions::FormCompletions(const QString& path)
    : m_path(path)
    , m_hadFolder(QFileInfo(path).dir().exists())
    , m_config(path, false, false)
{
}

FormCompletions::~FormCompletions()
{
    if (m_changed.empty())
        return;
    std::map<QString, QStringList> mine;
    for (const auto& [name, change] : m_changed)
        mine[name] = items(name);
    // The user may have cleared the folder away since it was made for the store.
    if (m_hadFolder)
        VStandardDirs::makeDir(QFileInfo(m_path).path(), S_IRWXU);
    // Another browser of the same user may have saved its own since the file was read, or be saving them now, as
    // when both quit at once.
    const VFolderLock lock(m_path, lockTime);
    m_config.reparseConfiguration();
    for (const auto& [name, change] : m_changed) {
        // What the other browser added is newer than what the file held when this one read it, and older than what
        // was typed here.
        QStringList values = mine[name];
        const QStringList& typed = change.typed;
        const auto lastTyped = std::ranges::find_if(
            values.rbegin(), values.rend(), [&](const QString& value) { return typed.contains(value); });
        qsizetype at = values.rend() - lastTyped;
        for (const QString& value : items(name)) {
            if (!change.read.contains(value) && !values.contains(value))
                values.insert(at++, value);
        }
        m_config.writeEntry(name, values.mid(0, std::max(change.maxItems, 0)));
    }
    if (m_config.sync()) {
        VFileNotices::tellSaved(m_path);
        return;
    }
    VFileNotices::tellNotSaved(
        i18n("Could not save the form completions to\n%1").arg(m_path), m_path, m_config.saveError());
    m_config.markClean();
}

QStringList FormCompletions::items(const QString& name) const
{
    return m_config.readListEntry(name);
}

void FormCompletions::add(const QString& name, const QString& value, int maxItems)
{
    if (!isStorableName(name) || !isStorableValue(value))
        return;
    QStringList values = items(name);
    Change& change = m_changed.try_emplace(name, Change { values, {}, maxItems }).first->second;
    change.maxItems = maxItems;
    if (!values.contains(value))
        values.prepend(value);
    values = values.mid(0, std::max(maxItems, 0));
    m_config.writeEntry(name, values);
    if (!change.typed.contains(value))
        change.typed.append(value);
    change.typed.removeIf([&](const QString& typed) { return !values.contains(typed); });
}

size_t FormCompletions::heldCount() const
{
    size_t count = 0;
    for (const auto& [name, change] : m_changed)
        count += size_t(change.read.size() + change.typed.size());
    return count;
}

} // namespace mirel
