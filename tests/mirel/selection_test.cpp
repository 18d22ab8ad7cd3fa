#include "mirel/css/cssstyleselector.h"
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-api/range.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/mirel_extensions.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertext.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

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

// The left button held down while the mouse goes from point to point.
class Drag {
public:
    Drag(const ::Test::Page& page, const QPoint& from)
        : m_viewport(page.view()->viewport())
        , m_at(from)
    {
        QTest::mousePress(m_viewport, Qt::LeftButton, {}, from);
    }
    ~Drag() { QTest::mouseRelease(m_viewport, Qt::LeftButton, {}, m_at); }

    void to(const QPoint& point)
    {
        m_at = point;
        QMouseEvent move(QEvent::MouseMove, point, m_viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(m_viewport, &move);
    }

private:
    QWidget* m_viewport;
    QPoint m_at;
};

// What the viewport shows after the repaints that the changes asked for, which a fresh paint must match.
QImage shownOnScreen(const ::Test::Page& page)
{
    ::Test::runEventLoopTurn();
    ::Test::runEventLoopTurn();
    QWidget* viewport = page.view()->viewport();
    const QImage window = page.view()->screen()->grabWindow(page.view()->winId()).toImage();
    return window.copy(QRect(viewport->mapTo(page.view(), QPoint()), viewport->size()))
        .convertToFormat(QImage::Format_RGB32);
}

bool shownAsPainted(const ::Test::Page& page)
{
    return shownOnScreen(page) == page.picture().convertToFormat(QImage::Format_RGB32);
}

// The area that the viewport's paint events have covered.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion taken() { return std::exchange(m_area, {}); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_area += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion m_area;
};

// The characters that the text renderers paint as selected, one piece after the other.
QString paintedSelected(const ::Test::Page& page)
{
    using mirel::RenderObject;
    QString painted;
    for (const RenderObject* box = page.document()->renderer(); box; box = box->traverseNext()) {
        if (!box->isText() || !box->isVisible() || box->selectionState() == RenderObject::SelectionNone)
            continue;
        const auto& text = static_cast<const mirel::RenderText&>(*box);
        int start = 0;
        int end = 0;
        text.selectionStartEnd(start, end);
        const RenderObject::SelectionState state = text.selectionState();
        start = state == RenderObject::SelectionStart || state == RenderObject::SelectionBoth ? text.shownOffset(start)
                                                                                              : 0;
        end = state == RenderObject::SelectionEnd || state == RenderObject::SelectionBoth ? text.shownOffset(end)
                                                                                          : text.length();
        for (const mirel::TextSlave& slave : text.slaves()) {
            const int from = std::max(start, slave.from);
            const int to = std::min(end, slave.end());
            if (from < to)
                painted += text.text().sliced(from, to - from).toString() + u'|';
        }
    }
    return painted;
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
    ::Test::Page page(u"<p>one two</p><p style='display:none'>two</p><p style='visibility:hidden'>two <span "
                      "style='visibility:visible'>seen</span></p><p>three two</p><p>aaa</p>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"TWO"_s, true, false), "two@4 two@6");
    EXPECT_EQ(matchesOf(*page.part(), u"TWO"_s, false, false), "two@6 two@4");
    EXPECT_EQ(matchesOf(*page.part(), u"TWO"_s, true, true), "");
    EXPECT_EQ(matchesOf(*page.part(), u"aa"_s, true, true), "aa@0 aa@1");
    EXPECT_EQ(matchesOf(*page.part(), u"seen"_s, true, true), "seen@0");

    // A match is found, and selected, as the text shows: with its white space collapsed.
    page.load(u"<p>x one\n   two</p><pre>one\n   two</pre>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"one two"_s, true, true), "one two@2");

    // Text that text-transform shows in another case is found, and selected, as it was written.
    page.load(u"<p style='text-transform:uppercase'>Stra\u00dfe x</p><pre style='text-transform:capitalize'>a\tb "
              "\u00dfe</pre><p style='font-variant:small-caps'>\u00dfe</p>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"\u00dfe"_s, true, true), u"\u00dfe@4 \u00dfe@10 \u00dfe@0"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"b \u00dfe"_s, true, true), u"b \u00dfe@8"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"STRA"_s, true, true), u""_s);
    page.load(u"<pre id=p style='text-transform:uppercase'>x</pre>"_s);
    static_cast<DOM::TextImpl*>(page.element("p")->firstChild())->setData("a\tb");
    EXPECT_EQ(matchesOf(*page.part(), u"b"_s, true, true), u"b@2"_s);

    // A no-break space shows as a blank: each finds the other, in either case mode and direction.
    page.load(u"<h3>Table&nbsp;8.2.&nbsp;Numeric</h3><p>see table 8.2 and TABLE&nbsp;8.2</p>"_s);
    EXPECT_EQ(
        matchesOf(*page.part(), u"Table 8.2"_s, true, false), u"Table\u00a08.2@0 table 8.2@4 TABLE\u00a08.2@18"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"8.2. numeric"_s, true, false), u"8.2.\u00a0Numeric@6"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"Table\u00a08.2"_s, true, true), u"Table\u00a08.2@0"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"e\u00a08"_s, false, true), u"e 8@8 e\u00a08@4"_s);

    // A soft hyphen shows nothing: a word is found across it, and copied without it.
    page.load(u"<p>soft&shy;hyphen and Long&shy;er&shy; word&shy;</p>"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"softhyphen"_s, true, true), u"softhyphen@0"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"hyphen"_s, true, true), u"hyphen@5"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"longer word"_s, true, false), u"Longer word@16"_s);
    EXPECT_EQ(matchesOf(*page.part(), u"r w"_s, false, true), u"r w@22"_s);

    // Only a no-break space stands for a blank, at either end of the text too, and the case of a letter outside the
    // basic plane is folded as it is without a blank.
    page.load(u"<p>\U00010428\u00a0a</p><p>&nbsp;x&nbsp;</p><pre>p\tq</pre><p>r&#x2002;s r&#x3000;s r\ns</p>"_s);
    const struct {
        QString text;
        QString matches;
    } cases[] = {
        { u"\U00010400 A"_s, u"\U00010428\u00a0a@0"_s },
        { u" x "_s, u"\u00a0x\u00a0@0"_s },
        { u"x "_s, u"x\u00a0@1"_s },
        { u"p q"_s, u""_s },
        { u"r s"_s, u"r s@8"_s },
    };
    for (const auto& [text, matches] : cases)
        EXPECT_EQ(matchesOf(*page.part(), text, true, false), matches) << text.toStdString();
}

