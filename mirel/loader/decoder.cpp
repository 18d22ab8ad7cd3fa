#include "mirel/loader/decoder.h"

#include "dropin/vglobal.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/tagid.h"
#include "vylcore/vcharsets.h"

#include <QTextCodec>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace mirel {
namespace {

enum Mib { Latin1 = 4, VisualHebrew = 11, Utf8 = 106, FirstWide = 1013, Utf16 = 1015, LastWide = 1019 };

constexpr QByteArrayView utf8Mark = "\xEF\xBB\xBF";

constexpr qsizetype maxTagNameLength = 19;

// UTF-16 and UTF-32, in which a zero byte is no NUL.
bool isWide(const QTextCodec* codec)
{
    return codec->mibEnum() >= FirstWide && codec->mibEnum() <= LastWide;
}

QTextCodec* findCodec(const QByteArray& name)
{
    bool known = false;
    QTextCodec* codec = VGlobal::charsets()->codecForName(QString::fromLatin1(name), known);
    return known && !name.isEmpty() ? codec : nullptr;
}

// Names of Hebrew in logical order, which shares its codec with Hebrew in visual order.
bool namesLogicalHebrew(QByteArrayView lowerCaseName)
{
    constexpr QByteArrayView logicalNames[] = { "csiso88598i", "logical" };
    return lowerCaseName.endsWith("-i") || std::ranges::find(logicalNames, lowerCaseName) != std::end(logicalNames);
}

// The length of the sequence at the end of the bytes that lacks continuation bytes, or 0.
qsizetype unfinishedUtf8Length(QByteArrayView bytes)
{
    qsizetype continuations = 0;
    while (continuations < 3 && continuations < bytes.size()
        && (uchar(bytes[bytes.size() - 1 - continuations]) & 0xc0) == 0x80)
        ++continuations;
    if (continuations == bytes.size())
        return 0;
    const uchar lead = bytes[bytes.size() - 1 - continuations];
    const qsizetype length = lead >= 0xf8 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    return length > continuations + 1 ? continuations + 1 : 0;
}

bool isAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool leavesHeadOpen(TagId tag, bool isEndTag)
{
    switch (tag) {
    case TagId::None:
    case TagId::Base:
    case TagId::Link:
    case TagId::Object:
    case TagId::Script:
    case TagId::Style:
    case TagId::Title:
        return true;
    case TagId::Head:
    case TagId::Html:
    case TagId::Meta:
        return !isEndTag;
    default:
        return false;
    }
}

} // namespace

Decoder::Decoder()
{
    setCodec(QTextCodec::codecForMib(Latin1));
}

Decoder::~Decoder() = default;

void Decoder::setCodec(QTextCodec* codec)
{
    m_codec = codec;
    m_decoder.reset(codec->makeDecoder());
    m_decoderStarted = false;
    m_visuallyOrdered = false; // Hebrew in visual order has a name of its own; all else, Unicode too, is logical.
}

bool Decoder::setEncoding(const QByteArray& name, bool force)
{
    QByteArray lowerCaseName = name.toLower();
    if (lowerCaseName == "visual")
        lowerCaseName = "iso8859-8";
    QTextCodec* codec = findCodec(lowerCaseName);
    if (!codec)
        return false; // The name of the codec in use stays, for the forms that are sent in it.
    m_encoding = lowerCaseName;
    m_fixed = force;
    setCodec(codec);
    m_visuallyOrdered = codec->mibEnum() == VisualHebrew && !namesLogicalHebrew(m_encoding);
    if (m_xmlPage && force)
        m_xmlEncoding = m_encoding;
    return true;
}

bool Decoder::setDeclaredEncoding(const QByteArray& name)
{
    m_markMayFollow = setEncoding(name, true);
    return m_markMayFollow;
}

QString Decoder::decode(QByteArrayView bytes)
{
    const bool atStart = m_heldBack.size() < utf8Mark.size();
    m_heldBack.append(bytes);
    if ((!isDecided() || m_markMayFollow) && atStart)
        readByteOrderMark();
    if (m_markMayFollow) {
        if (m_heldBack.size() < utf8Mark.size()
            && (utf8Mark.startsWith(m_heldBack) || m_heldBack == "\xFE" || m_heldBack == "\xFF"))
            return QString(); // Too little has come to tell whether it begins with a mark.
        m_markMayFollow = false;
    }
    if (m_xml && !isDecided())
        readXmlDeclaration();
    if (!m_plainText)
        scanHead();
    else if (m_heldBack.size() >= utf8Mark.size())
        m_bodyBegun = true; // Past the place of a mark, text has no head to wait for.
    return isDecided() ? convertHeldBack(false) : QString();
}

