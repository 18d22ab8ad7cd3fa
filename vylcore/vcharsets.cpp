/*
 * Maps encoding names, character sets and X names onto each other, finds text codecs and
 * translates HTML entities. Conversions between names and character sets search charSetTable,
 * while the lookups of codecs and encodings also read a config that configGroup() opens on first
 * use. That config has one selected group, shared by all readers, so each read must follow its own
 * configGroup() call. codecForName() remembers each result of findCodec(), failures included, for
 * as long as the object lives.
 */
#include "vylcore/vcharsets.h"

#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "dropin/vlocale.h"
#include "vylcore/charmapcodec.h"

#include <QByteArray>
#include <QTextCodec>

#include <algorithm>
#include <charconv>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

struct CharSetNames {
    QLatin1String name;
    VCharSet charSet;
    QLatin1String xName;
};

// The first row of a character set gives its names; later rows are further spellings.
constexpr CharSetNames charSetTable[] = {
    { "unicode"_L1, VCharSet::Unicode, "iso10646-1"_L1 },
    { "iso-8859-1"_L1, VCharSet::Latin1, "iso8859-1"_L1 },
    { "iso-8859-2"_L1, VCharSet::Iso8859_2, "iso8859-2"_L1 },
    { "iso-8859-3"_L1, VCharSet::Iso8859_3, "iso8859-3"_L1 },
    { "iso-8859-4"_L1, VCharSet::Iso8859_4, "iso8859-4"_L1 },
    { "iso-8859-5"_L1, VCharSet::Iso8859_5, "iso8859-5"_L1 },
    { "iso-8859-6"_L1, VCharSet::Iso8859_6, "iso8859-6"_L1 },
    { "iso-8859-7"_L1, VCharSet::Iso8859_7, "iso8859-7"_L1 },
    { "iso-8859-8"_L1, VCharSet::Iso8859_8, "iso8859-8"_L1 },
    { "iso-8859-9"_L1, VCharSet::Iso8859_9, "iso8859-9"_L1 },
    { "iso-8859-10"_L1, VCharSet::Iso8859_10, "iso8859-10"_L1 },
    { "iso-8859-11"_L1, VCharSet::Iso8859_11, "tis620-0"_L1 },
    { "iso-8859-12"_L1, VCharSet::Iso8859_12, "iso8859-12"_L1 },
    { "iso-8859-13"_L1, VCharSet::Iso8859_13, "iso8859-13"_L1 },
    { "iso-8859-14"_L1, VCharSet::Iso8859_14, "iso8859-14"_L1 },
    { "iso-8859-15"_L1, VCharSet::Iso8859_15, "iso8859-15"_L1 },
    { "koi8r"_L1, VCharSet::Koi8R, "koi8-r"_L1 },
    { "koi8u"_L1, VCharSet::Koi8U, "koi8-u"_L1 },
    { "cp 1251"_L1, VCharSet::Cp1251, "microsoft-cp1251"_L1 },
    { "pt 154"_L1, VCharSet::Pt154, "paratype-cp154"_L1 },
    { "eucjp"_L1, VCharSet::Japanese, "jisx0208.1983-0"_L1 },
    { "euckr"_L1, VCharSet::Korean, "ksc5601.1987-0"_L1 },
    { "set-th-th"_L1, VCharSet::Thai, "tis620.2533-1"_L1 },
    { "set-gbk"_L1, VCharSet::Gbk, "gbk-0"_L1 },
    { "set-zh"_L1, VCharSet::Chinese, "gb2312.1980-0"_L1 },
    { "set-zh-tw"_L1, VCharSet::ChineseTaiwan, "cns11643.1986-*"_L1 },
    { "big5"_L1, VCharSet::Big5, "big5-0"_L1 },
    { "tscii"_L1, VCharSet::Tscii, "tscii-0"_L1 },
    { "utf-8"_L1, VCharSet::Unicode, "utf8"_L1 },
    { "utf-16"_L1, VCharSet::Unicode, "utf16"_L1 },
    { "iso-8859-11"_L1, VCharSet::Iso8859_11, "iso8859-11"_L1 },
    { "Any"_L1, VCharSet::Any, "*-*"_L1 },
};

// Indexed by the numbers of the group "LanguageForEncoding".
constexpr const char* languages[]
    = { "other", "Arabic", "Baltic", "Central European", "Chinese Simplified", "Chinese Traditional", "Cyrillic",
          "Greek", "Hebrew", "Japanese", "Korean", "Thai", "Turkish", "Western European", "Tamil", "Unicode" };

template<typename Predicate>
const CharSetNames* findRow(Predicate matches)
{
    const auto row = std::find_if(std::begin(charSetTable), std::end(charSetTable), matches);
    return row != std::end(charSetTable) ? row : nullptr;
}

// Takes the first match, so Unicode yields the row "unicode" and not "utf-8" or "utf-16".
const CharSetNames* rowOf(VCharSet charSet)
{
    return findRow([charSet](const CharSetNames& row) { return row.charSet == charSet; });
}