TEST(Find, FindsNothingForAnEmptyText)
{
    ::Test::Page page(u"<body style='margin:0'><p>one</p><div style='height:2000px'></div><p>two</p>"_s);
    page.part()->selectAll();
    const QString selected = page.part()->selectedText();
    page.view()->setContentsPos(0, 1000);
    // The find text is null until the user types one, and empty once it is cleared.
    for (const QString& text : { QString(), u""_s })
        for (const bool forward : { true, false })
            EXPECT_FALSE(page.part()->findTextNext(text, forward, false));
    EXPECT_EQ(page.view()->contentsY(), 1000);
    EXPECT_EQ(page.part()->selectedText(), selected);
    EXPECT_EQ(matchesOf(*page.part(), u"two"_s, true, true), u"two@0"_s);
}

// Text shown in another case than it was written in is written out once for all the matches in it, and again when it
// has changed.
TEST(Find, WritesOutTextInAnotherCaseOnceForAllItsMatches)
{
    const auto rewrittenFor = [](int n) {
        ::Test::Page page(u"<pre style='text-transform:uppercase'>"_s + u"word x "_s.repeated(n) + u"</pre>"_s);
        const uint64_t before = DOM::WalkCounter::rewritten();
        int matches = 0;
        while (page.part()->findTextNext(u"x"_s, true, true))
            ++matches;
        EXPECT_EQ(matches, n);
        return DOM::WalkCounter::rewritten() - before;
    };
    EXPECT_LE(rewrittenFor(800), 9 * rewrittenFor(100));

    ::Test::Page page(u"<p id=p style='text-transform:uppercase'>ab ab</p>"_s);
    ASSERT_TRUE(page.part()->findTextNext(u"ab"_s, true, true));
    static_cast<DOM::TextImpl*>(page.element("p")->firstChild())->setData("ab Ab ab");
    EXPECT_EQ(matchesOf(*page.part(), u"ab"_s, true, true), u"ab@6"_s);
}

TEST(Find, ScrollsToAnExpressionWithoutSelecting)
{
    ::Test::Page page(
        u"<body style='margin:0'><div style='height:1000px'></div><div style='height:1000px'>a12</div>"_s);
    EXPECT_TRUE(page.part()->findTextNext(QRegularExpression(u"\\d+"_s), true));
    EXPECT_EQ(page.view()->contentsY(), 950);
    EXPECT_FALSE(page.part()->hasSelection());
}

TEST(Find, BringsAMatchFarAlongAWideLineIntoView)
{
    // A match at the start of its line keeps the view at the left; one far along a line wider than the view is
    // brought in from the side, on the line's row, as is one on a later row of the same text. All of a match shows
    // when it fits in the view, and its start when it does not.
    const QString wide(400, u'x');
    const QString tail = QString(30, u'x') + u" end"_s;
    const struct {
        QString html;
        QString text;
        bool scrolls;
        bool fits;
    } cases[] = {
        { u"<pre>start "_s + wide + u" end</pre>"_s, u"start"_s, false, true },
        { u"<pre>start "_s + wide + u" end</pre>"_s, u"end"_s, true, true },
        { u"<pre>start "_s + wide + u" end</pre>"_s, tail, true, true },
        { u"<pre>start "_s + wide + u" end</pre>"_s, QString(300, u'x') + u" end"_s, true, false },
        { u"<pre>one\ntwo "_s + wide + u" end\nthree</pre>"_s, u"end"_s, true, true },
        { u"<pre>one\ntwo "_s + wide + u" end\nthree</pre>"_s, tail, true, true },
        { u"<p style='white-space:nowrap'>a "_s + wide + u" last</p>"_s, u"last"_s, true, true },
        { u"<p style='white-space:nowrap'>a "_s + wide + u" last</p>"_s, QString(30, u'x') + u" last"_s, true, true },
    };
    for (const auto& [html, text, scrolls, fits] : cases) {
        ::Test::Page page(u"<body style='margin:0'><div style='height:1000px'></div>"_s + html);
        const std::string what = text.left(40).toStdString();
        ASSERT_TRUE(page.part()->findTextNext(text, true, true)) << what;
        MirelView& view = *page.view();
        const DOM::Range match = page.part()->selection();
        const auto positionOf = [](const DOM::Node& node, long offset) {
            int x = 0;
            int y = 0;
            int height = 0;
            static_cast<const DOM::NodeImpl*>(node.handle())->renderer()->cursorPos(int(offset), x, y, height);
            return QPoint(x, y);
        };
        const QPoint start = positionOf(match.startContainer(), match.startOffset());
        const QPoint end = positionOf(match.endContainer(), match.endOffset());
        EXPECT_EQ(view.contentsX() > 0, scrolls) << what;
        EXPECT_GE(start.x(), view.contentsX()) << what;
        EXPECT_LT(start.x(), view.contentsX() + view.visibleWidth()) << what;
        EXPECT_GE(start.y(), view.contentsY()) << what;
        EXPECT_LT(start.y(), view.contentsY() + view.visibleHeight()) << what;
        EXPECT_EQ(end.x() <= view.contentsX() + view.visibleWidth(), fits) << what;
        // An expression that matches the same text takes the view to the same place.
        const int placeX = view.contentsX();
        const int placeY = view.contentsY();
        page.part()->findTextBegin();
        view.setContentsPos(0, 0);
        ASSERT_TRUE(page.part()->findTextNext(QRegularExpression(QRegularExpression::escape(text)), true)) << what;
        EXPECT_EQ(view.contentsX(), placeX) << what;
        EXPECT_EQ(view.contentsY(), placeY) << what;
    }
}

