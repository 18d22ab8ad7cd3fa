#include "src/bookmarkedit.h"

#include "dropin/vlocale.h"
#include "src/bookmarks.h"
#include "src/mainwindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

BookmarkEditBase::BookmarkEditBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, name, "BookmarkEditBase", modal, flags)
    , title(Forms::make<QLineEdit>(this, "title"))
    , location(Forms::make<QLineEdit>(this, "location"))
{
    createButtons();
    // As much of an address as the location bar holds, so that an edited one is not cut to a line edit's default.
    location->setMaxLength(MainWindow::maxLocationLength);

    auto* grid = new QGridLayout(this);
    Forms::setStandardMetrics(grid);
    grid->addWidget(Forms::makeLabel(i18n("Title:"), title, "TextLabel1"), 0, 0, 1, 2);
    grid->addWidget(title, 1, 0, 1, 4);
    grid->addWidget(Forms::makeLabel(i18n("Location:"), location, "TextLabel2"), 2, 0);
    grid->addWidget(location, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->addWidget(okButton, 5, 1, 1, 2);
    grid->addWidget(cancelButton, 5, 3);
    resize(289, 232);
}

BookmarkEdit::BookmarkEdit(QWidget* parent, const char* name)
    : BookmarkEditBase(parent, name, true)
{
}

BookmarkEdit::BookmarkEdit(const Bookmark& bookmark, QWidget* parent, const char* name)
    : BookmarkEdit(parent, name)
{
    m_title = bookmark.title();
    m_location = bookmark.url();
    m_shownLocation = bookmark.shownURL();
    title->setText(m_title);
    location->setText(m_shownLocation);
    location->setCursorPosition(0);
}

void BookmarkEdit::saveTo(const Bookmark& bookmark) const
{
    // A field that still shows what it was filled with, cut or not, gives that back whole.
    const auto text = [](const QLineEdit* field, const QString& shown, const QString& filled) {
        const bool unchanged = field->text() == shown.first(std::min<qsizetype>(shown.size(), field->maxLength()));
        return unchanged ? filled : field->text();
    };
    bookmark.setTitle(text(title, m_title, m_title));
    bookmark.setURL(addressWithPasswordOf(text(location, m_shownLocation, m_location), m_location));
}
