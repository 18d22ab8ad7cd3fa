// For files that several programs of one user read and replace, such as two browsers started on the same home.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

// Tells whether a file has changed since it was last read or written: a save by rename gives it another inode, a
// write in place another size or time of modification.
struct VFileStamp {
    // A missing file has the empty stamp.
    static VFileStamp of(const QString& path);

    bool operator==(const VFileStamp&) const = default;

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// Copies a file that could not be read whole beside it, to "<path>.damaged", or "<path>.damaged2" and so on when that
// is taken, readable by its owner alone, before it is written over. Gives the copy, or null and why not.
QString keepDamagedCopy(const QString& path, QString* error = nullptr);

// Makes the programs that read a file and replace it take turns, by a lock on its folder that ends with the
// process, so that a program that dies leaves nothing behind. Waits at most `patience` for another to finish;
// the lock is then not held, and the caller goes on without it rather than lose what it has to save. A lock on a
// folder that the same thread already holds is held at once.
class VFolderLock {
public:
    VFolderLock(const QString& path, std::chrono::milliseconds patience);
    ~VFolderLock();
    Q_DISABLE_COPY_MOVE(VFolderLock)

    bool isHeld() const { return m_handle != -1 || m_isNested; }

private:
    int m_handle = -1;
    bool m_isNested = false;
    QString m_folder;
    const VFolderLock* m_outer = nullptr; // The one this thread held before.
};
