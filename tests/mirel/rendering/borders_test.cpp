/*
 * Paints borders and outlines on small canvases and compares them with letter pictures, where a
 * character is one pixel, a slash ends a row and a dot is blank. Most border tests pass a style
 * function through borderSketch; those that look far down a box, or paint an outline, call painted
 * themselves. Tests that check part of a picture find it by offset, so the slashes count too.
 */
#include "tests/mirel/rendering/rendertree.h"

#include <gtest/gtest.h>

using namespace mirel;
using namespace Test;

namespace {

std::string borderSketch(QSize size, const Styler& styler, bool begin = true, bool end = true)
{
    return sketch(painted({ {}, size }, [&](QPainter* p) {
        RenderObject::printBorder(p, 0, 0, size.width(), size.height(), blockStyle(styler), begin, end);
    }));
}

} // namespace

TEST(Borders, EachStyleHasItsPattern)
{
    using enum EBorderStyle;
    // An unset colour falls back to the text colour, blue here, while transparent paints nothing.
    // Double needs 3 pixels for line, gap and line, so at 2 it is solid. One-pixel dots repeat
    // every 3 pixels, and dashes every 6, with 4 on and 2 off. The upright sides start their
    // pattern afresh in row 1, below the top border.
    const struct {
        EBorderStyle style;
        int width;
        QColor color;
        QSize size;
        const char* expected;
    } cases[] = {
        { Solid, 1, Qt::red, { 4, 3 }, "rrrr/r..r/rrrr" },
        { Solid, 1, {}, { 4, 3 }, "bbbb/b..b/bbbb" },
        { Solid, 1, Qt::transparent, { 4, 3 }, "..../..../...." },
        { Hidden, 1, Qt::red, { 4, 3 }, "..../..../...." },
        { Double, 2, Qt::red, { 5, 5 }, "rrrrr/rrrrr/rr.rr/rrrrr/rrrrr" },
        { Double, 3, Qt::red, { 7, 7 }, "rrrrrrr/r.....r/r.rrr.r/r.r.r.r/r.rrr.r/r.....r/rrrrrrr" },
        { Dotted, 1, Qt::red, { 7, 4 }, "r..r..r/r.....r/......./r..r..r" },
        { Dashed, 1, Qt::red, { 8, 3 }, "rrrr..rr/r......r/rrrr..rr" },
    };
    for (const auto& item : cases) {
        const Styler styler = [&item](RenderStyle& style) {
            style.setColor(Qt::blue);
            setBorder(style, item.width, item.style, item.color);
        };
        EXPECT_EQ(borderSketch(item.size, styler), item.expected);
    }
}

TEST(Borders, ReliefStylesShadeOppositeSides)
{
    using enum EBorderStyle;
    const std::pair<EBorderStyle, const char*> middleRows[]
        = { { Inset, "dd..rr" }, { Outset, "rr..dd" }, { Groove, "dr..dr" }, { Ridge, "rd..rd" } };
    for (const auto& item : middleRows) {
        // A row takes 7 characters with its slash, so offset 14 is the middle row of 5. Borders of
        // 2 leave 2 by 1 pixels inside, hence exactly 2 dots.
        const std::string picture
            = borderSketch({ 6, 5 }, [&item](RenderStyle& style) { setBorder(style, 2, item.first, Qt::red); });
        EXPECT_EQ(picture.substr(14, 6), item.second);
        EXPECT_EQ(std::ranges::count(picture, '.'), 2) << "a gap in a corner: " << picture;
    }
}

TEST(Borders, SidesOfDifferentColoursMeetInAMitre)
{
    const std::string picture = borderSketch({ 9, 9 }, [](RenderStyle& style) {
        setBorder(style, 4, EBorderStyle::Solid, Qt::blue);
        style.setBorderTopColor(Qt::red);
    });
    // Columns 0 and 8 are left out because the mitre runs through these corner pixels, whose
    // colour the test leaves open.
    EXPECT_EQ(picture.substr(1, 7), "rrrrrrr");
    // Offset 30 is row 3, at 10 characters a row; there the left border owns columns 0 to 2, up to
    // the diagonal.
    EXPECT_EQ(picture.substr(30, 3), "bbb");
    EXPECT_EQ(std::ranges::count(picture, '.'), 1) << picture;
}

TEST(Borders, AnInlinePieceHasOnlyItsOwnEnds)
{
    const Styler styler = [](RenderStyle& style) { setBorder(style, 1, EBorderStyle::Solid, Qt::red); };
    EXPECT_EQ(borderSketch({ 3, 3 }, styler, true, false), "rrr/r../rrr");
    EXPECT_EQ(borderSketch({ 3, 3 }, styler, false, true), "rrr/..r/rrr");
}

TEST(Borders, DashesOfAVeryTallBoxKeepTheirPhase)
{
    const Ref<RenderStyle> style = blockStyle([](RenderStyle& s) { setBorder(s, 1, EBorderStyle::Dashed, Qt::red); });
    const auto paint = [&](QPainter* p) { RenderObject::printBorder(p, 0, 0, 10, maxCoordinate, style); };
    // The left side starts at row 1, so the window begins 120,000,002 rows into it. Whole periods
    // of 6 leave 2, which gives two more rows of dash, two of gap and the next dash.
    EXPECT_EQ(sketch(painted({ 0, 120'000'003, 1, 6 }, paint)), "r/r/././r/r");
}

TEST(Borders, AnOutlineWithoutAColourInverts)
{
    const Ref<RenderStyle> style = blockStyle([](RenderStyle& s) {
        s.setOutlineStyle(EBorderStyle::Solid);
        s.setOutlineWidth(1);
    });
    const QImage picture = painted({ 0, 0, 4, 3 }, [&](QPainter* p) {
        p->fillRect(0, 0, 2, 3, Qt::yellow);
        RenderObject::printOutline(p, 1, 1, 2, 1, style);
        // Painted after the outline, this must come out plain red, so the painter may not go on
        // inverting.
        p->fillRect(1, 1, 1, 1, Qt::red);
    });
    EXPECT_EQ(sketch(picture), "bb##/br.#/bb##");
}

// Where the strips of a side or of two sides cover a pixel twice, it is still inverted once.
TEST(Borders, AnInvertingOutlineInvertsEachPixelOnce)
{
    const auto outlined = [](EBorderStyle outlineStyle) {
        const Ref<RenderStyle> style = blockStyle([&](RenderStyle& s) {
            s.setOutlineStyle(outlineStyle);
            s.setOutlineWidth(3);
        });
        return painted({ 0, 0, 9, 9 }, [&](QPainter* p) { RenderObject::printOutline(p, 3, 3, 3, 3, style); });
    };
    EXPECT_EQ(sketch(outlined(EBorderStyle::Double)),
        "#########/#.......#/#.#####.#/#.#...#.#/#.#...#.#/#.#...#.#/#.#####.#/#.......#/#########");

    // A groove's top is in shadow on its outer third and lit below, each colour inverted once.
    const QImage groove = outlined(EBorderStyle::Groove);
    // Inverting white by a colour gives 255 minus that colour. Shadow halves the brightness; the
    // lit part is full white and gives 0.
    const int shadow = 255 - QColor(Qt::white).darker(200).red();
    EXPECT_EQ(qRed(groove.pixel(4, 0)), shadow);
    EXPECT_EQ(qRed(groove.pixel(4, 1)), 0);
    EXPECT_EQ(qRed(groove.pixel(4, 2)), 0);
    EXPECT_EQ(groove.pixel(4, 4), QColor(Qt::white).rgb());
}