QString Decoder::flush()
{
    return convertHeldBack(true);
}

// The toolkit's UTF-8 decoder drops the character after a broken sequence when the two arrive apart, so a sequence
// that may still be completed waits for the next bytes. At the end it is broken, and shows as such.
QString Decoder::convertHeldBack(bool atEnd)
{
    m_scanned = m_searchedForTagEnd = m_lastMetaEnd = 0;
    m_inIso2022Letters = false;
    m_shiftedRun = ShiftedRun::None;
    m_hzLookAhead[0] = m_hzLookAhead[1] = m_krLookAhead = {};
    QByteArray bytes = std::exchange(m_unfinished, {}) + std::exchange(m_heldBack, {});
    if (m_codec->mibEnum() != Utf8)
        return convert(bytes);
    const qsizetype unfinished = unfinishedUtf8Length(bytes);
    m_unfinished = bytes.last(unfinished);
    bytes.chop(unfinished);
    // Before that, the bytes may end in sequences that the bytes after them broke off. Left in the decoder's state,
    // such a sequence would take the next character with it, so they are converted on their own.
    qsizetype broken = bytes.size();
    for (qsizetype length; (length = unfinishedUtf8Length(QByteArrayView(bytes).first(broken))) > 0;)
        broken -= length;
    QString text = convert(bytes.first(broken));
    if (broken < bytes.size()) {
        text += m_codec->toUnicode(bytes.constData() + broken, int(bytes.size() - broken));
        // Those came first: a mark that the decoder is given next is a character of the text.
        if (!std::exchange(m_decoderStarted, true))
            m_decoder.reset(m_codec->makeDecoder(QTextCodec::IgnoreHeader));
    }
    if (atEnd)
        text += m_codec->toUnicode(std::exchange(m_unfinished, {})); // Without the decoder's state, nothing waits.
    return text;
}

// The codec's decoder drops the mark: it is no part of the text.
void Decoder::readByteOrderMark()
{
    if (m_heldBack.startsWith(utf8Mark)) {
        m_markMayFollow = false;
        m_encoding = "utf-8";
        m_fixed = true;
        setCodec(QTextCodec::codecForMib(Utf8));
    } else if (m_heldBack.startsWith("\xFE\xFF") || m_heldBack.startsWith("\xFF\xFE")) {
        m_markMayFollow = false;
        m_encoding = "ISO-10646-UCS-2";
        m_fixed = true;
        setCodec(QTextCodec::codecForMib(Utf16));
    }
}

// <?xml version="1.0" encoding="name"?> comes before every other byte.
void Decoder::readXmlDeclaration()
{
    constexpr QByteArrayView opening = "<?xml";
    constexpr std::string_view blanks = " \t\r\n";
    // "<?xml-stylesheet ...?>" and the like are other instructions, whatever they hold.
    const bool declares = m_heldBack.size() > opening.size() && m_heldBack.startsWith(opening)
        && blanks.find(m_heldBack[opening.size()]) != blanks.npos;
    if (!declares) {
        m_xml = m_heldBack.size() <= opening.size() && opening.startsWith(m_heldBack);
        if (!m_xml)
            readAsUtf8();
        return;
    }
    const qsizetype end = m_heldBack.indexOf("?>");
    if (end < 0)
        return;
    m_xml = false;
    // Until a META tag says otherwise, XML that names no encoding of its own is in UTF-8.
    readAsUtf8();
    const std::string_view text(m_heldBack.constData() + opening.size(), end - opening.size());
    constexpr std::string_view keyword = "encoding";
    const size_t at = text.find(keyword);
    const size_t equals = at == text.npos ? at : text.find_first_not_of(blanks, at + keyword.size());
    if (equals == text.npos || text[equals] != '=')
        return;
    const size_t quote = text.find_first_not_of(blanks, equals + 1);
    if (quote == text.npos || (text[quote] != '"' && text[quote] != '\''))
        return;
    const size_t close = text.find(text[quote], quote + 1);
    if (close == text.npos)
        return;
    const QByteArray name(text.data() + quote + 1, qsizetype(close - quote - 1));
    // A declaration that could be read byte by byte is not in UTF-16, whatever it says.
    if (const QTextCodec* codec = findCodec(name.toLower()); codec && !isWide(codec))
        setEncoding(name, true);
}