// A suffix may follow the X name, but no digit: "iso8859-16" is not "iso8859-1".
bool beginsWithXName(QStringView text, QLatin1String xName)
{
    // The "-*" stands for any ending: "cns11643.1986-*" is compared as "cns11643.1986".
    if (xName.endsWith("-*"_L1))
        xName.chop(2);
    return text.startsWith(xName, Qt::CaseInsensitive)
        && (text.size() == xName.size() || !text[xName.size()].isDigit());
}

QTextCodec* qtCodec(const QString& name)
{
    return name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
}

QChar fromNumericReference(QByteArrayView digits)
{
    const bool isHex = digits.startsWith('x') || digits.startsWith('X');
    const char* end = digits.data() + digits.size();
    quint16 code = 0;
    // The target is 16 bits wide, so "65536" is out of range and gives a null character. Parsing
    // must also reach the end: "x41" gives "A", while "41;" and an empty text give null.
    const std::from_chars_result result = std::from_chars(digits.data() + (isHex ? 1 : 0), end, code, isHex ? 16 : 10);
    return result.ec == std::errc() && result.ptr == end ? QChar(code) : QChar();
}

} // namespace

VCharsets::VCharsets() = default;
VCharsets::~VCharsets() = default;

QTextCodec* VCharsets::codecForName(const QString& name) const
{
    bool ok = false;
    return codecForName(name, ok);
}

QTextCodec* VCharsets::codecForName(const QString& name, bool& ok) const
{
    // The lower-case key makes all spellings share one cache entry; an empty name stands for the
    // locale's charset.
    const QString key = (name.isEmpty() ? VGlobal::locale()->charset() : name).toLower();
    auto cached = m_codecs.constFind(key);
    // A null result is stored as well, so an unknown name goes through the config and the charmaps
    // only once.
    if (cached == m_codecs.cend())
        cached = m_codecs.insert(key, findCodec(key));
    ok = *cached != nullptr;
    return ok ? *cached : QTextCodec::codecForName("ISO-8859-1");
}

// The first source that yields a codec wins: Qt under the name itself, Qt under the name from
// "builtin", a charmap file, and last the name from "conversionHints". The last two look under the
// alias if there is one. Null means that all failed.
QTextCodec* VCharsets::findCodec(const QString& lowerCaseName) const
{
    if (QTextCodec* codec = qtCodec(lowerCaseName))
        return codec;
    if (QTextCodec* codec = qtCodec(configEntry("builtin", lowerCaseName)))
        return codec;

    const QString alias = configEntry("aliases", lowerCaseName);
    const QString charmap = alias.isEmpty() ? lowerCaseName : alias;
    // Pages and servers choose the name: it must not lead out of the charmap directory.
    if (!charmap.contains(u'/')) {
        const QString directory = configGroup("general").readEntry(u"i18ndir"_s, u"/usr/share/i18n/charmaps"_s);
        // loadCharmapFile() adds ".gz" itself when the plain file is absent, so "koi8-t" tries
        // "KOI8-T" and then "KOI8-T.gz".
        if (QTextCodec* codec = loadCharmapFile(directory + u'/' + charmap.toUpper()))
            return codec;
    }
    return qtCodec(configEntry("conversionHints", charmap.toLower()));
}

// The group stays selected on the shared object, so use the result before anything else calls
// this.
VConfig& VCharsets::configGroup(const char* group) const
{
    if (!m_config)
        m_config = std::make_unique<VConfig>(u"charsets"_s, true);
    m_config->setGroup(QString::fromLatin1(group));
    return *m_config;
}

QString VCharsets::configEntry(const char* group, const QString& key) const
{
    return configGroup(group).readEntry(key, QString());
}

QList<VCharSet> VCharsets::listedCharsets(const QString& lowerCaseEncoding) const
{
    QList<VCharSet> charSets;
    for (const QString& charSetName : configGroup("charsetsForEncoding").readListEntry(lowerCaseEncoding, u','))
        charSets.append(nameToID(charSetName));
    return charSets;
}

VCharSet VCharsets::charsetForEncoding(const QString& encoding, bool noUnicode) const
{
    const QString key = encoding.toLower();
    QList<VCharSet> candidates = listedCharsets(key);
    // An encoding without a list of its own borrows that of its "builtin" name.
    if (candidates.isEmpty())
        candidates = listedCharsets(configEntry("builtin", key).toLower());
    for (const VCharSet candidate : std::as_const(candidates)) {
        // With noUnicode the first charset other than Unicode is taken without asking
        // isAvailable(). Unicode is still the answer when no candidate fits.
        if (noUnicode ? candidate != VCharSet::Unicode : isAvailable(candidate))
            return candidate;
    }
    return VCharSet::Unicode;
}

VCharSet VCharsets::charsetForLocale()
{
    return nameToID(VGlobal::locale()->charset());
}

QString VCharsets::name(VCharSet charSet)
{
    const CharSetNames* row = rowOf(charSet);
    return row ? row->name : "any"_L1;
}

