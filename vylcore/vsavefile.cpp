#include "vylcore/vsavefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool mayAccess(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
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
    : m_tempFile(VTempFile::NoFile())
{
    if (!checkAccess(fileName, W_OK)) {
        m_tempFile.setError(EACCES);
        return;
    }
    m_tempFile.create(fileName, u".new"_s, mode);
    if (status() == 0) {
        m_name = fileName;
        m_state = State::Writing;
    }
}

VSaveFile::~VSaveFile()
{
    close();
}

bool VSaveFile::close()
{
    if (m_state == State::Writing && m_tempFile.close()) {
        if (std::rename(QFile::encodeName(m_tempFile.name()).constData(), QFile::encodeName(m_name).constData()) == 0)
            m_state = State::Committed;
        else
            m_tempFile.setError(errno);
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
    m_state = State::Discarded;
}
