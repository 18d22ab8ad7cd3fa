/*
 * Turns a charmap listing, plain or gzipped, into a QTextCodec for an encoding with one byte per
 * character. readCharmap() picks out the mapping lines, addMapping() enters each pair into a table
 * of 256 characters, and the codec keeps that table for decoding plus a hash inverted from it for
 * encoding. A mapping line that cannot be parsed rejects the whole file.
 */
#include "vylcore/charmapcodec.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QTextCodec>

#include <array>
#include <memory>
#include <optional>

#include <zlib.h>

namespace {

using ByteTable = std::array<QChar, 256>;

class CharmapCodec final : public QTextCodec {
public:
    CharmapCodec(const QByteArray& name, const ByteTable& characters)
        : m_name(name)
        , m_characters(characters)
    {
        // A character listed under several bytes encodes as the highest of them, because insert()
        // replaces the earlier entry.
        for (std::size_t byte = 0; byte < characters.size(); ++byte)
            m_bytes.insert(characters[byte], static_cast<char>(byte));
        // Bytes without a mapping hold U+FFFD. Left in the hash, it would encode as the last of
        // those bytes instead of counting as invalid.
        m_bytes.remove(QChar::ReplacementCharacter);
    }

    QByteArray name() const override { return m_name; }
    int mibEnum() const override { return unknownMib; }

private:
    static constexpr int unknownMib = 2;

    QString convertToUnicode(const char* in, int length, ConverterState*) const override
    {
        QString text;
        text.reserve(length);
        for (const char byte : QByteArrayView(in, length))
            text += m_characters[static_cast<uchar>(byte)];
        return text;
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override
    {
        QByteArray bytes;
        for (const QChar character : QStringView(in, length)) {
            bytes += m_bytes.value(character, '?');
            if (state && !m_bytes.contains(character))
                ++state->invalidChars;
        }
        return bytes;
    }

    QByteArray m_name;
    ByteTable m_characters;
    QHash<QChar, char> m_bytes;
};

// Enters a line such as "<U0410> /xc0 CYRILLIC CAPITAL LETTER A".
bool addMapping(ByteTable& table, const QByteArray& line)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2 || !fields[0].endsWith('>') || !fields[1].startsWith("/x"))
        return false;
    bool isCharacter = false;
    bool isByte = false;
    // For the line above, "0410" gives U+0410 and "c0" gives 192, so table[192] becomes U+0410. A
    // multi-byte entry such as "/xa1/xa1" fails the conversion, and so does a character above
    // U+FFFF.
    const ushort character = fields[0].sliced(2).chopped(1).toUShort(&isCharacter, 16);
    const uint byte = fields[1].sliced(2).toUInt(&isByte, 16);
    if (!isCharacter || !isByte || byte >= table.size())
        return false;
    table[byte] = QChar(character);
    return true;
}

std::optional<ByteTable> readCharmap(const QString& path)
{
    // zlib reads plain files as well.
    const std::unique_ptr<gzFile_s, decltype(&gzclose)> file(gzopen(QFile::encodeName(path), "rb"), gzclose);
    if (!file)
        return std::nullopt;

    ByteTable table;
    table.fill(QChar::ReplacementCharacter);
    bool hasMappings = false;
    char buffer[512];
    while (gzgets(file.get(), buffer, sizeof buffer)) {
        const QByteArray line(buffer);
        if (line.startsWith("END CHARMAP"))
            break;
        if (!line.startsWith("<U"))
            continue;
        if (!addMapping(table, line))
            return std::nullopt;
        hasMappings = true;
    }
    return hasMappings ? std::optional(table) : std::nullopt;
}

} // namespace

QTextCodec* loadCharmapFile(const QString& path)
{
    // The codec is named after the path as given, so a listing found as ".gz" has no such suffix
    // in its name.
    const std::optional<ByteTable> table = readCharmap(QFile::exists(path) ? path : path + QLatin1String(".gz"));
    return table ? new CharmapCodec(QFileInfo(path).fileName().toLatin1(), *table) : nullptr;
}
