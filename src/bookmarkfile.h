// The user's bookmarks: their tree, and the file that it is read from and saved to.
#pragma once

#include "src/bookmarks.h"
#include "src/xmltree.h"

class BookmarkFile {
public:
    // Reads the file. Whatever that holds, there is a top folder afterwards.
    explicit BookmarkFile(const QString& path);

    QString path() const { return m_path; }
    const XMLElement& tree() const { return *m_root; }
    void setTree(std::unique_ptr<XMLElement> root) { m_root = std::move(root); }
    BookmarkFolder topFolder() const { return BookmarkFolder(m_root->firstChild()); }

    // Replaces the file in one step. One that could not be read whole is first copied to "<path>.damaged".
    [[nodiscard]] bool save();

private:
    bool keepDamagedFile() const;

    QString m_path;
    std::unique_ptr<XMLElement> m_root;
    bool m_damaged = false;
};
