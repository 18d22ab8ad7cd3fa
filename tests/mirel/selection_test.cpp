#include "mirel/dom-api/domexception.h"
#include "mirel/dom-api/range.h"
#include "tests/support/images.h"
#include "tests/support/page.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void dragMouse(const ::Test::Page& page, const QPoint& from, const QPoint& to)
{
    QWidget* viewport = page.view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// Every match until the search fails, as "text@offset".
QString matchesOf(MirelPart& part, const QString& text, bool forward, bool caseSensitive)
{
    QStringList matches;
    while (part.findTextNext(text, forward, caseSensitive) && matches.size() < 10)
        matches << part.selectedText() + u'@' + QString::number(part.selection().startOffset());
    return matches.join(u' ');
}

} // namespace

TEST(Find, SelectsEachShownMatchInTurn)
{
    ::Test::Page page(u"<p>one two</p><p style='display:none'>two</p><p>three two</p><p>aaa</p>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"TWO"_s, true, false), "two@4 two@6");
    EXPECT_EQ(matchesOf(*page.part(), u"TWO"_s, false, false), "two@6 two@4");
    EXPECT_EQ(matchesOf(*page.part(), u"TWO"_s, true, true), "");
    EXPECT_EQ(matchesOf(*page.part(), u"aa"_s, true, true), "aa@0 aa@1");

    // A match is found, and selected, as the text shows: with its white space collapsed.
    page.load(u"<p>x one\n   two</p><pre>one\n   two</pre>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"one two"_s, true, true), "one two@2");
}

TEST(Find, ScrollsToAnExpressionWithoutSelecting)
{
    ::Test::Page page(
        u"<body style='margin:0'><div style='height:1000px'></div><div style='height:1000px'>a12</div>"_s);
    EXPECT_TRUE(page.part()->findTextNext(QRegularExpression(u"\\d+"_s), true));
    EXPECT_EQ(page.view()->contentsY(), 950);
    EXPECT_FALSE(page.part()->hasSelection());
}

TEST(Find, CopesWithTextThatChangesOrGoes)
{
    ::Test::Page page(u"<p>x one</p><p id=p>second x x</p>"_s);
    MirelPart* part = page.part();
    ASSERT_TRUE(part->findTextNext(u"x"_s, true, true) && part->findTextNext(u"x"_s, true, true));
    int code = 0;
    page.element("p")->firstChild()->setNodeValue("s", code);
    EXPECT_EQ(part->selectedText(), "");
    page.picture();

    page.element("p")->parentNode()->removeChild(page.element("p"), code);
    EXPECT_EQ(part->selectedText(), "");
    EXPECT_EQ(matchesOf(*part, u"x"_s, true, true), "x@0");
}

TEST(Selection, SelectsAllTextWithBreaksForBlocks)
{
    EXPECT_NO_THROW(::Test::Page().part()->selectAll());
    EXPECT_THROW(::Test::Page().part()->selection(), DOM::DOMException);
    const struct {
        QString html, text;
    } cases[] = {
        { u"<p>one two</p><p>three two</p>"_s, u"one two\n\nthree two"_s },
        { u"<p>one\n  two</p>\n<p>three\ttwo</p>"_s, u"one two\n\nthree two"_s },
        { u"<title>t</title>a<br>b<!-- c --><b>d</b><ul><li>e</ul>"_s, u"a\nbd\n\ne"_s },
        { u"<title>t</title>"_s, {} },
        { u"<div>alpha</div><div>beta</div>"_s, u"alpha\nbeta"_s },
        { u"<div>alpha</div> <span>beta</span><table><tr><td>cell</table>tail <b>bold</b><p>para</p>after"
          "<ul><li>item</ul>end"_s,
            u"alpha\nbeta\n\n\ncell\ntail bold\n\npara\nafter\n\nitem\nend"_s },
        { u"<center>c</center><address>d</address><form>e<div><div>f</div></div></form><table><tr><td>g</table>"_s,
            u"c\nd\ne\nf\n\n\ng"_s },
        { u"a<script>var s = 'code'</script><style>p { color: red }</style><span style='display:none'>s</span>"
          "<div style='display:none'>d</div>b<noscript>n</noscript>"_s,
            u"abn"_s },
        { u"<script>var s = 'code'</script><p style='display:none'>hidden</p>"_s, {} },
        // Blocks that a sheet makes inline begin their lines as the tags say, without the space between them.
        { u"<style>.i { display: inline }</style><div><div class=i>Home</div>\n<div class=i>About</div></div>"
          "<p class=i>a</p> <p class=i>b</p> <pre class=i> c</pre>"_s,
            u"Home\nAbout\n\na\n\nb\n c"_s },
    };
    ::Test::Page page;
    for (const auto& [html, text] : cases) {
        page.load(html);
        page.part()->selectAll();
        EXPECT_EQ(page.part()->selectedText(), text);
        EXPECT_EQ(page.part()->hasSelection(), !text.isEmpty());
    }
}

TEST(Selection, FollowsTheMouseInEitherDirectionAndCopies)
{
    ::Test::Page page(u"<body style='margin:0'><div>ab&nbsp;de</div><div><b>fghij</b></div>"_s);
    const QImage unselected = page.picture();
    const struct {
        QPoint from, to;
        const char* text;
    } cases[] = {
        { { 11, 5 }, { 41, 5 }, "b d" },
        { { 31, 5 }, { 21, 15 }, "de\nfg" },
        { { 41, 5 }, { 11, 5 }, "b d" },
        { { 21, 15 }, { 31, 5 }, "de\nfg" },
    };
    for (const auto& [from, to, text] : cases) {
        dragMouse(page, from, to);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_NE(page.picture(), unselected);
    }

    const DOM::Range range = page.part()->selection();
    page.click({ 11, 5 });
    EXPECT_FALSE(page.part()->hasSelection());
    EXPECT_EQ(page.picture(), unselected);
    EXPECT_EQ(QApplication::clipboard()->text(), "de\nfg");

    page.part()->setSelection(range);
    EXPECT_EQ(page.part()->selectedText(), "de\nfg");
}

TEST(Selection, GivesWayToDraggingWhereThatIsEnabled)
{
    ::Test::writeFile(u"i.png"_s, ::Test::plainImage(50, 50, Qt::red));
    ::Test::Page page(u"<body style='margin:0'><div><a href=a>abcdef</a></div><img src=i.png>"_s);
    const auto drags = [&] { return page.view()->findChildren<QDrag*>(); };
    dragMouse(page, { 1, 5 }, { 31, 5 });
    EXPECT_EQ(page.part()->selectedText(), "abc");

    page.part()->setDNDEnabled(true);
    dragMouse(page, { 1, 5 }, { 31, 5 });
    EXPECT_FALSE(page.part()->hasSelection());
    dragMouse(page, { 5, 20 }, { 8, 22 });
    EXPECT_TRUE(drags().isEmpty());

    dragMouse(page, { 5, 20 }, { 8, 23 });
    ASSERT_EQ(drags().size(), 1);
    EXPECT_EQ(drags()[0]->mimeData()->imageData().value<QImage>().size(), QSize(50, 50));
}

// The text of an inline element that a block splits is found, and selected, in each of its parts and across them.
TEST(Selection, RunsThroughTheHeadTheBlockAndTheTailOfAnInlineElement)
{
    ::Test::Page page(u"<body style='margin:0'><div>ab <span>cd<div>ef</div>gh</span> ij</div>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"d"_s, true, true), "d@1");
    EXPECT_EQ(matchesOf(*page.part(), u"f"_s, true, true), "f@1");
    EXPECT_EQ(matchesOf(*page.part(), u"gh"_s, true, true), "gh@0");
    page.part()->selectAll();
    EXPECT_EQ(page.part()->selectedText(), "ab cd\nef\ngh ij");
    dragMouse(page, { 11, 5 }, { 11, 25 });
    EXPECT_EQ(QApplication::clipboard()->text(), "b cd\nef\ng");
}
