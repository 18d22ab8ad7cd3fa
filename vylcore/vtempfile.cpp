#include "vylcore/vtempfile.h"

#include "dropin/vinstance.h"
#include "vylcore/datastream.h"
#include "vylcore/vstandarddirs.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view placeholder = "XXXXXX";
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int maxAttempts = 256;
constexpr quint64 attemptStep = 7777;

void writeDigits(std::span<char> places, quint64 value)
{
    for (char& place : places) {
        place = alphabet[value % alphabet.size()];
        value /= alphabet.size();
    }
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

int VYL::mkstemps(char* nameTemplate, int suffixLength)
{
    const std::string_view name(nameTemplate);
    if (suffixLength < 0 || name.size() < placeholder.size() + suffixLength)
        return -1;
    const size_t offset = name.size() - suffixLength - placeholder.size();
    if (name.substr(offset, placeholder.size()) != placeholder)
        return -1;

    // The system's generator, unlike a seeded one, does not repeat itself in a forked child.
    quint64 value = QRandomGenerator::system()->generate64();
    for (int attempt = 0; attempt < maxAttempts; ++attempt, value += attemptStep) {
        writeDigits({ nameTemplate + offset, placeholder.size() }, value);
        if (const int fd = ::open(nameTemplate, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR); fd != -1)
            return fd;
    }
    nameTemplate[0] = '\0';
    return -1;
}

bool VYL::isTemporaryName(QStringView name, QStringView prefix, QStringView extension)
{
    if (name.size() != prefix.size() + qsizetype(placeholder.size()) + extension.size() || !name.startsWith(prefix)
        || !name.endsWith(extension))
        return false;
    return std::ranges::all_of(name.sliced(prefix.size(), placeholder.size()),
        [](QChar c) { return c.unicode() < 0x80 && alphabet.find(char(c.unicode())) != alphabet.npos; });
}

VTempFile::VTempFile(NoFile) {}

VTempFile::VTempFile(const QString& prefix, const QString& extension, int mode)
{
    create(prefix.isEmpty() ? locateLocal("tmp", QString::fromUtf8(VGlobal::instance()->instanceName())) : prefix,
        extension.isEmpty() ? u".tmp"_s : extension, mode);
}

VTempFile::~VTempFile()
{
    close();
}

void VTempFile::create(const QString& prefix, const QString& extension, int mode)
{
    const QByteArray suffix = QFile::encodeName(extension);
    QByteArray name = QFile::encodeName(prefix) + placeholder.data() + suffix;
    m_fd = VYL::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (m_fd == -1) {
        setError(EACCES);
        return;
    }
    m_name = QFile::decodeName(name);
    // The file is usable on a file system that knows neither modes nor owners.
    ::fchmod(m_fd, mode & ~currentUmask());
    [[maybe_unused]] const int ignored = ::fchown(m_fd, ::getuid(), ::getgid());
}

void VTempFile::flush()
{
    if (m_textStream)
        m_textStream->flush();
    if (m_stream)
        std::fflush(m_stream);
}

int VTempFile::handle()
{
    flush();
    return m_fd;
}

FILE* VTempFile::fstream()
{
    if (!m_stream && m_fd != -1) {
        m_stream = ::fdopen(m_fd, "r+");
        if (!m_stream)
            setError(errno);
    }
    return m_stream;
}

QFile* VTempFile::file()
{
    if (!m_file && fstream()) {
        m_file = std::make_unique<QFile>(m_name);
        m_file->open(m_stream, QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    return m_file.get();
}

QTextStream* VTempFile::textStream()
{
    if (!m_textStream && file())
        m_textStream = std::make_unique<QTextStream>(m_file.get());
    return m_textStream.get();
}

QDataStream* VTempFile::dataStream()
{
    if (!m_dataStream && file())
        m_dataStream = std::make_unique<VDataStream>(m_file.get());
    return m_dataStream.get();
}

void VTempFile::unlink()
{
    if (!m_name.isEmpty())
        ::unlink(QFile::encodeName(m_name).constData());
}

bool VTempFile::close()
{
    m_textStream.reset();
    m_dataStream.reset();
    m_file.reset();

    if (m_stream) {
        if (std::ferror(m_stream))
            setError(ENOSPC);
        if (std::fclose(m_stream) != 0)
            setError(errno);
    } else if (m_fd != -1 && ::close(m_fd) != 0) {
        setError(errno);
    }
    m_stream = nullptr;
    m_fd = -1;
    return m_status == 0;
}
