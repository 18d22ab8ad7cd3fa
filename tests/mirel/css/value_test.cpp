/*
 * Feeds CSS text to the parsers and helpers behind style declarations and compares what comes out
 * with expected text. Most tests list rows of input and result, and expectParsed gives each row a
 * declaration of its own, so rows do not influence one another, while the order of declarations
 * inside a row matters. The later tests call the setters of one declaration step by step, and
 * there each step builds on what the steps before it left behind. Colours, lengths, URLs and font
 * names are also checked directly through their helper functions.
 */
#include "mirel/css/csshelper.h"
#include "mirel/css/fontfamilies.h"
#include "mirel/css/namedcolor.h"
#include "tests/mirel/css/csstext.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace DOM;

namespace {

// One row of a table: the text put in and the text it must come out as. Where nothing of the input
// is accepted, the expected text is empty. Both are plain char pointers, and the test that uses
// the row picks the decoding, UTF-8 in expectParsed and Latin-1 for the colour and font names.
struct Case {
    const char* text;
    const char* expected;
};

// Parses into a new declaration on each call, so nothing carries over. The mode has to be set
// before the text is handed in, because the text is parsed by that call. In the result, entries
// are separated by a blank, the items of a list by '|', and '!' follows an important entry.
QString parsed(const char* text, bool strict = true)
{
    CSSStyleDeclarationImpl declaration;
    declaration.setStrictParsing(strict);
    declaration.setProperty(QString::fromUtf8(text));
    return ::Test::describe(declaration);
}

// Streams the input text into the failure message, since the rows share one EXPECT and could not
// be told apart by its line. A failing row does not stop the ones after it.
void expectParsed(std::initializer_list<Case> cases, bool strict = true)
{
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsed(text, strict), QString::fromUtf8(expected)) << text;
}

} // namespace

TEST(CssNames, EveryIdentifierIsFoundByItsExactName)
{
    // Takes each identifier to its name and back, which fails if two of them share a name or the
    // lookup misses one. The count is one past the last identifier, so it serves below as the
    // first one without a name.
    for (size_t id = 1; id < cssPropertyCount; ++id)
        EXPECT_EQ(getPropertyID(getPropertyName(CSSProperty(id)).view()), CSSProperty(id));
    // The lookup compares letters exactly, so "COLOR" is not found. Text such as "WIDTH" in the
    // next test therefore has to be brought to lower case before it gets here.
    EXPECT_EQ(getPropertyID("color", 5), CSSProperty::Color);
    EXPECT_EQ(getPropertyID("COLOR", 5), CSSProperty::Invalid);
    EXPECT_TRUE(getPropertyName(CSSProperty(cssPropertyCount)).isNull());
    EXPECT_TRUE(getValueName(CSSKeyword::Invalid).isNull());
}

TEST(CssValues, PropertiesTakeTheirKeywordsAndUnits)
{
    // Units must touch their number: "5 px" is dropped, as are overflowing and infinite numbers,
    // while zero needs no unit. A negative length is kept for margins but not for widths, paddings
    // or border spacing. Weights are reduced to two, so 500 reads as normal and 600 as bold; 450
    // is refused and leaves the bold set before it. A list of decorations skips a word it does not
    // know, but a counter list ends at an empty item, so c is lost from "a",b,,c.
    expectParsed({
        { "WIDTH : 50%", "width:50%" },
        { "width:12pxx; height:0", "width:12px height:0px" },
        { "width:100; height:5 px; top:1e999px; left:infpx; right:5s", "" },
        { "width:-5px; padding-top:-1px; line-height:-2; border-spacing:-1px; margin-top:-.5em", "margin-top:-0.5em" },
        { "line-height:1.5; z-index:2147483; orphans:2.5", "line-height:1.5 z-index:2147483" },
        { "text-indent:auto; cursor:hand; clip:rect(0 0 0 0); text-align:top; colour:red", "" },
        { "font-weight:500", "font-weight:normal" },
        { "font-weight:600; font-weight:450", "font-weight:bold" },
        { "margin:inherit; overflow:hidden", "margin:inherit overflow:hidden" },
        { "font:inherit; font-weight:bold",
            "font-style:inherit font-variant:inherit font-size:inherit line-height:inherit font-family:inherit "
            "font-weight:bold" },
        { "text-decoration:underline foo overline", "text-decoration:underline|overline" },
        { "counter-reset:\"a\",b,,c", "counter-reset:a|b" },
        { "outline-color:invert; color:invert", "outline-color:transparent" },
        { "font-family:Times  New Roman, 'A, B', serif", "font-family:times new roman|a, b|serif" },
        { "font-family:'serif'", "" },
    });
}

