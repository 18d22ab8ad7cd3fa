/*
 * Reads and edits bookmarks through handles on XML elements, and turns folders into menus. A title
 * is the text of a child element, an address is an attribute, and a walk over a folder steps past
 * children that are not items. A menu keeps a pending folder and first item until it is about to
 * show; filling it makes submenus that are pending in their turn. Chosen addresses travel up
 * through the submenus' signals to the outermost menu.
 */
#include "src/bookmarks.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "src/xmltree.h"
#include "vylcore/vurl.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxMenuTitleLength = 32;

// The root "xbel" is left out, though isFolder() accepts it, and so are children such as "title",
// which the walks must step over.
bool isItem(const XMLElement* element)
{
    const QString tag = element->tagName();
    return tag == u"folder" || tag == u"bookmark" || tag == u"separator";
}

} // namespace

QString escapedForMenu(QString text)
{
    // A menu takes a tab for the start of the shortcut's column, U+009C for the start of a shorter text to show in
    // its place, and line and paragraph separators for breaks; none of them is to shape an entry.
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    // Doubled so that the menu shows the character instead of taking the next letter as a
    // shortcut: "A&B" becomes "A&&B".
    return text.replace(u'&', u"&&"_s);
}

bool Bookmark::isFolder() const
{
    return m_element && (m_element->tagName() == u"xbel" || m_element->tagName() == u"folder");
}

bool Bookmark::isSeparator() const
{
    return m_element && m_element->tagName() == u"separator";
}

QString Bookmark::title() const
{
    if (isSeparator())
        return u"-"_s;
    const XMLElement* title = m_element ? m_element->namedItem(u"title"_s) : nullptr;
    return title && title->firstChild() ? title->firstChild()->value() : QString();
}

void Bookmark::setTitle(const QString& title) const
{
    if (isNull() || isSeparator() || isFolder())
        return;
    // The element and its text child are made where they are missing, since title() reads the
    // value of that first child.
    XMLElement* element = m_element->namedItem(u"title"_s);
    if (!element)
        element = m_element->appendChild(new XMLElement(u"title"_s));
    if (!element->firstChild())
        element->appendChild(new XMLElement);
    element->firstChild()->setValue(title);
}

QString Bookmark::menuTitle() const
{
    const QString text = title();
    // Length is measured and cut before escaping, so that a doubled "&" neither counts twice nor
    // is split. Of 40 characters the first 32 stay, followed by the dots; 31 if the 32nd is the
    // first half of a pair.
    if (text.size() <= maxMenuTitleLength)
        return escapedForMenu(text);
    // A cut between the two halves of a character would leave neither of them to show.
    const bool splits = text.at(maxMenuTitleLength - 1).isHighSurrogate();
    return escapedForMenu(text.first(splits ? maxMenuTitleLength - 1 : maxMenuTitleLength) + u"..."_s);
}

QString Bookmark::url() const
{
    return m_element ? m_element->attributes()[u"href"_s] : QString();
}

namespace {

// Where an address that names a host spells its user and password: up to the first "@" of its authority.
std::pair<qsizetype, qsizetype> userInfoSpan(QStringView text)
{
    const qsizetype start = text.indexOf(u':') + 3;
    const QStringView authority = text.sliced(start);
    const auto endsAuthority = [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; };
    const qsizetype at
        = authority.first(std::find_if(authority.begin(), authority.end(), endsAuthority) - authority.begin())
              .indexOf(u'@');
    return { start, std::max<qsizetype>(at, 0) };
}

bool sameLogin(const VURL& one, const VURL& other)
{
    return one.protocol() == other.protocol() && one.user() == other.user() && one.host() == other.host()
        && one.port() == other.port();
}

} // namespace

QString addressWithoutPassword(const QString& text)
{
    if (!text.contains(u'@'))
        return text;
    VURL parsed(text);
    if (parsed.isMalformed() || !parsed.hasPass())
        return text;
    // Cut out of the text as it is written, so that the rest reads as the user wrote it.
    const auto [start, length] = userInfoSpan(text);
    const qsizetype colon = QStringView(text).sliced(start, length).indexOf(u':');
    const QString cut = text.first(start + colon) + text.sliced(start + length);
    parsed.setPass({});
    const VURL shown(cut);
    // The cut text is used only if it parses to the same login without a password. Where the
    // search in the raw text and the parser disagree on where the host begins, the parser's own
    // spelling is given instead.
    return !shown.isMalformed() && !shown.hasPass() && sameLogin(shown, parsed) ? cut : parsed.url();
}

QString addressWithPasswordOf(const QString& typed, const QString& stored)
{
    const VURL before(stored);
    const VURL after(typed);
    if (before.isMalformed() || !before.hasPass() || after.isMalformed() || !after.hasUser()
        || !sameLogin(after, before))
        return typed;
    const auto [start, length] = userInfoSpan(typed);
    if (QStringView(typed).sliced(start, length).contains(u':'))
        return typed; // A password of the user's own, even an empty one.
    const auto [storedStart, storedLength] = userInfoSpan(stored);
    const QString storedUserInfo = stored.sliced(storedStart, storedLength);
    return typed.first(start + length) + storedUserInfo.sliced(storedUserInfo.indexOf(u':'))
        + typed.sliced(start + length);
}