QString VCharsets::xCharsetName(VCharSet charSet)
{
    // Thai answers "unknown" although it has a row with an X name.
    if (charSet == VCharSet::Thai)
        return u"unknown"_s;
    const CharSetNames* row = rowOf(charSet);
    // The table has a row for Any, so this never dereferences null, and a set without a row gives
    // "*-*".
    return (row ? row : rowOf(VCharSet::Any))->xName;
}

VCharSet VCharsets::nameToID(const QString& name)
{
    const QString key = name.toLower();
    const CharSetNames* row
        = findRow([&](const CharSetNames& names) { return names.name == key || names.xName == key; });
    return row ? row->charSet : VCharSet::Any;
}

VCharSet VCharsets::xNameToID(const QString& xName)
{
    // Rows are tried in table order. "tis620-0" and "iso8859-11" both give Iso8859_11, each
    // through its own row.
    const CharSetNames* row = findRow([&](const CharSetNames& names) { return beginsWithXName(xName, names.xName); });
    return row ? row->charSet : VCharSet::Any;
}

bool VCharsets::isAvailable(VCharSet charSet)
{
    return charSet != VCharSet::Any && rowOf(charSet);
}

bool VCharsets::isAvailable(const QString& name)
{
    return isAvailable(nameToID(name));
}

QList<VCharSet> VCharsets::availableCharsets(const QString&)
{
    QList<VCharSet> charSets;
    for (const CharSetNames& row : charSetTable) {
        // Unicode and Iso8859_11 have several rows but are listed once.
        if (isAvailable(row.charSet) && !charSets.contains(row.charSet))
            charSets.append(row.charSet);
    }
    std::sort(charSets.begin(), charSets.end());
    return charSets;
}

QStringList VCharsets::availableCharsetNames(const QString& family)
{
    QStringList names;
    for (const VCharSet charSet : availableCharsets(family))
        names.append(xCharsetName(charSet));
    return names;
}

QStringList VCharsets::availableEncodingNames() const
{
    constexpr const char* group = "charsetsForEncoding";
    // The names are held in a list of their own, so the predicate below may select groups on the
    // shared config.
    QStringList encodings = configGroup(group).entryMap(QString::fromLatin1(group)).keys();
    encodings.removeIf([this](const QString& encoding) {
        const QList<VCharSet> charSets = listedCharsets(encoding);
        return std::none_of(charSets.begin(), charSets.end(), qOverload<VCharSet>(&VCharsets::isAvailable));
    });
    return encodings;
}

QString VCharsets::languageForEncoding(const QString& encoding) const
{
    // A missing entry or one that is no number reads as 0, and an index past the array is turned
    // into 0, so both give "other". "6" gives "Cyrillic".
    const uint index = configEntry("LanguageForEncoding", encoding).toUInt();
    return i18n(languages[index < std::size(languages) ? index : 0]);
}

QStringList VCharsets::descriptiveEncodingNames() const
{
    QStringList names;
    for (const QString& encoding : availableEncodingNames())
        names.append(u"%1 ( %2 )"_s.arg(languageForEncoding(encoding), encoding));
    names.sort();
    return names;
}

QString VCharsets::encodingForName(const QString& descriptiveName)
{
    // Undoes the form built by descriptiveEncodingNames(): in "Cyrillic ( koi8-r )" the opening
    // mark is at 9 and the closing one at 17, so the six characters from 11 on are taken.
    const qsizetype open = descriptiveName.indexOf("( "_L1);
    const qsizetype close = descriptiveName.indexOf(" )"_L1);
    const qsizetype start = open + 2;
    return open >= 0 && close >= start ? descriptiveName.sliced(start, close - start) : QString();
}

QChar VCharsets::fromEntity(const QString& text)
{
    // Only a leading "&" is removed. A closing ";" would count as part of the name or number and
    // match nothing, so callers pass the text without it.
    const QByteArray name = QStringView(text).sliced(text.startsWith(u'&') ? 1 : 0).toLatin1();
    if (name.startsWith('#'))
        return fromNumericReference(QByteArrayView(name).sliced(1));
    const Entity* entity = findEntity(name.constData(), static_cast<unsigned int>(name.size()));
    // The listed codes stay below 0x10000, so one QChar holds each.
    return entity ? QChar(entity->code) : QChar();
}

QChar VCharsets::fromEntity(const QString& text, int& length)
{
    // Tries the longest prefix first, so that "notin" is not taken for "not". From "amp;x" it
    // tries five, four and three characters and leaves length at 3; without a match it ends at 0.
    for (length = static_cast<int>(std::min<qsizetype>(text.size(), maxEntityNameLength)); length > 0; --length) {
        if (const QChar character = fromEntity(text.first(length)); !character.isNull())
            return character;
    }
    return {};
}

QString VCharsets::toEntity(QChar character)
{
    // U+0410 becomes "&#x410;".
    return "&#x"_L1 + QString::number(character.unicode(), 16) + u';';
}
