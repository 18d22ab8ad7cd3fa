#include "mirel/dom-core/textimpl.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/rendering/linebreak.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/textmetrics.h"
#include "tests/mirel/rendering/flowpage.h"
#include "tests/support/environment.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>

using namespace mirel;
using namespace Qt::StringLiterals;
using DOM::SelectionPoint;
using Test::FlowPage;
using Test::painted;
using Test::sketch;
using Test::waitUntil;

namespace {

// The smallest rectangle that holds every blue pixel, and how many there are.
std::pair<QRect, int> blueArea(const QImage& image)
{
    QRect area;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(0, 0, 255)) {
                area |= QRect(x, y, 1, 1);
                ++count;
            }
        }
    }
    return { area, count };
}

struct LineCase {
    const char* html;
    const char* pieces;
};

void expectPieces(std::initializer_list<LineCase> cases)
{
    FlowPage page;
    for (const auto& [html, pieces] : cases) {
        page.show(QString::fromUtf8(html));
        EXPECT_EQ(page.pieces(), pieces) << html;
    }
}

// Every box and every piece of text.
std::string layoutOf(const FlowPage& page)
{
    return page.renderTree() + page.pieces();
}

bool resizeView(const FlowPage& page, int width)
{
    page.view()->resize(width, 600);
    return waitUntil([&] { return page.view()->visibleWidth() == width; });
}

// Each content, alone in a table cell as narrow as it lets it be, stays inside the cell.
void expectFitsNarrowestCell(std::initializer_list<const char*> contents)
{
    for (const char* content : contents) {
        FlowPage page;
        page.show(u"<table width=1 cellpadding=0 cellspacing=0><tr><td id=c>%1</table>"_s.arg(QLatin1String(content)));
        const RenderObject* cell = page.renderer("c");
        for (const RenderObject* object = cell; object; object = object->traverseNext(cell)) {
            if (object->isText()) {
                for (const TextSlave& slave : static_cast<const RenderText*>(object)->slaves())
                    EXPECT_LE(slave.x + slave.width, cell->width()) << content;
            } else if (object->isReplaced()) {
                EXPECT_LE(object->xPos() + object->width(), cell->width()) << content;
            }
        }
    }
}

DOM::TextImpl* textNode(const FlowPage& page, const char* id)
{
    return static_cast<DOM::TextImpl*>(page.element(id)->firstChild());
}

// Whether a line may end before each character of the text, as a string of 'y' and 'n'.
std::string breaksIn(const QString& text)
{
    std::string breaks;
    for (int pos = 0; pos < text.size(); ++pos)
        breaks += isBreakable(text.data(), pos) ? 'y' : 'n';
    return breaks;
}

} // namespace

TEST(Lines, KnowsTheBreakOpportunities)
{
    EXPECT_EQ(breaksIn(u" \n\u0e01\u1100\u2e00\u3042\uac00\ufaff"_s), "yyyyyyyy");
    EXPECT_EQ(breaksIn(u"a-\t\r\u00a0\u0e81\u1200\u2dff\ufb00\uff01"_s), "nnnnnnnnnn");
}

// A vowel or tone mark is drawn on the letter before it, so a line never begins with one.
TEST(Lines, AMarkStaysWithItsLetter)
{
    EXPECT_EQ(breaksIn(u"\u0e31\u0e34\u0e3a\u0e47\u0e49\u0e4e\u302a\u3099"_s), "nnnnnnnn");
    expectPieces({
        { "<p style='width:25px'>\u0e01\u0e34\u0e19\u0e02\u0e49\u0e32\u0e27",
            "0,0:\u0e01\u0e34|0,10:\u0e19|0,20:\u0e02\u0e49|0,30:\u0e32\u0e27" },
        { "<p style='width:25px'>\u304b\u304b\u3099", "0,0:\u304b|0,10:\u304b\u3099" },
        // The narrowest width of a cell keeps them together too, also when the mark begins a text of its own.
        { "<table width=1 cellpadding=0 cellspacing=0><tr><td>\u0e01\u0e34\u0e19\u0e02\u0e49\u0e32\u0e27</table>",
            "0,0:\u0e01\u0e34|0,10:\u0e19|0,20:\u0e02\u0e49|0,30:\u0e32\u0e27" },
        { "<table width=1 cellpadding=0 cellspacing=0><tr><td>\u0e01<b>\u0e34\u0e19</b></table>",
            "0,0:\u0e01|10,0:\u0e34|0,10:\u0e19" },
        { "<p style='width:25px'>\u0e02\u0e01<b>\u0e34\u0e19</b>", "0,0:\u0e02|0,10:\u0e01|10,10:\u0e34|0,20:\u0e19" },
    });
}

// A mark outside the Basic Multilingual Plane is a surrogate pair, and so is many an ideograph that bears a mark. The
// vowel and final consonant of a Hangul syllable spelt in letters are drawn in the block of its initial.
TEST(Lines, NoBreakInsideWhatIsDrawnAsOne)
{
    EXPECT_EQ(breaksIn(u"\u4e2d\U0001D165\U00020000\U0001D165"_s), "ynnynnn");
    EXPECT_EQ(breaksIn(u"\u1100\u1161\u11a8\uac00\u11a8\u1100\ud7b0\ud7cb"_s), "ynnynynn");
    // A skin tone, a sequence of pictures joined by a zero width joiner, and a flag are drawn as one picture.
    EXPECT_EQ(breaksIn(u"\U0001F44D\U0001F3FB\U0001F468\u200d\U0001F469\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"_s),
        "ynnnynnnnynnnynnn");
    expectPieces({
        { "<table width=1 cellpadding=0 cellspacing=0><tr><td>\u4e2d\U0001D165\u6587\U0001D165</table>",
            "0,0:\u4e2d\U0001D165|0,10:\u6587\U0001D165" },
        { "<table width=1 cellpadding=0 cellspacing=0><tr><td>\u1100\u1161\u11a8\u1100\u1161\u11a8</table>",
            "0,0:\u1100\u1161\u11a8|0,10:\u1100\u1161\u11a8" },
    });
}

TEST(Lines, BreaksToFit)
{
    expectPieces({
        { "<p style='width:50px'>aa bb cc", "0,0:aa bb|0,10:cc" },
        { "<p style='width:50px'>aa b<b>bb</b>", "0,0:aa|0,10:b|10,10:bb" },
        { "<p style='width:35px'>abcdefg h", "0,0:abc|0,10:def|0,20:g h" },
        { "<p style='width:5px'>ab c", "0,0:a|0,10:b|0,20:c" },
        { "<p style='width:35px'>abcdefg<b> h</b>", "0,0:abcdefg|0,10:h" },
        { "<p style='width:35px'>abcdefg<b>h</b> i", "0,0:abcdefg|70,0:h|0,10:i" },
        { "<p style='width:25px'>😀😀😀", "0,0:😀😀|0,10:😀" },
        { "<p style='width:5px'>😀😀😀", "0,0:😀|0,10:😀|0,20:😀" },
        // A word wider than the line is split between letters: a mark stays on its letter, a Hangul syllable whole.
        { "<p style='width:15px'>e\u0301a\u0301 \U00020000\u0301", "0,0:e\u0301|0,10:a\u0301|0,20:\U00020000\u0301" },
        { "<p style='width:5px'>\u0628\u0650\u0633\u0652 \u0627", "0,0<\u0628\u0650|0,10<\u0633\u0652|0,20<\u0627" },
        { "<p style='width:15px'>\u1100\u1161\u11a8\uac00\u11a8", "0,0:\u1100\u1161\u11a8|0,10:\uac00\u11a8" },
        { "<p style='width:15px'>\U0001F44D\U0001F3FB\U0001F468\u200d\U0001F469 "
          "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
            "0,0:\U0001F44D\U0001F3FB|0,10:\U0001F468\u200d\U0001F469|0,20:\U0001F1EB\U0001F1F7|0,30:"
            "\U0001F1E9\U0001F1EA" },
        { "<p>a<br>b<br><br><br>c", "0,0:a|0,10:b|0,40:c" },
        { "<p style='width:20px'>aa <br>b", "0,0:aa|0,10:b" },
        { "<p style='width:50px'>a <img width=30 height=10 style='margin-left:5px'>b", "0,0:a|35,12:b" },
        { "<p style='width:50px;text-indent:90px'>a b c", "90,0:a|0,10:b c" },
        // Only the indent leaves the first word too little room: it stays whole there.
        { "<p style='width:50px;text-indent:90px'>aaa b", "90,0:aaa|0,10:b" },
        { "<p style='width:50px;text-indent:90px'>aaaaaaa b", "90,0:aaaaaaa|0,10:b" },
        { "<p style='width:50px;text-indent:30px'>aaa b", "30,0:aaa|0,10:b" },
        { "<p dir=rtl style='width:50px;text-indent:30px'>aaa b", "-10,0:aaa|40,10:b" },
        // A word too wide for any line is still split.
        { "<p style='width:50px;text-indent:30px'>aaaaaaa b", "30,0:a|0,10:aaaa|0,20:aa b" },
    });
}

// What fitted before a word that overflows the line stays on it when the word does not touch it: an image, a form
// widget or a float separates them, as it does for the narrowest width of their cell, which the word must not overflow.
// The word is whole on the next line, all the texts that touch it with it, though its first text fitted.
TEST(Lines, AWordThatTouchesNothingBeforeItBeginsTheNextLine)
{
    expectPieces({
        { "<p style='width:50px'>aa<img width=20 height=8>bbbbbbbb", "0,0:aa|0,10:bbbbbbbb" },
        { "<p style='width:50px'>aa<img width=20 height=8>bb<b>bbbbbb</b>", "0,0:aa|0,10:bb|20,10:bbbbbb" },
        { "<p style='width:50px'>aaaa<span class=l style='width:5px;height:5px'></span>bbbb", "0,5:aaaa|0,15:bbbb" },
        { "<p style='width:50px'>aa <img width=20 height=8>bbbbbbbb", "0,0:aa|0,18:bbbbbbbb" },
        { "<p style='width:50px'>aa<b>bbbbbbbb</b>", "0,0:aa|20,0:bbbbbbbb" },
        { "<p style='width:50px'>aa<img width=20 height=8>b<b>bbbbbbb</b>", "0,0:aa|0,10:b|10,10:bbbbbbb" },
        { "<p style='width:50px'>aa<img width=20 height=8>b<b>bbbbbbb cc</b>", "0,0:aa|0,10:b|10,10:bbbbbbb|0,20:cc" },
        { "<p style='width:50px'>aa<img width=20 height=8>b<span style='white-space:nowrap'>bbbbbbb</span>",
            "0,0:aa|0,10:b|10,10:bbbbbbb" },
    });

    expectFitsNarrowestCell({ "aa<img width=20 height=8>bbbbbbbb", "aa<input size=1>bbbbbbbb",
        "aaaa<span class=l style='width:15px;height:15px'></span>bbbb", "aaaa<img class=r width=15 height=15>bbbb c",
        "<input size=1>aa<b>aa</b>", "<img width=20 height=8>aa<b></b><b>bbbbbb</b>",
        "<input size=1>aa<span style='white-space:nowrap'>aa</span>",
        "<img width=20 height=8>aaaa<span style='white-space:nowrap'>bb<img width=20 height=8></span>" });
}

