// The user's bookmarks: their tree, and the file that it is read from and saved to. Other browsers of the same user
// may save the file meanwhile: what they saved is taken in, and what was changed here is applied to it.
#pragma once

#include "src/bookmarks.h"
#include "src/xmltree.h"
#include "vylcore/vsharedfile.h"

#include <optional>
#include <utility>

class BookmarkFile {
public:
    // Reads the file. Whatever that holds, there is a top folder afterwards.
    explicit BookmarkFile(const QString& path);

    QString path() const { return m_path; }
    const XMLElement& tree() const { return *m_root; }
    void setTree(std::unique_ptr<XMLElement> root) { m_root = std::move(root); }
    BookmarkFolder topFolder() const { return BookmarkFolder(m_root->firstChild()); }

    // Reads the file again if it has changed since it was last read or written, and applies to what it holds the
    // changes made here that it does not have. False if it had not changed; handles into the tree are lost otherwise.
    bool reload();
    // Reloads, and replaces the file in one step. One that could not be read whole is first copied to
    // "<path>.damaged".
    [[nodiscard]] bool save();
    // Where save() has kept a damaged file, once; then empty.
    QString takeDamagedCopy() { return std::exchange(m_damagedCopy, {}); }

private:
    struct Contents {
        std::unique_ptr<XMLElement> root;
        bool damaged = false;
    };

    // Nothing stands for a file that could not be opened.
    static Contents parse(const std::optional<QByteArray>& bytes);
    bool keepDamagedFile();

    QString m_path;
    // Whether the file's folder was there when the file was first read. Only such a folder is made again for a save,
    // after the user has cleared it away: not the stand-in that a home which cannot hold the usual folders is given.
    bool m_hadFolder;
    std::unique_ptr<XMLElement> m_root;
    // What the file held when it was last read or written. Kept as text, which takes less room than a tree, and is
    // parsed only to take in what another browser saved.
    QByteArray m_saved;
    VFileStamp m_stamp;
    bool m_damaged = false;
    QString m_damagedCopy;
};
