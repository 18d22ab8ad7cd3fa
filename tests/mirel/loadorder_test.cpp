#include "mirel/rendering/renderstyle.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

// A page's render tree is a function of its bytes and the view's size: neither where the pieces of its text end nor
// when its sheet arrives may show in it.
namespace {

// The sheet ends with this, so that the test sees when it applies.
const QByteArray sheetMark = "html { z-index: 7 }";

struct LoadCase {
    QByteArray page; // With a link to "s.css", if it has a sheet.
    QByteArray sheet;
};

bool sheetHasApplied(const Test::Page& page)
{
    const DOM::ElementImpl* root = page.document() ? page.document()->documentElement() : nullptr;
    return root && root->style() && root->style()->zIndex() == 7;
}

// Writes the page in the pieces that `cuts` marks, and answers the sheet once the tag after its link and `sheetAt`
// bytes have been written. Between pieces, what is due runs and the page is laid out.
std::string treeOfLoad(const LoadCase& test, const QList<qsizetype>& cuts, qsizetype sheetAt)
{
    // A folder of its own for each load, or the sheet would come from the cache.
    static int loads = 0;
    const QByteArray folder = '/' + QByteArray::number(++loads) + '/';
    Test::HttpServer server;
    server.hold(folder + "s.css");
    Test::Page page;
    MirelPart& part = *page.part();
    part.begin(server.url(QString::fromLatin1(folder + "page.html")));
    bool answered = test.sheet.isEmpty();
    // The sheet is asked for once the tag after its link is whole, where the body begins and the text goes on: from
    // there the answer waits for the request, so that a sheet due early applies to what follows.
    const qsizetype linked = test.page.indexOf('>', test.page.indexOf('>') + 1) + 1;
    const auto answerIfDue = [&](qsizetype written) {
        if (answered || written < sheetAt || written < linked)
            return;
        EXPECT_TRUE(Test::waitUntil([&] { return !server.held().isEmpty(); }));
        answered = true;
        server.held().first().reply(test.sheet + sheetMark, "text/css");
        // While the page is parsed, the view restyles at the pace of its layouts; the test does not wait for that.
        EXPECT_TRUE(Test::waitUntil([&] {
            page.document()->updateRendering();
            return sheetHasApplied(page);
        }));
    };
    qsizetype from = 0;
    for (qsizetype cut : cuts + QList<qsizetype> { test.page.size() }) {
        part.write(test.page.constData() + from, int(cut - from));
        from = cut;
        Test::runEventLoopTurn();
        answerIfDue(from);
        page.document()->updateLayout();
    }
    part.end();
    EXPECT_TRUE(Test::waitUntil([&] { return answered || !server.held().isEmpty(); }));
    answerIfDue(from);
    EXPECT_TRUE(Test::waitUntil([&] { return part.isComplete(); }));
    return page.renderTree();
}

QList<qsizetype> everyByte(qsizetype size)
{
    QList<qsizetype> cuts;
    for (qsizetype cut = 1; cut < size; ++cut)
        cuts += cut;
    return cuts;
}

} // namespace

TEST(LoadOrder, NoCutInTheTextShowsInTheTree)
{
    // A tag, a character reference, a CR LF pair, a comment, a UTF-8 sequence, and a doctype after a mark of UTF-8,
    // which hands the text on from the first byte; in strict mode, a length needs its unit and "</br>" is no break.
    // Then positioned boxes low inside a float, and after the float an inline box or a table, for which an anonymous
    // block comes to wrap the float, or before a block, with the float inside inline elements that the anonymous
    // block comes to wrap: the page reaches as low either way.
    const LoadCase cases[] = {
        { "<p class=\"a b\" title='x>y'>one &amp;two&#x41;&#66;&nbsp;&notin;&not three\r\nfour\r\n<!-- a > b -->"
          "<pre>\r\n\r\nfive\r\nsix</pre><p>caf\xC3\xA9 \xE2\x82\xAC<br/>end",
            {} },
        { "\xEF\xBB\xBF<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"
          "<style>p { margin-left: 40 }</style><table><tr><td><img width=10 height=30></table><p>x</br>y",
            {} },
        { "<div style=\"float: left; width: 200px\"><div style=\"position: relative; top: 200px\"><div "
          "style=\"position: absolute; top: 300px; height: 50px\"></div></div></div><table align=left><tr><td>x</table>"
          "<p>y",
            {} },
        { "<div style=\"float: left; position: relative\">b<div style=\"position: absolute; top: 400px\">a</div></div>"
          "<span>c</span>",
            {} },
        { "<b>a<span><div style=\"float: left; width: 50px\"><div style=\"position: relative\">"
          "<div style=\"position: absolute; top: 300px\">c</div></div></div></span></b><p>d",
            {} },
    };
    for (const LoadCase& test : cases) {
        SCOPED_TRACE(test.page.toStdString());
        const std::string whole = treeOfLoad(test, {}, 0);
        EXPECT_EQ(treeOfLoad(test, everyByte(test.page.size()), 0), whole);
        for (qsizetype cut = 1; cut < test.page.size(); ++cut)
            ASSERT_EQ(treeOfLoad(test, { cut }, 0), whole) << "cut at " << cut;
    }
}

