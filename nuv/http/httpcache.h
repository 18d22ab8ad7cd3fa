// The disk cache: one file for each URL, holding eight header lines and the decoded body. Several slaves and the
// cleaner work on it at once, so an entry gets its name only when it is whole. No failure here fails a request.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class VURL;

namespace Http {

// The cleaner's directory, and the cache's unless the settings name another. It is created if missing.
QString defaultCacheDirectory();

// Where a URL is filed, and the text under which it is.
struct CacheKey {
    CacheKey() = default;
    CacheKey(const QString& cacheDirectory, VURL url);

    void removeEntry() const { QFile::remove(path); }
    // Those that slaves are writing now: their entries then never appear.
    void removeEntriesInTheMaking() const;

    QByteArray url;
    QString path;
};

struct CacheHeader {
    // Leaves the file at the body. Nothing if the file is no entry.
    static std::optional<CacheHeader> read(QIODevice& file);
    QByteArray toLines() const;

    QByteArray url;
    qint64 creationDate = 0;
    qint64 expireDate = 0;
    QByteArray etag;
    QByteArray lastModified;
    QByteArray mimeType;
    QByteArray charset;
};

class CacheEntry {
public:
    // Null if there is none. A file in its place that is damaged, or is another URL's, is deleted.
    static std::unique_ptr<CacheEntry> open(const CacheKey& key, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    // A date of up to thirty years is a lifetime, counted from the creation date that the entry had.
    static void updateExpireDate(const CacheKey& key, qint64 expireDate, bool updateCreationDate);

    const CacheHeader& header() const { return m_header; }
    QIODevice& body() { return m_file; }

private:
    QFile m_file;
    CacheHeader m_header;
};

// An entry in the making. Unless it is committed, it leaves nothing behind. An entry that would outgrow the size
// limit, header and all, is dropped as soon as it does: the cleaner would only delete it.
class CacheWriter {
public:
    CacheWriter(const QString& path, const CacheHeader& header, qint64 maxSize);
    ~CacheWriter() { drop(); }
    Q_DISABLE_COPY_MOVE(CacheWriter)

    void write(QByteArrayView bytes);
    // Replaces the older entry, if any.
    void commit();
    bool isTooLarge() const { return m_tooLarge; }

private:
    bool isOpen() const { return !m_temporaryPath.isEmpty(); }
    void drop();

    QString m_path;
    QByteArray m_temporaryPath; // Empty once the entry is dropped, on the first failure, or committed.
    QFile m_file;
    qint64 m_spaceLeft;
    bool m_tooLarge = false;
};

} // namespace Http
