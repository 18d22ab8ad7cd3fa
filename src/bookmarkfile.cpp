#include "src/bookmarkfile.h"

#include "vylcore/vstandarddirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Long enough for another browser to save thousands of bookmarks.
constexpr std::chrono::seconds lockTime(5);

// Nothing for a file that cannot be opened, or whose reading fails, as on a failing disk. Nor for what is no file: a
// pipe would hold the opening until a writer came.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// An item of a folder, known by what is written of it and by how many items before it are written alike.
using ItemKey = std::pair<QString, int>;

struct Item {
    ItemKey key;
    XMLElement* element;
};

// What is written of an item, less the empty address that the menus and the editor give each bookmark and separator
// without one when they list it, since that is no change of the item.
QString writtenForm(const XMLElement& item)
{
    const std::unique_ptr<XMLElement> copy = item.clone();
    for (XMLElement* element = copy.get(); element;) {
        if ((element->tagName() == u"bookmark" || element->tagName() == u"separator")
            && element->attributes().value(u"href"_s, u"-"_s).isEmpty())
            element->attributes().remove(u"href"_s);
        if (element->firstChild()) {
            element = element->firstChild();
            continue;
        }
        while (element != copy.get() && !element->nextChild())
            element = element->parent();
        element = element == copy.get() ? nullptr : element->nextChild();
    }
    QString text;
    QTextStream stream(&text);
    copy->save(stream, 1);
    stream.flush();
    return text;
}

std::vector<Item> itemsOf(const XMLElement& folder)
{
    std::vector<Item> items;
    QHash<QString, int> written;
    for (XMLElement* child = folder.firstChild(); child; child = child->nextChild()) {
        QString text = writtenForm(*child);
        const int earlier = written[text]++;
        items.push_back({ { std::move(text), earlier }, child });
    }
    return items;
}

// Of a sequence of numbers, which belong to a longest rising subsequence.
std::vector<bool> longestRise(const std::vector<qsizetype>& numbers)
{
    std::vector<qsizetype> tails; // Indexes of the numbers that end the rises of each length.
    std::vector<qsizetype> previous(numbers.size(), -1);
    for (qsizetype i = 0; i < qsizetype(numbers.size()); ++i) {
        const auto tail = std::ranges::lower_bound(tails, numbers[i], {}, [&](qsizetype j) { return numbers[j]; });
        if (tail != tails.begin())
            previous[i] = *(tail - 1);
        if (tail == tails.end())
            tails.push_back(i);
        else
            *tail = i;
    }
    std::vector<bool> inRise(numbers.size(), false);
    for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        inRise[i] = true;
    return inRise;
}

// Applies to `theirs` what was added, removed, edited and moved in `mine` since `base`. An edited item counts as
// removed and added where it stands. Items of `theirs` that `mine` has not touched keep their places.
void applyChanges(const XMLElement& base, const XMLElement& mine, XMLElement& theirs)
{
    QHash<ItemKey, qsizetype> inBase;
    for (const Item& item : itemsOf(base))
        inBase.insert(item.key, inBase.size());
    QHash<ItemKey, XMLElement*> inTheirs;
    for (const Item& item : itemsOf(theirs))
        inTheirs.insert(item.key, item.element);

    const std::vector<Item> mineItems = itemsOf(mine);
    std::vector<qsizetype> kept; // Of mine, the items that were there before, by their place before.
    for (const Item& item : mineItems) {
        if (const auto found = inBase.constFind(item.key); found != inBase.cend())
            kept.push_back(*found);
    }
    const std::vector<bool> stayed = longestRise(kept);

    // Their items that mine has removed or moved go, and mine's items stand where they are in mine.
    QSet<ItemKey> stays;
    std::vector<const Item*> placed; // In mine's order.
    qsizetype keptIndex = 0;
    for (const Item& item : mineItems) {
        if (inBase.contains(item.key)) {
            inBase.remove(item.key);
            if (stayed[keptIndex++]) {
                stays.insert(item.key);
                continue;
            }
            if (!inTheirs.contains(item.key))
                continue; // Moved here, removed there.
        }
        placed.push_back(&item);
    }
    for (const ItemKey& removed : inBase.keys()) {
        if (XMLElement* element = inTheirs.value(removed))
            theirs.removeChild(element);
    }
    for (const Item* item : placed) {
        if (XMLElement* element = inTheirs.value(item->key))
            theirs.removeChild(element);
    }

    // Each goes after the nearest item before it in mine that stays; those after the last one go to the end.
    const auto isAnchor = [&](const Item& item) { return stays.contains(item.key) && inTheirs.contains(item.key); };
    qsizetype lastAnchor = qsizetype(mineItems.size()) - 1;
    while (lastAnchor >= 0 && !isAnchor(mineItems[lastAnchor]))
        --lastAnchor;
    XMLElement* anchor = nullptr;
    auto next = placed.begin();
    for (qsizetype i = 0; i < qsizetype(mineItems.size()); ++i) {
        const Item& item = mineItems[i];
        if (next == placed.end() || &item != *next) {
            if (isAnchor(item))
                anchor = inTheirs.value(item.key);
            continue;
        }
        XMLElement* copy = item.element->clone().release();
        if (i > lastAnchor || !theirs.firstChild())
            theirs.appendChild(copy);
        else if (anchor)
            theirs.insertAfter(copy, anchor);
        else
            theirs.insertBefore(copy, theirs.firstChild());
        anchor = copy;
        ++next;
    }
}

} // namespace