TEST(Lines, TheNarrowestCellHoldsWhatIsNotToWrap)
{
    expectFitsNarrowestCell({ "x<span style='white-space:nowrap'>aaaa <img width=20 height=8> bbbb</span>",
        "<span style='white-space:nowrap'><input size=2>aa</span>",
        "<img width=20 height=8><span style='white-space:nowrap'>aaaa</span>",
        "<span style='white-space:nowrap'>aa<img width=20 height=8><img width=20 height=8></span>c",
        "aaaa <span style='white-space:nowrap'><img width=20 height=8>bbbb</span>",
        // A float between does not part it from what precedes the float.
        "aa<img class=r width=25 height=5><img width=22 height=8 style='white-space:nowrap'>",
        "<input size=1><span class=l style='width:5px;height:5px'></span><span style='white-space:nowrap'>bb</span>",
        // A space at the start of the line is dropped, but the indent stays.
        "<div style='text-indent:7px'><b> </b><span style='white-space:nowrap'>bb</span></div>" });

    // A float before it stands beside the lines: the cell needs only the wider of the two.
    for (const char* content : { "<div class=l style='width:100px;height:10px'></div><nobr>bb</nobr>",
             "<div class=l style='width:100px;height:10px'></div><span style='white-space:nowrap'>b b</span>",
             "<img class=r width=100 height=10><span style='white-space:nowrap'><img width=20 height=8></span>",
             // A space of its own before it is a place to break, which takes no width at the end of a line.
             "aa<b> </b><span style='white-space:nowrap'><img width=100 height=8></span>",
             "aa<b>  </b><img width=100 height=8 style='white-space:nowrap'>" }) {
        FlowPage page;
        page.show(u"<table width=1 cellpadding=0 cellspacing=0><tr><td id=c>%1</table>"_s.arg(QLatin1String(content)));
        EXPECT_EQ(page.renderer("c")->width(), 100) << content;
    }
}

TEST(Lines, KeepsPreformattedText)
{
    expectPieces({
        { "<pre>a\n\n\nb</pre>c", "0,0:a|0,30:b|0,40:c" },
        { "<pre>a\n  <b>b</b>\n</pre>c", "0,0:a|0,10:  |20,10:b|0,20:c" },
        // Outside a preformatted block, a line feed that opens a line still gives one.
        { "<span style='white-space:pre'>\nx</span>", "0,10:x" },
        { "a<br><span style='white-space:pre'>\ny</span>", "0,0:a|0,20:y" },
        { "a<span style='white-space:pre'>\n\nb\n</span>c", "0,0:a|0,20:b|0,30:c" },
        { "<div style='white-space:pre'>\nx<br>\ny</div>", "0,0:x|0,10:y" },
        { "<pre style='width:30px'>abcdef\ng</pre>", "0,0:abcdef|0,10:g" },
        { "<pre style='width:30px'>ab cd\u3042\ng</pre>", "0,0:ab cd\u3042|0,10:g" },
        { "<pre style='width:30px'>a <b>bc</b> <img width=20 height=10>d\ne</pre>",
            "0,2:a |20,2:bc|40,2: |70,2:d|0,12:e" },
        { "<div style='width:300px'><pre>    from docutils.nodes import meta as docutils_meta  # type: "
          "ignore</pre></div>",
            "0,0:    from docutils.nodes import meta as docutils_meta  # type: ignore" },
    });

    FlowPage page;
    page.show(u"<p id=t style='width:30px'>x"_s);
    textNode(page, "t")->setData("\n\ta\nb\tcc");
    EXPECT_EQ(page.pieces(), "0,0:a b|0,10:cc");
    EXPECT_EQ(page.box("t").height(), 20);
}

TEST(Lines, MakesWayForFloats)
{
    expectPieces({
        { "<p style='width:60px'><img class=l width=30 height=15> aa bb cc dd", "30,0:aa|30,10:bb|0,20:cc dd" },
        { "<p style='width:60px'><img class=l width=30 height=25>aaaa b", "0,25:aaaa b" },
        { "<p style='width:60px'>aaaa<img class=l width=30 height=10> bb", "0,0:aaaa|30,10:bb" },
        { "<p><img class=l width=30 height=50>a<br clear=left>b", "30,0:a|0,50:b" },
        // A float that has to wait for the end of a line keeps those after it waiting too: placing them would take
        // it along, over what the line holds.
        { "<p style='width:100px'>aaaa <img class=r width=70 height=10><img class=l width=20 height=10> bb",
            "0,0:aaaa |50,0:bb" },
        { "<p style='width:100px'>aaaa <img class=l width=70 height=10><img class=l width=20 height=10> bb",
            "0,0:aaaa |50,0:bb" },
        { "<p style='width:100px'><img class=r width=170 height=10><img class=l width=20 height=10>aa bb",
            "0,20:aa bb" },
        // Before the line has a break, it moves below them instead.
        { "<p style='width:100px'>aaaa<img class=r width=70 height=10><img class=l width=20 height=10> bb",
            "0,10:aaaa|40,10: bb" },
        { "<pre style='width:100px'>aaaa <img class=r width=70 height=10><img class=l width=20 height=10> bb</pre>",
            "0,10:aaaa |50,10: bb" },
    });
}

TEST(Lines, AlignsRuns)
{
    expectPieces({
        { "<p style='text-align:right'>ab", "780,0:ab" },
        { "<p style='text-align:center;width:55px'>ab", "17,0:ab" },
        { "<p style='text-align:center;width:10px'>ab", "0,0:ab" },
        { "<p style='text-align:right;width:10px'>ab", "-10,0:ab" },
        { "<p style='direction:rtl;text-indent:20px'>ab", "760,0:ab" },
        // A table sets the alignment of its cells back to that of their own direction.
        { "<div style='text-align:center'><table dir=rtl width=100><tr><td>ab</table>", "77,3:ab" },
        { "<table width=100><tr><td dir=rtl>ab<td dir=ltr>cd</table>", "28,3:ab|52,3:cd" },
        { "<div dir=rtl><table width=100><tr><td>ab</table>", "777,3:ab" },
        { "<p style='line-height:20px'>a<br>b", "0,5:a|0,25:b" },
        { "<p>a<img width=5 height=30><br>b", "0,22:a|0,32:b" },
        { "<p>a<img width=5 height=30 style='vertical-align:top'><br>b", "0,0:a|0,30:b" },
        { "<p>a<span style='vertical-align:super'>b</span>", "0,4:a|10,0:b" },
        { "<p>a<b style='margin:0 1px;border:2px solid;padding:0 4px'>b</b>c", "0,0:a|17,0:b|34,0:c" },
        // Each element around a text makes room for its edges where it begins and where it ends.
        { "<p>a<span style='padding:0 30px'><b>b</b></span>c", "0,0:a|40,0:b|80,0:c" },
        { "<p>a<span style='margin-left:3px;border-left:2px solid'><i style='padding:0 4px'><b>b</b></i></span>c",
            "0,0:a|19,0:b|33,0:c" },
        { "<p>a<span style='padding:0 30px'>x<b>b</b></span>c", "0,0:a|40,0:x|50,0:b|90,0:c" },
        { "<p>a<span style='padding:0 30px'><b>b</b>x</span>c", "0,0:a|40,0:b|50,0:x|90,0:c" },
        { "<p style='width:55px'>a <span style='padding:0 30px'><i>b</i> <i>c</i></span>", "0,0:a|30,10:b|0,20:c" },
    });
}

// A picture on a line stands there with its margins: VSPACE and margin-top and margin-bottom make room above and below
// it, and the bottom of its border stays on the baseline.
TEST(Lines, AnInlinePictureTakesItsVerticalMarginsIntoItsLine)
{
    const struct {
        const char* html;
        QRect picture;
        const char* pieces;
    } cases[] = {
        { "<p>a<img id=i width=5 height=30 vspace=10><br>b", { 10, 10, 5, 30 }, "0,32:a|0,50:b" },
        { "<p>a<img id=i width=5 height=30 style='margin:4px 0 6px'><br>b", { 10, 4, 5, 30 }, "0,26:a|0,40:b" },
        { "<p>a<img id=i width=5 height=30 vspace=10 align=top><br>b", { 10, 10, 5, 30 }, "0,0:a|0,50:b" },
        { "<p>a<img id=i width=5 height=30 vspace=10 align=absbottom><br>b", { 10, 10, 5, 30 }, "0,0:a|0,50:b" },
        { "<p>a<img id=i width=5 height=30 vspace=10 align=absmiddle>", { 10, 10, 5, 30 }, "0,21:a" },
        { "<p>a<img id=i width=5 height=30 vspace=10 style='vertical-align:50%'><br>b", { 10, 10, 5, 30 },
            "0,47:a|0,57:b" },
        { "<p>a<img id=i width=5 height=30 vspace=10 align=left>b", { 0, 10, 5, 30 }, "5,0:a|15,0:b" },
        { "<p>a<input id=i type=image style='width:5px;height:30px;margin:10px 0'><br>b", { 10, 10, 5, 30 },
            "0,32:a|0,50:b" },
    };
    FlowPage page;
    for (const auto& c : cases) {
        page.show(QString::fromUtf8(c.html));
        const RenderObject* picture = page.renderer("i");
        QPoint origin;
        picture->absolutePosition(origin.rx(), origin.ry());
        EXPECT_EQ(QRect(origin, QSize(picture->width(), picture->height())), c.picture) << c.html;
        EXPECT_EQ(page.pieces(), c.pieces) << c.html;
    }
}

// What stands on a picture's baseline keeps to it whatever the picture's vertical margins: the background of an
// element around the picture, and the baseline of an inline block whose last line ends in it.
TEST(Lines, WhatStandsOnAPictureKeepsToItsBaselineWhateverItsMargins)
{
    FlowPage page;
    std::pair<QRect, int> around[2];
    for (int vspace : { 0, 10 }) {
        page.show(QStringLiteral("<p>a<span style='background:#00f;padding:2px'>b<img width=5 height=30 vspace=%1>"
                                 "</span>")
                      .arg(vspace));
        around[vspace != 0] = blueArea(page.picture().copy(0, 0, 100, 100));
    }
    EXPECT_FALSE(around[0].first.isEmpty());
    EXPECT_EQ(around[1], std::pair(around[0].first.translated(0, 10), around[0].second));

    // The box of a BUTTON is an inline block: the text beside it keeps to the baseline of its last line.
    page.show("<p>a<button>c<img width=5 height=30 vspace=10></button>");
    EXPECT_EQ(page.pieces(), "0,35:a|18,35:c");
}

// An inline table or block is marked replaced too, but its margins take no room in its line: it keeps to its border
// when it is aligned by the middle or the bottom of its text, and the background of an element around it stays put.
TEST(Lines, AnInlineTableOrBlockKeepsItsLineFromItsBorder)
{
    const struct {
        const char* align;
        const char* pieces;
    } cases[] = {
        { "middle", "0,0:a|11,21:x|32,22:b" },
        { "text-bottom", "0,0:a|11,21:x|32,32:b" },
        { "-wand-baseline-middle", "0,0:a|11,21:x|32,18:b" },
        { "50%", "0,0:a|11,21:x|32,23:b" },
    };
    FlowPage page;
    for (const auto& c : cases) {
        for (const char* margin : { "0", "6px 0 2px" }) {
            page.show(QStringLiteral("<p>a<table style='display:inline-table;vertical-align:%1;border:8px solid;"
                                     "margin:%2'><tr><td>x</table>b")
                          .arg(QLatin1String(c.align), QLatin1String(margin)));
            EXPECT_EQ(page.pieces(), c.pieces) << c.align << " " << margin;
        }
    }
    std::pair<QRect, int> around[2];
    for (int margin : { 0, 10 }) {
        page.show(
            QStringLiteral("<p>a<span style='background:#00f'>b<table style='display:inline-table;margin:%1px 0 0'>"
                           "<tr><td>c</table></span>")
                .arg(margin));
        around[margin != 0] = blueArea(page.picture().copy(0, 0, 100, 100));
    }
    EXPECT_FALSE(around[0].first.isEmpty());
    EXPECT_EQ(around[1], around[0]);
}

// A box that begins or ends an inline element takes room for the element's edges, as a text there does.
TEST(Lines, MakesRoomForTheEdgesOfTheElementsAroundABox)
{
    expectPieces({
        { "<p>a<span style='padding:0 30px'><img width=10 height=10></span>c", "0,2:a|80,2:c" },
        { "<p>a<span style='padding:0 30px'>x<img width=10 height=10></span>c", "0,2:a|40,2:x|90,2:c" },
        { "<p>a<span style='padding:0 30px'><img width=10 height=10>x</span>c", "0,2:a|50,2:x|90,2:c" },
        { "<p>a<span style='margin:0 2px;border:3px solid'><b style='padding:0 4px'><img width=10 "
          "height=10></b></span>c",
            "0,2:a|38,2:c" },
        // The room counts where the line breaks.
        { "<p style='width:95px'>a <span style='padding:0 30px'><img width=10 height=10></span>c", "0,0:a|70,12:c" },
    });
    expectFitsNarrowestCell({ "<span style='padding:0 30px;border:2px solid'><img width=10 height=10></span>" });
}

