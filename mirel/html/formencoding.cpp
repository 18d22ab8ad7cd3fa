#include "mirel/html/formencoding.h"

#include <QRandomGenerator>
#include <QTextCodec>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace DOM {

namespace {

constexpr QByteArrayView hzShiftToAscii = "~}";
constexpr QByteArrayView hzShiftToGb = "~{";

bool isWideUnicode(const QTextCodec* codec)
{
    return codec->name().startsWith("UTF-16") || codec->name().startsWith("UTF-32");
}

bool isBlank(QChar character)
{
    return character.unicode() < 0x80 && character.isSpace();
}

QByteArray quoted(QByteArray text)
{
    return '"' + text.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A") + '"';
}

// RFC 1843: a text begins in ASCII, where a tilde is written doubled; "~{" shifts to pairs of GB 2312 bytes without
// their high bits, and "~}" back to ASCII, which the text ends in. The toolkit's HZ encoder opens a text with a shift
// to ASCII, carries its mode from one text to the next, leaves a text that ends in Chinese in the Chinese set, and
// writes a tilde after Chinese unshifted.
QByteArray hzFromUnicode(const QString& text)
{
    const QTextCodec* gb = QTextCodec::codecForName("GB2312");
    QByteArray bytes;
    bool inGb = false;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(at, length);
        at += length;
        const QByteArray pair = character[0].unicode() < 0x80 || !gb ? QByteArray() : gb->fromUnicode(character);
        // A pair of the last row would open with a tilde, which a reader takes for the start of a shift.
        const bool isGb
            = pair.size() == 2 && quint8(pair[0]) >= 0xa1 && quint8(pair[0]) < 0xfe && quint8(pair[1]) >= 0xa1;
        if (isGb != inGb)
            bytes += isGb ? hzShiftToGb : hzShiftToAscii;
        inGb = isGb;
        if (isGb) {
            bytes += char(pair[0] & 0x7f);
            bytes += char(pair[1] & 0x7f);
        } else if (character[0].unicode() < 0x80) {
            bytes += character[0].toLatin1();
            if (character[0] == u'~')
                bytes += '~';
        } else {
            bytes += '?';
        }
    }
    if (inGb)
        bytes += hzShiftToAscii;
    return bytes;
}

// The toolkit's encoders for ISO-2022-JP, ISO-2022-KR, UTF-7 and the like leave a text that ends in another set in
// that set, so that what follows it on the server's side (the next field, the rest of a page that echoes it) is
// misread. Two ASCII characters after the text make them shift back, and are then cut off again. Backslashes come
// first, for ISO-2022-JP writes letters in its Roman set as well, which lacks the backslash; letters next, for UTF-7
// writes backslashes in base64. And two, for an encoding that writes each character as a distance from the one
// before may end the bytes of the first in that character by chance.
QByteArray endedInAscii(const QTextCodec* codec, const QString& text)
{
    for (const char* end : { "\\\\", "aa" }) {
        QByteArray bytes = codec->fromUnicode(text + QLatin1StringView(end));
        if (bytes.endsWith(end)) {
            bytes.chop(2);
            return bytes;
        }
    }
    return codec->fromUnicode(text);
}

// RFC 1557: ISO-2022-KR opens every text with the designation of its Korean set, which a text in ASCII alone does
// without; kept there, it would become part of a field's name and of the bare keywords of a searchable index.
QByteArray withoutIdleDesignation(const QTextCodec* codec, const QString& text, QByteArray bytes)
{
    const QByteArray plain = text.toLatin1();
    if (!std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; }) || !bytes.endsWith(plain))
        return bytes;
    QByteArray designation = codec->fromUnicode(QString(u'a'));
    if (!designation.endsWith('a'))
        return bytes;
    designation.chop(1);
    return !designation.isEmpty() && bytes == designation + plain ? plain : bytes;
}

constexpr int jisMibs[] = { 16, 17, 18, 39, 40 }; // ISO-2022-JP-1, Shift_JIS, EUC-JP, ISO-2022-JP, ISO-2022-JP-2

// JIS X 0208 characters that the toolkit's Japanese tables know only in the form of the vendors' tables, which a
// page in those encodings reads back, and not in the standard's form, which input methods and other tables give.
// The broken bar is not one of them: the tables have it only as a vendor's code, which other readers take for a kanji.
constexpr std::pair<char16_t, char16_t> jisVariants[] = {
    { u'\u301c', u'\uff5e' }, // wave dash, fullwidth tilde
    { u'\u2212', u'\uff0d' }, // minus sign, fullwidth hyphen-minus
    { u'\u2016', u'\u2225' }, // double vertical line, parallel to
    { u'\u2014', u'\u2015' }, // em dash, horizontal bar
    { u'\u00a2', u'\uffe0' }, // cent sign
    { u'\u00a3', u'\uffe1' }, // pound sign
    { u'\u00ac', u'\uffe2' }, // not sign
    { u'\u00a5', u'\uffe5' }, // yen sign
};

