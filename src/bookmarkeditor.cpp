/*
 * Builds the editor's form: a row of tool buttons above a two-column list, with OK and Cancel
 * below. Clicks and selection changes are connected to pure virtual operations, so this class
 * holds no bookmarks and a derived one does the work. The widgets are made first, then placed in
 * the grid.
 */
#include "src/bookmarkeditor.h"

#include "dropin/vlocale.h"
#include "src/icons.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

BookmarkEditorBase::BookmarkEditorBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, name, "BookmarkEditorBase", modal, flags)
{
    setWindowTitle(i18n("Edit Bookmarks"));
    QFrame* toolRow = createToolRow();
    createList();
    createButtons();

    auto* grid = new QGridLayout(this);
    Forms::setStandardMetrics(grid);
    grid->addWidget(toolRow, 0, 0, 1, 3);
    grid->addWidget(view, 1, 0, 1, 3);
    // Column 0 takes the spare width, which keeps OK and Cancel at the right edge at their own
    // size.
    grid->setColumnStretch(0, 1);
    grid->addWidget(okButton, 2, 1);
    grid->addWidget(cancelButton, 2, 2);
    resize(287, 299);
    view->setFocus();
}

QFrame* BookmarkEditorBase::createToolRow()
{
    auto* frame = Forms::make<QFrame>(this, "Frame4");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(6);

    using Self = BookmarkEditorBase;
    const auto addButton = [&](const char* name, Icon icon, const QString& tip, void (Self::*operation)()) {
        auto* button = Forms::make<QToolButton>(frame, name);
        button->setIcon(makeIcon(icon));
        button->setToolTip(tip);
        button->setAutoRaise(true);
        // The pointer names a pure virtual method, and a call through it reaches the derived
        // class's override. Hence no click may arrive before that class is constructed or after it
        // is destroyed.
        connect(button, &QToolButton::clicked, this, operation);
        row->addWidget(button);
        return button;
    };
    newBookmarkButton = addButton("newBookmarkButton", Icon::Add, i18n("New Bookmark"), &Self::newBookmark);
    editBookmarkButton = addButton("editBookmarkButton", Icon::Edit, i18n("Edit Bookmark"), &Self::editBookmark);
    deleteBookmarkButton = addButton("deleteBookmarkButton", Icon::Delete, i18n("Delete"), &Self::deleteBookmark);
    row->addWidget(Forms::makeLine(frame, QFrame::VLine, "Line1"));
    moveUpButton = addButton("moveUpButton", Icon::Up, i18n("Move Up"), &Self::moveBookmarkUp);
    moveDownButton = addButton("moveDownButton", Icon::Down, i18n("Move Down"), &Self::moveBookmarkDown);
    row->addStretch();
    return frame;
}

void BookmarkEditorBase::createList()
{
    view = Forms::make<QTreeWidget>(this, "view");
    view->setHeaderLabels({ i18n("Title"), i18n("Location") });
    view->setColumnWidth(0, 130);
    // The rows are a flat list, so no space is kept for expanding them.
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    // Reports only changes of the selection. Code that moves or removes rows must call
    // updateButtons() itself, since the neighbours can change while the selection stays.
    connect(view, &QTreeWidget::itemSelectionChanged, this, &BookmarkEditorBase::updateButtons);
}
