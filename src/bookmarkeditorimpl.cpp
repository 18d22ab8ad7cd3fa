/*
 * Shows the top folder's items, without its subfolders, as rows and applies each operation to the
 * XML tree and the list together. A row refers to its element in the tree, so both must keep the
 * same order. Changes reach the tree at once, and the owner of the dialog takes it back through
 * donateBookmarks().
 */
#include "src/bookmarkeditorimpl.h"

#include "dropin/gui/vmessagebox.h"
#include "dropin/vlocale.h"
#include "src/bookmarkedit.h"
#include "src/bookmarks.h"

#include <QToolButton>
#include <QTreeWidget>

class BookmarkItem : public QTreeWidgetItem {
public:
    // Becomes the last row.
    BookmarkItem(QTreeWidget* list, const Bookmark& bookmark)
        : QTreeWidgetItem(list)
        , m_bookmark(bookmark)
    {
        update();
    }

    // The copy refers to the same element, so what is saved through it shows at the next update().
    Bookmark bookmark() const { return m_bookmark; }
    XMLElement* element() const { return m_bookmark.xmlElement(); }

    void update()
    {
        // The list lays its rows out as a box does its text, and a page's title can be megabytes long.
        setText(0, VMessageBox::shortened(m_bookmark.title()));
        setText(1, VMessageBox::shortened(m_bookmark.shownURL()));
    }

private:
    Bookmark m_bookmark;
};

BookmarkEditor::BookmarkEditor(std::unique_ptr<XMLElement> root, QWidget* parent, const char* name)
    : BookmarkEditorBase(parent, name, true)
    , m_root(std::move(root))
{
    refill();
}

BookmarkEditor::~BookmarkEditor()
{
    view->disconnect(this); // The list outlives the operations that it is connected to.
}

BookmarkFolder BookmarkEditor::topFolder() const
{
    // Needs m_root, which donateBookmarks() moves away: no operation may run after that.
    return BookmarkFolder(m_root->firstChild());
}

void BookmarkEditor::refill()
{
    view->clear();
    if (const BookmarkFolder folder = topFolder(); folder.isFolder()) {
        for (Bookmark item = folder.first(); !item.isNull(); item = folder.next(item)) {
            if (!item.isFolder())
                new BookmarkItem(view, item);
        }
    }
    updateButtons();
}

BookmarkItem* BookmarkEditor::selectedItem(int offset) const
{
    QTreeWidgetItem* selected = view->selectedItems().value(0);
    if (!selected)
        return nullptr;
    // Null past either end, since topLevelItem() gives null for an index out of range: with three
    // rows and the last selected, an offset of 1 asks for row 3. The cast holds because each row
    // is made as a BookmarkItem.
    return static_cast<BookmarkItem*>(view->topLevelItem(view->indexOfTopLevelItem(selected) + offset));
}

void BookmarkEditor::updateButtons()
{
    editBookmarkButton->setEnabled(selectedItem());
    deleteBookmarkButton->setEnabled(selectedItem());
    moveUpButton->setEnabled(selectedItem(-1));
    moveDownButton->setEnabled(selectedItem(1));
}

void BookmarkEditor::newBookmark()
{
    auto* dialog = new BookmarkEdit(this);
    dialog->setWindowTitle(i18n("New Bookmark"));
    Forms::run(dialog, [this](const BookmarkEdit& form) {
        // Appended to the folder and to the list alike, which keeps their order equal. The form is
        // saved before the row is made, as the row reads its texts when constructed.
        const Bookmark bookmark = topFolder().appendBookmark();
        form.saveTo(bookmark);
        view->setCurrentItem(new BookmarkItem(view, bookmark));
    });
}

void BookmarkEditor::editBookmark()
{
    BookmarkItem* item = selectedItem();
    if (!item)
        return;
    auto* dialog = new BookmarkEdit(item->bookmark(), this);
    dialog->setWindowTitle(i18n("Edit Bookmark"));
    // Holds the row by plain pointer, so the row must outlive the dialog, which is modal.
    Forms::run(dialog, [item](const BookmarkEdit& form) {
        form.saveTo(item->bookmark());
        item->update();
    });
}

void BookmarkEditor::deleteBookmark()
{
    BookmarkItem* item = selectedItem();
    if (!item)
        return;
    item->element()->parent()->removeChild(item->element());
    // Taking a row only detaches it from the list; deleting it is left to the caller.
    delete view->takeTopLevelItem(view->indexOfTopLevelItem(item));
    updateButtons();
}

// Folders have no rows, so the element jumps over those between it and its neighbour's.
void BookmarkEditor::moveSelected(int offset)
{
    BookmarkItem* item = selectedItem();
    const BookmarkItem* neighbour = selectedItem(offset);
    // Also covers an empty selection, for which both pointers are null.
    if (!neighbour)
        return;
    XMLElement* folder = item->element()->parent();
    // With A, a folder and B in the tree, moving B up gives B, A, folder; moving A down gives
    // folder, B, A.
    if (offset < 0)
        folder->insertBefore(item->element(), neighbour->element());
    else
        folder->insertAfter(item->element(), neighbour->element());

    const int row = view->indexOfTopLevelItem(item);
    // The row is taken out before the insertion, so the index counts the list without it: in a, b,
    // c, d, moving b down leaves a, c, d and inserts at 2, giving a, c, b, d.
    view->insertTopLevelItem(row + offset, view->takeTopLevelItem(row));
    // Taking the row out lost its selection, and a repeated move needs it.
    view->setCurrentItem(item);
    updateButtons();
}
