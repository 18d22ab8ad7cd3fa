// Typed handles on the elements of the bookmark tree, and the menus made from them. A handle owns nothing, and is
// valid as long as its element.
#pragma once

#include <QAction>
#include <QMenu>

#include <cstdint>

class BookmarkFolder;
class XMLElement;

class Bookmark {
public:
    explicit Bookmark(XMLElement* element = nullptr)
        : m_element(element)
    {
    }

    bool isNull() const { return !m_element; }
    bool isFolder() const;
    bool isSeparator() const;

    QString title() const;
    void setTitle(const QString& title) const; // Folders and separators keep theirs.
    QString menuTitle() const;
    QString url() const; // Gives an element without a URL an empty one.
    QString shownURL() const; // The URL without the password that it may hold.
    void setURL(const QString& url) const;

    BookmarkFolder toFolder() const;
    XMLElement* xmlElement() const { return m_element; }

private:
    XMLElement* m_element;
};

// Walks the folders, bookmarks and separators directly in a folder. A null handle ends the walk.
class BookmarkFolder : public Bookmark {
public:
    using Bookmark::Bookmark;

    Bookmark first() const;
    Bookmark next(const Bookmark& item) const;
    Bookmark previous(const Bookmark& item) const;

    Bookmark appendBookmark() const;

private:
    static XMLElement* nextXMLElement(XMLElement* element);
    static XMLElement* prevXMLElement(XMLElement* element);
};

class BookmarkAction : public QAction {
    Q_OBJECT

public:
    BookmarkAction(const QString& text, const QString& url, QObject* parent);

signals:
    void activated(const QString& url);
};

// Shows a folder, with a submenu for each folder in it. A menu is filled when it is first opened, so that only the
// levels that the user opens are ever built, and none before the window appears. Until then it keeps the handle of
// its folder: whoever replaces or changes the tree refills the menu.
//
// The toolkit looks through all the entries of a menu to add one, so that a menu takes time that grows with the
// square of its entries; and it shows no more of them than fit on the screen. A menu therefore shows at most
// `maxEntries` items of its folder, and the rest in a last submenu, "More", which continues the folder in the same
// way.
class BookmarkMenu : public QMenu {
    Q_OBJECT

public:
    static constexpr int maxEntries = 200;

    explicit BookmarkMenu(const BookmarkFolder& folder, QWidget* parent = nullptr);

    void refill(const BookmarkFolder& folder);

    // The entries that the toolkit has looked through to add entries to bookmark menus.
    static uint64_t entriesPassed() { return s_entriesPassed; }

signals:
    void activatedBookmark(const QString& url);

private:
    BookmarkMenu(const BookmarkFolder& folder, const Bookmark& first, QWidget* parent);

    void clearMenu();
    void fillBookmarkMenu(const BookmarkFolder& folder, Bookmark item);
    void fillPendingFolder();
    void addEntry(QAction* entry);

    BookmarkFolder m_pendingFolder;
    Bookmark m_pendingFirst; // Of a menu that continues its folder.
    static inline uint64_t s_entriesPassed = 0;
};

// The address as it is shown: without the password that it may hold.
QString addressWithoutPassword(const QString& url);
// An address typed over one that was shown without its password: the same login to the same site keeps the password.
QString addressWithPasswordOf(const QString& typed, const QString& stored);

// The text of a menu entry that shows "&" as it is, and control characters as blanks.
QString escapedForMenu(QString text);