// On a right-to-left page wider than the view, a match in right-to-left text, whose characters are drawn from the
// right, is brought into view on its own row; so is one in a left-to-right word amid them, and one in a later line.
TEST(Find, BringsAMatchInRightToLeftTextIntoView)
{
    const QString hebrew = u"\u05e9\u05dc\u05d5\u05dd "_s;
    const QString word = u"\u05de\u05d9\u05dc\u05d9\u05dd"_s;
    const QString wide = u"<div style='width:3000px'></div>"_s;
    const struct {
        QString html;
        QString text;
    } cases[] = {
        { u"<p>"_s + hebrew.repeated(5) + u"ZEBRA "_s + hebrew + word + u" "_s + hebrew.repeated(5) + u"</p>"_s, word },
        { u"<p>"_s + hebrew.repeated(5) + u"ZEBRA "_s + hebrew + word + u"</p>"_s, u"ZEBRA"_s },
        { u"<p>"_s + hebrew.repeated(200) + word + u" "_s + hebrew.repeated(200) + u"</p>"_s, word },
        { u"<p style='white-space:nowrap'>"_s + hebrew.repeated(200) + word + u"</p>"_s, word },
        { u"<p>"_s + hebrew.repeated(900) + word + u" "_s + hebrew.repeated(50) + u"</p>"_s, word },
    };
    for (const auto& [html, text] : cases) {
        ::Test::Page page(
            u"<html dir=rtl><body style='margin:0'>"_s + wide + u"<div style='height:1000px'></div>"_s + html + wide);
        const std::string what = html.left(20).toStdString() + " " + std::to_string(html.size());
        MirelView& view = *page.view();
        view.setContentsPos(0, 0);
        ASSERT_TRUE(page.part()->findTextNext(text, true, true)) << what;
        const DOM::Range match = page.part()->selection();
        const auto* renderer = static_cast<const mirel::RenderText*>(
            static_cast<const DOM::NodeImpl*>(match.startContainer().handle())->renderer());
        const QLine drawn = renderer->stretchOfChars(int(match.startOffset()), int(match.endOffset()));
        ASSERT_FALSE(drawn.isNull()) << what;
        EXPECT_GE(std::min(drawn.x1(), drawn.x2()), view.contentsX()) << what;
        EXPECT_LE(std::max(drawn.x1(), drawn.x2()), view.contentsX() + view.visibleWidth()) << what;
        EXPECT_GE(drawn.y1(), view.contentsY()) << what;
        EXPECT_LT(drawn.y1(), view.contentsY() + view.visibleHeight()) << what;
    }

    // Seen on the screen: the match, in a colour of its own, is painted in the view.
    const QString red = u"<font color=#ff0000>"_s + word + u"</font>"_s;
    for (const QString& html :
        { u"<p style='white-space:nowrap'>"_s + hebrew.repeated(200) + red + hebrew.repeated(200),
            u"<p>"_s + hebrew.repeated(900) + red + u" "_s + hebrew.repeated(50) }) {
        ::Test::Page page(u"<html dir=rtl><body style='margin:0'>"_s + wide + html + u"</p>"_s + wide);
        page.view()->setContentsPos(0, 0);
        ASSERT_TRUE(page.part()->findTextNext(word, true, true));
        const QImage shown = page.picture();
        int reds = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor colour = shown.pixelColor(x, y);
                reds += colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
            }
        }
        EXPECT_GT(reds, 20) << html.size();
    }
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

    // The next search goes on after the last match, which a script may have cut off since.
    ::Test::Page shortened(u"<p id=p>second x x</p>"_s);
    ASSERT_TRUE(shortened.part()->findTextNext(u"x"_s, true, true));
    shortened.element("p")->firstChild()->setNodeValue("s", code);
    EXPECT_FALSE(shortened.part()->findTextNext(u"x"_s, true, true));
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
        { u"a<fieldset><legend>title</legend>content</fieldset>b"_s, u"a\ntitle\ncontent\nb"_s },
        // A block without text adds no line; a break after a block shows an empty line.
        { u"<p>one</p><div></div><p>two</p>three<div><span></span></div><center></center>four<div></div><br>five"
          "<div>six</div><br>seven"_s,
            u"one\n\ntwo\nthree\nfour\n\nfive\nsix\n\nseven"_s },
        // The same for a list, a table, an element that style makes a block and a paragraph in a block.
        { u"<ul><li>a</ul><br>b<table><tr><td>c</table><br>d<span style=display:block>e</span><br><br>f"
          "<div><p>g</p></div>h<div></div><hr>i"_s,
            u"a\n\nb\n\n\nc\n\nd\ne\n\n\nf\n\ng\nh\ni"_s },
        // Elements that a sheet makes blocks begin lines too.
        { u"<style>.b { display: block }</style><p>while (x)<span class=b>y = 0;</span>// done <b class=b>c</b> "
          "<a class=b>d</a>e</p>"_s,
            u"while (x)\ny = 0;\n// done\nc\nd\ne"_s },
        // A float or a positioned box of an inline kind runs on with the text around it, as a large first letter does.
        { u"<p><span style='float:left; font-size:3em'>O</span>nce <b style='position:absolute; top:100px'>up</b>on "
          "<i style='float:right'>a</i> time, <span style='float:right'>one</span> <span style='float:left'>two</span>"
          " three</p>"_s,
            u"Once upon a time, one two three"_s },
        // A space between two floats that the line collapses into the one before them still parts their words.
        { u"<p>time, <span style='float:right'>one</span> <span style='float:left'>two</span> three</p>"_s,
            u"time, one two three"_s },
        { u"a<script>var s = 'code'</script><style>p { color: red }</style><span style='display:none'>s</span>"
          "<div style='display:none'>d</div>b<noscript>n</noscript>"_s,
            u"abn"_s },
        { u"<script>var s = 'code'</script><p style='display:none'>hidden</p>"_s, {} },
        // Blocks that a sheet makes inline begin their lines as the tags say, without the space between them.
        { u"<style>.i { display: inline }</style><div><div class=i>Home</div>\n<div class=i>About</div></div>"
          "<p class=i>a</p> <p class=i>b</p> <pre class=i> c</pre>"_s,
            u"Home\nAbout\n\na\n\nb\n c"_s },
        { u"<p>soft&shy;hyphen&shy; x&shy;</p>"_s, u"softhyphen x"_s },
        // The line feed that opens preformatted content, as one right after a PRE tag, begins no line; the others do.
        { u"<pre>\nx\n</pre>after"_s, u"x\nafter"_s },
        { u"<p>a</p><pre>\n\ny</pre><pre>b\n<i>\nc</i></pre>"_s, u"a\n\ny\nb\n\nc"_s },
        { u"<pre><span>\nx</span><div>\ny</div></pre><div>t<span style='white-space:pre'>\nz</span></div>"_s,
            u"x\ny\nt\nz"_s },
        { u"<pre>a<br>\nb<b>c<br></b><i>\nd</i></pre><div>e<br><span style='white-space:pre'>\nf</span></div>"_s,
            u"a\nbc\nd\ne\n\nf"_s },
        // A space that ends a line does not show, and is not copied before a line break; at a wrap it parts words.
        { u"<p>\n  para text\n</p><div>\n  <span>inline</span>\n</div>text <div>block</div> tail"_s,
            u"para text\ninline\ntext\nblock\ntail"_s },
        { u"line <br>next <b>bold </b><br><div style='width:50px'>aaaa bbbb</div><pre>a  \nb  </pre>"_s,
            u"line\nnext bold\naaaa bbbb\na  \nb  "_s },
        // Invisible text keeps its place, but is not copied; a select-all begins and ends at the visible text.
        { u"a<span style='visibility:hidden'>h</span>b<div style='visibility:hidden'>x<span style='visibility:"
          "visible'>v</span></div>c<p style='visibility:hidden'>last</p>"_s,
            u"ab\nv\nc"_s },
        { u"<p style='visibility:hidden'>first</p><p>mid</p><p style='visibility:collapse'>last</p>"_s, u"mid"_s },
        // The characters in the case that they were written in, whatever text-transform shows.
        { u"<p style='text-transform:uppercase'>Stra\u00dfe  <b>i\tj</b></p><pre style='text-transform:"
          "capitalize'>x y</pre><p style='font-variant:small-caps'>s c</p>"_s,
            u"Stra\u00dfe i j\nx y\n\ns c"_s },
    };
    ::Test::Page page;
    for (const auto& [html, text] : cases) {
        page.load(html);
        page.part()->selectAll();
        EXPECT_EQ(page.part()->selectedText(), text);
        EXPECT_EQ(page.part()->hasSelection(), !text.isEmpty());
    }
    // A tab that a script puts into preformatted text takes columns there, but is copied as the tab (the parser makes
    // spaces of those in the page's source).
    page.load(u"<pre id=p>x</pre>"_s);
    static_cast<DOM::TextImpl*>(page.element("p")->firstChild())->setData("a\tb\t\tc\n\td");
    page.part()->selectAll();
    EXPECT_EQ(page.part()->selectedText(), u"a\tb\t\tc\n\td"_s);
}

