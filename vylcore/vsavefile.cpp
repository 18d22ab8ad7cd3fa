#include "vylcore/vsavefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QStringView extension = u".new";
constexpr int maxLinkDepth = 40; // As many as the system follows.

bool mayAccess(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

// The file that a link names, through any number of links, so that a save replaces that file and the link stays.
// A dangling link names the file to be made; a loop of links leaves the name as it is.
QString linkedFile(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; file.isSymLink(); ++depth) {
        if (depth == maxLinkDepth)
            return path;
        file.setFile(file.symLinkTarget());
    }
    return file.filePath();
}

} // namespace

bool checkAccess(const QString& path, int mode)
{
    if (mayAccess(path, mode))
        return true;
    if (!(mode & W_OK) || path.isEmpty() || mayAccess(path, F_OK))
        return false;
    return mayAccess(QFileInfo(path).path(), W_OK);
}

VSaveFile::VSaveFile(const QString& fileName, int mode)
    : m_target(linkedFile(fileName))
    , m_tempFile(VTempFile::NoFile())
{
    if (!checkAccess(m_target, W_OK)) {
        m_tempFile.setError(EACCES);
        return;
    }
    m_tempFile.create(m_target, extension.toString(), mode);
    if (status() == 0) {
        m_name = fileName;
        m_state = State::Writing;
        holdLock();
    }
}

VSaveFile::~VSaveFile()
{
    close();
}

bool VSaveFile::close()
{
    if (m_state == State::Writing && m_tempFile.close()) {
        if (std::rename(QFile::encodeName(m_tempFile.name()).constData(), QFile::encodeName(m_target).constData())
            == 0) {
            m_state = State::Committed;
            removeStaleTemporaryFiles();
            releaseLock();
        } else {
            m_tempFile.setError(errno);
        }
    }
    abort();
    return m_state == State::Committed;
}

void VSaveFile::abort()
{
    if (m_state != State::Writing)
        return;
    m_tempFile.unlink();
    m_tempFile.close();
    releaseLock();
    m_state = State::Discarded;
}

void VSaveFile::holdLock()
{
    // The duplicate shares the lock, and keeps it when the temporary file's own descriptor is closed.
    m_lockHandle = ::fcntl(m_tempFile.m_fd, F_DUPFD_CLOEXEC, 0);
    if (m_lockHandle != -1 && ::flock(m_lockHandle, LOCK_EX | LOCK_NB) != 0)
        releaseLock();
}

void VSaveFile::releaseLock()
{
    if (m_lockHandle != -1)
        ::close(m_lockHandle);
    m_lockHandle = -1;
}

// Only files of this save's own pattern, beside the target, are candidates; one that another save holds locked is in
// use.
void VSaveFile::removeStaleTemporaryFiles() const
{
    if (m_lockHandle == -1)
        return; // Without locks a stale file cannot be told from another save's.
    const QFileInfo target(m_target);
    const QDir directory = target.dir();
    const QString prefix = target.fileName();
    for (const QString& name : directory.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!VYL::isTemporaryName(name, prefix, extension))
            continue;
        const QByteArray path = QFile::encodeName(directory.filePath(name));
        const int handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (handle == -1)
            continue;
        struct stat status {};
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode))
            ::unlink(path.constData());
        ::close(handle);
    }
}
