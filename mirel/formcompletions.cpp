#include "mirel/formcompletions.h"

#include "vylcore/vstandarddirs.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mirel {
namespace {

bool containsAny(const QString& text, QStringView characters)
{
    return std::ranges::any_of(characters, [&](QChar character) { return text.contains(character); });
}

// Saving keeps the mode of an existing file.
void createPrivateFile(const QString& path)
{
    QFile(path).open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner);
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

QStringList FormCompletions::items(const QString& name) const
{
    return m_config.readListEntry(name);
}

void FormCompletions::add(const QString& name, const QString& value, int maxItems)
{
    if (name.isEmpty() || value.isEmpty() || containsAny(name, u"\r\n=[") || containsAny(value, u"\r\n,"))
        return;
    QStringList values = items(name);
    if (!values.contains(value))
        values.prepend(value);
    createPrivateFile(m_path);
    m_config.writeEntry(name, values.mid(0, std::max(maxItems, 0)));
}

} // namespace mirel
