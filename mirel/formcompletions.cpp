#include "mirel/formcompletions.h"

#include "dropin/vfilenotices.h"
#include "dropin/vlocale.h"
#include "vylcore/vsharedfile.h"
#include "vylcore/vstandarddirs.h"

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace mirel {
namespace {

// Long enough for another browser to save thousands of completions.
constexpr std::chrono::seconds lockTime(5);

bool containsAny(const QString& text, QStringView characters)
{
    return std::ranges::any_of(characters, [&](QChar character) { return text.contains(character); });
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
    , m_config(path, false, false)
{
}

FormCompletions::~FormCompletions()
{
    if (m_added.empty())
        return;
    // Another browser of the same user may have saved its own since the file was read, or be saving them now, as
    // when both quit at once.
    const VFolderLock lock(m_path, lockTime);
    m_config.reparseConfiguration();
    for (const Addition& addition : m_added)
        store(addition);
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
    if (name.isEmpty() || value.isEmpty() || containsAny(name, u"\r\n=[") || containsAny(value, u"\r\n,"))
        return;
    const Addition addition { name, value, maxItems };
    store(addition);
    if (!items(name).contains(value) || std::ranges::any_of(m_added, [&](const Addition& earlier) {
            return earlier.name == name && earlier.value == value;
        }))
        return;
    m_added.push_back(addition);
    // Only the newest values of a field can make it into the file, so the older ones need not wait for the save: a
    // field that takes a new value at every submission must not hold on to all of them while the browser runs.
    const auto sameName = [&](const Addition& earlier) { return earlier.name == name; };
    if (std::ranges::count_if(m_added, sameName) > std::max(maxItems, 0))
        m_added.erase(std::ranges::find_if(m_added, sameName));
}

size_t FormCompletions::unsavedCount() const
{
    return m_added.size();
}

void FormCompletions::store(const Addition& addition)
{
    QStringList values = items(addition.name);
    if (!values.contains(addition.value))
        values.prepend(addition.value);
    m_config.writeEntry(addition.name, values.mid(0, std::max(addition.maxItems, 0)));
}

} // namespace mirel