// A float or a positioned box stands outside the line: the element's edges stay with the content that begins and ends
// it on the line, and are drawn there.
TEST(Lines, KeepTheEdgesOfAnElementThatAFloatOrPositionedBoxBeginsOrEnds)
{
    const std::string outside[] = {
        "<span style='float:right;width:5px;height:5px'></span>",
        "<span style='position:absolute;width:5px;height:5px'></span>",
        "<img style='float:right' width=5 height=5>",
    };
    for (const std::string& box : outside) {
        SCOPED_TRACE(box);
        const std::pair<std::string, std::string> cases[] = {
            { "<p>a<span style='padding:0 30px'>x" + box + "</span>c", "0,0:a|40,0:x|80,0:c" },
            { "<p>a<span style='padding:0 30px'>" + box + "x</span>c", "0,0:a|40,0:x|80,0:c" },
            { "<p>a<span style='padding:0 30px'><b>x</b>" + box + box + "</span>c", "0,0:a|40,0:x|80,0:c" },
            { "<p>a<span style='padding:0 30px'><img width=10 height=10>" + box + "</span>c", "0,2:a|80,2:c" },
        };
        FlowPage page;
        for (const auto& [html, pieces] : cases) {
            page.show(QString::fromStdString(html));
            EXPECT_EQ(page.pieces(), pieces) << html;
        }
        page.show(QString::fromStdString("<div>c<span style='border-left:5px solid #f00;border-right:5px solid "
                                         "#00f;padding-right:4px;background:#0f0'>"
            + box + "A" + box + "</span></div>"));
        EXPECT_EQ(page.pixel(12, 5), u"#ff0000");
        EXPECT_EQ(page.pixel(27, 5), u"#00ff00");
        EXPECT_EQ(page.pixel(31, 5), u"#0000ff");
    }
}