bool isJapanese(const QTextCodec* codec)
{
    return std::ranges::find(jisMibs, codec->mibEnum()) != std::end(jisMibs);
}

std::optional<QChar> jisVariant(QChar character)
{
    for (const auto& [standard, vendor] : jisVariants) {
        if (character == standard)
            return QChar(vendor);
        if (character == vendor)
            return QChar(standard);
    }
    return std::nullopt;
}

// A Japanese character that the codec lacks in one form is sent in the other. A character beyond the first plane
// that the codec lacks becomes one replacement character, for the toolkit's Latin-1 encoder would take each half of
// it for a character of its own and write two question marks where every other encoder writes one.
QString encodableForm(const QTextCodec* codec, const QString& text)
{
    const bool japanese = isJapanese(codec);
    QString encodable;
    encodable.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        const std::optional<QChar> variant = japanese ? jisVariant(text[at]) : std::nullopt;
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            const QStringView pair = QStringView(text).sliced(at++, 2);
            if (codec->canEncode(pair))
                encodable += pair;
            else
                encodable += QChar::ReplacementCharacter;
        } else if (variant && !codec->canEncode(text[at]) && codec->canEncode(*variant)) {
            encodable += *variant;
        } else {
            encodable += text[at];
        }
    }
    return encodable;
}

} // namespace

QByteArray fixUpfromUnicode(const QTextCodec* codec, const QString& text)
{
    const QByteArray bytes = codec->name() == "HZ-GB-2312"
        ? hzFromUnicode(text)
        : withoutIdleDesignation(codec, text, endedInAscii(codec, encodableForm(codec, text)));
    return bytes.first(qstrnlen(bytes.constData(), bytes.size()));
}

QByteArray encodeCString(const QByteArray& bytes)
{
    QByteArray lines = bytes;
    lines.replace('\r', "").replace('\n', "\r\n");
    return lines.toPercentEncoding("* ", "~").replace(' ', '+');
}

QString stripWhiteSpace(const QString& text)
{
    QStringView rest = text;
    while (!rest.isEmpty() && isBlank(rest.front()))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && isBlank(rest.back()))
        rest.chop(1);
    return rest.toString();
}

FormDataList::FormDataList(const QTextCodec* codec, bool multipart)
    : m_codec(isWideUnicode(codec) ? QTextCodec::codecForName("UTF-8") : codec)
    , m_multipart(multipart)
{
}

void FormDataList::append(const QString& name, const QString& value)
{
    m_entries.push_back({ fixUpfromUnicode(m_codec, stripWhiteSpace(name)), fixUpfromUnicode(m_codec, value), {} });
}

void FormDataList::appendFile(const QString& name, const QString& path, const QByteArray& content)
{
    const QByteArray fileName = fixUpfromUnicode(m_codec, path.section(u'/', -1));
    m_entries.push_back({ fixUpfromUnicode(m_codec, stripWhiteSpace(name)), content, fileName });
}

QByteArray FormDataList::urlEncoded() const
{
    QByteArray data;
    for (const Entry& entry : m_entries) {
        if (!data.isEmpty())
            data += '&';
        // The keywords of a searchable index are the bare query.
        if (!data.isEmpty() || entry.name != "isindex")
            data += encodeCString(entry.name) + '=';
        data += encodeCString(entry.value);
    }
    return data;
}

QByteArray FormDataList::unusedBoundary() const
{
    QByteArray boundary = defaultFormBoundary;
    const auto containsBoundary = [&boundary](const Entry& entry) { return entry.value.contains(boundary); };
    while (std::any_of(m_entries.begin(), m_entries.end(), containsBoundary))
        boundary = defaultFormBoundary + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return boundary;
}

// RFC 2388.
QByteArray FormDataList::multipartEncoded(const QByteArray& boundary) const
{
    QByteArray data;
    for (const Entry& entry : m_entries) {
        data += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(entry.name);
        if (entry.fileName)
            data += "; filename=" + quoted(*entry.fileName);
        if (entry.fileName && !entry.fileName->isEmpty())
            data += "\r\nContent-Type: application/octet-stream";
        data.append("\r\n\r\n").append(entry.value).append("\r\n");
    }
    data += "--" + boundary + "--\r\n";
    return data;
}

} // namespace DOM
