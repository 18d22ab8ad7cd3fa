// Typed handles on the elements of the bookmark tree, and the menus made from them. A handle owns nothing, and is
// valid as long as its element.
#pragma once

#include <QAction>
#include <QMenu>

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
// levels that the user opens are ever built, and none before the window appears: a menu takes time that grows with
// the square of its entries. Until then it keeps the handle of its folder: whoever replaces or changes the tree
// refills the menu.
class BookmarkMenu : public QMenu {
    Q_OBJECT

public:
    explicit BookmarkMenu(const BookmarkFolder& folder, QWidget* parent = nullptr);

    void refill(const BookmarkFolder& folder);

signals:
    void activatedBookmark(const QString& url);

private:
    void clearMenu();
    void fillBookmarkMenu(const BookmarkFolder& folder);
    void fillPendingFolder();

    BookmarkFolder m_pendingFolder;
};

// The text of a menu entry that shows "&" as it is.
QString escapedForMenu(QString text);
