/*
 * Checks that the character set kept beside a QFont decides which characters and scripts the pair
 * is said to cover, while the font itself keeps its family.
 */
#include "dropin/gui/vfontcharsets.h"

#include "tests/support/environment.h"

#include <gtest/gtest.h>

using namespace VFontCharsets;

namespace {

TEST(FontCharsets, ACharacterSetTravelsBesideTheFontAndKeepsItsFamily)
{
    VCharSetFont font { QFont("courier") };
    setQFont(font, "Shift_JIS");
    EXPECT_EQ(name(font), "eucjp");
    EXPECT_EQ(font.font.family(), "courier");
    EXPECT_TRUE(availableFamilies(font.charSet).contains("courier"));

    // ISO 8859-5 has the Cyrillic letter but not the euro sign, which falls back to Unicode.
    EXPECT_EQ(fontForChar(u'я', font).charSet, VCharSet::Iso8859_5);
    EXPECT_EQ(fontForChar(u'€', font).charSet, VCharSet::Unicode);
    setQFont(font, VCharSet(40));
    EXPECT_EQ(fontForChar(u'я', font).charSet, VCharSet::Unicode);
}

TEST(FontCharsets, ScriptsAreJudgedByTheFontsGlyphs)
{
    const VCharSetFont font { QFont("DejaVu Sans") };
    for (const VCharSet script : { VCharSet::Any, VCharSet::Iso8859_2, VCharSet::Koi8R })
        EXPECT_TRUE(supportsScript(font, script)) << VCharsets::name(script);
    for (const VCharSet script : { VCharSet::Unicode, VCharSet::Iso8859_6 })
        EXPECT_FALSE(supportsScript(font, script)) << VCharsets::name(script);
    // The same font now covers the script, because its set is Unicode.
    EXPECT_TRUE(supportsScript({ font.font, VCharSet::Unicode }, VCharSet::Iso8859_6));

    QFont withoutFallbacks = font.font;
    // Keeps Qt from borrowing the missing glyphs from other fonts.
    withoutFallbacks.setStyleStrategy(QFont::NoFontMerging);
    EXPECT_FALSE(supportsScript({ withoutFallbacks }, VCharSet::Korean));
}

} // namespace
