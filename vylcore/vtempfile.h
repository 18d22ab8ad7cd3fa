// A new file under a name that nobody else can have taken, accessible as a descriptor or through streams.
#pragma once

#include <QString>

#include <cstdio>
#include <memory>

class QDataStream;
class QFile;
class QTextStream;
class VDataStream;

namespace VYL {

// Replaces the "XXXXXX" before the last `suffixLength` bytes of the name and creates that file with mode 0600.
// Returns its descriptor, or -1: with the name unchanged if it is malformed, emptied if no file could be created.
int mkstemps(char* nameTemplate, int suffixLength);

// Whether a file of this name can have been made by a VTempFile with this prefix (its file name only) and extension.
bool isTemporaryName(QStringView name, QStringView prefix, QStringView extension);

} // namespace VYL

// The file outlives the object. Failures are reported through status().
class VTempFile {
public:
    // The name is the prefix, six random characters and the extension. The prefix defaults to the instance's name in
    // the "tmp" directory, the extension to ".tmp". The umask applies to the mode.
    explicit VTempFile(const QString& prefix = {}, const QString& extension = {}, int mode = 0600);
    ~VTempFile();
    Q_DISABLE_COPY_MOVE(VTempFile)

    // 0, or the errno value of the last failure.
    int status() const { return m_status; }
    QString name() const { return m_name; }

    // Everything written through the streams so far can be read from the descriptor. -1 if the file is not open.
    int handle();

    // Made on first use; null if the file is not open.
    FILE* fstream();
    QFile* file();
    QTextStream* textStream();
    QDataStream* dataStream();

    void unlink();
    // Returns whether the status is 0.
    bool close();

private:
    friend class VSaveFile;
    struct NoFile {};

    explicit VTempFile(NoFile);
    void create(const QString& prefix, const QString& extension, int mode);
    void setError(int code) { m_status = code; }
    void flush();

    int m_status = 0;
    QString m_name;
    int m_fd = -1;
    FILE* m_stream = nullptr;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QTextStream> m_textStream;
    std::unique_ptr<VDataStream> m_dataStream;
};
