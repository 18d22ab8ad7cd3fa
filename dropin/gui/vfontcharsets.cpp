/*
 * Matches fonts with character sets by asking two sources: VCharsets for which sets are available,
 * and the font database for families and glyphs. The family list, read once, also decides whether
 * a font counts as having Unicode. The functions change or return only the character set beside a
 * font, never the font itself.
 */
#include "dropin/gui/vfontcharsets.h"

#include "dropin/vglobal.h"

#include <QFontDatabase>
#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace VFontCharsets {
namespace {

// A font that has the character is taken to support the script.
constexpr struct {
    VCharSet script;
    char16_t character;
} scriptSamples[] = {
    { VCharSet::Latin1, 0x00C0 },
    { VCharSet::Iso8859_2, 0x013D },
    { VCharSet::Iso8859_3, 0x0126 },
    { VCharSet::Iso8859_4, 0x014B },
    { VCharSet::Iso8859_5, 0x0454 },
    { VCharSet::Iso8859_6, 0xFEF5 },
    { VCharSet::Iso8859_7, 0x03AA },
    { VCharSet::Iso8859_8, 0x05D3 },
    { VCharSet::Iso8859_9, 0x0131 },
    { VCharSet::Iso8859_10, 0x014B },
    { VCharSet::Iso8859_11, 0x0E23 },
    { VCharSet::Iso8859_13, 0x0179 },
    { VCharSet::Iso8859_14, 0x0177 },
    { VCharSet::Iso8859_15, 0x0153 },
    { VCharSet::Koi8R, 0x0431 },
    { VCharSet::Japanese, 0x3041 },
    { VCharSet::Korean, 0xAC00 },
    { VCharSet::Thai, 0x0E23 },
    { VCharSet::Chinese, 0x4E00 },
    { VCharSet::ChineseTaiwan, 0x4E00 },
    { VCharSet::Gbk, 0x4E00 },
    { VCharSet::Big5, 0x4E00 },
    { VCharSet::Tscii, 0x0B90 },
    { VCharSet::Koi8U, 0x0454 },
    { VCharSet::Cp1251, 0x0454 },
    { VCharSet::Pt154, 0x0454 },
};

// Both ends are inclusive, and the ranges do not overlap, so their order does not matter.
constexpr struct {
    char16_t first;
    char16_t last;
    VCharSet charSet;
} characterRanges[] = {
    { 0x0000, 0x00FE, VCharSet::Latin1 },
    { 0x0381, 0x03DF, VCharSet::Iso8859_7 },
    { 0x0401, 0x045F, VCharSet::Iso8859_5 },
    { 0x05D0, 0x05EF, VCharSet::Iso8859_8 },
    { 0x0601, 0x065F, VCharSet::Iso8859_6 },
};

QStringList readFamilies()
{
    // The font system resolves the default families without listing them.
    QStringList families { u"courier"_s, u"helvetica"_s, u"times"_s };
    // Cuts off a foundry: "Courier [Adobe]" becomes "Courier". Without " [" the index is -1, for
    // which left() returns the whole name.
    for (const QString& family : QFontDatabase::families())
        families.append(family.left(family.indexOf(" ["_L1)));
    families.sort();
    // Compares case, so "Courier" and "courier" both stay; hasUnicode() ignores case.
    families.removeDuplicates();
    return families;
}

} // namespace

QStringList availableFamilies(VCharSet charSet)
{
    // Fonts installed after the first call are not seen.
    static const QStringList families = readFamilies();
    return VCharsets::isAvailable(charSet) ? families : QStringList();
}

bool hasUnicode(const QString& family)
{
    return availableFamilies(VCharSet::Unicode).contains(family, Qt::CaseInsensitive);
}

bool hasUnicode(const QFont& font)
{
    return hasUnicode(font.family());
}

QString name(const VCharSetFont& font)
{
    return VCharsets::name(font.charSet);
}

void setQFont(VCharSetFont& font, VCharSet charSet)
{
    // Any is kept as it is, without asking whether it is available.
    font.charSet = charSet == VCharSet::Any || VCharsets::isAvailable(charSet) ? charSet : VCharSet::Unicode;
}

void setQFont(VCharSetFont& font, const QString& charSetOrEncodingName)
{
    // Any here means that the text names no character set, so it is tried as an encoding.
    const VCharSet named = VCharsets::nameToID(charSetOrEncodingName);
    setQFont(font, named != VCharSet::Any ? named : VGlobal::charsets()->charsetForEncoding(charSetOrEncodingName));
}

VCharSetFont fontForChar(QChar character, const VCharSetFont& font)
{
    if (font.charSet == VCharSet::Unicode)
        return font;
    for (const auto& range : characterRanges) {
        if (character.unicode() >= range.first && character.unicode() <= range.last)
            return { font.font, range.charSet };
    }
    // U+0416 has returned Iso8859_5 above. U+4E00 lies in no range and gets Unicode if the family
    // is listed, or else keeps the font's own set.
    return { font.font, hasUnicode(font.font) ? VCharSet::Unicode : font.charSet };
}

bool supportsScript(const VCharSetFont& font, VCharSet script)
{
    // Arabic is drawn with presentation forms, which only Unicode has.
    const bool needsUnicode = script == VCharSet::Unicode || script == VCharSet::Iso8859_6;
    // Has to come before the comparison below: a font set to Iso8859_6 is refused even for
    // Iso8859_6 itself.
    if (needsUnicode && font.charSet != VCharSet::Unicode)
        return false;
    if (script == font.charSet)
        return true;
    for (const auto& sample : scriptSamples) {
        if (sample.script == script)
            return QFontMetrics(font.font).inFont(QChar(sample.character));
    }
    // A script without a sample cannot be tested and counts as supported.
    return true;
}

} // namespace VFontCharsets
