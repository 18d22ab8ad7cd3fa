/*
 * Encodes and decodes base64, quoted-printable and uuencoded data. Round trips over every byte
 * value show that nothing is lost, and fixed texts pin the written form, which a round trip can't
 * do if encoder and decoder share a mistake. The last test feeds the decoders broken input, from
 * which they must return what can still be read.
 */
#include "vylcore/vcodecs.h"

#include "tests/support/environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(Codecs, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    // The lengths 256, 255 and 254 leave 1, 0 and 2 bytes over after groups of three, which covers
    // every way a base64 text can end. The fourth input has blanks before line ends, which
    // quoted-printable must protect.
    for (const QByteArray& bytes : { all, all.chopped(1), all.chopped(2), "a \r\n \n\r "_ba, QByteArray() }) {
        EXPECT_EQ(VCodecs::base64Decode(VCodecs::base64Encode(bytes, true)), bytes);
        EXPECT_EQ(VCodecs::uudecode(VCodecs::uuencode(bytes)), bytes);
        for (const bool useCRLF : { true, false })
            EXPECT_EQ(VCodecs::quotedPrintableDecode(VCodecs::quotedPrintableEncode(bytes, useCRLF)), bytes);
    }
}

TEST(Codecs, WritesBase64)
{
    EXPECT_EQ(VCodecs::base64Encode("Aladdin:open sesame"_ba), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(VCodecs::encodeString(u"é"_s), "6Q==");

    const QByteArray line(76, 'A');
    // 57 bytes are 19 groups of three and give 76 characters, exactly one line. A newline stands
    // between lines but not after the last.
    EXPECT_EQ(VCodecs::base64Encode(QByteArray(57, 0), true), line);
    EXPECT_EQ(VCodecs::base64Encode(QByteArray(114, 0), true), line + '\n' + line);
    EXPECT_EQ(VCodecs::base64Encode(QByteArray(114, 0)), line + line);
}

TEST(Codecs, WritesQuotedPrintable)
{
    // With CRLF on, just the pair \r\n is a line break, so a lone \n is written as =0A. A blank
    // before a break or at the end becomes =20.
    EXPECT_EQ(VCodecs::quotedPrintableEncode("a b=\t\xFF \r\n\n "), "a b=3D=09=FF=20\r\n=0A=20");
    EXPECT_EQ(VCodecs::quotedPrintableEncode("a \nb\r", false), "a=20\nb=0D");
    // A soft break comes after 71 characters. 142 is twice that, and no break may follow the
    // second half.
    EXPECT_EQ(
        VCodecs::quotedPrintableEncode(QByteArray(142, 'x')), QByteArray(71, 'x') + "=\r\n" + QByteArray(71, 'x'));
}

TEST(Codecs, WritesUuencodedLines)
{
    EXPECT_EQ(VCodecs::uuencode("Cat"_ba), "#0V%T\n");
    // The first character of a line is its byte count plus 32: 45 gives M and 1 gives an
    // exclamation mark. Zero bits are written as backquotes, 60 of them for 45 zero bytes.
    EXPECT_EQ(VCodecs::uuencode(QByteArray(45, 0) + 'C'), 'M' + QByteArray(60, '`') + "\n!0P``\n");
}

TEST(Codecs, DecodesDamagedInput)
{
    // Foreign characters and header lines are skipped, an incomplete escape such as "=4" stays as
    // it is, and a single base64 character left over is dropped, as its six bits make no byte. The
    // last uuencoded line claims 45 bytes but yields the three it has.
    const struct {
        QByteArray (*decode)(const QByteArray&);
        const char *encoded, *decoded;
    } cases[] = {
        { VCodecs::base64Decode, "YW\r\nJj \xFF*YQ==\r\n", "abca" },
        { VCodecs::base64Decode, " BEGIN 644 x\nYWI", "ab" },
        { VCodecs::base64Decode, "YWJjY", "abc" },
        { VCodecs::base64Decode, "===", "" },
        { VCodecs::quotedPrintableDecode, "=3d=41=\r\nb=\nc=4", "3dAbc4" },
        { VCodecs::quotedPrintableDecode, "a=", "a" },
        { VCodecs::uudecode, "begin 644 x\r\n#0V%T\r\n`\r\nEND\r\n", "Cat" },
        { VCodecs::uudecode, "M0V%T\n\xFF\xFF\nM", "Cat" },
    };
    for (const auto& [decode, encoded, decoded] : cases)
        EXPECT_EQ(decode(encoded), decoded) << encoded;
}

} // namespace
