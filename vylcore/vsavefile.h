// Replaces a file safely: the new contents go to a temporary file beside it, which takes its place in one rename.
// A link is kept: the file that it names is the one replaced.
// A save that is cut short, by a kill or a crash, leaves its temporary file behind; the next save of the same file
// that succeeds removes it.
#pragma once

#include "vylcore/vtempfile.h"

// Like access(2), but a missing file counts as writable if its directory is.
bool checkAccess(const QString& path, int mode);

class VSaveFile {
public:
    explicit VSaveFile(const QString& fileName, int mode = 0666);
    // Commits, unless the file was closed or aborted.
    ~VSaveFile();
    Q_DISABLE_COPY_MOVE(VSaveFile)

    // The target; null if no temporary file could be made.
    QString name() const { return m_name; }
    int status() const { return m_tempFile.status(); }
    FILE* fstream() { return m_tempFile.fstream(); }

    // Commits and returns whether the target now holds the new contents. Later calls only repeat the answer.
    bool close();
    // Leaves the target as it was.
    void abort();

private:
    enum class State { Writing, Committed, Discarded };

    void holdLock();
    void releaseLock();
    void removeStaleTemporaryFiles() const;

    QString m_name;
    QString m_target; // The file that is replaced.
    VTempFile m_tempFile;
    State m_state = State::Discarded;
    // A lock on the temporary file tells other saves of the target that it is not stale. It is held through the rename.
    int m_lockHandle = -1;
};