void Decoder::readAsUtf8()
{
    m_encoding = m_xmlEncoding = "utf-8";
    setCodec(QTextCodec::codecForMib(Utf8));
}

void Decoder::scanHead()
{
    while (!isDecided()) {
        if (!findTagStart() || !scanTag())
            return;
    }
}

namespace {

constexpr char shiftOut = '\x0e';
constexpr char shiftIn = '\x0f';
constexpr char hzEscape = '~';

// Both halves of an HZ letter are printable ASCII; a blank or any other byte ends the run.
bool isHzHalf(char half)
{
    return half > ' ' && half <= hzEscape;
}

} // namespace

// Whether the run of letters that begins at `from`, after SO or "~{", is shifted back before a byte that can be no
// half of a letter, such as a blank or the end of the line; nothing when the bytes end first. A run that begins
// within the bytes that `seen` has looked over, in step with them, ends where that one does: each byte is looked at
// once, however many shifts come before the end of the run.
std::optional<bool> Decoder::isTakenBack(const QByteArray& bytes, qsizetype from, bool hz, LookAhead& seen)
{
    qsizetype at = from;
    if (seen.from >= 0 && from >= seen.from && from <= seen.at) {
        if (seen.takenBack)
            return seen.takenBack;
        at = seen.at;
    } else {
        seen = { from, from, std::nullopt };
    }
    const auto stop = [&seen, &at](std::optional<bool> takenBack) {
        seen.at = at;
        seen.takenBack = takenBack;
        return takenBack;
    };
    for (; at < bytes.size(); ++at) {
        DOM::WalkCounter::lookAhead();
        const char byte = bytes[at];
        if (!hz) {
            // The halves of a Korean letter are printable ASCII too.
            if (byte == shiftIn)
                return stop(true);
            if (byte <= ' ' || byte > hzEscape)
                return stop(false);
            continue;
        }
        if (!isHzHalf(byte))
            return stop(false);
        if (at + 1 >= bytes.size())
            return stop(std::nullopt);
        const char next = bytes[at + 1];
        if (byte == hzEscape && next == '}')
            return stop(true);
        if (isHzHalf(next))
            ++at;
    }
    return stop(std::nullopt);
}

// Moves the scan position to the next '<' of markup. In ISO-2022-JP, the bytes of a double-byte or katakana run,
// such as a title before the META tag, are letters: "<u?" there is half of one, and no tag. So are the bytes between
// SO and SI in ISO-2022-KR (RFC 1557) and between "~{" and "~}" in HZ (RFC 1843), runs that both end with their line.
// An HZ run is read two bytes at a time, since the second half of a letter may be '~'. A shift that is not taken back
// before a blank or the end of its line is a stray byte or plain text, such as "~{" in a link, and the markup after it
// is read as markup.
// False when the bytes have ended first, with the scan position where more bytes are needed.
bool Decoder::findTagStart()
{
    constexpr char escape = '\x1b';
    const QByteArray& bytes = m_heldBack;
    for (; m_scanned < bytes.size(); ++m_scanned) {
        const char byte = bytes[m_scanned];
        if (byte == '<' && !m_inIso2022Letters && m_shiftedRun == ShiftedRun::None)
            return true;
        if (byte == '\n' || byte == '\r') {
            m_shiftedRun = ShiftedRun::None;
            continue;
        }
        if (m_shiftedRun == ShiftedRun::Hz && isHzHalf(byte)) {
            if (m_scanned + 1 >= bytes.size())
                return false; // The other half may come with the next bytes.
            const char next = bytes[m_scanned + 1];
            if (byte == hzEscape && next == '}')
                m_shiftedRun = ShiftedRun::None;
            if (isHzHalf(next))
                ++m_scanned;
            continue;
        }
        if (m_shiftedRun == ShiftedRun::Hz)
            m_shiftedRun = ShiftedRun::None;
        if (byte == shiftOut || byte == shiftIn) {
            if (byte == shiftIn) {
                m_shiftedRun = ShiftedRun::None;
                continue;
            }
            const std::optional<bool> takenBack = isTakenBack(bytes, m_scanned + 1, false, m_krLookAhead);
            if (!takenBack)
                return false; // Where the run ends may come with the next bytes.
            if (*takenBack)
                m_shiftedRun = ShiftedRun::Iso2022Kr;
            continue;
        }
        if (m_shiftedRun == ShiftedRun::Iso2022Kr)
            continue;
        if (byte == hzEscape) {
            if (m_scanned + 1 >= bytes.size())
                return false; // The sequence may be cut.
            const char next = bytes[m_scanned + 1];
            if (next == '{') {
                const std::optional<bool> takenBack
                    = isTakenBack(bytes, m_scanned + 2, true, m_hzLookAhead[(m_scanned + 2) % 2]);
                if (!takenBack)
                    return false; // Where the run ends may come with the next bytes.
                if (*takenBack)
                    m_shiftedRun = ShiftedRun::Hz;
            }
            if (next == '{' || next == '}' || next == hzEscape)
                ++m_scanned; // "~~" is a tilde.
            continue;
        }
        if (byte != escape)
            continue;
        if (m_scanned + 2 >= bytes.size())
            return false; // The sequence may be cut.
        const char intermediate = bytes[m_scanned + 1];
        const char finalByte = bytes[m_scanned + 2];
        // ESC $ B, ESC $ ( D and the like. ESC $ ) C designates a set that needs a shift, and leaves the letters
        // in use as they are.
        if (intermediate == '$')
            m_inIso2022Letters |= finalByte != ')' && finalByte != '*' && finalByte != '+';
        else if (intermediate == '(') // ESC ( B and ESC ( J give ASCII back, ESC ( I gives katakana.
            m_inIso2022Letters = finalByte == 'I';
    }
    return false;
}

