/*
 * Converts URL text between its escaped and its readable form, and tidies paths. The decoders
 * gather neighbouring escapes into a byte run before converting, since one character may span
 * several bytes; the encoders that take a hint convert characters to bytes first and then escape
 * byte by byte. The hint picks the codec through codecForHint(), with UTF-8 when the hint is zero
 * or unknown or, in encoding, cannot hold the text. The functions keep no state, and isEscapeAt()
 * alone decides what counts as an escape: "%" and two hex digits.
 */
#include "vylcore/urltext.h"

#include "dropin/vglobal.h"
#include "vylcore/vcharsets.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QTextCodec>
#include <QVarLengthArray>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace UrlText {
namespace {

constexpr qsizetype escapeLength = 3;
// "/" is missing because encode() lets its caller decide about it.
constexpr std::string_view reservedBytes = "<>#@\"&%$:,;?={}|^~[]'`\\";

int hexValue(QChar character)
{
    if (isAsciiDigit(character))
        return character.unicode() - '0';
    // Setting bit 0x20 folds upper case onto lower case: "F" is 0x46, becomes 0x66 and gives 15.
    const int lowerCase = character.unicode() | 0x20;
    return lowerCase >= 'a' && lowerCase <= 'f' ? lowerCase - 'a' + 10 : -1;
}

bool isEscapeAt(QStringView text, qsizetype position)
{
    return position + escapeLength <= text.size() && text[position] == u'%' && hexValue(text[position + 1]) >= 0
        && hexValue(text[position + 2]) >= 0;
}

bool isUnprintable(QChar character)
{
    return character.unicode() <= ' ' || character.unicode() >= 0x7F;
}

// Null stands for UTF-8, which needs no codec.
QTextCodec* codecForHint(int hint)
{
    const auto charSet = static_cast<VCharSet>(hint);
    if (hint == 0 || charSet == VCharSet::Unicode)
        return nullptr;
    bool known = false;
    QTextCodec* codec = VGlobal::charsets()->codecForName(VCharsets::name(charSet), known);
    // codecForName() hands back a substitute codec for unknown names; using it here would garble
    // the text, so null and thus UTF-8 is chosen instead.
    return known ? codec : nullptr;
}

// UTF-8 stands in where the hint's encoding would lose characters.
QByteArray toBytes(QStringView text, int hint)
{
    const QTextCodec* codec = codecForHint(hint);
    if (!codec)
        return text.toUtf8();
    const QByteArray bytes = codec->fromUnicode(text);
    return codec->toUnicode(bytes) == text ? bytes : text.toUtf8();
}

QString fromBytes(const QByteArray& bytes, int hint)
{
    if (const QTextCodec* codec = codecForHint(hint))
        return codec->toUnicode(bytes);
    // Within a name, U+FEFF is a character like any other and no byte order mark.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

// The length of the UTF-8 sequence of one character that the bytes begin with; 0 when they begin with none.
qsizetype utf8CharacterLength(QByteArrayView bytes)
{
    const uchar lead = bytes.front();
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong ones, and
    // 0xF5 upward would pass U+10FFFF.
    const qsizetype length = lead < 0x80 ? 1
        : lead < 0xC2                    ? 0
        : lead < 0xE0                    ? 2
        : lead < 0xF0                    ? 3
        : lead < 0xF5                    ? 4
                                         : 0;
    if (length == 0 || length > bytes.size())
        return 0;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString character = utf8.decode(bytes.first(length));
    // The decoder reports bad continuation bytes as errors. It also swallows EF BB BF as a byte
    // order mark, and the empty result then counts as no character, so prettyDecoded() keeps those
    // bytes escaped.
    return utf8.hasError() || character.isEmpty() ? 0 : length;
}

void appendEscape(QString& out, uchar byte)
{
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    out += u'%';
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

// Whole runs are converted together, so that surrogate pairs survive.
QString escapeRuns(const QString& text, bool (*needsEscape)(QChar), int hint)
{
    if (std::none_of(text.begin(), text.end(), needsEscape))
        return text;
    QString out;
    for (auto position = text.begin(); position != text.end();) {
        // When no further run exists, both iterators are at the end, and the empty view adds no
        // escapes.
        const auto runStart = std::find_if(position, text.end(), needsEscape);
        const auto runEnd = std::find_if_not(runStart, text.end(), needsEscape);
        out += QStringView(position, runStart);
        for (const char byte : toBytes(QStringView(runStart, runEnd), hint))
            appendEscape(out, byte);
        position = runEnd;
    }
    return out;
}

} // namespace

bool isAsciiLetter(QChar character)
{
    const int lowerCase = character.unicode() | 0x20;
    return lowerCase >= 'a' && lowerCase <= 'z';
}

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

bool isControl(QChar character)
{
    return character.unicode() < ' ' || (character.unicode() >= 0x7F && character.unicode() <= 0x9F);
}

qsizetype schemeLength(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return 0;
    const auto end = std::find_if_not(text.begin(), text.end(),
        [](QChar c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'+' || c == u'-'; });
    return end != text.end() && *end == u':' ? end - text.begin() : 0;
}

QString decode(QStringView text, int hint)
{
    if (text.isEmpty())
        return {};
    if (!text.contains(u'%'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // With UTF-8, "%D0%90" is collected as two bytes and becomes the one character U+0410;
        // converted singly, the bytes would be two errors.
        QByteArray run;
        for (; isEscapeAt(text, i); i += escapeLength)
            run += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        // A "%" that starts no escape lands here too and is copied as it is.
        if (run.isEmpty())
            out += text[i++];
        else
            out += fromBytes(run, hint);
    }
    return out;
}

QString encode(QStringView text, bool escapeSlash, int hint)
{
    QString out;
    for (const char byte : toBytes(text, hint)) {
        // Bytes from 0x80 up map to characters beyond 0x7E, so each byte of a multi-byte character
        // is escaped: U+00E9 becomes "%C3%A9" in UTF-8.
        const QChar character = QLatin1Char(byte);
        if (isUnprintable(character) || reservedBytes.find(byte) != std::string_view::npos
            || (escapeSlash && byte == '/'))
            appendEscape(out, byte);
        else
            out += character;
    }
    return out;
}

// keptBytes: where the text holds a stand-in for a byte that is to stay escaped, in the order of the text.
QString lightlyEncoded(
    QStringView text, QStringView alsoEscaped, const std::vector<std::pair<qsizetype, uchar>>& keptBytes)
{
    QString out;
    auto kept = keptBytes.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (kept != keptBytes.end() && kept->first == i) {
            appendEscape(out, (kept++)->second);
            continue;
        }
        const QChar character = text[i];
        const bool isFinalBlank = character == u' ' && i == text.size() - 1;
        // A "%" that happens to precede two hex digits must be escaped, or "%41" as literal text
        // would later decode to "A"; it becomes "%2541", while "100%" stays. A blank is escaped
        // only at the very end: "a b " gives "a b%20".
        if (character < u' ' || character == u'?' || character == u'#' || isFinalBlank || isEscapeAt(text, i)
            || alsoEscaped.contains(character))
            appendEscape(out, character.cell());
        else
            out += character;
    }
    return out;
}

QString lazyEncode(QStringView text, QStringView alsoEscaped)
{
    return lightlyEncoded(text, alsoEscaped, {});
}

QString prettyDecoded(QStringView encoded)
{
    QString decoded;
    std::vector<std::pair<qsizetype, uchar>> keptBytes;
    for (qsizetype i = 0; i < encoded.size();) {
        QByteArray run;
        for (; isEscapeAt(encoded, i); i += escapeLength)
            run += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
        if (run.isEmpty())
            decoded += encoded[i++];
        for (qsizetype at = 0; at < run.size();) {
            const qsizetype length = utf8CharacterLength(QByteArrayView(run).sliced(at));
            if (length == 0) {
                keptBytes.emplace_back(decoded.size(), uchar(run[at++]));
                decoded += QChar::ReplacementCharacter;
            } else {
                decoded += fromBytes(run.mid(at, length), 0);
                at += length;
            }
        }
    }
    return lightlyEncoded(decoded, {}, keptBytes);
}

QString escapeControls(const QString& text)
{
    return escapeRuns(text, isControl, 0);
}

QString escapeUnprintable(const QString& text, int hint)
{
    return escapeRuns(text, isUnprintable, hint);
}

QString escapeStrayPercents(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "100%" becomes "100%25", whereas "%41" passes through unchanged.
        if (text[i] == u'%' && !isEscapeAt(text, i))
            appendEscape(out, '%');
        else
            out += text[i];
    }
    return out;
}

QString withTrailingSlash(const QString& path, VURL::TrailingSlash mode)
{
    // An empty path stays empty here, and below, "/" is never cut to nothing.
    if (mode == VURL::TrailingSlash::Add && !path.isEmpty() && !path.endsWith(u'/'))
        return path + u'/';
    if (mode == VURL::TrailingSlash::Remove && path.size() > 1 && path.endsWith(u'/'))
        return path.chopped(1);
    return path;
}

QString cleanedPath(QStringView path, bool dropEmptySegments)
{
    if (path.isEmpty())
        return {};
    QVarLengthArray<QStringView, 16> kept;
    // Each segment lies between one slash and the next; a path without any slash leaves the loop
    // unentered and comes out as "/".
    for (qsizetype slash = path.indexOf(u'/'); slash >= 0;) {
        const qsizetype start = slash + 1;
        slash = path.indexOf(u'/', start);
        const QStringView segment = slash < 0 ? path.sliced(start) : path.sliced(start, slash - start);
        if (segment == ".."_L1) {
            // Where empty segments are kept, ".." removes one like any other: "/a//../b" gives
            // "/a/b", but "/b" when they are dropped.
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != "."_L1 && !(dropEmptySegments && segment.isEmpty())) {
            kept.append(segment);
        }
    }

    QString out;
    out.reserve(path.size());
    for (const QStringView segment : kept)
        out.append(u'/').append(segment);
    // Dropping the empty last segment of "/a/b/" also loses its slash, which is put back here.
    // "/a/.." leaves no segment and becomes "/".
    if (out.isEmpty() || (path.endsWith(u'/') && !out.endsWith(u'/')))
        out += u'/';
    return out;
}

} // namespace UrlText
