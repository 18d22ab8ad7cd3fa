// The dialog for the title and location of one bookmark: its form, and the class that fills and reads it.
#pragma once

#include "src/forms.h"

#include <QString>

class Bookmark;
class QLineEdit;

class BookmarkEditBase : public FormDialog {
    Q_OBJECT

protected:
    BookmarkEditBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags = {});

    QLineEdit* title;
    QLineEdit* location;
};

class BookmarkEdit : public BookmarkEditBase {
    Q_OBJECT

public:
    explicit BookmarkEdit(QWidget* parent, const char* name = nullptr);
    BookmarkEdit(const Bookmark& bookmark, QWidget* parent, const char* name = nullptr);

    void saveTo(const Bookmark& bookmark) const;

private:
    // What the fields were filled with: a line edit cuts a text at 32767 characters, and a page's title or a data:
    // address can be longer.
    QString m_title;
    QString m_location;
    QString m_shownLocation; // Without its password, which the bookmark keeps while it names the same login.
};