// What stands beyond the floats beside a text can come and go: the text takes room for the edge that it now holds, or
// gives it back, as on a page that had the new content from the start.
TEST(Lines, ContentComingOrGoingBeyondAFloatMovesTheEdgeOfTheElement)
{
    const auto span = [](const std::string& content) {
        return QString::fromStdString(
            "<table><tr><td>a<span id=s style='padding:0 30px'>" + content + "</span>c</table>");
    };
    const std::string box = "<span class=r style='width:5px;height:5px'></span>";
    const std::string fixed = "<span id=f class=r style='width:5px;height:5px'></span>";
    enum Change { RemoveY, AppendY, PrependY, Unfloat };
    const struct {
        std::string before;
        Change change;
        std::string after;
    } cases[] = {
        { "x" + box + "<b id=y>y</b>", RemoveY, "x" + box },
        { "<b id=y>y</b>" + box + "x", RemoveY, box + "x" },
        { "x" + box, AppendY, "x" + box + "y" },
        { box + "x", PrependY, "y" + box + "x" },
        { "x" + box + fixed, Unfloat, "x" + box + "<span>y</span>" },
    };
    for (const auto& [before, change, after] : cases) {
        SCOPED_TRACE(before);
        FlowPage fresh;
        fresh.show(span(after));
        FlowPage page;
        page.show(span(before));
        page.pieces();
        int code = 0;
        DOM::ElementImpl* element = page.element("s");
        if (change == RemoveY)
            element->removeChild(page.element("y"), code);
        else if (change == AppendY)
            element->appendChild(page.document()->createTextNode("y"), code);
        else if (change == PrependY)
            element->insertBefore(page.document()->createTextNode("y"), element->firstChild(), code);
        else {
            page.element("f")->setAttribute(DOM::AttrId::Style, "");
            page.element("f")->setAttribute(DOM::AttrId::Class, "");
            page.element("f")->appendChild(page.document()->createTextNode("y"), code);
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(page.pieces(), fresh.pieces());
    }
}

// White space that collapses into the space before it shows nothing and has no piece: the edges of the element that it
// begins or ends go to the content after or before it, as if it were not there, also once a script empties a text.
TEST(Lines, ATextThatShowsNothingLeavesTheEdgesOfItsElementToItsNeighbours)
{
    const auto span = [](const std::string& content) {
        return QString::fromStdString("<table><tr><td id=c>a <span id=s style='padding:0 30px;border:2px solid'>"
            + content + "</span> c</table>");
    };
    // Where the pieces are, and how wide the cell is that holds them.
    const auto placed
        = [](const FlowPage& page) { return page.pieces() + " in " + std::to_string(page.renderer("c")->width()); };
    const std::pair<std::string, std::string> same[] = {
        { "\n  <b>x</b>", "<b>x</b>" },
        { "<b>x </b>\n", "<b>x </b>" },
        { " <b>x </b> ", "<b>x </b>" },
        { "x <b> </b>", "x " },
        { "<b> </b>x", "x" },
        { "<i>\n<b> </b></i>x <i><b>\n</b> </i>", "x " },
    };
    for (const auto& [spaced, plain] : same) {
        SCOPED_TRACE(spaced);
        FlowPage fresh;
        fresh.show(span(plain));
        FlowPage page;
        page.show(span(spaced));
        EXPECT_EQ(placed(page), placed(fresh));
    }

    // The first text of the element comes to show nothing, and then something again.
    FlowPage fresh;
    fresh.show(span("<b>x</b>"));
    FlowPage page;
    page.show(span("y<b>x</b>"));
    page.pieces();
    auto* first = static_cast<DOM::TextImpl*>(page.element("s")->firstChild());
    first->setData("");
    EXPECT_EQ(placed(page), placed(fresh));
    first->setData("y");
    fresh.show(span("y<b>x</b>"));
    EXPECT_EQ(placed(page), placed(fresh));

    // So does an element whose only text comes to show nothing.
    fresh.show(span("x "));
    page.show(span("x <b id=b>y</b>"));
    page.pieces();
    static_cast<DOM::TextImpl*>(page.element("b")->firstChild())->setData(" ");
    EXPECT_EQ(placed(page), placed(fresh));
}

// A space that the line drops where it begins takes nothing of the element that the text begins with: its left edge
// stays before the first character shown, measured and painted.
TEST(Lines, ASpaceDroppedAtTheStartOfALineLeavesTheElementItsLeftEdge)
{
    const auto page = [](const char* before, const char* content) {
        return QString::fromUtf8(before) + "<span style='padding:0 20px;border-left:4px solid blue'>"
            + QString::fromUtf8(content) + "</span> c";
    };
    const std::pair<const char*, const char*> same[] = {
        { "", " x" },
        { "", "\n\t x y" },
        { "a<br>", " x" },
        { "<div>a</div>", " x" },
    };
    for (const auto& [before, spaced] : same) {
        SCOPED_TRACE(std::string(before) + spaced);
        const std::string plain = QString::fromUtf8(spaced).trimmed().toStdString();
        FlowPage fresh;
        fresh.show(page(before, plain.c_str()));
        FlowPage spacedPage;
        spacedPage.show(page(before, spaced));
        EXPECT_EQ(spacedPage.pieces(), fresh.pieces());
        EXPECT_EQ(blueArea(spacedPage.picture()), blueArea(fresh.picture()));
    }
}

// An inline element taken out of the flow by its position breaks no line and takes no room on it. Where nothing places
// it, it stands below the line that it comes in.
TEST(Lines, LeaveAPositionedInlineElementOutOfTheFlow)
{
    expectPieces({
        { "<p>a <span style='position:absolute;left:300px;top:300px'>b</span>c d", "0,0:a |300,300:b|20,0:c d" },
        { "<p>a <a href=x>l<span style='position:absolute;top:50px'>t</span></a> b", "0,0:a |20,0:l|0,50:t|30,0: b" },
        { "<p>a <span style='position:absolute'>b</span>c", "0,0:a |0,10:b|20,0:c" },
        { "<p>a <b style='position:fixed;left:0;top:0'>b</b>c", "0,0:a |0,0:b|20,0:c" },
        { "<p>a <b>b</b><span style='position:absolute'>c</span> d", "0,0:a |20,0:b|0,10:c|30,0: d" },
        { "<p style='width:30px'>a <i>b c</i><span style='position:absolute'>d</span>", "0,0:a |20,0:b|0,10:c|0,20:d" },
        { "<p style='width:30px'>a b c <i style='float:right'>f</i> <span style='position:absolute'>d</span>",
            "0,0:a b|0,10:c|20,10:f|0,20:d" },
    });
}

// Every glyph is 10 high whatever its size, so "normal" is 10, and the text sits half of the rest below the top.
TEST(Lines, SpacesLinesByTheirLineHeight)
{
    expectPieces({
        { "<p style='font-size:20px'>a<br>b</p>c", "0,0:a|0,10:b|0,20:c" },
        { "<p style='font-size:20px;line-height:normal'>a<br>b</p>c", "0,0:a|0,10:b|0,20:c" },
        { "<p style='font-size:20px;line-height:1'>a<br>b</p>c", "0,5:a|0,25:b|0,40:c" },
        { "<p style='font-size:20px;line-height:1.5'>a<br>b</p>c", "0,10:a|0,40:b|0,60:c" },
        { "<p style='font-size:20px;line-height:150%'>a<br>b</p>c", "0,10:a|0,40:b|0,60:c" },
        { "<p style='font-size:20px;line-height:30px'>a<br>b</p>c", "0,10:a|0,40:b|0,60:c" },
        { "<p style='font-size:20px;line-height:1.5em'>a<br>b</p>c", "0,10:a|0,40:b|0,60:c" },
        { "<p style='line-height:150%;font-size:20px'>a<br>b</p>c", "0,10:a|0,40:b|0,60:c" },
        { "<p style='line-height:1.5em;font-size:20px'>a<br>b</p>c", "0,10:a|0,40:b|0,60:c" },
        { "<h1 style='margin:0;font-size:20px;line-height:1.5'>a</h1>c", "0,10:a|0,30:c" },
        { "<ul style='font-size:20px;line-height:1.5'><li>a<li>b</ul>c", "100,10:a|100,40:b|0,60:c" },
        { "<pre style='font-size:20px;line-height:1.5'>a\nb</pre>c", "0,10:a|0,40:b|0,60:c" },
        { "<table cellspacing=0 cellpadding=0><tr><td style='font-size:20px;line-height:150%'>a<br>b</table>c",
            "0,10:a|0,40:b|0,60:c" },
        // A number is handed down as it is, a percentage as the length it gave.
        { "<div style='font-size:10px;line-height:2'><p style='font-size:20px'>a<br>b</div>c", "0,15:a|0,55:b|0,80:c" },
        { "<div style='font-size:10px;line-height:200%'><p style='font-size:20px'>a<br>b</div>c",
            "0,5:a|0,25:b|0,40:c" },
        { "<div style='font-size:20px;line-height:150%'><b style='font-size:40px'>a</b><br>b</div>c",
            "0,10:a|0,40:b|0,60:c" },
        // An inline element's line height counts on its line only.
        { "<p>a<span style='font-size:20px;line-height:3'>b</span><br>c</p>d", "0,25:a|10,25:b|0,60:c|0,70:d" },
        { "<p>a<span style='line-height:30px'>b</span><br>c</p>d", "0,10:a|10,10:b|0,30:c|0,40:d" },
        { "<p style='font-size:20px;line-height:3'>a<span style='line-height:normal'>b</span></p>c",
            "0,25:a|10,25:b|0,60:c" },
    });
}

TEST(Lines, ReordersBidirectionalText)
{
    expectPieces({
        { "<p>abc אבג 123", "0,0:abc |40,0:123|70,0<אבג " },
        { "<p>a א b", "0,0:a |20,0<א|30,0: b" },
        { "<p>אב <b>גד</b>.", "20,0<אב |0,0<גד|50,0:." },
        { "<p style='direction:rtl;margin-right:700px'>אב cd 1.5", "10,0:cd 1.5|70,0<אב " },
        { "<p style='direction:rtl;margin-right:700px'>ab!", "70,0<!|80,0:ab" },
        { "<p style='direction:rtl;margin-right:700px'>ب 12%", "50,0<%|60,0:12|80,0<ب " },
        { "<p style='width:40px'>\u202eabc de\u202c f", "0,0<\u202eabc|0,10<de|20,10:\u202c|0,20:f" },
        // Neutrals that end a line take their direction from the text that the paragraph goes on with.
        { "<p style='width:40px'>אב, גד", "0,0<אב,|0,10<גד" },
        { "<p style='width:40px'>אב, cd", "0,0<אב|20,0:,|0,10:cd" },
        { "<p style='width:40px'>אב, 12", "0,0<אב,|0,10:12" },
        { "<p style='direction:rtl;width:40px'>ab! cd", "10,0:ab!|20,10:cd" },
        { "<p style='direction:rtl;width:40px'>ab. גד", "10,0<.|20,0:ab|20,10<גד" },
        { "<p style='width:40px'>אב,<br>גד", "0,0<אב|20,0:,|0,10<גד" },
        { "<pre>אב,\nגד</pre>", "0,0<אב|20,0:,|0,10<גד" },
        // Across lines of neutrals only.
        { "<p style='width:40px'>אב, !! !! גד", "0,0<אב,|0,10<!!|0,20<!!|0,30<גד" },
        { "<p style='width:40px'>אב, !! !! cd", "0,0<אב|20,0:,|0,10:!!|0,20:!!|0,30:cd" },
    });
}

// The letters of a word that an element splits keep the forms that join them to the letters on either side, which are
// narrower than those that stand alone. Each piece may round its width.
TEST(Lines, ArabicLettersJoinAcrossTheElementsThatSplitTheirWord)
{
    FlowPage page;
    mirel::TextMetrics::useFixedMetrics(false);
    const auto lineStart = [&](const QString& words) {
        page.show(u"<p dir=rtl style='font-size:30px'>"_s + words);
        int left = 800;
        for (const mirel::RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
            if (!object->isText())
                continue;
            int x = 0;
            int y = 0;
            object->parent()->absolutePosition(x, y);
            for (const mirel::TextSlave& slave : static_cast<const mirel::RenderText*>(object)->slaves())
                left = std::min(left, x + slave.x);
        }
        return left;
    };
    const int whole = lineStart(u"\u0645\u0631\u062d\u0628\u0627 \u0628\u0628\u0628 \u0643\u062a\u0627\u0628"_s);
    EXPECT_LT(whole, 700);
    const struct {
        QString words;
        int pieces;
    } cases[] = {
        { u"\u0645\u0631<span>\u062d\u0628</span>\u0627 \u0628<b style='font-weight:normal'>\u0628</b>\u0628 "
          u"<span>\u0643</span><span>\u062a</span>\u0627\u0628"_s,
            8 },
        { u"<a>\u0645\u0631\u062d</a>\u0628\u0627 <span></span>\u0628\u0628<i style='font-style:normal'>\u0628 "
          u"\u0643</i>\u062a\u0627\u0628"_s,
            4 },
    };
    for (const auto& [words, pieces] : cases)
        EXPECT_NEAR(lineStart(words), whole, pieces) << words.toStdString();
    // An element's padding parts the letters on either side of its edges.
    EXPECT_LT(lineStart(u"\u0645\u0631<span style='padding:0 1px'>\u062d\u0628</span>\u0627 \u0628\u0628\u0628 "
                        u"\u0643\u062a\u0627\u0628"_s),
        whole - 10);
    // Vowel signs over the letters at the edges do not part them.
    const int voweled = lineStart(u"\u0628\u064e\u0628\u064e\u0628\u064e \u0643\u064e\u062a\u064e\u0628\u064e"_s);
    EXPECT_NEAR(lineStart(u"\u0628\u064e<span>\u0628\u064e</span>\u0628\u064e \u0643\u064e<b "
                          u"style='font-weight:normal'>\u062a\u064e</b>\u0628\u064e"_s),
        voweled, 4);
    mirel::TextMetrics::useFixedMetrics(true);
}

TEST(Lines, IgnoresEmbeddingsThatAreTooDeep)
{
    FlowPage page;
    // Level 60 is even, and is the last.
    page.show(u"<p id=t>%1\u202eab"_s.arg(QString(30, u'\u202a')));
    EXPECT_FALSE(page.text("t")->slaves().back().reversed);
    page.show(u"<p id=t>%1\u202eab"_s.arg(QString(29, u'\u202a')));
    EXPECT_TRUE(page.text("t")->slaves().back().reversed);
}

TEST(Lines, AButtonIsOneBoxAroundAllItsContent)
{
    FlowPage page;
    page.show(u"<p>a <button id=t><b>x</b><i>y</i></button> b"_s);
    EXPECT_EQ(page.box("t"), QRect(20, 0, 36, 16));
    EXPECT_EQ(page.pieces(), "0,3:a |28,3:x|38,3:y|56,3: b");
    EXPECT_EQ(page.pixel(25, 8), u"#e0e0e0");

    page.show(u"<p style='width:56px'><button id=t>aa bb</button>"_s);
    EXPECT_EQ(page.box("t"), QRect(0, 0, 56, 26));

    // A float inside is held too, and what follows the line stands below it.
    for (const char* content : { "x<span style='float:left;width:8px;height:60px'></span>",
             "<div style='float:right;width:8px;height:60px'></div>" }) {
        page.show(u"<p style='margin:0'>a <button id=t>%1</button> b<p id=n style='margin:0'>c"_s.arg(
            QLatin1StringView(content)));
        EXPECT_EQ(page.box("t").height(), 60 + 2 * 2 + 2 * 1) << content;
        EXPECT_GE(page.box("n").top(), page.box("t").bottom()) << content;
    }
}

// The text of a button stands on the baseline of the line around it, whatever the line heights of the two.
TEST(Lines, AButtonsTextSharesTheBaselineOfItsLine)
{
    FlowPage page;
    const struct {
        const char *outer, *button;
    } cases[] = { { "", "" }, { "", "line-height:30px" }, { "", "line-height:4px" }, { "line-height:30px", "" },
        { "line-height:4px", "line-height:3" } };
    for (const auto& [outer, button] : cases) {
        page.show(u"<p style='%1'><span id=a>a</span> <button id=b style='%2'>x</button> b"_s.arg(
            QLatin1StringView(outer), QLatin1StringView(button)));
        EXPECT_EQ(page.box("b").top() + page.text("b")->slaves().front().y, page.text("a")->slaves().front().y)
            << outer << " " << button;
    }
    // The last line of the button may be one of a block inside it, of a line height of its own, with room of its own
    // below it, as a list has.
    const struct {
        const char *button, *inner;
    } blocks[] = { { "line-height:30px", "line-height:normal" }, { "line-height:30px", "line-height:4px" },
        { "", "line-height:30px" }, { "", "margin-bottom:16px" }, { "", "padding-bottom:7px;border-bottom:3px solid" },
        { "padding:5px", "margin:1em 0;line-height:30px" } };
    for (const auto& test : blocks) {
        page.show(u"<p><span id=a>a</span> <button style='%1'><div id=d style='%2'>x</div></button> b"_s.arg(
            QLatin1StringView(test.button), QLatin1StringView(test.inner)));
        EXPECT_EQ(page.box("d").top() + page.text("d")->slaves().front().y, page.text("a")->slaves().front().y)
            << test.button << " " << test.inner;
    }
    // An empty box after the content makes no line, however much room it takes below it: the button stands as
    // without it.
    for (const char* content : { "x", "x<br><br>", "<b>x</b>", "x<img width=20 height=20>" }) {
        page.show(u"<p>a <button style='line-height:30px'>%1</button> b"_s.arg(QLatin1StringView(content)));
        const std::string pieces = page.pieces();
        for (const char* empty :
            { "<div></div>", "<div style='height:20px'></div>", "<div style='margin-bottom:16px'></div>",
                "<div><div style='padding-bottom:9px'></div></div>", "<span></span>", "<hr>", "<table></table>" }) {
            page.show(u"<p>a <button style='line-height:30px'>%1%2</button> b"_s.arg(
                QLatin1StringView(content), QLatin1StringView(empty)));
            EXPECT_EQ(page.pieces(), pieces) << content << empty;
        }
    }
    // A line that a break ends is a line, empty or not.
    for (const char* content : { "x<br>", "x<br><br>", "x<br><br><br>", "x<br><span></span><br>" }) {
        page.show(u"<p><span id=a>a</span> <button>%1</button>"_s.arg(QLatin1StringView(content)));
        const int top = page.text("a")->slaves().front().y;
        page.show(u"<p><span id=a>a</span> <button>%1y</button>"_s.arg(QLatin1StringView(content).chopped(4)));
        EXPECT_EQ(top, page.text("a")->slaves().front().y) << content;
    }
    // A break that clears floats where there are none ends its line as any break does, also after lowered text.
    for (const char* content : { "x", "<sub>y</sub>x", "<span style='vertical-align:-6px'>y</span>x" }) {
        page.show(u"<p><span id=a>a</span> <button>%1<br></button> b"_s.arg(QLatin1StringView(content)));
        const int top = page.text("a")->slaves().front().y;
        for (const char* clear : { "all", "left", "right" }) {
            page.show(u"<p><span id=a>a</span> <button>%1<br clear=%2></button> b"_s.arg(
                QLatin1StringView(content), QLatin1StringView(clear)));
            EXPECT_EQ(page.text("a")->slaves().front().y, top) << content << ' ' << clear;
        }
    }
    // So is a line that a line feed of preformatted text ends, one after another.
    const struct {
        const char *content, *filled;
    } feeds[] = { { "x\n", "xy" }, { "x\n\n", "x\ny" }, { "x\n\n\n", "x\n\ny" }, { "x\n \n\n", "x\n \ny" },
        { "x<b>\n\n</b>", "x<b>\ny</b>" }, { "x<!---->\n\n", "x<!---->\ny" }, { "x\n<b>\n</b>", "x\n<b>y</b>" },
        { "x<b>\n</b>\n", "x<b>\n</b>y" } };
    for (const auto& row : feeds) {
        page.show(u"<p><span id=a>a</span> <button><pre style='margin:0'>%1</pre></button>"_s.arg(
            QLatin1StringView(row.content)));
        const int top = page.text("a")->slaves().front().y;
        page.show(u"<p><span id=a>a</span> <button><pre style='margin:0'>%1</pre></button>"_s.arg(
            QLatin1StringView(row.filled)));
        EXPECT_EQ(top, page.text("a")->slaves().front().y) << row.content;
    }
    // The lines of a float or a positioned box in it are none of its own: however many they are, they do not move it.
    // It grows around a float, and so stands on its bottom; a positioned box takes no room in it.
    for (const char* box : { "float:left", "position:absolute" }) {
        const bool grows = box[0] == 'f';
        int edges[2];
        for (int i = 0; i < 2; ++i) {
            page.show(u"<p><span id=a>a</span> <button id=b><div style='%1'>x%2</div></button> b"_s.arg(
                QLatin1StringView(box), i ? u"<br>y<br>z"_s : QString()));
            const QRect button = page.box("b");
            edges[i] = (grows ? button.bottom() : button.top()) - page.text("a")->slaves().front().y;
        }
        EXPECT_EQ(edges[1], edges[0]) << box;
    }
    // The same holds for the last line of a table cell or of a list item ended by a line break.
    for (const char* content : { "<table><tr><td>x</table>", "<table cellpadding=9><tr><td height=60>x</table>",
             "<ul style='margin-bottom:16px'><li>x<br></ul>" }) {
        page.show(u"<p>a <button>%1</button> b"_s.arg(QLatin1StringView(content)));
        const QStringList pieces = QString::fromStdString(page.pieces()).split(u'|');
        ASSERT_EQ(pieces.size(), 3) << content;
        EXPECT_EQ(pieces[1].section(u':', 0, 0).section(u',', 1), pieces[0].section(u':', 0, 0).section(u',', 1))
            << content;
    }
}

// A button whose last line holds an image stands as high on a tall line as on one of the font's height: that line is as
// high as the image, whatever the line height.
TEST(Lines, AButtonEndingInAnImageStandsAsOnAPlainLine)
{
    FlowPage page;
    for (const char* content : { "<img width=10 height=10>", "x<br><img width=10 height=10>" }) {
        int bottoms[2];
        for (int i = 0; i < 2; ++i) {
            page.show(u"<p style='%1'><span id=a>a</span> <button id=b>%2</button> b"_s.arg(
                i ? u"line-height:30px"_s : QString(), QLatin1StringView(content)));
            bottoms[i] = page.box("b").bottom() - page.text("a")->slaves().front().y;
        }
        EXPECT_EQ(bottoms[1], bottoms[0]) << content;
    }
    // Beside text the image stands on the baseline of the text's line, however tall, and so does the text beside the
    // button.
    page.show(u"<p style='line-height:30px'><span id=a>a</span> <button id=b>x<img width=10 height=10> </button> b"_s);
    const auto* text = static_cast<const mirel::RenderText*>(page.renderer("b")->firstChild());
    EXPECT_EQ(page.box("b").top() + text->slaves().front().y, page.text("a")->slaves().front().y) << page.pieces();
    // An image or a text raised or lowered with its inline box does not stand on the line's baseline, and a lowered
    // one reaches further below it.
    for (const char* content : { "<sup><img width=10 height=10></sup>", "<sub><img width=10 height=10></sub>",
             "<sub><sub><b><img width=10 height=10></b></sub></sub>", "<sub><sup><img width=10 height=10></sup></sub>",
             "<sup>y</sup>", "<sub>y</sub>", "<big><sub>y</sub></big>", "<sub style='line-height:40px'>y</sub>" }) {
        page.show(u"<p><span id=a>a</span> <button id=b>x%1</button> b"_s.arg(QLatin1StringView(content)));
        const auto* x = static_cast<const mirel::RenderText*>(page.renderer("b")->firstChild());
        EXPECT_EQ(page.box("b").top() + x->slaves().front().y, page.text("a")->slaves().front().y) << content;
    }
    // Nor does one that reaches below the baseline before the last text of the last line, also one that a break
    // ends: that text gives it.
    for (const char* content : { "<sub>y</sub>", "<sub><img width=10 height=10></sub>", "<small><sub>y</sub></small>",
             "<img width=10 height=30 style='vertical-align:middle'>", "<span style='vertical-align:-9px'>y</span>",
             "<sup>y</sup>", "a<br><sub>y</sub>" }) {
        for (const char* end : { "", "<br>" }) {
            page.show(u"<p><span id=a>a</span> <button id=b>%1x%2</button> b"_s.arg(
                QLatin1StringView(content), QLatin1StringView(end)));
            const mirel::RenderObject* last = page.renderer("b")->lastChild();
            const auto* x = static_cast<const mirel::RenderText*>(*end ? last->previousSibling() : last);
            EXPECT_EQ(page.box("b").top() + x->slaves().front().y, page.text("a")->slaves().front().y)
                << content << end;
        }
    }
}

// Lines that a narrower or a wider view would leave as they are are kept, and all others come out as from a new layout.
TEST(Lines, ResizingTheViewGivesTheLayoutOfTheNewWidth)
{
    const QString forty(40, u'a');
    const QString cases[] = {
        u"<p>aa <b>bb</b> cc<br>dd<p>ee"_s,
        u"<p style='text-align:justify'>aa <i style='padding:0 3px'>bb</i>"_s,
        u"<p>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk"_s,
        // A line that just fits at 400 pixels, and one that misses by a pixel.
        u"<p>%1 b"_s.arg(forty.first(38)),
        u"<p><span style='padding-right:1px'>%1</span> b"_s.arg(forty.first(38)),
        u"<p style='text-indent:20px'>%1 b"_s.arg(forty.first(36)),
        u"<p style='text-indent:20px'>%1 b"_s.arg(forty.first(37)),
        u"<p style='text-indent:-20px'>%1 b"_s.arg(forty),
        u"<div style='width:50%'><p>aaaa bbbb cccc dddd eeee</div>"_s,
        u"<p style='text-align:center'>aa bb"_s,
        u"<p style='text-align:right'>aa bb"_s,
        u"<p dir=rtl>aa bb"_s,
        u"<p style='text-indent:10%'>aa bb"_s,
        u"<p style='padding-left:10%'>aa bb"_s,
        u"<p style='padding-right:20%'>aa bb cc dd ee ff gg hh ii jj kk ll mm nn"_s,
        u"<p>aa <span style='padding-left:10%'>bb</span>"_s,
        u"<p>aa <span style='margin-right:10%'>bb</span>"_s,
        u"<p>aa <img style='width:10%;height:10px'> bb"_s,
        u"<p>aa <span class=l style='width:50%'>ff</span> bb"_s,
        u"<div class=r style='width:20%;height:50px'></div><p>aa bb"_s,
        u"<pre>%1%1</pre>"_s.arg(forty),
        u"<p style='white-space:nowrap'>%1 %1"_s.arg(forty),
        u"<table><tr><td>aa bb<td style='text-align:right;width:50%'>cc</table>"_s,
        u"<ul><li>aa bb</ul>"_s,
        // Boxes whose width holds while a percentage of their padding or indent moves with the view.
        u"<div style='width:200px;text-indent:10%'>aa bb"_s,
        u"<div class=l style='width:200px;text-indent:10%'>aa bb</div>"_s,
        u"<table width=100%><tr><td width=100 style='padding-left:10%'>aa bb<td>cc</table>"_s,
        u"<table width=100%><tr><td width=100 style='padding-right:10%'>aa bb cc dd<td>ee</table>"_s,
        u"<table width=100%><tr><td width=100 style='text-indent:10%'>aa bb<td>cc</table>"_s,
        u"<div dir=rtl style='width:200px;text-indent:10%'>aa bb"_s,
        u"<div style='position:absolute;width:200px;text-indent:10%'>aa bb</div>"_s,
        u"<table width=100%><tr><td width=100 style='padding-left:10%;text-align:right'>aa bb<td>cc</table>"_s,
        u"<table width=100%><tr><td width=100 dir=rtl style='padding-right:10%'>aa bb<td>cc</table>"_s,
        u"<table width=100%><tr><td width=100 style='padding:0 5%'><div style='width:50px;text-indent:10%'>aa bb</div></table>"_s,
    };
    for (const QString& html : cases) {
        // A page that comes after this one would have the first laid out again as a whole.
        FlowPage narrow;
        ASSERT_TRUE(resizeView(narrow, 400));
        narrow.show(html);
        const std::string expected = layoutOf(narrow);

        FlowPage page;
        page.show(html);
        const std::string wide = layoutOf(page);
        ASSERT_TRUE(resizeView(page, 400));
        EXPECT_EQ(layoutOf(page), expected) << html.toStdString();
        ASSERT_TRUE(resizeView(page, 800));
        EXPECT_EQ(layoutOf(page), wide) << html.toStdString();
    }
}

TEST(Lines, AResizeBreaksAgainOnlyTheLinesThatTheNewWidthMoves)
{
    FlowPage page;
    // Boxes of a fixed width keep their lines too, unless their indent is a percentage of the view's width.
    page.show(u"<p>aa bb</p>"_s.repeated(50)
        + u"<p id=t>%1<p style='text-align:center'>c"_s.arg(u"aaaa "_s.repeated(13))
        + u"<div style='width:200px;padding:0 4px;text-indent:5px'>aa bb</div>"_s.repeated(50)
        + u"<div style='width:200px;text-indent:10%'>aa bb</div>"_s);
    const uint64_t before = RenderFlow::lineLayouts();
    ASSERT_TRUE(resizeView(page, 400));
    EXPECT_EQ(page.box("t").width(), 400);
    EXPECT_EQ(RenderFlow::lineLayouts() - before, 3u);
    ASSERT_TRUE(resizeView(page, 800));
    EXPECT_EQ(RenderFlow::lineLayouts() - before, 6u);
}

namespace {

// The pieces of the page's texts, and the rows that each text may paint.
std::string placesAndReaches(const FlowPage& page)
{
    std::string result = page.pieces();
    for (const RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
        if (object->isText()) {
            const Extent extent = object->paintExtent();
            result += " " + std::to_string(extent.top) + "/" + std::to_string(extent.bottom);
        }
    }
    return result;
}

} // namespace

// What the elements around a text add to its place in the line and to the rows it paints is kept for a while; a new
// style, a new width or a new element around it must count as on a page that had them from the start.
TEST(Lines, NestedElementsPlaceAndPaintTheirTextsAsAPageThatHadTheirStylesFromTheStart)
{
    const QString html = u"<p id=p style='width:50%'>a <span id=o>b <span id=m>c <img src=x width=10 height=25 "
                         "id=g> e <span id=i>d</span></span></span> g</p>"_s;
    const struct {
        const char* id;
        const char* style;
    } changes[] = {
        { "o", "vertical-align:super" },
        { "m", "vertical-align:-7px" },
        { "i", "vertical-align:text-top;font-size:30px" },
        { "g", "vertical-align:middle" },
        { "o", "border-bottom:20px solid;padding-bottom:10px" },
        { "m", "padding-top:15%" },
        { "o", "font-size:40px" },
        { "i", "vertical-align:bottom;border-top:9px solid" },
    };
    const auto styled = [&](size_t count) {
        QString page = html;
        for (size_t i = 0; i < count; ++i)
            page.replace(u"id=%1"_s.arg(QLatin1StringView(changes[i].id)),
                u"id=%1 style='%2'"_s.arg(QLatin1StringView(changes[i].id), QLatin1StringView(changes[i].style)));
        return page;
    };
    QString moved = styled(std::size(changes));
    const qsizetype from = moved.indexOf(u"<span id=i"_s);
    const qsizetype to = moved.indexOf(u"</span>"_s, from) + 7;
    const QString inner = moved.sliced(from, to - from);
    moved.remove(from, to - from);
    moved.replace(u"</span></span> g"_s, u"</span>"_s + inner + u"</span> g"_s);

    // The pages to compare with come first: a new view gives all fonts to be measured anew, and everything kept with.
    const auto freshPage = [](const QString& html, int width) {
        FlowPage fresh;
        resizeView(fresh, width);
        fresh.show(html);
        return placesAndReaches(fresh);
    };
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(changes); ++i)
        expected.push_back(freshPage(styled(i + 1), 600));
    const std::string wider = freshPage(styled(std::size(changes)), 1000);
    const std::string afterTheMove = freshPage(moved, 1000);

    FlowPage page;
    ASSERT_TRUE(resizeView(page, 600));
    page.show(html);
    for (size_t i = 0; i < std::size(changes); ++i) {
        page.element(changes[i].id)->setAttribute(DOM::AttrId::Style, changes[i].style);
        page.document()->updateRendering();
        ASSERT_EQ(placesAndReaches(page), expected[i]) << changes[i].style;
    }
    // A percentage of the paragraph's width, which a wider view changes under the same styles and renderers.
    ASSERT_TRUE(resizeView(page, 1000));
    EXPECT_EQ(placesAndReaches(page), wider);
    // An element moved out from among those around its text.
    int exception = 0;
    page.element("o")->appendChild(page.element("i"), exception);
    page.document()->updateRendering();
    EXPECT_EQ(exception, 0);
    EXPECT_EQ(placesAndReaches(page), afterTheMove);
}