// A selection that begins at a space copies it where the line shows it, and not where the line begins.
TEST(Selection, CopiesTheSpaceThatItBeginsWithAsTheLineShowsIt)
{
    ::Test::Page page(u"<p id=p>aaa      bbb</p><p id=b>x<br> y</p><p id=l> lead</p>"_s);
    const auto selected = [&](const char* id, int from, int to) {
        const DOM::Node text(page.element(id)->lastChild());
        DOM::Range range = page.part()->document().createRange();
        range.setStart(text, from);
        range.setEnd(text, to);
        page.part()->setSelection(range);
        return page.part()->selectedText();
    };
    const struct {
        const char* id;
        int from, to;
        QString text;
    } cases[] = {
        { "p", 3, 11, u" bb"_s },
        { "p", 5, 11, u"bb"_s },
        { "p", 2, 11, u"a bb"_s },
        { "b", 0, 2, u"y"_s },
        { "l", 0, 5, u"lead"_s },
    };
    for (const auto& [id, from, to, text] : cases)
        EXPECT_EQ(selected(id, from, to), text) << id << ' ' << from;

    // A match found with its leading space is copied with it.
    page.load(u"<p>one two</p>"_s);
    ASSERT_TRUE(page.part()->findTextNext(u" two"_s, true, true));
    EXPECT_EQ(page.part()->selectedText(), u" two"_s);
}

TEST(Selection, FollowsTheMouseInEitherDirectionAndCopies)
{
    ::Test::Page page(u"<body style='margin:0'><div>ab&nbsp;de</div><div><b>fghij</b></div>"_s);
    const QImage unselected = page.picture();
    QStringList told;
    QObject::connect(page.part()->browserExtension(),
        qOverload<const QString&>(&Segmal::BrowserExtension::selectionInfo),
        [&](const QString& text) { told << text; });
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
        told.clear();
        dragMouse(page, from, to);
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        // The extension hears of the selection last, with its spaces as they are.
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), page.part()->selectedText());
        EXPECT_EQ(QString(page.part()->selectedText()).replace(QChar::Nbsp, u' '), text);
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

// A held left button is also a right click, for those with one button: the press goes on, and a drag from there
// selects as it would have without the pause.
TEST(Selection, GoesOnPastARightClickWhileTheLeftButtonIsHeld)
{
    ::Test::Page page(u"<body style='margin:0'><div>ab&nbsp;de</div><div><b>fghij</b></div>"_s);
    QWidget* viewport = page.view()->viewport();
    const QPoint from(31, 5);
    Drag drag(page, from);
    for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton;
        QMouseEvent click(type, from, viewport->mapToGlobal(from), Qt::RightButton, held, {});
        QApplication::sendEvent(viewport, &click);
    }
    drag.to({ 21, 15 });
    EXPECT_EQ(page.part()->selectedText(), "de\nfg");
}

