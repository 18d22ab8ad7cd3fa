/*
 * Looks up HTML entities at two levels. findEntity() takes a bare name with its length and
 * compares it exactly, case included. VCharsets::fromEntity() builds characters from named and
 * numeric references, either from a text as a whole or from its longest usable beginning, and
 * toEntity() writes a character as a numeric reference.
 */
#include "vylcore/entities.h"

#include "tests/support/environment.h"
#include "vylcore/vcharsets.h"

#include <gtest/gtest.h>

namespace {

TEST(Entities, EveryNameResolves)
{
    const QByteArray all
        = "AElig AMP Aacute Acirc Agrave Alpha Aring Atilde Auml Beta Ccedil Chi Dagger Delta ETH Eacute Ecirc "
          "Egrave Epsilon Eta Euml GT Gamma Iacute Icirc Igrave Iota Iuml Kappa LT Lambda Mu Ntilde Nu OElig Oacute "
          "Ocirc Ograve Omega Omicron Oslash Otilde Ouml Phi Pi Prime Psi QUOT Rho Scaron Sigma THORN Tau Theta "
          "Uacute Ucirc Ugrave Upsilon Uuml Xi Yacute Yuml Zeta aacute acirc acute aelig agrave alefsym alpha amp "
          "and ang apos aring asymp atilde auml bdquo beta brvbar bull cap ccedil cedil cent chi circ clubs cong "
          "copy crarr cup curren dArr dagger darr deg delta diams divide eacute ecirc egrave empty emsp ensp "
          "epsilon equiv eta eth euml euro exist fnof forall frac12 frac14 frac34 frasl gamma ge gt hArr harr "
          "hearts hellip iacute icirc iexcl igrave image infin int iota iquest isin iuml kappa lArr lambda lang "
          "laquo larr lceil ldquo le lfloor lowast loz lrm lsaquo lsquo lt macr mdash micro middot minus mu nabla "
          "nbsp ndash ne ni not notin nsub ntilde nu oacute ocirc oelig ograve oline omega omicron oplus or ordf "
          "ordm oslash otilde otimes ouml para part percnt permil perp phi pi piv plusmn pound prime prod prop psi "
          "quot rArr radic rang raquo rarr rceil rdquo real reg rfloor rho rlm rsaquo rsquo sbquo scaron sdot sect "
          "shy sigma sigmaf sim spades sub sube sum sup sup1 sup2 sup3 supe szlig tau there4 theta thetasym thinsp "
          "thorn tilde times trade uArr uacute uarr ucirc ugrave uml upsih upsilon uuml weierp xi yacute yen yuml "
          "zeta zwj zwnj ";
    // The list ends in a blank, which without trimming would add an empty name to the result.
    const QList<QByteArray> names = all.trimmed().split(' ');
    // The literals are joined without a separator, so a blank lost at the end of one would fuse
    // two names. The count notices that.
    ASSERT_EQ(names.size(), 258);
    for (const QByteArray& name : names) {
        const Entity* entity = findEntity(name.constData(), name.size());
        // A name that isn't found is compared as an empty text, so the failure shows the name and
        // a null pointer is never followed.
        EXPECT_EQ(entity ? entity->name : "", name);
    }
}

TEST(Entities, OnlyTheGivenLengthCounts)
{
    // There is no final zero here, so the lookup has to stop at the given length. The same letters
    // give "notin" with 5, "not" with 3 and nothing with 4.
    const char unterminated[] = { 'n', 'o', 't', 'i', 'n' };
    EXPECT_EQ(findEntity(unterminated, 5)->code, 8713);
    EXPECT_EQ(findEntity(unterminated, 3)->code, 172);
    EXPECT_EQ(findEntity(unterminated, 4), nullptr);
    EXPECT_EQ(findEntity(nullptr, 9), nullptr);
}

TEST(Entities, ConvertsWholeTextsAndTheirBeginnings)
{
    const struct {
        const char* text;
        // The first number is the result for the text as a whole, the second the result for its
        // beginning, and the third how many characters that beginning has. Zero means no entity.
        int whole, leading, leadingLength;
    } cases[] = {
        { "euro", 8364, 8364, 4 },
        { "thetasym", 977, 977, 8 },
        { "&AMP", 38, 38, 4 },
        { "Amp", 0, 0, 0 },
        { "amp;x", 0, 38, 3 },
        { "&#X20ac", 8364, 8364, 7 },
        { "#65;", 0, 65, 3 },
        { "#65601", 0, 6560, 5 },
        { "#x0x41", 0, 0, 0 },
        { "# 65", 0, 0, 0 },
        { "#", 0, 0, 0 },
        { "", 0, 0, 0 },
    };
    // In "amp;x" the beginning is "amp", 3 characters without the semicolon, while a leading
    // ampersand does count. 65601 is above 65535 and doesn't fit a QChar, so the beginning stops
    // one digit earlier, at 6560 with length 5.
    for (const auto& [text, whole, leading, leadingLength] : cases) {
        // Starts at a value that no case expects, so a call that leaves the length unset is
        // noticed even where 0 is right.
        int length = -1;
        EXPECT_EQ(int(VCharsets::fromEntity(text).unicode()), whole) << text;
        EXPECT_EQ(int(VCharsets::fromEntity(text, length).unicode()), leading) << text;
        EXPECT_EQ(length, leadingLength) << text;
    }
    EXPECT_EQ(VCharsets::toEntity(QChar(0x20AC)), "&#x20ac;");
}

} // namespace