// A block's own vertical alignment can depend on its height, which grows with each of its lines; it moves none of
// them, so they are as evenly spaced as in an unaligned block.
TEST(Lines, ABlockAlignedByItsOwnHeightSpacesItsLinesAsAnUnalignedOne)
{
    const struct {
        const char* html;
        const char* pieces;
    } cases[] = {
        { "<p style='vertical-align:50%'>a<br>b<br>c<br>d</p>", "0,0:a|0,10:b|0,20:c|0,30:d" },
        { "<div>x <div class=l style='vertical-align:middle'>a<br>b<br>c<br>d</div> y</div>",
            "10,0:x |0,0:a|0,10:b|0,20:c|0,30:d|30,0:y" },
        { "<div>x <div class=l style='vertical-align:text-top'>a<br>b<br>c<br>d</div> y</div>",
            "10,0:x |0,0:a|0,10:b|0,20:c|0,30:d|30,0:y" },
        { "<p>x <button style='vertical-align:middle'>a<br>b<br>c</button> y",
            "0,14:x |28,3:a|28,13:b|28,23:c|46,14: y" },
        { "<p>x <button class=l style='vertical-align:middle'>a<br>b<br>c</button> y",
            "26,0:x |8,3:a|8,13:b|8,23:c|46,0:y" },
    };
    FlowPage page;
    for (const auto& [html, pieces] : cases) {
        page.show(QString::fromUtf8(html));
        EXPECT_EQ(page.pieces(), pieces) << html;
    }
}