// A float or a positioned box stands apart from the text around it: the mouse beside the text that follows one, on
// the line or in the block, selects that text too, in either direction.
TEST(Selection, GoesOnPastFloatsAndPositionedBoxesBeforeTheMouse)
{
    const struct {
        QString html;
        QPoint from, to;
        const char* text;
    } cases[] = {
        { u"<div>left <div style='float:right'>fl</div> right</div>"_s, { 15, 5 }, { 600, 5 }, "eft \nfl\nright" },
        { u"<div>left <div style='float:right'>fl</div> right</div>"_s, { 600, 5 }, { 15, 5 }, "eft \nfl\nright" },
        { u"<div>left <span style='float:right'>fl</span> right <span style='float:right'>gh</span></div>"_s, { 15, 5 },
            { 600, 5 }, "eft fl right" },
        { u"<div>one</div><div style='position:absolute; top:200px'>abs</div><div>two</div>"_s, { 15, 5 }, { 600, 15 },
            "ne\nabs\ntwo" },
        { u"<div>left <span style='position:relative; left:300px'>moved</span> right</div>"_s, { 15, 5 }, { 200, 5 },
            "eft moved right" },
        { u"<div>left <span style='position:relative'>in place</span> right</div>"_s, { 15, 5 }, { 75, 5 }, "eft in" },
        // A table's foot comes before its bodies in the page's text, and below them on the page.
        { u"<table cellspacing=0 cellpadding=0><thead><tr><td>head</thead><tfoot><tr><td>foot</tfoot><tbody><tr>"
          "<td>body1<tr><td>body2</table>"_s,
            { 15, 5 }, { 600, 15 }, "ead\n\n\nfoot\n\n\nbody1" },
        { u"<table cellspacing=0 cellpadding=0><caption style='caption-side:bottom'>cap</caption><tr><td>row1<tr>"
          "<td>row2</table>"_s,
            { 15, 5 }, { 600, 15 }, "ow1\n\n\nrow2" },
        // A section that a sheet makes the head comes above the rows written before it.
        { u"<table cellspacing=0 cellpadding=0><tbody><tr><td>body1</tbody><tbody style='display:table-header-group'>"
          "<tr><td>head</tbody></table>"_s,
            { 15, 15 }, { 600, 5 }, "ody1\n\n\nhead" },
        // Before all the text of a block a float in it leaves the selection where it was.
        { u"<div>one</div><div style='margin-left:100px'><span style='float:right'>fl</span>two</div>"_s, { 15, 5 },
            { 5, 15 }, "ne" },
    };
    ::Test::Page page;
    for (const auto& [html, from, to, text] : cases) {
        page.load(u"<body style='margin:0'>"_s + html);
        dragMouse(page, from, to);
        EXPECT_EQ(page.part()->selectedText(), text) << html.toStdString();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        const QImage shown = page.picture();
        page.part()->setSelection(page.part()->selection());
        EXPECT_EQ(page.picture(), shown) << html.toStdString();
    }
}

// A selection without text, over pictures only, leaves the clipboards with what they held.
TEST(Selection, WithoutTextLeavesTheClipboardsAlone)
{
    ::Test::writeFile(u"i.png"_s, ::Test::plainImage(50, 50, Qt::red));
    ::Test::Page page(u"<body style='margin:0'><img src=i.png><img src=i.png><img src=i.png><br>text"_s);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(u"kept"_s);
    if (clipboard->supportsSelection())
        clipboard->setText(u"kept"_s, QClipboard::Selection);
    dragMouse(page, { 5, 20 }, { 120, 20 });
    ASSERT_TRUE(page.part()->hasSelection());
    ASSERT_EQ(page.part()->selectedText(), u""_s);
    EXPECT_EQ(clipboard->text(), u"kept"_s);
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(clipboard->text(QClipboard::Selection), u"kept"_s);
    }
    dragMouse(page, { 5, 20 }, { 20, 60 });
    EXPECT_EQ(clipboard->text(), page.part()->selectedText());
    EXPECT_FALSE(clipboard->text().isEmpty());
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

// Where the mouse is before all of an element's text, in a margin or a padding, the selection stops before that text:
// what is shown is what is copied, also on the way back to where the button was pressed.
TEST(Selection, ShowsNoTextThatTheMouseStoppedBefore)
{
    ::Test::Page page(u"<body style='margin:0'><div style='margin:40px 0'><p style='margin:0'>one</p>"
                      "<p style='margin:0'>two</p><p id=c style='margin:0; padding-top:30px'>th<b>ree</b></p></div>"_s);
    const QImage unselected = page.picture();
    {
        Drag drag(page, { 20, 10 });
        drag.to({ 20, 45 });
        drag.to({ 20, 65 });
        EXPECT_NE(page.picture(), unselected);
        drag.to({ 20, 5 });
        EXPECT_EQ(page.picture(), unselected);
    }
    EXPECT_FALSE(page.part()->hasSelection());
    EXPECT_EQ(page.picture(), unselected);

    QImage shown;
    {
        Drag drag(page, { 1, 45 });
        drag.to({ 20, 75 });
        EXPECT_EQ(page.part()->selectedText(), "one\n\ntwo\n\n");
        shown = page.picture();
    }
    EXPECT_NE(shown, unselected);
    DOM::Range range = page.part()->document().createRange();
    DOM::NodeImpl* two = page.element("c")->previousSibling()->firstChild();
    range.setStart(DOM::Node(two->parentNode()->previousSibling()->firstChild()), 0);
    range.setEnd(DOM::Node(two), 3);
    page.part()->setSelection(range);
    EXPECT_EQ(page.part()->selectedText(), "one\n\ntwo");
    EXPECT_EQ(page.picture(), shown);
}

