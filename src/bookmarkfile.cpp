#include "src/bookmarkfile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

BookmarkFile::BookmarkFile(const QString& path)
    : m_path(path)
{
    m_root = XMLElement::load(path, &m_damaged);
    if (m_root) {
        m_root->setTagName(u"!DOCTYPE BOOKMARKS "_s);
    } else {
        m_root = std::make_unique<XMLElement>(u"!DOCTYPE BOOKMARKS"_s);
        m_damaged = QFile::exists(path);
    }

    if (XMLElement* top = m_root->firstChild(); top && top->tagName() != u"xbel") {
        m_root->removeChild(top);
        m_damaged = true;
    }
    if (!m_root->firstChild())
        m_root->appendChild(new XMLElement(u"xbel"_s));
}

bool BookmarkFile::save()
{
    if (m_damaged && !keepDamagedFile())
        return false;
    m_damaged = false;

    // A bookmarked address can hold a password.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly))
        return false;
    QTextStream stream(&file);
    m_root->save(stream);
    stream.flush();
    // QSaveFile::commit() does not know of a failed flush, and would put a truncated file in place.
    return stream.status() == QTextStream::Ok && file.commit();
}

bool BookmarkFile::keepDamagedFile() const
{
    QString copy = m_path + u".damaged"_s;
    for (int number = 2; QFile::exists(copy); ++number)
        copy = m_path + u".damaged"_s + QString::number(number);
    return !QFile::exists(m_path) || (QFile::copy(m_path, copy) && QFile::setPermissions(copy, ownerOnly));
}
