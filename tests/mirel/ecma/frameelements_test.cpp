/*
 * Loads framesets, frames and objects into a test page and checks their load events, their
 * endurance of hostile scripts and styles, and the dragging of the border between frames. The drag
 * tests send a press, moves and a release to the outer view's viewport, and run the event loop so
 * that delayed work is done before they look at the result. They then check the override cursor,
 * which must not stay behind, or the width of the frame's own view. Files that frames refer to are
 * written before the page that names them is loaded.
 */
#include "tests/support/scriptedpage.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

TEST(FrameElements, FramesetsAndObjectsLoadAndUnloadOnce)
{
    // Both places marked %1 take the same letter, so "a" gives a status of "+a" on loading and
    // "-a" on unloading.
    const QString handlers = u"onload='status=\"+%1\"' onunload='status=\"-%1\"'"_s;
    const std::pair<QString, const char*> cases[] = {
        { u"<frameset %1><frameset %2><frame></frameset></frameset>"_s, "+b+a-a-b" },
        { u"<body %1><object %2></object>"_s, "+b+a-a-b" },
    };
    for (const auto& [html, expected] : cases) {
        // Declared before the page so that it outlives it: the connected function writes to it
        // whenever the page sets its status.
        QString log;
        ScriptedPage page;
        QObject::connect(page.part(), &MirelPart::setStatusBarText, [&](const QString& text) {
            if (text.startsWith(u'+') || text.startsWith(u'-'))
                log += text;
        });
        page.load(html.arg(handlers.arg(u"a"), handlers.arg(u"b")));
        // Loading another page is what unloads the first. The inner element reports its load
        // before the outer one, but the outer one unloads first, so the log reads "+b+a-a-b"; an
        // event sent twice would make it longer.
        page.load(u"<p>"_s);
        EXPECT_EQ(log.toStdString(), expected) << qPrintable(html);
    }
}

TEST(FrameElements, SurviveScriptsAndStylesThatMisuseThem)
{
    writeFile(u"a.html"_s, "a");
    // The first pages change, remove or rewrite the frameset from its own load handlers or a
    // frame's script. The next give frames a position, float or display that does not suit them,
    // or insert them into ordinary content. The last do the same with objects, including one whose
    // display changes on each load.
    const char* const pages[] = {
        "<frameset id=s rows='100,*' onload='document.getElementById(\"s\").rows=\"*,0*,*\"'><frame><frame>",
        "<frameset rows=*,*><frameset id=s onload='s=document.getElementById(\"s\");s.parentNode.removeChild(s)'>"
        "<frame src=a.html></frameset><frame></frameset>",
        "<frameset rows=*,*><frameset onload='document.open();document.write(1);document.close()'><frame></frameset>",
        "<frameset rows=*,*><frame "
        "src='javascript:d=document.documentElement;d.removeChild(d.lastChild);\"x\"'><frame>",
        "<style>frame,frameset{position:absolute}</style><frameset rows=*,*><frame src=a.html><frameset><frame>",
        "<style>frame,frameset{float:left}</style><frameset rows=*,*><frame src=a.html><frameset><frame>",
        "<style>frame,frameset{display:table-cell}</style><frameset rows=*,*><frame src=a.html><frameset><frame>",
        "<style>frame,frameset,html{display:inline}</style><frameset rows=*,*><frame src=a.html><frameset><frame>",
        "<frameset onload='d=document.createElement(\"div\");d.style.position=\"absolute\";d.innerHTML=\"<input>x\";"
        "document.body.appendChild(d)'><frame>",
        "<body><b id=b>x</b><script>b=document.getElementById('b');b.appendChild(document.createElement('frame'));"
        "b.appendChild(document.createElement('frameset'))</script>",
        "<object data=a.html onload='this.parentNode.removeChild(this)'><param name=a><embed src=a.html></object>x",
        "<object data=a.html onload='this.style.display=this.style.display==\"block\"?\"inline\":\"block\"'></object>x",
        "<object data=a.html><embed src=a.html style='position:absolute'></embed><div "
        "style=float:left>x</div></object>",
    };
    for (const char* html : pages) {
        SCOPED_TRACE(html);
        ScriptedPage page(QString::fromLatin1(html));
        // Painting and clicking make the page use whatever boxes the script or style left behind.
        page.picture();
        page.click({ 5, 5 });
        EXPECT_FALSE(QGuiApplication::overrideCursor());
    }
}

