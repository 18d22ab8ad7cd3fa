// Edits the bookmarks and separators of the top folder, in a tree of its own. It saves nothing.
#pragma once

#include "src/bookmarkeditor.h"
#include "src/xmltree.h"

class BookmarkFolder;
class BookmarkItem;

class BookmarkEditor : public BookmarkEditorBase {
    Q_OBJECT

public:
    BookmarkEditor(std::unique_ptr<XMLElement> root, QWidget* parent, const char* name = nullptr);
    ~BookmarkEditor() override;

    std::unique_ptr<XMLElement> donateBookmarks() { return std::move(m_root); }

protected:
    void updateButtons() override;
    void newBookmark() override;
    void editBookmark() override;
    void deleteBookmark() override;
    void moveBookmarkUp() override { moveSelected(-1); }
    void moveBookmarkDown() override { moveSelected(1); }

private:
    BookmarkFolder topFolder() const;
    void refill();
    // The selected row or one of its neighbours; null if there is none.
    BookmarkItem* selectedItem(int offset = 0) const;
    void moveSelected(int offset);

    std::unique_ptr<XMLElement> m_root;
};