// An escape in a name or a keyword stands for its letter; one that would make a number, a blank, a comma or a quote
// is no part of a keyword and leaves the value as it was.
TEST(CssValues, EscapedNamesAndKeywordsAreReadAsTheirLetters)
{
    // Hexadecimal 63 is 'c', and the blank behind it ends the escape and is swallowed, so "\63
    // olor" reads "color". In "b\6Fld" the 'l' ends the escape, being no hexadecimal digit. The
    // digit zero written as \30 would have to become part of a number, so that width is dropped. A
    // minus sign written as an escape likewise starts no number, though it may start the keyword
    // of display. Inside url() the escape stays as written.
    expectParsed({
        { "\\63 olor: red; \\62 ackground-color:\\79 ellow", "color:#ff0000 background-color:#ffff00" },
        { "COL\\4f R: r\\65 d", "color:#ff0000" },
        { "color:\\72\\65\\64; display:\\6e one; font-weight:b\\6Fld", "color:#ff0000 display:none font-weight:bold" },
        { "text-decoration:under\\6c ine \\6f verline; float:\\00006C eft",
            "text-decoration:underline|overline float:left" },
        { "width:1\\70 x; height:1p\\78", "width:1px height:1px" },
        { "width:1\\30 px; display:no\\20 ne; display:\\\"none", "" },
        { "font-family:a\\62 c, 'x y'", "font-family:abc|x y" },
        { "background-image:url(a\\62.png)", "background-image:a\\62.png" },
        { "margin-left:\\-5px; margin-top:\\2d .5em; list-style-type:\\-wand-x; display:\\-wand-ruler",
            "display:-wand-ruler" },
    });
    // The value of an HTML attribute is no CSS text.
    CSSStyleDeclarationImpl hints;
    // The last argument marks the entry as a hint, shown by '?' in the description. A font name
    // may hold a backslash, so it is kept letter for letter, whereas "r\65 d" matches no colour
    // and leaves no entry.
    hints.setProperty(CSSProperty::FontFamily, "a\\62 c", false, true);
    hints.setProperty(CSSProperty::Color, "r\\65 d", false, true);
    EXPECT_EQ(::Test::describe(hints), "font-family:a\\62 c?");
}

TEST(CssValues, ImagesAreOneUrlAndALaterListLeavesTheEarlierImage)
{
    // Quotes shield a closing parenthesis and a comma, a backslash shields a parenthesis outside
    // quotes, and nested parentheses are paired, so url(a(1)) yields a(1). An address whose
    // parenthesis is not closed is kept with its "url(" as plain text. Anything behind the closing
    // parenthesis other than a priority makes the whole value fail, and an image set earlier then
    // stays.
    expectParsed({
        { "background-image:URL(a.png)", "background-image:a.png" },
        { "background-image: url( \"a b.png\" ) ", "background-image:a b.png" },
        { "background-image:url('a),b.png')", "background-image:a),b.png" },
        { "background-image:url(a\\).png)", "background-image:a\\).png" },
        { "background-image:url(a.png) !important", "background-image:a.png!" },
        { "background-image:url(a.png", "background-image:url(a.png" },
        { "background-image:url(a.png); background-image:url(\"b.png\"), url(\"c.png\")", "background-image:a.png" },
        { "background-image:url(a.png); background-image:url(b.png) c", "background-image:a.png" },
        { "list-style-image:url(a.png), url(b.png); cursor:url(a.cur) x", "" },
        { "cursor:url(a(1)); list-style-image:url((a)) ", "cursor:a(1) list-style-image:(a)" },
    });
}

TEST(CssValues, LenientParsingTakesBareNumbersAndBareHexadecimalColours)
{
    // Only a width takes the missing unit as pixels; a font size without one is dropped here too.
    // A bare colour needs all six digits: F80 would be fine behind a '#', but without it three,
    // two or four digits are refused.
    expectParsed({ { "width:100; font-size:100; color:FF8000; font-family:'serif'",
                       "width:100px color:#ff8000 font-family:serif" },
                     { "color:F80; background-color:f8; border-top-color:ff80", "" } },
        false);
    // The same colour in strict mode, to show that the leniency comes from the flag alone.
    EXPECT_EQ(parsed("color:ff8000"), "");
}