BookmarkFile::BookmarkFile(const QString& path)
    : m_path(path)
    , m_hadFolder(QFileInfo(path).dir().exists())
    , m_stamp(VFileStamp::of(path))
{
    const std::optional<QByteArray> bytes = readFile(path);
    Contents contents = parse(bytes);
    m_root = std::move(contents.root);
    m_saved = bytes.value_or(QByteArray());
    m_damaged = contents.damaged || (!bytes && QFileInfo(path).isFile());
}

BookmarkFile::Contents BookmarkFile::parse(const std::optional<QByteArray>& bytes)
{
    Contents contents;
    if (bytes) {
        contents.root = XMLElement::parse(*bytes, &contents.damaged);
        contents.root->setTagName(u"!DOCTYPE BOOKMARKS "_s);
    } else {
        contents.root = std::make_unique<XMLElement>(u"!DOCTYPE BOOKMARKS"_s);
    }
    XMLElement* root = contents.root.get();
    if (XMLElement* top = root->firstChild(); top && top->tagName() != u"xbel") {
        root->removeChild(top);
        contents.damaged = true;
    }
    if (!root->firstChild())
        root->appendChild(new XMLElement(u"xbel"_s));
    return contents;
}

bool BookmarkFile::reload()
{
    const VFileStamp stamp = VFileStamp::of(m_path);
    if (stamp == m_stamp)
        return false;
    m_stamp = stamp;
    // What is gone, or cannot be read, is no list of bookmarks that another browser saved. Nor is a damaged file,
    // since a browser replaces the file whole: the bookmarks here stay, and a save keeps a copy of that file.
    if (const QFileInfo file(m_path); !file.isFile() || !file.isReadable())
        return false;
    std::optional<QByteArray> bytes = readFile(m_path);
    Contents theirs = parse(bytes);
    m_damaged = theirs.damaged;
    if (m_damaged)
        return false;
    applyChanges(*parse(m_saved).root->firstChild(), *m_root->firstChild(), *theirs.root->firstChild());
    m_root = std::move(theirs.root);
    m_saved = std::move(bytes).value_or(QByteArray());
    return true;
}

bool BookmarkFile::save()
{
    // The user may have cleared the folder away since it was made at start.
    if (m_hadFolder)
        VStandardDirs::makeDir(QFileInfo(m_path).path(), S_IRWXU);
    // Keeps another browser from saving between the reload and the rename.
    const VFolderLock lock(m_path, lockTime);
    reload();
    if (m_damaged && !keepDamagedFile())
        return false;
    m_damaged = false;

    QByteArray bytes;
    QTextStream stream(&bytes);
    m_root->save(stream);
    stream.flush();
    // A bookmarked address can hold a password.
    QSaveFile file(m_path);
    // QSaveFile::commit() does not know of a failed flush, and would put a truncated file in place.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(bytes) != bytes.size()
        || !file.flush() || !file.commit())
        return false;
    m_saved = std::move(bytes);
    m_stamp = VFileStamp::of(m_path);
    return true;
}

bool BookmarkFile::keepDamagedFile()
{
    if (!QFile::exists(m_path))
        return true;
    m_damagedCopy = keepDamagedCopy(m_path);
    return !m_damagedCopy.isNull();
}
