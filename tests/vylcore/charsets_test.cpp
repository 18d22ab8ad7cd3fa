/*
 * Looks encodings up by name and checks the codec, character set and language that come back, with
 * the built-in tables and with entries from a configuration file. The fixture's VCharsets exists
 * before a test body runs, so configure() writes its file after construction and has to be called
 * before the first lookup that depends on it. Charmap files go into the directory which that
 * configuration names. Codecs are judged by the text they decode and not just by being found,
 * since a failed lookup also returns a codec.
 */
#include "vylcore/vcharsets.h"

#include "tests/support/environment.h"
#include "vylcore/vstandarddirs.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace Test;

namespace {

class Charsets : public testing::Test {
protected:
    // Gives the user a charmap directory and further entries.
    void configure(const QByteArray& entries = {})
    {
        QDir().mkpath(homePath("maps"));
        // The further entries follow the [general] group, so a caller must begin them with a group
        // header of its own.
        writeFile(
            locateLocal("config", "charsets"), "[general]\ni18ndir=" + homePath("maps").toUtf8() + '\n' + entries);
    }

    bool knows(const QString& encoding)
    {
        // A lookup that fails must still return a usable codec, Latin-1, and report the failure
        // through ok alone. The name is checked just in that case, because a known encoding may
        // have any codec.
        bool ok = false;
        const QTextCodec* codec = charsets.codecForName(encoding, ok);
        EXPECT_TRUE(ok || codec->name() == "ISO-8859-1") << encoding;
        return ok;
    }