// Each change of the selection repaints what it changes: what is on the screen is what a fresh paint gives.
TEST(Selection, LeavesTheScreenAsAFreshPaintWouldAtEveryStep)
{
    ::Test::Page page(u"<body style='margin:0'>"
                      "<div style='width:50px; white-space:nowrap'>abcdefghijklmnop</div>"
                      "<p style='margin:0'>qr <span style='padding:0 10px; border:2px solid; position:relative; "
                      "left:30px; top:3px'>st uv</span> wx</p>"
                      "<table cellspacing=0 cellpadding=0><tr><td style='height:60px'>yz ab</td>"
                      "<td style='vertical-align:top'><div style='float:right; width:60px'>cd ef</div>gh</td></table>"
                      "<ul style='margin:0'><li>ij kl<li style='line-height:40px'>mn op</ul>"
                      "<pre style='margin:0'>qr\nst</pre>"
                      "<div style='position:absolute; left:300px; top:20px; font-size:30px'>uv <b>wx</b></div>"
                      "yz <i>bare</i> text"_s);
    ASSERT_TRUE(shownAsPainted(page));
    const auto expectUpToDate = [&](const char* step) { EXPECT_TRUE(shownAsPainted(page)) << step; };
    {
        Drag drag(page, { 21, 5 });
        const struct {
            QPoint to;
            const char* step;
        } moves[] = {
            { { 41, 5 }, "within the text" },
            { { 131, 5 }, "out past its block" },
            { { 71, 15 }, "into the next line" },
            { { 51, 35 }, "into the first cell" },
            { { 81, 65 }, "into the floated block" },
            { { 51, 105 }, "into the tall item" },
            { { 11, 145 }, "into the PRE" },
            { { 361, 25 }, "into the positioned block" },
            { { 41, 165 }, "into the bare text" },
            { { 11, 5 }, "back before the start" },
            { { 21, 5 }, "back to the start" },
            { { 101, 45 }, "across the cells" },
        };
        for (const auto& [point, step] : moves) {
            drag.to(point);
            expectUpToDate(step);
        }
    }
    expectUpToDate("let go");
    page.part()->selectAll();
    expectUpToDate("everything");
    page.click({ 5, 5 });
    expectUpToDate("a click");
    ASSERT_TRUE(page.part()->findTextNext(u"st"_s, true, true));
    expectUpToDate("found");
    ASSERT_TRUE(page.part()->findTextNext(u"st"_s, true, true));
    expectUpToDate("found again");
}

// A first letter follows its text's selection, and a selection of many texts is drawn at once.
TEST(Selection, ShowsFirstLettersAndLongSelectionsAsAFreshPaintWould)
{
    QString many = u"<body style='margin:0'>"_s;
    for (int item = 0; item < 300; ++item)
        many += u"<span>%1</span> "_s.arg(item);
    const struct {
        const char* name;
        QString html;
        QPoint from, to;
    } pages[] = {
        { "a letter alone", u"<style>p:first-letter { color: red }</style><body style='margin:0'><p>x</p>"_s, { 1, 20 },
            { 8, 20 } },
        { "a floated letter",
            u"<style>p:first-letter { float: left; margin-top: 30px }</style><body style='margin:0'>"
            "<p style='margin:0'>abc def</p>"_s,
            { 1, 5 }, { 41, 5 } },
        { "many texts", many, { 1, 5 }, { 401, 25 } },
    };
    ::Test::Page page;
    for (const auto& [name, html, from, to] : pages) {
        page.load(html);
        {
            Drag drag(page, from);
            drag.to(to);
            EXPECT_TRUE(shownAsPainted(page)) << name << " dragged";
        }
        page.part()->selectAll();
        EXPECT_TRUE(shownAsPainted(page)) << name << " all";
        page.click({ 700, 500 });
        EXPECT_TRUE(shownAsPainted(page)) << name << " clicked";
    }
}

// A drag repaints the rows that its selection gains or loses, not the rest of the page.
TEST(Selection, RepaintsOnlyTheRowsThatChange)
{
    QString html = u"<body style='margin:0'>"_s;
    for (int line = 0; line < 40; ++line)
        html += u"<div>line %1 of the page</div>"_s.arg(line);
    ::Test::Page page(html);
    shownOnScreen(page);
    PaintedArea painted(page.view()->viewport());
    // A text's rows reach from half a line above it to half a line below.
    const auto rows = [](int first, int last) {
        return QRect(0, 10 * first - 5, 800, 10 * (last - first) + 20) & QRect(0, 0, 800, 600);
    };

    Drag drag(page, { 11, 5 });
    const struct {
        QPoint to;
        QRect repainted;
    } moves[] = {
        { { 41, 5 }, rows(0, 0) },
        { { 41, 35 }, rows(0, 3) },
        { { 61, 35 }, rows(3, 3) },
        { { 61, 15 }, rows(1, 3) },
    };
    for (const auto& [point, repainted] : moves) {
        drag.to(point);
        shownOnScreen(page);
        EXPECT_EQ(painted.taken().boundingRect(), repainted) << point.y();
    }
}

// A frame, a form control, a plug-in's box or an applet shows something else than the elements inside it, which are
// never laid out: their text is neither found nor copied, and a selection's end in there stands for the box.
TEST(Selection, LeavesOutTheContentOfBoxesThatShowSomethingElse)
{
    const QString boxes = u"<p>a<iframe>if</iframe>b<object>ob<p>para</p></object>c<textarea>ta</textarea>d<button>bu"
                          "</button>e<applet code=x.class>ap</applet>f<select><option>op</select>g"_s;
    const struct {
        QString html, text;
    } cases[] = {
        { boxes, u"abcdbuefg"_s },
        { u"<object>first</object>x<span>y</span><iframe>last</iframe>"_s, u"xy"_s },
        { u"<object>only</object><textarea>this</textarea>"_s, {} },
        // Inline blocks and tables are replaced on their lines, and show their content.
        { u"a<span style='display:inline-block'>b</span><table style='display:inline-table'><tr><td>c</table>d"_s,
            u"ab\n\n\nc\nd"_s },
    };
    ::Test::Page page;
    for (const auto& [html, text] : cases) {
        page.load(html);
        page.part()->selectAll();
        EXPECT_EQ(page.part()->selectedText(), text) << html.toStdString();
    }

    page.load(boxes);
    for (const char* hidden : { "if", "ob", "para", "ta", "ap", "op" })
        EXPECT_EQ(matchesOf(*page.part(), QString::fromLatin1(hidden), true, true), "") << hidden;
    EXPECT_EQ(matchesOf(*page.part(), u"bu"_s, true, true), "bu@0");

    // Without plug-ins an object shows its content, which is then found and copied; a frame still shows a frame.
    page.part()->setPluginsEnabled(false);
    page.load(u"<p>a<object>ob</object>b<iframe>if</iframe>c"_s);
    page.part()->selectAll();
    EXPECT_EQ(page.part()->selectedText(), "aobbc");
    EXPECT_EQ(matchesOf(*page.part(), u"ob"_s, true, true), "ob@0");
    EXPECT_EQ(matchesOf(*page.part(), u"if"_s, true, true), "");
    page.part()->setPluginsEnabled(true);

    page.load(u"<p id=s>start</p><object id=o>in <b>the</b> box</object><p id=e>end</p>"_s);
    const DOM::Node start(page.element("s")->firstChild());
    const DOM::Node inBox(page.element("o")->lastChild());
    const DOM::Node end(page.element("e")->firstChild());
    const auto selected = [&](const DOM::Node& from, int fromOffset, const DOM::Node& to, int toOffset) {
        DOM::Range range = page.part()->document().createRange();
        range.setStart(from, fromOffset);
        range.setEnd(to, toOffset);
        page.part()->setSelection(range);
        return page.part()->selectedText();
    };
    // What shows selected agrees: an end in the box stands for the box.
    EXPECT_EQ(selected(start, 2, inBox, 2), "art");
    EXPECT_EQ(paintedSelected(page), "art|");
    EXPECT_EQ(selected(inBox, 2, end, 2), "\n\nen");
    EXPECT_EQ(paintedSelected(page), "en|");
    EXPECT_EQ(selected(DOM::Node(page.element("o")->firstChild()), 1, inBox, 2), "");
    EXPECT_EQ(paintedSelected(page), "");
    EXPECT_EQ(selected(start, 2, end, 2), "art\n\nen");
    EXPECT_EQ(paintedSelected(page), "art|en|");

    // The mouse dragged onto a text area, from above and from below, selects up to it or from it.
    page.load(u"<body style='margin:0'><p style='margin:0'>above</p><p style='margin:0'>say <textarea id=t rows=3>"
              "typed</textarea> more</p><p style='margin:0'>below</p>"_s);
    const QPoint inArea = page.box("t").center();
    for (const QPoint& from : { QPoint(1, 5), QPoint(1, page.view()->contentsHeight() - 3) }) {
        Drag drag(page, from);
        drag.to(inArea);
        EXPECT_EQ(paintedSelected(page), from.y() < inArea.y() ? "above|say |" : " more|below|");
    }
    EXPECT_EQ(page.part()->selectedText(), " more\n\nbelow");
}

