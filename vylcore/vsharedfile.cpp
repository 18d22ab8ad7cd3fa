#include "vylcore/vsharedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds lockPoll(10);

// A lock belongs to one opening of the folder: a second one that the same code takes while it holds the first, as
// when a save that holds it writes a file through another, would wait for the first. A plain pointer, which needs
// no destruction: locks are still taken by exit handlers, after the thread's own objects are gone.
thread_local const VFolderLock* innermostHeld = nullptr;

} // namespace

VFileStamp VFileStamp::of(const QString& path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return { status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec };
}

QString keepDamagedCopy(const QString& path, QString* error)
{
    QString copy = path + ".damaged"_L1;
    for (int number = 2; QFile::exists(copy); ++number)
        copy = path + ".damaged"_L1 + QString::number(number);
    QFile file(path);
    if (file.copy(copy) && QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner))
        return copy;
    if (error)
        *error = file.errorString();
    return {};
}

VFolderLock::VFolderLock(const QString& path, std::chrono::milliseconds patience)
    : m_folder(QFileInfo(path).absolutePath())
{
    for (const VFolderLock* held = innermostHeld; held; held = held->m_outer) {
        if (held->m_folder == m_folder) {
            m_isNested = true;
            return;
        }
    }
    const int handle = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle == -1)
        return;
    for (std::chrono::milliseconds waited(0);; waited += lockPoll) {
        if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
            m_handle = handle;
            m_outer = std::exchange(innermostHeld, this);
            return;
        }
        if (errno != EWOULDBLOCK || waited >= patience)
            break;
        QThread::msleep(lockPoll.count());
    }
    ::close(handle);
}

VFolderLock::~VFolderLock()
{
    if (m_handle == -1)
        return;
    innermostHeld = m_outer;
    ::close(m_handle); // Which ends the lock.
}