TEST(FrameElements, ADragEndsEvenIfThePageInterferes)
{
    for (const QString& handler : { u"return false"_s, u"document.body.setAttribute('noresize', '')"_s,
             u"document.body.style.visibility = 'hidden'"_s }) {
        ScriptedPage page(u"<frameset cols=100,*><frame><frame></frameset>"_s);
        QTest::mousePress(page.view()->viewport(), Qt::LeftButton, {}, { 102, 50 });
        // The handler is called once by the script in the middle of the drag, and stays set when
        // the real release arrives.
        page.eval(u"document.body.onmouseup = function() { %1 }; document.body.onmouseup()"_s.arg(handler));
        QTest::mouseRelease(page.view()->viewport(), Qt::LeftButton, {}, { 150, 50 });
        runEventLoopTurn();
        EXPECT_FALSE(QGuiApplication::overrideCursor()) << qPrintable(handler);
    }
}

TEST(FrameElements, DraggedSizesOutlastHoveringClicksAndTab)
{
    writeFile(u"a.html"_s, "<a href=b.html>a</a>");
    ScriptedPage page(u"<frameset cols=100,*><frame name=a src=a.html><frame src=a.html></frameset>"_s);
    MirelView* frame = page.part()->findFrame(u"a"_s)->view();
    page.moveMouse({ 102, 50 });
    QTest::mousePress(page.view()->viewport(), Qt::LeftButton, {}, { 102, 50 });
    runEventLoopTurn();
    page.moveMouse({ 120, 50 });
    runEventLoopTurn();
    page.picture();
    QTest::mouseRelease(page.view()->viewport(), Qt::LeftButton, {}, { 150, 50 });
    runEventLoopTurn();
    page.picture();
    // The press at 102 lies just past the first column of 100, and the release at 150 is 48
    // further, so the width is 100 + 48 = 148. The stop at 120 on the way must not count as the
    // end.
    EXPECT_EQ(frame->width(), 148);
    page.moveMouse({ 150, 50 });
    page.moveMouse({ 300, 50 });
    QTest::mouseClick(frame->viewport(), Qt::LeftButton, {}, { 50, 300 });
    runEventLoopTurn();
    page.picture();
    EXPECT_EQ(frame->width(), 148);
    // Tab goes into the frame, and its element takes the focus.
    page.view()->setFocus();
    QTest::keyClick(page.view(), Qt::Key_Tab);
    runEventLoopTurn();
    page.picture();
    EXPECT_EQ(QApplication::focusWidget(), frame);
    EXPECT_EQ(frame->width(), 148);
}

// A focused frame whose new style changes only what is painted keeps the sizes that the user dragged; one that can
// move or hide something lays the frameset out again, which computes them afresh.
TEST(FrameElements, OnlyAFocusStyleThatMovesOrHidesAFrameUndoesADrag)
{
    writeFile(u"a.html"_s, "<a href=b.html>a</a>");
    // A width of 148 means that the drag was kept, and 100 that the column was computed afresh. A
    // border or padding of 5px on both sides leaves the view 100 - 2 * 5 = 90. The larger font
    // also brings a new layout, although it does not itself change the frame's size.
    const struct {
        const char* rule;
        int width;
        bool shown;
    } cases[] = {
        { "background-color: red; color: red; border-color: red; cursor: pointer", 148, true },
        { "outline: 3px solid red", 148, true },
        { "font-size: 30px", 100, true },
        { "width: 50px", 100, true },
        { "border: 5px solid", 90, true },
        { "padding: 5px", 90, true },
        { "visibility: hidden", 100, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.rule);
        ScriptedPage page(u"<style>frame:focus { %1 }</style>"
                          "<frameset cols=100,*><frame name=a src=a.html><frame src=a.html></frameset>"_s.arg(
                              QString::fromLatin1(test.rule)));
        MirelView* frame = page.part()->findFrame(u"a"_s)->view();
        page.moveMouse({ 102, 50 });
        QTest::mousePress(page.view()->viewport(), Qt::LeftButton, {}, { 102, 50 });
        QTest::mouseRelease(page.view()->viewport(), Qt::LeftButton, {}, { 150, 50 });
        runEventLoopTurn();
        page.picture();
        // Stops the test here, because if the drag had failed, the rows that expect 100 would pass
        // without showing anything.
        ASSERT_EQ(frame->width(), 148);
        page.view()->setFocus();
        QTest::keyClick(page.view(), Qt::Key_Tab);
        runEventLoopTurn();
        page.picture();
        EXPECT_EQ(frame->width(), test.width);
        EXPECT_EQ(frame->isVisible(), test.shown);
    }
}

} // namespace