TEST(CssValues, ColoursAreNamesHexadecimalOrRgb)
{
    // Numbers outside the range are clamped, so rgb(300,-4,16) becomes ff, 00, 10. Half of 255 is
    // 127.5 and rounds up to 128, hexadecimal 80. The three parts must be all percentages or all
    // whole numbers; 255.0 and 1e2 are refused although their values are whole. Eight digits after
    // '#' are refused as well, though Qt by itself would read them as a colour with alpha.
    const Case cases[] = {
        { "Teal", "#008080" },
        { "#f80", "#ff8800" },
        { "#0A0b0C", "#0a0b0c" },
        { "rgb( 300 , -4,16 )", "#ff0010" },
        { "RGB(100%,50%,1e30%)", "#ff80ff" },
        { "transparent", "" },
        { "light blue", "" },
        { "#80ff0000", "" },
        { "#12g", "" },
        { "rgb(1,2)", "" },
        { "rgb(nan,0,0)", "" },
        { "rgb(100%, 0%, 0%)", "#ff0000" },
        { "rgb(255, 0, 0)", "#ff0000" },
        { "rgb(100%, 0, 0)", "" },
        { "rgb(0, 0, 255.0)", "" },
        { "rgb(0, 0, 1e2)", "" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases) {
        QColor color;
        mirel::setNamedColor(color, QString::fromLatin1(text));
        // An invalid QColor gives "#000000" as its name, so validity has to be asked first, or a
        // refused colour would look like black.
        EXPECT_EQ(color.isValid() ? color.name() : QString(), expected) << text;
    }
    // Refused colours leave the declaration alone: teal stays, and no background colour is added.
    expectParsed({ { "color:teal; color:rgb(100%, 0, 0); background-color:rgb(0, 0, 255.0)", "color:#008080" } });
}

TEST(CssValues, BlocksKeepTheirGoodAndTheirImportantDeclarations)
{
    // An important entry holds against a later plain one, and an unknown word after '!' drops its
    // declaration. A shorthand is applied only once it is wholly understood, so "1px bogus" does
    // not touch the margin-top before it. Semicolons inside quotes or parentheses do not end a
    // declaration, which is why no "top" comes out of the last row.
    expectParsed({
        { "color:red; /* ; */ color:blue", "color:#0000ff" },
        { "color:red ! IMPORTANT; color:blue", "color:#ff0000!" },
        { "color:red !ie; :x; color; top:1px", "top:1px" },
        { "margin-top:3px; margin:1px bogus", "margin-top:3px" },
        { "content:'a;top:1px'; left:f(;top:2px); right:3px", "right:3px" },
    });
}

TEST(CssShorthands, SpreadTheirWordsOverTheLonghands)
{
    // Missing sides are taken from the opposite one: in "1px 2px 3px" the left margin copies the
    // right. Five words or one bad word void a box shorthand entirely. The border and background
    // shorthands instead stop at the first word they cannot place, keep what came before and set
    // the rest to initial; the second width in "1px 2px solid" costs the border its style. One
    // position keyword centres the other axis, so top gives 50% across and 0% down.
    expectParsed({
        { "margin:1px 2px 3px", "margin-top:1px margin-right:2px margin-bottom:3px margin-left:2px" },
        { "padding:1px 2px", "padding-top:1px padding-right:2px padding-bottom:1px padding-left:2px" },
        { "margin:1px 2px 3px 4px 5px; padding:1px auto", "" },
        { "border-top:rgb(1, 2, 3) thin dotted",
            "border-top-color:#010203 border-top-width:thin border-top-style:dotted" },
        { "border-left:1px 2px solid", "border-left-width:1px border-left-style:initial border-left-color:initial" },
        { "border-color:transparent", "border-color:transparent" },
        { "list-style:inside none none", "list-style-position:inside list-style-type:none list-style-image:none" },
        { "background:no-repeat bogus red",
            "background-repeat:no-repeat background-color:initial background-image:initial "
            "background-attachment:initial background-position-x:initial background-position-y:initial" },
        { "background:top #fff",
            "background-position-x:50% background-position-y:0% background-color:#ffffff background-image:initial "
            "background-repeat:initial background-attachment:initial" },
        { "background:left url(x)",
            "background-position-x:0% background-position-y:50% background-image:x background-color:initial "
            "background-repeat:initial background-attachment:initial" },
        { "background:1px 2em fixed",
            "background-position-x:1px background-position-y:2em background-attachment:fixed "
            "background-color:initial background-image:initial background-repeat:initial" },
        { "background-position:bottom right", "background-position-x:100% background-position-y:100%" },
        { "background-position:left left; background-image:auto", "" },
    });
}

TEST(CssShorthands, ResetWhatTheyLeaveOutWithTheirPriority)
{
    // Entries written in the text come first, followed by the initial values for what it left out.
    // These carry the priority of the shorthand: after an important background, a plain
    // background-position no longer has an effect. The other way round, an important
    // background-color survives a later plain background, which then resets only the remaining
    // long-hands.
    expectParsed({
        { "border:1px solid",
            "border-top-width:1px border-right-width:1px border-bottom-width:1px border-left-width:1px "
            "border-top-style:solid border-right-style:solid border-bottom-style:solid border-left-style:solid "
            "border-top-color:initial border-right-color:initial border-bottom-color:initial "
            "border-left-color:initial" },
        { "border:transparent",
            "border-color:transparent border-top-width:initial border-right-width:initial border-bottom-width:initial "
            "border-left-width:initial border-top-style:initial border-right-style:initial "
            "border-bottom-style:initial border-left-style:initial" },
        { "outline:red", "outline-color:#ff0000 outline-style:initial outline-width:initial" },
        { "list-style:none !important",
            "list-style-type:none! list-style-position:initial! list-style-image:initial!" },
        { "background-color:red; background:url(x) !important; background-position:0 0",
            "background-image:x! background-color:initial! background-repeat:initial! background-attachment:initial! "
            "background-position-x:initial! background-position-y:initial!" },
        { "background-color:red !important; background:none; background-repeat:no-repeat",
            "background-color:#ff0000! background-image:none background-attachment:initial "
            "background-position-x:initial background-position-y:initial background-repeat:no-repeat" },
        // A lone length sets only the horizontal position, and leaves out the vertical one.
        { "background-position:0 100%; background:url(x) 10px",
            "background-image:x background-position-x:10px background-color:initial background-repeat:initial "
            "background-attachment:initial background-position-y:initial" },
        { "font-weight:bold; line-height:2; font:20px serif",
            "font-style:initial font-variant:initial font-weight:initial font-size:20px line-height:initial "
            "font-family:serif" },
    });
    // The values come from the font of the system, so only those entries that do not depend on it
    // are compared.
    const QString menu = parsed("font:menu");
    EXPECT_TRUE(menu.contains("font-variant:initial") && menu.contains("line-height:initial")) << menu;
}

TEST(CssShorthands, FontTakesStyleVariantAndWeightInAnyOrder)
{
    // Style, variant and weight may be mixed before the size, but size and family are both
    // required, so "italic serif", "bold" and "12px/" set nothing. A word "normal" fits several
    // properties: in "normal italic 1em x" it ends up with the variant, because italic claims the
    // style. Family names come out in lower case.
    expectParsed({
        { "font:12px serif",
            "font-style:initial font-variant:initial font-weight:initial font-size:12px line-height:initial "
            "font-family:serif" },
        { "font:small-caps italic 700 12px/1.5 Arial,\"明朝\"",
            "font-style:italic font-variant:small-caps font-weight:bold font-size:12px line-height:1.5 "
            "font-family:arial|明朝" },
        { "font:normal italic 1em x",
            "font-style:italic font-variant:normal font-weight:initial font-size:1em line-height:initial "
            "font-family:x" },
        { "font:italic serif; font:bold; font:12px/", "" },
    });
    EXPECT_TRUE(parsed("font:menu").contains("font-size:"));
}

TEST(CssDeclaration, HintsAndStyleEntriesDoNotReplaceEachOther)
{
    // Writes the same margin as style and as hint. The second hint, 7, replaces the first, 5, but
    // neither touches the 2px of the style, so margin-top is held twice. A length without a unit
    // is taken as pixels here.
    CSSStyleDeclarationImpl declaration;
    declaration.setProperty("margin-top: 2px");
    for (const char* length : { "5", "7" })
        declaration.setLengthProperty(CSSProperty::Margin, length, false, true);
    EXPECT_EQ(::Test::describe(declaration),
        "margin-top:2px margin-top:7px? margin-right:7px? margin-bottom:7px? margin-left:7px?");
    // With both kinds present, the getter answers with the style entry.
    EXPECT_EQ(declaration.getPropertyValue("margin-top").string(), "2px");

    // Removes the four long-hands of the margin, but only their hints; the style's margin-top
    // stays.
    declaration.removeProperty(CSSProperty::Margin, true);
    declaration.setProperty(CSSProperty::Color, "00ff00", false, true);
    EXPECT_EQ(::Test::describe(declaration), "margin-top:2px color:#00ff00?");
    declaration.removeStyleEntries();
    EXPECT_EQ(::Test::describe(declaration), "color:#00ff00?");
}

TEST(CssDeclaration, SettersReplaceEvenImportantEntriesAndBadTextUnsets)
{
    CSSStyleDeclarationImpl declaration;
    // The setter takes the name in any case and the priority with or without its '!', but the
    // getter wants the name in lower case and returns null for "Color". The handles in the DOM API
    // accept any case in their getters too.
    declaration.setProperty("Color", "red", "!Important");
    EXPECT_EQ(declaration.getPropertyPriority("color").string(), "important");
    EXPECT_TRUE(declaration.getPropertyValue("Color").isNull());
    declaration.setProperty("color", "blue", "");
    EXPECT_EQ(::Test::describe(declaration), "color:#0000ff");
    // Here a value that cannot be parsed removes the entry, unlike in a block of declarations,
    // where the earlier value stays.
    declaration.setProperty("color", "nonsense", "");
    EXPECT_EQ(declaration.length(), 0u);

    declaration.setProperty("top", "1.5px", "");
    // Removal returns the value that was held, and null once nothing is left to remove.
    EXPECT_EQ(declaration.removeProperty("TOP").string(), "1.5px");
    EXPECT_TRUE(declaration.removeProperty("top").isNull());
}

// "background" and "font" set to inherit are held as their long-hands, yet read back as they were written.
TEST(CssDeclaration, AShorthandSetToInheritReadsAsInheritWhileItsLonghandsDo)
{
    // Neither name has an entry of its own, so the getters must put the answer together from the
    // long-hands: one value and one priority shared by all of them.
    for (const char* shorthand : { "background", "font" }) {
        CSSStyleDeclarationImpl declaration;
        declaration.setProperty(shorthand, "inherit", "important");
        EXPECT_EQ(declaration.getPropertyValue(shorthand).string(), "inherit") << shorthand;
        EXPECT_EQ(declaration.getPropertyPriority(shorthand).string(), "important") << shorthand;
        // Ends the test if there is no value, because the next line dereferences it.
        ASSERT_TRUE(declaration.getPropertyCSSValue(shorthand)) << shorthand;
        EXPECT_EQ(declaration.getPropertyCSSValue(shorthand)->cssValueType(), CSS_INHERIT) << shorthand;
        EXPECT_EQ(declaration.removeProperty(shorthand).string(), "inherit") << shorthand;
        EXPECT_EQ(declaration.length(), 0u) << shorthand;
    }

    // One long-hand that differs is enough to make the shorthand unreadable, whether in its value,
    // as red does here, or only in its priority, as in the step after it.
    CSSStyleDeclarationImpl declaration;
    declaration.setProperty("background: inherit; background-color: red");
    EXPECT_TRUE(declaration.getPropertyValue("background").isNull());
    EXPECT_EQ(declaration.getPropertyValue("background-image").string(), "inherit");
    declaration.setProperty("background: inherit; background-color: inherit !important");
    EXPECT_TRUE(declaration.getPropertyValue("background").isNull());
    EXPECT_TRUE(declaration.removeProperty("background").isNull());
    // Long-hands written out one by one are no shorthand that was written.
    declaration.setProperty("margin-top: inherit; margin-right: inherit; margin-bottom: inherit; margin-left: inherit");
    EXPECT_TRUE(declaration.getPropertyValue("margin").isNull());
    declaration.setProperty("background-color: inherit; background-image: inherit; background-repeat: inherit; "
                            "background-attachment: inherit; background-position: inherit");
    EXPECT_TRUE(declaration.getPropertyValue("background").isNull());
    EXPECT_TRUE(declaration.removeProperty("background").isNull());
    // Although the removal returned null, it took out the background's long-hands; what remains
    // are the four margins.
    EXPECT_EQ(declaration.length(), 4u);
}

TEST(CssPrimitiveValue, ChangesOnlyWithinItsKind)
{
    int code = 0;
    // A refused change reports its code and leaves the value as it was, while an accepted one sets
    // the code back to 0. A number may move to any of the numeric units tried here, even from a
    // length to a frequency, but not to a text kind.
    CSSPrimitiveValueImpl number(1, CSS_PX);
    for (const CSSUnitType unit : { CSS_UNKNOWN, CSS_URI, CSS_RGBCOLOR }) {
        number.setFloatValue(unit, 1, code);
        EXPECT_EQ(code, 1000);
    }
    number.setStringValue(CSS_URI, "x", code);
    EXPECT_EQ(code, 1000);
    number.setFloatValue(CSS_KHZ, 2.5, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(number.cssText().string(), "2.5khz");

    // A keyword may become a text of another kind, such as a URI, but not a rectangle. After the
    // refused call it is still Auto.
    CSSPrimitiveValueImpl keyword(CSSKeyword::Auto);
    keyword.setStringValue(CSS_RECT, "x", code);
    EXPECT_EQ(code, 1000);
    EXPECT_EQ(keyword.getIdent(), CSSKeyword::Auto);
    keyword.setStringValue(CSS_URI, "x", code);
    EXPECT_EQ(keyword.cssText().string(), "x");
}

TEST(CssHelper, ConvertsAbsoluteLengthsAtNoLessThanScreenResolution)
{
    // Resolutions below 96 dpi count as 96, so 12pt gives 12 / 72 * 96 = 16 pixels at 72 dpi but
    // 20 at 120. Fractions are cut towards zero: 10mm is 37.8 and gives 37, and -2.9 gives -2. A
    // huge length is held at 2^28 - 1 rather than overflowing the int, and a percentage, which is
    // no absolute length, gives -1.
    const struct {
        float number;
        CSSUnitType unit;
        int dpi, pixels;
    } cases[] = {
        { 12, CSS_PT, 72, 16 },
        { 12, CSS_PT, 120, 20 },
        { 2.54f, CSS_CM, 0, 96 },
        { 10, CSS_MM, 96, 37 },
        { 1, CSS_PC, 96, 16 },
        { -2.9f, CSS_PX, 96, -2 },
        { 3e38f, CSS_IN, 96, (1 << 28) - 1 },
        { 50, CSS_PERCENTAGE, 96, -1 },
    };
    for (const auto& [number, unit, dpi, pixels] : cases) {
        const CSSPrimitiveValueImpl value(number, unit);
        // No style is passed, which works because none of the units in the table depends on a
        // font.
        EXPECT_EQ(mirel::computeLength(&value, nullptr, dpi), pixels) << value.cssText().string();
    }
}

TEST(CssHelper, CleansUrlTexts)
{
    // The wrapper and its quotes are removed only when they are complete: "url(a" just loses its
    // blanks, and quotes of two kinds are kept. Line breaks and tabs are dropped from the middle
    // as well.
    const Case cases[] = {
        { "  URL( 'a b.png' ) ", "a b.png" },
        { " url(a", "url(a" },
        { "a\r\n\tb", "ab" },
        { "'a\"", "'a\"" },
        { "url()", "" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(mirel::parseURL(text).string(), expected) << text;
    // Null and empty text stay distinct, so a caller can still tell a missing address from an
    // empty one.
    EXPECT_TRUE(mirel::parseURL({}).isNull());
    EXPECT_FALSE(mirel::parseURL("").isNull());
}

TEST(CssFonts, FamiliesMatchByWholeNameThenByWholeWords)
{
    // The whole name comes first: "arial" passes over Arial Black, listed earlier, because the
    // bracketed or parenthesised part does not count in the comparison. Failing that, whole words
    // decide, so "sans" finds DejaVu Sans and not Sansita, and "courier new" falls back to
    // courier. Parts of a word, as in "ari", and bracketed words, as in "mono", find nothing.
    const Case cases[] = {
        { "arial", "Arial [Mono]" },
        { "arial (other)", "Arial [Mono]" },
        { "sans", "DejaVu Sans" },
        { "new courier", "courier" },
        { "courier new", "courier" },
        { "ari", "" },
        { "mono", "" },
        { " ", "" },
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(mirel::FontFamilies::search(
                      QString::fromLatin1(name), u"Arial Black,Arial [Mono],Sansita,DejaVu Sans,courier"),
            expected)
            << name;
    }
}