    VCharsets charsets;
};

// Maps two characters, U+0041 to byte 0x41 and U+2603 to byte 0xF0. One line separates its fields
// with a blank and the other with a tab, so the reader has to accept both.
const QByteArray snowmanCharmap = "% comment\nCHARMAP\n<U0041> /x41 A\n<U2603>\t/xf0 SNOWMAN\nEND CHARMAP\n";

TEST_F(Charsets, FindsCodecsByName)
{
    const struct {
        const char *encoding, *bytes, *text;
    } cases[] = {
        { "KOI8-R", "\xC1", "а" },
        { "", "\xE9", "é" },
        { "iso-8859-11", "\xC3", "ร" },
        { "set-gbk", "\xD2\xBB", "一" },
        { "pt 154", "\xC0", "А" },
        { "tscii", "\xAB", "அ" },
        // Names that pages give their encodings by.
        { "x-cp1251", "\xC6", "Ж" },
        { "X-CP1250", "\xB3", "ł" },
        { "x-cp1258", "\xF0", "đ" },
        { "x-gbk", "\xD6\xD0", "中" },
        { "x-x-big5", "\xA4\xA4", "中" },
        { "koi", "\xF6", "Ж" },
        { "x-mac-ukrainian", "\x86", "Ж" },
        { "dos-874", "\xC3", "ร" },
        { "cp949", "\xC7\xD1", "한" },
        { "x-euc-kr", "\xC7\xD1", "한" },
        { "x-euc-jp", "\xA4\xA2", "あ" },
        { "x-sjis", "\x82\xA0", "あ" },
        { "x-mac-roman", "\x8E", "é" },
        { "iso8859-11", "\xC3", "ร" },
        { "iso885911", "\xC3", "ร" },
        { "x-unicode20utf8", "\xC3\xA9", "é" },
        { "csiso88596e", "\xC7", "ا" },
        { "csiso88596i", "\xC7", "ا" },
        { "csiso88598e", "\xE0", "א" },
        { "iso-latin-1", "\xE9", "é" },
        { "ms-ansi", "\x93", "\u201C" },
        { "x-mac-hebrew", "\xE0\xF9", "אש" },
        { "x-mac-arabic", "\xC7", "ا" },
        { "x-mac-thai", "\xC3", "ร" },
        { "x-mac-japanese", "\x82\xA0", "あ" },
        { "x-mac-chinesetrad", "\xA4\xA4", "中" },
        { "x-mac-chinesesimp", "\xD6\xD0", "中" },
        { "x-mac-korean", "\xC7\xD1", "한" },
    };
    for (const auto& [encoding, bytes, text] : cases) {
        EXPECT_TRUE(knows(encoding)) << encoding;
        // Being known is not enough, as a name could be tied to the wrong codec. For x-cp1251 the
        // byte 0xC6 must give Ж, where Latin-1 would give Æ.
        EXPECT_EQ(charsets.codecForName(encoding)->toUnicode(bytes), text) << encoding;
    }
    // Names that look like paths must not lead to a file. "any" is a word that VCharsets::name()
    // can return, but it is no encoding.
    for (const char* encoding : { "no-such", "NO-SUCH", "../../etc/passwd", "..", "any" })
        EXPECT_FALSE(knows(encoding)) << encoding;
}

TEST_F(Charsets, LoadsSingleByteCharmapsFromTheirDirectoryOnly)
{
    // This creates the maps directory too, so it has to come before gzopen(), which doesn't create
    // directories.
    configure("[aliases]\nfrost=snow\n[conversionHints]\nwide=koi8-r\n");
    gzFile zipped = gzopen(QFile::encodeName(homePath("maps/SNOW.gz")), "wb");
    gzputs(zipped, snowmanCharmap);
    gzclose(zipped);
    writeFile("maps/PLAIN", snowmanCharmap);
    // U+2603 takes two bytes here, which a single-byte codec can't represent. The lookup of "wide"
    // is expected to end at the conversion hint, KOI8-R, instead of this map.
    writeFile("maps/WIDE", "CHARMAP\n<U0041> /x41\n<U2603> /xf0/x01\n");
    writeFile("OUTSIDE", snowmanCharmap);

    // "Frost" goes through the alias to "snow" and from there to SNOW.gz, so neither case nor
    // compression may matter. The map has no entry for z, which becomes U+FFFD.
    EXPECT_EQ(charsets.codecForName("Frost")->toUnicode("A\xF0z"), "A☃\uFFFD");
    // In the other direction a character without an entry, again z, becomes a question mark.
    EXPECT_EQ(charsets.codecForName("plain")->fromUnicode(QString("A☃z")), "A\xF0?");
    EXPECT_EQ(charsets.codecForName("wide")->name(), "KOI8-R");
    // OUTSIDE is a valid charmap one level above the maps directory, so the refusal comes from
    // where it lies and not from what it holds.
    EXPECT_FALSE(knows("../outside"));
}

TEST_F(Charsets, EveryOfferedEncodingHasACodecAndALanguage)
{
    const QStringList names = charsets.descriptiveEncodingNames();
    EXPECT_TRUE(names.contains("Western European ( iso-8859-1 )"));
    for (const QString& name : names) {
        // Descriptive names put the encoding in parentheses after the language, and
        // encodingForName() has to get back from the whole text to a name that the lookup knows.
        EXPECT_TRUE(knows(VCharsets::encodingForName(name))) << name;
        // "other" is the language of encodings that have none assigned, so a name beginning with
        // it would show a gap in the language table.
        EXPECT_FALSE(name.startsWith("other")) << name;
    }
}

TEST_F(Charsets, ReadsCharacterSetsAndLanguagesFromItsFile)
{
    // The entries are bad on purpose: a character set that doesn't exist, and language numbers
    // above and below the valid range. They have to end in the defaults, Unicode and "other", just
    // as the missing entry does.
    configure("[charsetsForEncoding]\nodd=nonsense\n[LanguageForEncoding]\nhigh=16\nlow=-1\n");
    EXPECT_EQ(charsets.charsetForEncoding("Latin2"), VCharSet::Iso8859_2);
    EXPECT_EQ(charsets.charsetForEncoding("windows-1253"), VCharSet::Unicode);
    // The second argument changes the answer for the same encoding: Unicode without it, Iso8859_7
    // with it.
    EXPECT_EQ(charsets.charsetForEncoding("windows-1253", true), VCharSet::Iso8859_7);
    EXPECT_EQ(charsets.charsetForEncoding("odd"), VCharSet::Unicode);
    EXPECT_FALSE(charsets.availableEncodingNames().contains("odd"));
    for (const char* encoding : { "high", "low", "missing" })
        EXPECT_EQ(charsets.languageForEncoding(encoding), "other") << encoding;
}

TEST_F(Charsets, NamesCharacterSets)
{
    // The two lookups follow different rules. nameToID() overlooks case, blanks and hyphens but
    // refuses a suffix, while xNameToID() accepts "iso8859-1-bold" and refuses "ISO-8859-2".
    const struct {
        const char* text;
        VCharSet byName, byXName;
    } cases[] = {
        { "ISO-8859-2", VCharSet::Iso8859_2, VCharSet::Any },
        { "cp 1251", VCharSet::Cp1251, VCharSet::Any },
        { "ISO8859-15", VCharSet::Iso8859_15, VCharSet::Iso8859_15 },
        { "iso8859-16", VCharSet::Any, VCharSet::Any },
        { "iso8859-1-bold", VCharSet::Any, VCharSet::Latin1 },
        { "x-iso8859-1", VCharSet::Any, VCharSet::Any },
        { "tis620-0", VCharSet::Iso8859_11, VCharSet::Iso8859_11 },
        { "cns11643.1986-2", VCharSet::Any, VCharSet::ChineseTaiwan },
    };
    for (const auto& [text, byName, byXName] : cases) {
        EXPECT_EQ(VCharsets::nameToID(text), byName) << text;
        EXPECT_EQ(VCharsets::xNameToID(text), byXName) << text;
    }
    EXPECT_EQ(VCharsets::name(VCharSet::Unicode), "unicode");
    EXPECT_EQ(VCharsets::name(VCharSet::Any), "Any");
    // The number 40 stands for no known set and gives "any" in small letters, unlike the real
    // value Any. The X names keep two cases apart as well: "unknown" for Thai and "*-*" for 40.
    EXPECT_EQ(VCharsets::name(VCharSet(40)), "any");
    EXPECT_EQ(VCharsets::xCharsetName(VCharSet::Iso8859_11), "tis620-0");
    EXPECT_EQ(VCharsets::xCharsetName(VCharSet::Thai), "unknown");
    EXPECT_EQ(VCharsets::xCharsetName(VCharSet(40)), "*-*");
}

} // namespace