QString Bookmark::shownURL() const
{
    return addressWithoutPassword(url());
}

void Bookmark::setURL(const QString& url) const
{
    if (m_element)
        m_element->attributes().insert(u"href"_s, url);
}

BookmarkFolder Bookmark::toFolder() const
{
    return BookmarkFolder(m_element);
}

Bookmark BookmarkFolder::first() const
{
    return Bookmark(isNull() ? nullptr : nextXMLElement(xmlElement()->firstChild()));
}

Bookmark BookmarkFolder::next(const Bookmark& item) const
{
    return Bookmark(item.isNull() ? nullptr : nextXMLElement(item.xmlElement()->nextChild()));
}

Bookmark BookmarkFolder::previous(const Bookmark& item) const
{
    return Bookmark(item.isNull() ? nullptr : prevXMLElement(item.xmlElement()->prevChild()));
}

Bookmark BookmarkFolder::appendBookmark() const
{
    return Bookmark(isNull() ? nullptr : xmlElement()->appendChild(new XMLElement(u"bookmark"_s)));
}

XMLElement* BookmarkFolder::nextXMLElement(XMLElement* element)
{
    while (element && !isItem(element))
        element = element->nextChild();
    return element;
}

XMLElement* BookmarkFolder::prevXMLElement(XMLElement* element)
{
    while (element && !isItem(element))
        element = element->prevChild();
    return element;
}

BookmarkAction::BookmarkAction(const QString& text, const QString& url, QObject* parent)
    : QAction(text, parent)
{
    // The tip goes to the status bar as it stands, and the bar would lay out an address of megabytes whole.
    setStatusTip(VMessageBox::shortened(addressWithoutPassword(url)));
    // What is emitted is the full address, password included, not the text of the tip.
    connect(this, &QAction::triggered, this, [this, url] { emit activated(url); });
}

BookmarkMenu::BookmarkMenu(const BookmarkFolder& folder, QWidget* parent)
    : BookmarkMenu(folder, folder.first(), parent)
{
}

BookmarkMenu::BookmarkMenu(const BookmarkFolder& folder, const Bookmark& first, QWidget* parent)
    : QMenu(parent)
    , m_pendingFolder(folder)
    , m_pendingFirst(first)
{
    // The user places separators where they are to be seen: first, last or several together.
    setSeparatorsCollapsible(false);
    connect(this, &QMenu::aboutToShow, this, &BookmarkMenu::fillPendingFolder);
}

// The old entries go at once, but the new ones are made when the menu next opens. A null folder
// leaves the menu empty.
void BookmarkMenu::refill(const BookmarkFolder& folder)
{
    clearMenu();
    m_pendingFolder = folder;
    m_pendingFirst = folder.first();
}

void BookmarkMenu::clearMenu()
{
    // clear() does not delete submenus, since the entry of a submenu belongs to the submenu
    // itself. Only direct children are listed: deeper menus are deleted by their parents, and
    // would otherwise be deleted twice.
    qDeleteAll(findChildren<BookmarkMenu*>(Qt::FindDirectChildrenOnly));
    clear();
}

void BookmarkMenu::fillBookmarkMenu(const BookmarkFolder& folder, Bookmark item)
{
    const auto addSubmenu = [this](BookmarkMenu* submenu, const QString& title) {
        submenu->setTitle(title);
        connect(submenu, &BookmarkMenu::activatedBookmark, this, &BookmarkMenu::activatedBookmark);
        addEntry(submenu->menuAction());
    };
    for (int count = 0; !item.isNull(); item = folder.next(item), ++count) {
        // Tested only while an item is left, so a folder of exactly 200 gets no "More". One of 450
        // shows 200 here, 200 in "More" and 50 in the "More" inside that.
        if (count == maxEntries)
            return addSubmenu(new BookmarkMenu(folder, item, this), i18n("More"));
        if (item.isFolder()) {
            addSubmenu(new BookmarkMenu(item.toFolder(), this), item.menuTitle());
        } else if (item.isSeparator()) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            addEntry(separator);
        } else {
            auto* action = new BookmarkAction(item.menuTitle(), item.url(), this);
            connect(action, &BookmarkAction::activated, this, &BookmarkMenu::activatedBookmark);
            addEntry(action);
        }
    }
}

void BookmarkMenu::addEntry(QAction* entry)
{
    // Adding to n entries counts n, so filling one menu with 200 entries counts 0 + 1 + ... + 199
    // = 19900.
    s_entriesPassed += actions().size();
    addAction(entry);
}

void BookmarkMenu::fillPendingFolder()
{
    // The signal comes at every opening, so the handles are exchanged for null ones: the second
    // opening finds nothing pending and adds no entry twice.
    if (!m_pendingFolder.isNull())
        fillBookmarkMenu(std::exchange(m_pendingFolder, {}), std::exchange(m_pendingFirst, Bookmark()));
}