// A selection whose end leaves the document is gone: the part has none, and the renderers that remain show none.
TEST(Selection, ShowsNoSelectionOnceAnEndHasLeftTheDocument)
{
    const QString html = u"<body style='margin:0'><p id=a style='margin:0'>one <b id=ab>bold</b></p>"
                         "<p id=b style='margin:0'>two</p><p id=c style='margin:0'>three</p>"_s;
    const struct {
        const char* removed;
        bool itsText, staysSelected;
    } cases[] = {
        { "a", false, false },
        { "a", true, false },
        { "c", false, false },
        { "c", true, false },
        { "ab", false, true },
        { "b", false, true },
    };
    ::Test::Page page;
    bool copyEnabled = false;
    QObject::connect(page.part()->browserExtension(), &Segmal::BrowserExtension::enableAction, page.part(),
        [&copyEnabled](const char* name, bool enabled) {
            if (qstrcmp(name, "copy") == 0)
                copyEnabled = enabled;
        });
    const auto selectFromOneToThree = [&page, &html, &copyEnabled] {
        page.load(html);
        dragMouse(page, { 5, 5 }, { 30, 45 });
        ASSERT_TRUE(page.part()->selectedText().contains(u"bold\n\ntwo\n\nth"_s));
        ASSERT_TRUE(copyEnabled);
    };
    for (const auto& [removed, itsText, staysSelected] : cases) {
        selectFromOneToThree();
        int code = 0;
        DOM::NodeImpl* node = itsText ? page.element(removed)->firstChild() : page.element(removed);
        node->parentNode()->removeChild(node, code);
        EXPECT_EQ(page.part()->hasSelection(), staysSelected) << removed;
        EXPECT_EQ(copyEnabled, staysSelected) << removed;
        const QImage shown = page.picture();
        page.click({ 300, 300 });
        EXPECT_EQ(shown == page.picture(), !staysSelected) << removed;
    }
    // Opening the document for writing empties it.
    selectFromOneToThree();
    page.document()->open();
    EXPECT_FALSE(page.part()->hasSelection());
    EXPECT_FALSE(copyEnabled);
    EXPECT_EQ(page.part()->selectedText(), "");

    // While the button is still down the selection goes on from where the press was, even when the text that the
    // mouse was on goes: the next move puts the end again.
    page.load(html);
    {
        Drag drag(page, { 5, 5 });
        drag.to({ 30, 45 });
        int code = 0;
        DOM::NodeImpl* text = page.element("c")->firstChild();
        page.element("c")->replaceChild(page.document()->createTextNode(u"three"_s).get(), text, code);
        drag.to({ 32, 45 });
    }
    EXPECT_TRUE(page.part()->hasSelection());
    EXPECT_TRUE(copyEnabled);
    EXPECT_TRUE(page.part()->selectedText().contains(u"bold\n\ntwo\n\nth"_s));
    // Let go without another move, there is nothing to select up to.
    page.load(html);
    {
        Drag drag(page, { 5, 5 });
        drag.to({ 30, 45 });
        int code = 0;
        page.element("c")->removeChild(page.element("c")->firstChild(), code);
    }
    EXPECT_FALSE(page.part()->hasSelection());
    EXPECT_FALSE(copyEnabled);
}

namespace {

// Hides the elements and shows them again, so that their renderers are made anew.
void hideAndShow(::Test::Page& page, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
        page.element(id)->setAttribute(DOM::AttrId::Style, "margin:0; display:none");
    page.document()->updateLayout();
    for (const char* id : ids)
        page.element(id)->setAttribute(DOM::AttrId::Style, "margin:0");
}

} // namespace