// A button lays out lines of its own: where vertical-align puts it on the outer line moves the button, not what is
// inside it, so it is as tall as an unaligned one and holds its text at the same place.
TEST(Lines, AButtonsOwnAlignmentMovesNothingInsideIt)
{
    const char* const aligns[] = { "middle", "text-top", "text-bottom", "sub", "super", "top", "bottom", "50%", "7px",
        "-wand-baseline-middle" };
    // Content of its own alignment is aligned on the button's lines as in an unaligned button; the text looked at is
    // the button's last.
    const char* const contents[]
        = { "a", "a<br>b<br>c", "<span style='font-size:30px'>a</span> b", "<img width=20 height=30> b",
              ("<sup>a</sup> <img width=20 height=30 style='vertical-align:middle'> <sub>b</sub><br>"
               "<span style='vertical-align:text-bottom'>c</span> <span style='vertical-align:top'>d</span> e") };
    FlowPage page;
    for (const char* content : contents) {
        const auto show = [&](const QString& style) {
            page.show(u"<p>x <button id=b style='padding:6px 12px;%1'>%2</button> y"_s.arg(
                style, QString::fromUtf8(content)));
            return std::pair { page.box("b").height(), page.text("b")->slaves().front().y };
        };
        const auto unaligned = show({});
        for (const char* align : aligns)
            EXPECT_EQ(show(u"vertical-align:"_s + QLatin1StringView(align)), unaligned) << content << " " << align;
    }
}

// A button's lines are placed by its own vertical alignment, which depends on its height and baseline: laying it out
// again, after its content, its style or the view changed or a picture in it arrived, gives what a first layout of
// the final page gives, whatever the height of the layout before.
TEST(Lines, AButtonAlignedByItsOwnHeightComesOutOfEveryLayoutAsFromTheFirst)
{
    const char* const aligns[]
        = { "middle", "text-bottom", "text-top", "sub", "super", "50%", "7px", "-wand-baseline-middle" };
    // A picture that arrives after the first layout, and a placeholder of its size. Its name is its own: a picture of
    // another size that another test left in the memory cache under it would come in its place.
    ::Test::writeFile(u"button-picture.png"_s, ::Test::plainImage(20, 30, Qt::blue));
    const char* const placeholder = "<img width=20 height=30>";
    const char* const picture = "<img src=button-picture.png>";
    const char* const contents[] = { "Text", "a<br>b<br>c", placeholder, picture,
        "a <span style='font-size:30px'>b</span>", "<span style='vertical-align:middle'>a</span><br>b" };
    // Beside text, floated, of a fixed height, in a table cell and in an aligned element of a larger font.
    const char* const places[] = { "<p>x %1 y</p>", "<style>#b{float:left}</style><p>x %1 y</p>",
        "<style>#b{height:60px}</style><p>x %1 y</p>", "<table><tr><td>x %1 y<td>z</table>",
        "<p>x <span style='vertical-align:middle;font-size:30px'>o %1</span> y</p>" };
    const char* place = nullptr;
    const auto html = [&](const char* align, const char* content) {
        return QString::fromUtf8(place).arg(u"<button id=b style='vertical-align:%1'>%2</button>"_s.arg(
            QLatin1StringView(align), QString::fromUtf8(content)));
    };
    const auto setContent = [](const FlowPage& page, const char* content) {
        EXPECT_TRUE(static_cast<DOM::HTMLElementImpl*>(page.element("b"))->setInnerHTML(QString::fromUtf8(content)));
        page.document()->updateRendering();
    };
    const auto setStyle = [](const FlowPage& page, const QString& style) {
        page.element("b")->setAttribute(DOM::AttrId::Style, style);
        page.document()->updateRendering();
    };
    const struct {
        const char* name;
        std::function<void(const FlowPage&, const char* align, const char* content)> change;
    } relayouts[] = {
        { "content grown",
            [&](const FlowPage& page, const char*, const char* content) {
                setContent(page, "");
                setContent(page, content);
            } },
        { "content shrunk",
            [&](const FlowPage& page, const char*, const char* content) {
                setContent(page, "a<br>b<br>c<br>d<br><img width=20 height=90>");
                setContent(page, content);
            } },
        { "padding on and off",
            [&](const FlowPage& page, const char* align, const char*) {
                setStyle(page, u"vertical-align:%1;padding:20px"_s.arg(QLatin1StringView(align)));
                setStyle(page, u"vertical-align:%1"_s.arg(QLatin1StringView(align)));
            } },
        { "aligned late",
            [&](const FlowPage& page, const char* align, const char*) {
                setStyle(page, {});
                setStyle(page, u"vertical-align:%1"_s.arg(QLatin1StringView(align)));
            } },
        { "view resized",
            [](const FlowPage& page, const char*, const char*) {
                EXPECT_TRUE(resizeView(page, 300));
                EXPECT_TRUE(resizeView(page, 800));
            } },
    };
    QRect placeholderBox;
    for (const char* const where : places) {
        place = where;
        for (const char* align : aligns) {
            for (const char* content : contents) {
                FlowPage whole;
                whole.show(html(align, content));
                const std::string expected = whole.renderTree() + whole.pieces();
                if (content == placeholder) {
                    placeholderBox = whole.box("b");
                } else if (content == picture) {
                    EXPECT_EQ(whole.box("b"), placeholderBox) << place << " " << align;
                }
                for (const auto& [name, change] : relayouts) {
                    FlowPage page;
                    page.show(html(align, content));
                    change(page, align, content);
                    change(page, align, content);
                    EXPECT_EQ(page.renderTree() + page.pieces(), expected)
                        << place << " " << align << " " << content << ": " << name;
                }
            }
        }
    }
}

// A box stands in its line with its border and padding: its middle or its bottom is placed where that of a bare box
// of the same kind goes, beside text of the block or of an element around it.
TEST(Lines, ABoxAlignedByItsMiddleOrTextBottomCountsItsBorderAndPadding)
{
    const char* const framings[] = { "border:6px solid;padding:4px", "border-top:12px solid", "padding-bottom:9px",
        "border-bottom:3px solid;padding-top:8px" };
    const char* const aligns[] = { "middle", "text-bottom", "text-top", "-wand-baseline-middle" };
    const char* const boxes[] = { "<img id=%1 width=20 height=30 style='%2'>", "<input type=checkbox id=%1 style='%2'>",
        "<button id=%1 style='%2'>a</button>" };
    FlowPage page;
    for (const char* box : boxes) {
        for (const char* align : aligns) {
            for (const char* framing : framings) {
                for (const char* around : { "%1", "<span style='font-size:30px'>a %1</span>" }) {
                    const QString boxes = QString::fromUtf8(box).arg(u"bare"_s, u"vertical-align:"_s + align)
                        + QString::fromUtf8(box).arg(u"framed"_s,
                            u"vertical-align:%1;%2"_s.arg(QLatin1StringView(align), QLatin1StringView(framing)));
                    page.show(u"<p style='font-size:20px'>x "_s + QString::fromUtf8(around).arg(boxes) + u" y"_s);
                    const QRect bare = page.box("bare");
                    const QRect framed = page.box("framed");
                    const std::string where = std::string(box) + " " + align + " " + framing + " " + around;
                    if (std::string_view(align).ends_with("middle")) {
                        // Twice the middle, whose halves are rounded down.
                        const int bareMiddle = 2 * bare.top() + bare.height();
                        EXPECT_LE(std::abs(bareMiddle - 2 * framed.top() - framed.height()), 1) << where;
                    } else if (std::string_view(align) == "text-top") {
                        EXPECT_EQ(bare.top(), framed.top()) << where;
                    } else {
                        EXPECT_EQ(bare.bottom(), framed.bottom()) << where;
                    }
                }
            }
        }
    }
}

// The text an image aligns its bottom with is that of the element holding its line, whatever that element's own
// border, padding and height, and also where that element is the paragraph itself.
TEST(Lines, ABoxAlignedByTheTextBottomMeetsTheBottomOfTheTextOfItsParent)
{
    const char* const parents[] = { "<span style='font-size:30px'>%1</span>", "%1", "<button>%1</button>",
        "<button style='font-size:30px;border:3px solid;padding:6px 4px 9px'>%1</button>",
        "<button style='vertical-align:middle;padding-top:20px'>a<br>%1</button>" };
    const QString images = u"a<img id=bare width=10 height=30><img id=low width=10 height=30 "
                           "style='vertical-align:text-bottom'> <span style='font-size:40px'>B</span>"_s;
    FlowPage page;
    const auto depthBelowBaseline = [&](const char* parent) {
        page.show(u"<p>x "_s + QString::fromUtf8(parent).arg(images) + u" y"_s);
        return page.box("low").bottom() - page.box("bare").bottom();
    };
    const int inASpan = depthBelowBaseline(parents[0]);
    EXPECT_GT(inASpan, 0);
    for (const char* parent : parents)
        EXPECT_EQ(depthBelowBaseline(parent), inASpan) << parent;
}

