// The form of the bookmark editor: its widgets, connected to the operations that BookmarkEditor supplies.
#pragma once

#include "src/forms.h"

class QToolButton;
class QTreeWidget;

class BookmarkEditorBase : public FormDialog {
    Q_OBJECT

protected:
    // Can't call updateButtons(), which has no body yet at this point; the derived class does so
    // once it has filled the list.
    BookmarkEditorBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    // Decides which buttons are enabled, from the selected row and its neighbours.
    virtual void updateButtons() = 0;
    virtual void newBookmark() = 0;
    virtual void editBookmark() = 0;
    virtual void deleteBookmark() = 0;
    virtual void moveBookmarkUp() = 0;
    virtual void moveBookmarkDown() = 0;

    QToolButton* newBookmarkButton = nullptr;
    QToolButton* editBookmarkButton = nullptr;
    QToolButton* deleteBookmarkButton = nullptr;
    QToolButton* moveUpButton = nullptr;
    QToolButton* moveDownButton = nullptr;
    QTreeWidget* view = nullptr;

private:
    // Sets the five button pointers and returns their frame for the constructor to place.
    QFrame* createToolRow();
    void createList();
};