// Passes the name of the tag at the scan position. False when too little of the tag has arrived.
bool Decoder::scanTag()
{
    const QByteArray& bytes = m_heldBack;
    const bool isEndTag = m_scanned + 1 < bytes.size() && bytes[m_scanned + 1] == '/';
    const qsizetype nameStart = m_scanned + (isEndTag ? 2 : 1);
    qsizetype nameEnd = nameStart;
    while (nameEnd < bytes.size() && nameEnd - nameStart < maxTagNameLength && isAsciiAlphanumeric(bytes[nameEnd]))
        ++nameEnd;
    if (nameEnd == bytes.size())
        return false;

    const TagId tag = findTag(QString::fromLatin1(bytes.mid(nameStart, nameEnd - nameStart)));
    m_bodyBegun = !leavesHeadOpen(tag, isEndTag);
    // A "<meta" inside a META tag has been read with that tag.
    if (tag == TagId::Meta && !isEndTag && nameEnd > m_lastMetaEnd) {
        const qsizetype tagEnd = bytes.indexOf('>', std::max(nameEnd, m_searchedForTagEnd));
        if (tagEnd < 0) {
            m_searchedForTagEnd = bytes.size();
            return false;
        }
        readMetaCharset(bytes.mid(nameEnd, tagEnd - nameEnd).toLower().replace('\0', ' '));
        m_lastMetaEnd = tagEnd;
    }
    m_scanned = nameEnd;
    return true;
}

void Decoder::readMetaCharset(const QByteArray& attributes)
{
    constexpr std::string_view keyword = "charset";
    const std::string_view text(attributes.constData(), attributes.size());
    for (size_t at = text.find(keyword); at != text.npos && !m_fixed; at = text.find(keyword, at)) {
        const size_t valueStart = text.find_first_not_of(" =\"'", at + keyword.size());
        if (valueStart == text.npos)
            return;
        at = std::min(text.find_first_of(" \"';", valueStart), text.size());
        const QByteArray name = attributes.mid(valueStart, at - valueStart);
        // A tag that could be read byte by byte is not in UTF-16, whatever it says.
        if (const QTextCodec* codec = findCodec(name); !codec || !isWide(codec))
            setEncoding(name, true);
    }
}

QString Decoder::convert(QByteArray bytes)
{
    if (!isWide(m_codec))
        bytes.replace('\0', ' ');
    m_decoderStarted |= !bytes.isEmpty();
    QString text = m_decoder->toUnicode(bytes);
    if (text.endsWith(QChar::Null))
        text.chop(1);
    return text;
}

} // namespace mirel