TEST(LoadOrder, TheSheetMayArriveAtAnyPointOfTheText)
{
    // Items made inline, blocks made floats, a text field hidden, links and a bold text made blocks, a text hidden,
    // blocks made inline with spaces between them, a table made inline: each one before, inside and after its element.
    const LoadCase cases[] = {
        { "<link rel=stylesheet href=s.css><div><a class=b>one</a> <a class=b>two</a> <span class=n>x</span> y "
          "<b class=b>z<div>w</div></b></div>",
            ".b { display: block } .n { display: none } " },
        { "<link rel=stylesheet href=s.css><div class=i>a</div> <div class=i>b</div>\n<span>c</span>",
            ".i { display: inline } " },
        { "<link rel=stylesheet href=s.css><ul>\n<li>One</li>\n<li>Two</li>\n<li>Three</li>\n</ul><p>below",
            "li { display: inline } " },
        { "<link rel=stylesheet href=s.css><div><p class=f>one</p><p class=f>two</p></div><p>below",
            ".f { float: left; width: 100px } " },
        { "<link rel=stylesheet href=s.css><div><span class=f>a</span>b<p>c</p>d<img class=f>e<p class=f>f</p>g</div>",
            ".f { float: left; width: 50px } " },
        { "<link rel=stylesheet href=s.css><form><p>a<input class=h>b</p></form>", ".h { display: none } " },
        { "<link rel=stylesheet href=s.css><div><table class=i><tr><td>a</table> b\n<ul><li>c</ul></div>",
            ".i { display: inline } " },
    };
    for (const LoadCase& test : cases) {
        SCOPED_TRACE(test.page.toStdString());
        const std::string early = treeOfLoad(test, everyByte(test.page.size()), 0);
        for (qsizetype at = 1; at <= test.page.size(); ++at)
            ASSERT_EQ(treeOfLoad(test, everyByte(test.page.size()), at), early) << "sheet after " << at << " bytes";
    }
}

namespace {

const QByteArray strictStart = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                               "\"http://www.w3.org/TR/html4/strict.dtd\"><p style=\"margin-left: 40\">x";

// Writes the text in the pieces that `cuts` marks.
DOM::DocumentImpl::ParseMode parseModeOfLoad(const QByteArray& text, const QList<qsizetype>& cuts)
{
    Test::HttpServer server;
    Test::Page page;
    MirelPart& part = *page.part();
    part.begin(server.url(u"/page.html"_s));
    qsizetype from = 0;
    for (qsizetype cut : cuts + QList<qsizetype> { text.size() }) {
        cut = std::min(cut, text.size());
        if (cut > from)
            part.write(text.constData() + from, int(cut - from));
        from = std::max(from, cut);
    }
    part.end();
    EXPECT_TRUE(Test::waitUntil([&] { return part.isComplete(); }));
    return page.document()->parseMode();
}

} // namespace

TEST(LoadOrder, ABlockThatALateSheetLeavesNoRoomKeepsNoneOfItsOldLines)
{
    // Nor does the list marker line up with them, or with the place of an image on a lower line, which keeps the
    // size of its last layout.
    const auto whole = [](const std::string& tree) { return tree; };
    const auto marker = [](const std::string& tree) { return tree.substr(tree.find("RenderListMarker"), 60); };
    const struct {
        QByteArray page;
        std::function<std::string(const std::string&)> part;
    } pages[] = {
        { "<link rel=stylesheet href=s.css><div style=\"float: left; width: 60px\"><ol><li><p>ab cd</p><p>ef <span "
          "style=\"position: relative\">gh</span></p></ol></div><p>below",
            whole },
        { "<link rel=stylesheet href=s.css><div style=\"float: left; width: 60px\"><ul><li><p>ab cd ef gh "
          "<img width=5 height=30></ul></div><p>below",
            marker },
    };
    const QByteArray sheets[]
        = { "li p { margin: 28px } ", "li p { margin-left: 40px } ", "li p { padding: 0 20px } " };
    for (const auto& [page, part] : pages) {
        for (const QByteArray& sheet : sheets) {
            SCOPED_TRACE(page.toStdString() + ' ' + sheet.toStdString());
            const LoadCase test { page, sheet };
            const std::string early = part(treeOfLoad(test, everyByte(page.size()), 0));
            for (qsizetype at = 1; at <= page.size(); at += 3) {
                ASSERT_EQ(part(treeOfLoad(test, everyByte(page.size()), at)), early)
                    << "sheet after " << at << " bytes";
            }
        }
    }
}