TEST(Lines, AWordOfManyLinesIsNotMeasuredForEach)
{
    FlowPage page;
    page.show(u"<p id=t style='width:105px'>%1 b"_s.arg(QString(100'000, u'a')));
    EXPECT_EQ(page.box("t").height(), 100'010);
}

TEST(Text, DerivesWhatItShowsFromTheNode)
{
    FlowPage page;
    page.show(u"<p id=t style='text-transform:capitalize'>hELLO wORLD"_s);
    EXPECT_EQ(page.pieces(), "0,0:Hello World");
    textNode(page, "t")->setData("neW");
    EXPECT_EQ(page.pieces(), "0,0:New");
    page.element("t")->setAttribute(DOM::AttrId::Style, "text-transform:none");
    page.document()->updateRendering();
    EXPECT_EQ(page.pieces(), "0,0:neW");
}

TEST(Text, OwnsItsFirstLetter)
{
    FlowPage page;
    page.show(u"<style>p:first-letter { color:red; margin-right:5px }</style><p id=t>(abc"_s);
    EXPECT_EQ(page.pieces(), "0,0:(a|25,0:bc");
    EXPECT_EQ(page.pixel(15, 5), u"#ff0000");
    int offset = 0;
    EXPECT_EQ(page.text("t")->checkSelectionPoint(9, 5, 0, 0, offset), SelectionPoint::Inside);
    EXPECT_EQ(offset, 1);
    page.text("t")->checkSelectionPoint(34, 5, 0, 0, offset);
    EXPECT_EQ(offset, 3);

    textNode(page, "t")->setData("xy");
    EXPECT_EQ(page.pieces(), "0,0:x|15,0:y");
    int code = 0;
    page.element("t")->insertBefore(page.document()->createTextNode("uv"), textNode(page, "t"), code);
    EXPECT_EQ(page.pieces(), "0,0:u|15,0:v|25,0:xy");
    page.element("t")->removeChild(textNode(page, "t"), code);
    EXPECT_EQ(page.pieces(), "0,0:x|15,0:y");

    page.show(u"<style>p:first-letter { float:left; height:20px }</style><p style='width:30px'>abc de fg"_s);
    EXPECT_EQ(page.pieces(), "0,0:a|10,0:bc|10,10:de|0,20:fg");

    // The paragraph's indent goes before the letter, and not again inside it when it floats.
    for (const char* letter : { "color:red", "float:left" }) {
        page.show(u"<style>p:first-letter { "_s + QString::fromUtf8(letter)
            + "}</style><p id=p style='text-indent:20px'>abc");
        EXPECT_EQ(page.pieces(), "20,0:a|30,0:bc") << letter;
        EXPECT_EQ(page.renderer("p")->firstChild()->firstChild()->width(), 10) << letter;
    }
}

TEST(Text, TellsPunctuationFromLettersByCodePoint)
{
    const struct {
        const char16_t* text;
        int letterLength;
    } cases[] = {
        { u"(abc", 2 },
        { u"\U00010100ab", 3 }, // Punctuation beyond the Basic Multilingual Plane
        { u"\U00010400ab", 2 }, // and a letter there.
        { u"\U00010100", 2 },
        { u"e\u0301cole", 2 }, // An accent stays with its letter,
        { u"(a\u0308\u0304b", 4 }, // so do two,
        { u"q\U0001D165x", 3 }, // and a mark beyond the Basic Multilingual Plane.
        { u"\U0001D400\u0301", 3 }, // A letter beyond it takes its accent up to the end of the text.
        { u"\u1100\u1161\u11a8x", 3 }, // A Hangul syllable spelt in letters is one letter.
        { u"\U0001F44D\U0001F3FBx", 4 }, // An emoji takes its skin tone, and a flag both its halves.
        { u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 4 },
        { u"\u0301", 1 },
    };
    FlowPage page;
    for (const auto& [text, letterLength] : cases) {
        page.show(u"<style>p:first-letter { color:red }</style><p id=t>"_s + QString::fromUtf16(text));
        EXPECT_EQ(page.text("t")->start(), letterLength) << QString::fromUtf16(text).toStdString();
    }
}

TEST(Text, MapsPointsAndOffsets)
{
    FlowPage page;
    page.show(u"<p id=t style='width:40px;margin-left:100px'>abc def<br id=br>"_s);
    const auto* text = static_cast<RenderText*>(textNode(page, "t")->renderer());
    const struct {
        int x, y;
        SelectionPoint result;
        int offset;
    } cases[] = {
        { -5, 5, SelectionPoint::Before, 0 },
        { 15, 5, SelectionPoint::Inside, 1 },
        { 16, 5, SelectionPoint::Inside, 2 },
        { 39, 5, SelectionPoint::Inside, 3 },
        { 11, 15, SelectionPoint::Inside, 5 },
        { 0, 50, SelectionPoint::After, 7 },
    };
    for (const auto& [x, y, result, expected] : cases) {
        int offset = -1;
        EXPECT_EQ(text->checkSelectionPoint(x, y, 0, 0, offset), result) << x << ',' << y;
        EXPECT_EQ(offset, expected) << x << ',' << y;
    }
    EXPECT_TRUE(text->checkPoint(25, 15, 0, 0));
    EXPECT_FALSE(text->checkPoint(35, 15, 0, 0));

    const auto caret = [](const RenderObject* renderer, int offset) {
        std::array<int, 3> place {};
        renderer->cursorPos(offset, place[0], place[1], place[2]);
        return place;
    };
    EXPECT_EQ(caret(text, 5), (std::array { 110, 10, 10 }));
    EXPECT_EQ(caret(text, 99), (std::array { 130, 10, 10 }));
    EXPECT_EQ(caret(page.renderer("br"), 0), (std::array { 130, 10, 10 }));
}

// A point selects before or after a character as the reader sees it, never between a letter and the marks that
// combine with it, the two halves of a flag or the parts of an emoji joined into one.
TEST(Text, MapsPointsToOffsetsBetweenWholeCharacters)
{
    const struct {
        const char16_t* text;
        int x, offset;
    } cases[] = {
        { u"e\u0301e\u0301x", 5, 0 },
        { u"e\u0301e\u0301x", 15, 2 },
        { u"e\u0301e\u0301x", 35, 4 },
        { u"e\u0301e\u0301x", 46, 5 },
        { u"a\u0308\u0323b", 25, 3 },
        { u"ab\U0001F1EB\U0001F1F7c", 28, 2 },
        { u"ab\U0001F1EB\U0001F1F7c", 32, 6 },
        { u"a\U0001F469\u200D\U0001F4BBb", 22, 1 },
        { u"a\U0001F469\u200D\U0001F4BBb", 27, 6 },
    };
    FlowPage page;
    for (const auto& [text, x, expected] : cases) {
        page.show(u"<p id=t>"_s + QString::fromUtf16(text));
        int offset = -1;
        EXPECT_EQ(page.text("t")->checkSelectionPoint(x, 5, 0, 0, offset), SelectionPoint::Inside);
        EXPECT_EQ(offset, expected) << QString::fromUtf16(text).toStdString() << ' ' << x;
    }
    // Far along a line, also where the characters are looked at a stretch at a time.
    for (const int at : { 30, 62, 200 }) {
        page.show(u"<pre id=t>"_s + QString(at, u'x') + u"e\u0301\u0301\u0301\u0301x"_s);
        int offset = -1;
        page.text("t")->checkSelectionPoint(at * 10 + 35, 5, 0, 0, offset);
        EXPECT_EQ(offset, at + 5) << at;
    }
}

// A line taller than the font has its glyphs in the middle: the pointer meets the text on the whole of its line, the
// leading above and below the glyphs included, and nowhere in the lines around: the glyphs of the two lines take the
// rows 10 to 20 and 40 to 50.
TEST(Text, MeetsThePointerAllOverItsLines)
{
    FlowPage page;
    page.show(u"<p id=t style='width:40px;line-height:30px'>abc def"_s);
    const auto* text = static_cast<RenderText*>(textNode(page, "t")->renderer());
    const struct {
        int y;
        bool meets;
        SelectionPoint result;
        int offset;
    } cases[] = {
        { 1, true, SelectionPoint::Inside, 1 },
        { 15, true, SelectionPoint::Inside, 1 },
        { 28, true, SelectionPoint::Inside, 1 },
        { 33, true, SelectionPoint::Inside, 5 },
        { 45, true, SelectionPoint::Inside, 5 },
        { 59, true, SelectionPoint::Inside, 5 },
        { 65, false, SelectionPoint::After, 7 },
    };
    for (const auto& [y, meets, result, expected] : cases) {
        int offset = -1;
        EXPECT_EQ(text->checkSelectionPoint(15, y, 0, 0, offset), result) << y;
        EXPECT_EQ(offset, expected) << y;
        EXPECT_EQ(text->checkPoint(15, y, 0, 0), meets) << y;
    }
}

// On a line that an image makes taller than the text, a point above the text still selects on that line: the image
// takes the rows 0 to 40, the text's glyphs the rows 32 to 42.
TEST(Text, SelectsOnTheWholeOfALineThatAnImageMakesTaller)
{
    FlowPage page;
    page.show(u"<p id=t>ab <img width=10 height=40> cd"_s);
    const RenderText* text = page.text("t");
    const struct {
        int x, y;
        SelectionPoint result;
        int offset;
    } cases[] = {
        { 66, 5, SelectionPoint::Inside, 3 },
        { 56, 20, SelectionPoint::Inside, 2 },
        { 200, 5, SelectionPoint::After, 3 },
        { 66, 35, SelectionPoint::Inside, 3 },
        { 66, 50, SelectionPoint::After, 3 },
    };
    for (const auto& [x, y, result, expected] : cases) {
        int offset = -1;
        EXPECT_EQ(text->checkSelectionPoint(x, y, 0, 0, offset), result) << x << ',' << y;
        EXPECT_EQ(offset, expected) << x << ',' << y;
    }
    // Pointing at the text alone meets it only on its own rows.
    EXPECT_FALSE(text->checkPoint(56, 5, 0, 0));
    EXPECT_TRUE(text->checkPoint(56, 35, 0, 0));
}

// A point or an offset beside or below a reversed piece lies in the pieces after it; one on the reversed piece stays
// unresolved.
TEST(Text, MapsPointsAndOffsetsPastAReversedPiece)
{
    const struct {
        const char* html;
        int x, y;
        SelectionPoint result;
        int offset;
    } cases[] = {
        { "<p id=t>ab \u05d2\u05d3 cd", 66, 5, SelectionPoint::Inside, 7 },
        { "<p id=t>ab \u05d2\u05d3 cd", 45, 5, SelectionPoint::Before, 0 },
        { "<p id=t>ab \u05d2\u05d3 cd", 5, 5, SelectionPoint::Inside, 0 },
        { "<p id=t style='width:50px'>ab \u05d2\u05d3 cd ef", 16, 15, SelectionPoint::Inside, 8 },
        { "<p id=t style='width:50px'>ab \u05d2\u05d3 cd ef", 0, 50, SelectionPoint::After, 11 },
        { "<p id=t dir=rtl style='width:50px'>\u05d2\u05d3 ab cd", 46, 15, SelectionPoint::Inside, 8 },
    };
    FlowPage page;
    for (const auto& [html, x, y, result, expected] : cases) {
        page.show(QString::fromUtf8(html));
        int offset = -1;
        EXPECT_EQ(page.text("t")->checkSelectionPoint(x, y, 0, 0, offset), result) << html << ' ' << x << ',' << y;
        EXPECT_EQ(offset, expected) << html << ' ' << x << ',' << y;
    }

    page.show(u"<p id=t style='width:50px;margin-left:100px'>ab \u05d2\u05d3 cd ef"_s);
    const RenderText* text = page.text("t");
    std::array<int, 3> caret {};
    text->cursorPos(9, caret[0], caret[1], caret[2]);
    EXPECT_EQ(caret, (std::array { 130, 10, 10 }));
    text->cursorPos(4, caret[0], caret[1], caret[2]);
    EXPECT_EQ(caret, (std::array { -1, -1, -1 }));
    std::array<int, 2> place {};
    text->posOfChar(9, place[0], place[1]);
    EXPECT_EQ(place, (std::array { 100, 10 }));

    // Within a line the pieces stand from left to right: in a right-to-left paragraph the pieces further left hold the
    // later characters, and a number amid right-to-left text stands between two reversed pieces.
    const char* const rightToLeft = "<p id=t dir=rtl style='width:80px'>\u05d2\u05d3 ab \u05d4\u05d5 cd ef "
                                    "\u05d6\u05d7 gh \u05d8\u05d9 ij";
    const char* const number = "<p id=t>ab \u05d2\u05d3 12 \u05d4\u05d5 cd";
    const struct {
        const char* html;
        int offset;
        std::array<int, 2> place;
    } carets[] = {
        { rightToLeft, 1, { -1, -1 } },
        { rightToLeft, 4, { 40, 0 } },
        { rightToLeft, 10, { 40, 10 } },
        { rightToLeft, 19, { 70, 20 } },
        { rightToLeft, 22, { -1, -1 } },
        { rightToLeft, 25, { 10, 20 } },
        { number, 4, { -1, -1 } },
        { number, 7, { 70, 0 } },
        { number, 11, { 110, 0 } },
    };
    for (const auto& [html, offset, expected] : carets) {
        page.show(QString::fromUtf8(html));
        int height = 0;
        page.text("t")->cursorPos(offset, place[0], place[1], height);
        EXPECT_EQ(place, expected) << html << ' ' << offset;
    }
}

// Where the glyphs, or an inline element's padding and border around them, reach past a line lower than the font, the
// pointer meets the text there as well: it meets what is painted. The low line takes the rows 0 to 4 and its glyphs
// -3 to 6; the framed word's line takes 25 to 33, its glyphs 24 to 33 and its box, painted around them, 18 to 37. The
// box of an element around the text's own element is painted too: the nested word's, 46 to 65.
TEST(Text, MeetsThePointerWhereItsGlyphsAndItsElementsBoxArePainted)
{
    FlowPage page;
    page.show(u"<div style='line-height:4px'><span id=t>abc</span></div><div style='margin-top:20px;line-height:8px'>"
              "<span id=f style='padding:4px 0 2px;border:2px solid'>framed</span></div>"
              "<div style='margin-top:20px;line-height:8px'><span style='padding:4px 0 2px;border:2px solid'>"
              "<b id=n>nested</b></span></div>"_s);
    ASSERT_EQ(page.pieces(), "0,-3:abc|2,24:framed|2,52:nested");
    const struct {
        const char* id;
        int y;
        bool meets;
    } cases[] = {
        { "t", -4, false },
        { "t", -3, true },
        { "t", 2, true },
        { "t", 6, true },
        { "t", 7, false },
        { "f", 17, false },
        { "f", 18, true },
        { "f", 22, true },
        { "f", 35, true },
        { "f", 37, true },
        { "f", 38, false },
        { "n", 45, false },
        { "n", 46, true },
        { "n", 50, true },
        { "n", 63, true },
        { "n", 65, true },
        { "n", 66, false },
    };
    for (const auto& [id, y, meets] : cases) {
        const RenderText* text = page.text(id);
        QPoint origin;
        text->parent()->absolutePosition(origin.rx(), origin.ry());
        EXPECT_EQ(text->checkPoint(10, y, origin.x(), origin.y()), meets) << id << " " << y;
    }
}

TEST(Text, PaintsDecorationsAndTheSelection)
{
    FlowPage page;
    page.show(u"<p style='padding:2px'><b style='border:1px solid blue;padding:0 1px;background:lime;"
              "text-decoration:underline;color:red'>&nbsp;</b>"_s);
    EXPECT_EQ(sketch(page.picture().copy(1, 10, 4, 4)), ".bgg/.bgr/.bbb/....");

    page.show(u"<style>p:first-line { color:red }</style><p id=t style='width:30px;color:blue'>abc def"_s);
    page.document()->setSelection(textNode(page, "t"), 2, textNode(page, "t"), 5);
    EXPECT_EQ(page.pixel(15, 5), u"#ff0000");
    EXPECT_EQ(page.pixel(25, 5), u"#00ffff");
    EXPECT_EQ(page.pixel(5, 15), u"#ffff00");
    EXPECT_EQ(page.pixel(15, 15), u"#0000ff");
}

TEST(Text, PaintsTheBoxesOfTheElementsAroundIt)
{
    const struct {
        const char* html;
        QRect area;
        const char* sketch;
    } cases[] = {
        // A badge around a link: the box reaches out by its border where the element begins and ends.
        { "<p style='padding:2px'>&nbsp;<b style='border:1px solid blue;background:lime'>"
          "<a href=x>&nbsp;</a></b>&nbsp;",
            { 8, 7, 18, 1 }, "....bggggggggggb.." },
        // Outermost first, the outer one with its padding.
        { "<p style='padding:4px'><b style='background:lime;padding:2px'>&nbsp;<i style='background:red'>&nbsp;</i>"
          "&nbsp;</b>",
            { 2, 3, 38, 2 }, "..gggggggggggggggggggggggggggggggggg../..ggggggggggggrrrrrrrrrrgggggggggggg.." },
        // The padding of an element whose text stands in another one does not cover the text beside it.
        { "<p>&nbsp;<b style='background:lime;padding:0 3px'><i>&nbsp;</i></b>&nbsp;", { 0, 5, 30, 1 },
            "..........gggggggggggggggg...." },
        // One that is hidden draws none, though the text within it shows.
        { "<p>&nbsp;<b style='background:lime;padding:0 3px;visibility:hidden'><i style='visibility:visible'>&nbsp;"
          "</i></b>&nbsp;",
            { 0, 5, 30, 1 }, ".............................." },
        // A hidden text keeps its room, and the boxes of the elements around it that show go on behind it; its own
        // element draws none, nor does one hidden with it.
        { "<p><b style='background:lime'>&nbsp;<i style='visibility:hidden;background:red'>&nbsp;</i>&nbsp;</b>",
            { 0, 5, 30, 1 }, "gggggggggggggggggggggggggggggg" },
        { "<p><b style='visibility:hidden;background:lime'>&nbsp;<i style='background:red'>&nbsp;</i>&nbsp;</b>",
            { 0, 5, 30, 1 }, ".............................." },
        { "<p><b style='border:1px solid blue'><i style='visibility:hidden'>&nbsp;</i></b>", { 0, 1, 14, 1 },
            "b..........b.." },
        // Only the boxes: no outline is drawn around a hidden text, whether the element's box shows or not.
        { "<p>&nbsp;<b style='background:lime;outline:1px solid blue'><i style='visibility:hidden'>&nbsp;</i></b>",
            { 0, 5, 30, 1 }, "..........gggggggggg.........." },
        { "<p>&nbsp;<b style='outline:1px solid blue'><i style='visibility:hidden'>&nbsp;</i></b>", { 0, 5, 30, 1 },
            ".............................." },
        // Broken across lines, the left edge is on the first, the right one on the last.
        { "<p style='width:30px;padding:2px'><b style='border:1px solid blue'><i>&nbsp;&nbsp; &nbsp;&nbsp;</i></b>",
            { 0, 10, 26, 4 },
            "..b......................./..bbbbbbbbbbbbbbbbbbbbb.../"
            "..bbbbbbbbbbbbbbbbbbbbb.../......................b..." },
    };
    FlowPage page;
    for (const auto& [html, area, expected] : cases) {
        page.show(QString::fromUtf8(html));
        EXPECT_EQ(sketch(page.picture().copy(area)), expected) << html;
    }
}

// Behind a picture that begins, ends or stands inside an inline element, the element's box goes on as behind its text.
TEST(Text, PaintsTheBoxesOfTheElementsAroundAPicture)
{
    ::Test::writeFile(u"reddot.png"_s, ::Test::plainImage(4, 4, Qt::red));
    const struct {
        const char* html;
        QRect area;
        const char* sketch;
    } cases[] = {
        { "<p style='padding:2px'><b style='border:1px solid blue;background:lime;padding:0 2px'><img "
          "src=reddot.png></b>",
            { 0, 3, 14, 1 }, "..bggrrrrggb.." },
        { "<p style='padding:2px'>&nbsp;<b style='border:1px solid blue;background:lime'>&nbsp;<img src=reddot.png>"
          "&nbsp;</b>",
            { 12, 4, 26, 3 }, "bggggggggggggggggggggggggb/bggggggggggggggggggggggggb/bggggggggggrrrrggggggggggb" },
        // A hidden picture keeps its room, and the box goes on behind it.
        { "<p style='padding:2px'><b style='border:1px solid blue;background:lime;padding:0 2px'><img "
          "src=reddot.png style='visibility:hidden'></b>",
            { 0, 3, 14, 1 }, "..bggggggggb.." },
        { "<p style='padding:2px'><b style='border:1px solid blue;background:lime;padding:0 2px'><button "
          "style='visibility:hidden;width:4px;height:4px;padding:0;border:0'></button></b>",
            { 0, 3, 14, 1 }, "..bggggggggb.." },
        // A hidden element draws no box, also behind a picture within it that shows, or one hidden with it.
        { "<p style='padding:2px'><b style='visibility:hidden;border:1px solid blue;background:lime;padding:0 2px'>"
          "<img src=reddot.png style='visibility:visible'></b>",
            { 0, 3, 14, 1 }, ".....rrrr....." },
        { "<p style='padding:2px'><b style='visibility:hidden;border:1px solid blue;background:lime;padding:0 2px'>"
          "<img src=reddot.png></b>",
            { 0, 3, 14, 1 }, ".............." },
    };
    FlowPage page;
    for (const auto& [html, area, expected] : cases) {
        page.show(QString::fromUtf8(html));
        EXPECT_EQ(sketch(page.picture().copy(area)), expected) << html;
    }
}

TEST(Text, IsNotCutAtTheEdgeOfAStrip)
{
    FlowPage page;
    page.show(u"<p style='margin-top:50px;line-height:2px'>a<b style='padding:20px 0;background:red'>b</b>"_s);
    RenderObject* root = page.document()->renderer();
    EXPECT_EQ(sketch(painted({ 9, 55, 2, 1 }, *root)), "##");
    EXPECT_EQ(sketch(painted({ 9, 26, 2, 1 }, *root)), ".r");
}

TEST(Text, PlacesAndRepeatsTheBackgroundImageOfAnInlineElement)
{
    ::Test::writeFile(u"dot.png"_s, ::Test::plainImage(4, 4, Qt::blue));
    ::Test::writeFile(u"clear.png"_s, ::Test::plainImage(20, 6, Qt::transparent));
    const struct {
        const char* html;
        QRect area;
        int count;
    } cases[] = {
        { "<b style='background:url(dot.png) no-repeat;padding-left:10px'>&nbsp;&nbsp;</b>", { 0, 0, 4, 4 }, 16 },
        { "<b style='background:url(dot.png) no-repeat 10px 3px'>&nbsp;&nbsp;</b>", { 10, 3, 4, 4 }, 16 },
        { "<b style='background:url(dot.png) no-repeat 100% 100%;padding:2px;border:3px solid lime'>&nbsp;&nbsp;</b>",
            { 23, 8, 4, 4 }, 16 },
        { "<b style='background:url(dot.png) repeat-x 0 3px'>&nbsp;&nbsp;</b>", { 0, 3, 20, 4 }, 80 },
        { "<b style='background:url(dot.png)'>&nbsp;&nbsp;</b>", { 0, 0, 20, 10 }, 200 },
        // All the texts inside it show it, in one strip.
        { "<b style='background:url(dot.png)'>&nbsp;<i>&nbsp;</i></b>", { 0, 0, 20, 10 }, 200 },
        { "<b style='background:url(dot.png) no-repeat 100% 0'><i>&nbsp;</i><i>&nbsp;</i></b>", { 16, 0, 4, 4 }, 16 },
        // Broken across lines, the pieces are laid end to end: the image is placed once, on the second line.
        { "<b style='background:url(dot.png) no-repeat 25px 0'>&nbsp;&nbsp;<br>&nbsp;&nbsp;</b>", { 5, 10, 4, 4 }, 16 },
        { "<p style='width:30px'><b style='background:url(dot.png) no-repeat 100% 0'>&nbsp;&nbsp; &nbsp;&nbsp;</b>",
            { 16, 10, 4, 4 }, 16 },
        // A picture or a box on the element's line takes its place in the strip and shows the image behind it.
        { "<b style='background:url(dot.png) no-repeat 25px 0'>&nbsp;<img src=clear.png>&nbsp;</b>", { 25, 0, 4, 4 },
            16 },
        { "<b style='background:url(dot.png) no-repeat 12px 0'><i><img src=clear.png></i></b>", { 12, -2, 4, 4 }, 16 },
        { "<b style='background:url(dot.png) no-repeat 25px 0'><img src=clear.png>&nbsp;</b>", { 25, 0, 4, 4 }, 16 },
        { "<b style='background:url(dot.png) repeat-x'><img src=clear.png>&nbsp;</b>", { 0, 0, 30, 4 }, 120 },
        { "<b style='background:url(dot.png) no-repeat 12px 0'>&nbsp;<img src=clear.png style='visibility:hidden'>"
          "&nbsp;</b>",
            { 12, 0, 4, 4 }, 16 },
    };
    FlowPage page;
    for (const auto& [html, area, count] : cases) {
        page.show(u"<div style='margin:10px'>"_s + QString::fromUtf8(html));
        EXPECT_EQ(blueArea(page.picture().copy(0, 0, 100, 100)), std::pair(area.translated(10, 10), count)) << html;
    }

    // Laid out again on one line, the strip is measured again.
    page.show(
        u"<p id=p style='width:30px'><b style='background:url(dot.png) no-repeat 100% 0'>&nbsp;&nbsp; &nbsp;&nbsp;"_s);
    EXPECT_EQ(blueArea(page.picture().copy(0, 0, 100, 100)), std::pair(QRect(16, 10, 4, 4), 16));
    page.element("p")->setAttribute(DOM::AttrId::Style, "width:60px");
    EXPECT_EQ(blueArea(page.picture().copy(0, 0, 100, 100)), std::pair(QRect(46, 0, 4, 4), 16));
}