// What a script puts between the ends of a selection, or shows anew there, shows the selection as choosing it again
// would.
TEST(Selection, ShowsOnWhatAScriptPutsBetweenItsEnds)
{
    const QString html = u"<body style='margin:0'><p id=a style='margin:0'>one</p><p id=b style='margin:0'>two "
                         "<b id=bb>bold</b></p><p id=c style='margin:0'>three</p>"_s;
    const std::function<void(::Test::Page&)> changes[] = {
        [](::Test::Page& page) {
            int code = 0;
            DOM::ElementImpl* bold = page.element("bb");
            bold->replaceChild(page.document()->createTextNode("new"), bold->firstChild(), code);
        },
        [](::Test::Page& page) {
            int code = 0;
            const DOM::Ref<DOM::NodeImpl> b = page.element("b");
            page.element("a")->parentNode()->removeChild(b.get(), code);
            page.element("a")->parentNode()->insertBefore(b.get(), page.element("c"), code);
        },
        [](::Test::Page& page) { hideAndShow(page, { "b" }); },
        // Where an end itself is shown anew, its new renderers show the selection too.
        [](::Test::Page& page) { hideAndShow(page, { "a" }); },
        [](::Test::Page& page) { hideAndShow(page, { "c" }); },
        [](::Test::Page& page) {
            hideAndShow(page, { "a", "c" });
        },
        [](::Test::Page& page) {
            int code = 0;
            page.element("a")->parentNode()->insertBefore(
                page.document()->createTextNode("added"), page.element("c"), code);
        },
        // Beside the selection, before its start and after its end, nothing more shows it.
        [](::Test::Page& page) {
            int code = 0;
            page.element("a")->insertBefore(
                page.document()->createTextNode("head "), page.element("a")->firstChild(), code);
            page.element("c")->appendChild(page.document()->createTextNode(" tail"), code);
            page.element("c")->parentNode()->appendChild(page.document()->createTextNode("after"), code);
        },
    };
    ::Test::Page page;
    for (size_t i = 0; i < std::size(changes); ++i) {
        page.load(html);
        dragMouse(page, { 5, 5 }, { 30, 25 }); // From in "one" to in "three".
        changes[i](page);
        const QImage shown = page.picture();
        page.part()->setSelection(page.part()->selection());
        EXPECT_EQ(shown, page.picture()) << i;
    }
}

// A style that gives a link new boxes, as a block, a float or a positioned box and back, leaves the selection shown
// on its text, as choosing it again would: a style for the pointer over the link, for its focus, for it pressed, or a
// sheet of the user's that the whole page is restyled for.
TEST(Selection, ShowsOnTextThatARestyleGivesNewBoxes)
{
    ::Test::Page page;
    const auto userSheet = [&page](bool on) {
        mirel::CSSStyleSelector::setUserStyle(on ? "a{position:absolute}" : "");
        page.document()->applyChanges(true, true);
    };
    const auto cleanUp = qScopeGuard([] { mirel::CSSStyleSelector::setUserStyle(""); });
    const struct {
        const char* style;
        std::function<void(bool)> change;
    } restyles[] = {
        { "a:hover{display:block}", [&page](bool on) { page.moveMouse(on ? QPoint(45, 5) : QPoint(400, 300)); } },
        { "a:hover{float:left}", [&page](bool on) { page.moveMouse(on ? QPoint(45, 5) : QPoint(400, 300)); } },
        { "a:hover{position:absolute}", [&page](bool on) { page.moveMouse(on ? QPoint(45, 5) : QPoint(400, 300)); } },
        { "a:focus{float:left}",
            [&page](bool on) { page.part()->setActiveNode(on ? DOM::Node(page.element("a")) : DOM::Node()); } },
        { "a:active{display:block}", [&page](bool on) { page.element("a")->setActive(on); } },
        { "", userSheet },
    };
    for (const auto& restyle : restyles) {
        page.load(u"<style>"_s + QString::fromLatin1(restyle.style)
            + u"</style><body style='margin:0'><p style='margin:0'>one <a id=a href=x>two three</a> four</p>"_s);
        auto* const link = page.element("a");
        const struct {
            DOM::NodeImpl *from, *to;
            int fromOffset, toOffset;
        } selections[] = {
            { link->firstChild(), link->firstChild(), 1, 5 },
            { link->previousSibling(), link->firstChild(), 1, 5 },
            { link->firstChild(), link->nextSibling(), 5, 3 },
            { link->previousSibling(), link->nextSibling(), 1, 3 },
        };
        for (const auto& [from, to, fromOffset, toOffset] : selections) {
            DOM::Range range = page.part()->document().createRange();
            range.setStart(DOM::Node(from), fromOffset);
            range.setEnd(DOM::Node(to), toOffset);
            page.part()->setSelection(range);
            const QString text = paintedSelected(page);
            ASSERT_FALSE(text.isEmpty());
            for (const bool on : { true, false }) {
                restyle.change(on);
                const QImage shown = page.picture();
                if (!on) {
                    EXPECT_EQ(paintedSelected(page), text) << restyle.style;
                }
                page.part()->setSelection(page.part()->selection());
                EXPECT_EQ(shown, page.picture()) << restyle.style << " " << fromOffset << " " << on;
            }
        }
    }
}

// Text put into a long selection shows it without a walk over the whole selection at the next layout, also where it
// comes inside an element put in with it; the page then shows what choosing the selection again would.
TEST(Selection, ShowsOnNewTextWithoutWalkingTheWholeSelection)
{
    const auto stepsOfChanges = [](int paragraphs) {
        QString html = u"<body style='margin:0'>"_s;
        for (int i = 0; i < paragraphs; ++i)
            html += i == 2 ? u"<p id=m style='margin:0'>mid <b id=b>bold</b></p>"_s
                           : u"<p style='margin:0'>a <b>b</b></p>"_s;
        ::Test::Page page(html);
        page.part()->selectAll();
        page.document()->updateLayout();
        const uint64_t before = mirel::RenderRoot::selectionSteps();
        for (int i = 0; i < 10; ++i) {
            int code = 0;
            page.element("m")->insertBefore(page.document()->createTextNode("new "), page.element("b"), code);
            const DOM::Ref<DOM::ElementImpl> italic = page.document()->createElement("i");
            italic->appendChild(page.document()->createTextNode("it"), code);
            page.element("b")->appendChild(italic.get(), code);
            page.document()->updateLayout();
        }
        const uint64_t steps = mirel::RenderRoot::selectionSteps() - before;
        const QImage shown = page.picture();
        page.part()->setSelection(page.part()->selection());
        EXPECT_EQ(shown, page.picture()) << paragraphs;
        return steps;
    };
    const uint64_t few = stepsOfChanges(10);
    EXPECT_EQ(stepsOfChanges(1000), few);
}