TEST(LoadOrder, OnlyTheStartOfAPageIsHeldBackForItsParseMode)
{
    // Text with no tag: the mode is known once so much has come, and a doctype after that counts for nothing,
    // wherever the pieces end.
    const QByteArray line = "words and no tags, words and no tags, words and no tags, words and no tags.\n";
    QByteArray text = "\xEF\xBB\xBF"; // The mark of UTF-8 lets the text on at once.
    while (text.size() < 2 * DOM::DocumentImpl::parseModeTextLength)
        text += line;
    ::Test::HttpServer server;
    ::Test::Page page;
    MirelPart& part = *page.part();
    part.begin(server.url(u"/text.html"_s));
    for (qsizetype from = 0; from < text.size(); from += line.size())
        part.write(text.constData() + from, int(std::min(line.size(), text.size() - from)));
    EXPECT_EQ(page.document()->parseMode(), DOM::DocumentImpl::ParseMode::Compat);
    part.end();
    EXPECT_TRUE(::Test::waitUntil([&] { return part.isComplete(); }));

    const LoadCase late { text + strictStart, {} };
    const std::string whole = treeOfLoad(late, {}, 0);
    for (qsizetype cut : { 3, 100, 4095, 4096, 4097, 8000 })
        EXPECT_EQ(treeOfLoad(late, { cut }, 0), whole) << "cut at " << cut;
}

// A licence in a comment, an XML declaration or blank lines, however long, leave the doctype after them in force;
// text before it counts for the bound.
TEST(LoadOrder, CommentsAndWhiteSpaceBeforeTheDoctypeDoNotCount)
{
    using Mode = DOM::DocumentImpl::ParseMode;
    constexpr qsizetype bound = DOM::DocumentImpl::parseModeTextLength;
    const auto comment = [](qsizetype length) { return "<!--" + QByteArray(length - 7, '-') + "-->"; };
    const auto instruction = [](qsizetype length) { return "<?x " + QByteArray(length - 6, 'y') + "?>"; };
    const auto space = [](qsizetype length) { return QByteArray(length, '\n'); };
    const auto mixed = [&](qsizetype length) { return comment(length / 3) + "\r\n " + instruction(length / 3); };
    const auto text = [](qsizetype length) { return QByteArray(length, 'w'); };
    const struct {
        std::function<QByteArray(qsizetype)> make;
        const char* kind;
    } prefixes[] = { { comment, "comment" }, { instruction, "instruction" }, { space, "space" }, { mixed, "mixed" } };
    for (const auto& [make, kind] : prefixes) {
        for (qsizetype length : { bound - 1, bound, bound + 1, 3 * bound }) {
            const QByteArray page = make(length) + strictStart;
            for (const QList<qsizetype>& cuts :
                { QList<qsizetype> {}, { 1, bound - 1, bound, bound + 1, length + 5 }, { length - 2, length - 1 } })
                EXPECT_EQ(parseModeOfLoad(page, cuts), Mode::Strict) << kind << ' ' << length << ' ' << cuts.size();
        }
    }

    const qsizetype room = bound - strictStart.indexOf('>') - 1;
    EXPECT_EQ(parseModeOfLoad(comment(3 * bound) + text(room) + strictStart, { 100, bound + 3 }), Mode::Strict);
    EXPECT_EQ(parseModeOfLoad(comment(3 * bound) + text(room + 1) + strictStart, { 100, bound + 3 }), Mode::Compat);
    EXPECT_EQ(parseModeOfLoad(text(room / 2) + space(bound) + text(room / 2) + strictStart, {}), Mode::Strict);
    EXPECT_EQ(parseModeOfLoad(text(bound) + comment(10) + strictStart, { bound - 1 }), Mode::Compat);
    const QByteArray quoted = "<!-- Was: <!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\"> -->\n";
    EXPECT_EQ(parseModeOfLoad(quoted + strictStart, {}), Mode::Strict);
}

TEST(LoadOrder, ALateSheetSpacesLinesAsTheSameRulesInAStyleElement)
{
    const QByteArray body = "<div class=n>a<br>b <span class=s>c</span></div><p class=p>d<br>e <b class=l>f</b>\n"
                            "<ul><li class=n>g<li>h</ul><h2 class=m>i</h2>j";
    const QByteArray rules = ".n { font-size: 20px; line-height: 1.5 } .p { font-size: 20px; line-height: 150% } "
                             ".s { line-height: 3 } .l { line-height: 30px } .m { line-height: normal } ";
    const LoadCase test { "<link rel=stylesheet href=s.css>" + body, rules };
    ::Test::Page styled;
    styled.load(QString::fromLatin1("<style>" + rules + sheetMark + "</style>" + body));
    const std::string early = treeOfLoad(test, everyByte(test.page.size()), 0);
    EXPECT_EQ(early, styled.renderTree());
    for (qsizetype at = 1; at <= test.page.size(); ++at)
        ASSERT_EQ(treeOfLoad(test, everyByte(test.page.size()), at), early) << "sheet after " << at << " bytes";
}
