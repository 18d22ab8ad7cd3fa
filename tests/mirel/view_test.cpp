#include "dropin/gui/vmessagebox.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/domtreeview.h"
#include "mirel/formcompletions.h"
#include "mirel/html/htmlinputelementimpl.h"
#include "mirel/html/htmltextareaelementimpl.h"
#include "mirel/mirel_settings.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/scrollview.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"
#include "vylcore/vsharedfile.h"
#include "vylcore/vstandarddirs.h"

#include <QApplication>
#include <QFile>
#include <QPageRanges>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Gives the vertical bar a width.
void useWideBar(MirelView& view)
{
    view.verticalScrollBar()->setStyleSheet(u"QScrollBar { width: 20px }"_s);
}

void runEventLoopTurns()
{
    for (int i = 0; i < 10; ++i)
        ::Test::runEventLoopTurn();
}

qsizetype printedPages(MirelView& view, const QPageRanges& picked = {}, int sheetHeight = 500)
{
    QPrinter printer;
    if (!picked.isEmpty()) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(picked);
    }
    printer.setOutputFileName(::Test::homePath(u"out.pdf"_s));
    printer.setResolution(72);
    printer.setPageLayout(
        { QPageSize(QSize(1000, sheetHeight), {}, QPageSize::ExactMatch), QPageLayout::Portrait, {} });
    view.print(printer);
    return ::Test::readFile(u"out.pdf"_s).count("/Type /Page\n");
}

// A printer of one sheet of 1000 by 500 that keeps where each rectangle of a colour was filled on it.
class FillRecordingPrinter : public QPrinter {
public:
    FillRecordingPrinter()
    {
        setOutputFileName(::Test::homePath(u"out.pdf"_s));
        setResolution(72);
        setPageLayout({ QPageSize(QSize(1000, 500), {}, QPageSize::ExactMatch), QPageLayout::Portrait, {} });
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    std::optional<QRect> fillOf(QColor colour) const
    {
        for (const auto& [filled, rect] : m_engine.fills) {
            if (filled == colour)
                return rect;
        }
        return std::nullopt;
    }

private:
    struct Engine : QPaintEngine {
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF* rects, int count) override
        {
            for (const QRectF& rect : std::span(rects, size_t(count)))
                fills.emplace_back(painter()->brush().color(), painter()->combinedTransform().mapRect(rect).toRect());
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (const QRect& rect : std::span(rects, size_t(count)))
                drawRects(std::array { QRectF(rect) }.data(), 1);
        }
        Type type() const override { return User; }
        std::vector<std::pair<QColor, QRect>> fills;
    };
    mutable Engine m_engine;
};

} // namespace

TEST(View, LaysOutAfterChangesAndResizes)
{
    ::Test::Page page(u"<body style='margin:0' bgcolor=#00ff00><div id=a style='height:50px;background:red'></div>"_s);
    EXPECT_EQ(page.pixel(10, 10), "#ff0000");
    EXPECT_EQ(page.pixel(799, 599), "#00ff00");

    page.element("a")->setAttribute(DOM::AttrId::Style, "height:2000px");
    EXPECT_TRUE(page.view()->isLayoutPending());
    EXPECT_TRUE(::Test::waitUntil([&] { return page.view()->contentsHeight() == 2000; }));

    page.view()->resize(400, 300);
    EXPECT_EQ(page.element("a")->renderer()->width(), 400);
    EXPECT_EQ(page.view()->frameWidth(), 400);
    EXPECT_EQ(page.view()->contentsWidth(), 400);
}

namespace {

// What the window shows, as its backing store holds it.
QString shownPixel(MirelView& view, QPoint point)
{
    const QPoint inWindow = view.viewport()->mapTo(view.window(), point);
    return view.screen()->grabWindow(view.window()->winId()).toImage().pixelColor(inWindow).name();
}

} // namespace

// A paint that comes between a change and its layout, as one does after each run of a timer of 0 ms, keeps the picture
// of the last layout: the new boxes are not placed yet, nor their widgets shown.
TEST(View, KeepsThePictureUntilAChangeIsLaidOut)
{
    ::Test::Page page(u"<body style='margin:0' bgcolor=#00ff00><div id=a style='height:50px;background:red'></div>"_s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.view()->window()));
    page.view()->viewport()->repaint();
    ASSERT_EQ(shownPixel(*page.view(), { 10, 10 }), "#ff0000");

    const DOM::Ref replacement = page.document()->createElement("div");
    replacement->setAttribute(DOM::AttrId::Style, "height:50px;background:blue");
    DOM::ElementImpl* old = page.element("a");
    int exception = 0;
    old->parentNode()->replaceChild(replacement.get(), old, exception);
    ASSERT_TRUE(page.view()->isLayoutPending());
    page.view()->viewport()->repaint();
    EXPECT_EQ(shownPixel(*page.view(), { 10, 10 }), "#ff0000");

    ASSERT_TRUE(::Test::waitUntil([&] { return !page.view()->isLayoutPending(); }));
    page.view()->viewport()->repaint();
    EXPECT_EQ(shownPixel(*page.view(), { 10, 10 }), "#0000ff");
    EXPECT_EQ(shownPixel(*page.view(), { 10, 60 }), "#00ff00");
}

TEST(View, ShowsTheVerticalBarWhileThePageArrives)
{
    ::Test::Page page;
    useWideBar(*page.view());
    page.part()->begin();
    page.part()->write(u"<body style='margin:0'><div id=a>x</div>"_s);
    EXPECT_EQ(page.box("a").width(), 780);
    page.part()->end();
    runEventLoopTurns();
    EXPECT_EQ(page.box("a").width(), 800);

    page.load(u"<body style='margin:0'><div id=a style='height:900px'></div>"_s);
    runEventLoopTurns();
    EXPECT_EQ(page.box("a").width(), 780);
    EXPECT_EQ(page.view()->horizontalScrollBar()->maximum(), 0);
}

TEST(View, SettlesWhenTheBarMakesItselfUnnecessary)
{
    ::Test::Page page;
    useWideBar(*page.view());
    page.load(u"<body style='margin:0'><div style='padding-top:76%'></div>"_s);
    runEventLoopTurns();
    for (int i = 0; i < 5; ++i) {
        ::Test::runEventLoopTurn();
        EXPECT_EQ(page.view()->visibleWidth(), 780);
    }

    page.view()->resize(800, 700);
    runEventLoopTurns();
    EXPECT_EQ(page.view()->visibleWidth(), 800);
}

// Contents that fit the view without bars need none, even where the vertical bar shown while the page arrived made
// room for a horizontal one as well; a pixel more on either side needs both.
TEST(View, ShowsNoBarsForAPageThatFitsWithoutThem)
{
    const struct {
        int width, height;
        bool bars;
    } cases[] = { { 800, 600, false }, { 801, 600, true }, { 800, 601, true }, { 780, 580, false } };
    for (const auto& size : cases) {
        ::Test::Page page;
        useWideBar(*page.view());
        page.view()->horizontalScrollBar()->setStyleSheet(u"QScrollBar { height: 20px }"_s);
        ASSERT_EQ(page.view()->maximumViewportSize(), QSize(800, 600));
        page.load(u"<body style='margin:0'><div style='width:%1px;height:%2px'></div>"_s.arg(
            QString::number(size.width), QString::number(size.height)));
        runEventLoopTurns();
        const QScrollBar& horizontal = *page.view()->horizontalScrollBar();
        const QScrollBar& vertical = *page.view()->verticalScrollBar();
        EXPECT_EQ(horizontal.isVisible(), size.bars) << size.width << "x" << size.height;
        EXPECT_EQ(vertical.isVisible(), size.bars) << size.width << "x" << size.height;
        EXPECT_EQ(page.view()->visibleWidth(), size.bars ? 780 : 800) << size.width << "x" << size.height;
    }
}

// A view resized across the size of its page takes both bars and gives both up again, and settles at once.
TEST(View, TakesAndDropsBothBarsAcrossTheSizeOfItsPage)
{
    ::Test::Page page;
    useWideBar(*page.view());
    page.view()->horizontalScrollBar()->setStyleSheet(u"QScrollBar { height: 20px }"_s);
    page.load(u"<body style='margin:0'><div style='width:800px;height:600px'></div>"_s);
    runEventLoopTurns();
    const mirel::RenderRoot* root = page.document()->renderRoot();
    const QSize outer = page.view()->size();
    const struct {
        int widthLess;
        bool bars;
    } steps[] = { { 1, true }, { 0, false }, { 1, true }, { 0, false } };
    for (const auto& step : steps) {
        const int layouts = root->layoutCount();
        page.view()->resize(outer - QSize(step.widthLess, 0));
        runEventLoopTurns();
        EXPECT_EQ(page.view()->horizontalScrollBar()->isVisible(), step.bars) << step.widthLess;
        EXPECT_EQ(page.view()->verticalScrollBar()->isVisible(), step.bars) << step.widthLess;
        EXPECT_LE(root->layoutCount(), layouts + 3) << step.widthLess;
    }
}

// A page wider than the view opens at the side where its body begins, and keeps that side in view as the view or
// the page changes width; a view that the reader has moved away from that side stays where it was put.
TEST(View, ShowsTheStartOfAWideRightToLeftPage)
{
    const QString wide = u"<div id=a style='width:2000px;height:10px'></div>"_s;
    const struct {
        QString markup;
        bool fromRight;
    } cases[] = {
        { u"<html dir=rtl><body>"_s + wide, true },
        { u"<body dir=rtl>"_s + wide, true },
        { u"<html style=direction:rtl><body>"_s + wide, true },
        { u"<style>body { direction: rtl }</style>"_s + wide, true },
        { u"<html dir=rtl><body dir=ltr>"_s + wide, false },
        { u"<body>"_s + wide, false },
        { u"<body dir=rtl><div style=height:10px></div>"_s, false },
    };
    for (const auto& [markup, fromRight] : cases) {
        ::Test::Page page(markup);
        runEventLoopTurns();
        MirelView& view = *page.view();
        const std::string what = markup.toStdString();
        const auto rightEdge = [&] { return view.contentsWidth() - view.visibleWidth(); };
        EXPECT_EQ(view.contentsX(), fromRight ? rightEdge() : 0) << what;
        view.resize(500, 400);
        runEventLoopTurns();
        EXPECT_EQ(view.contentsX(), fromRight ? rightEdge() : 0) << what;
        if (!fromRight)
            continue;
        page.element("a")->setAttribute(DOM::AttrId::Style, "width:2400px;height:10px");
        EXPECT_TRUE(::Test::waitUntil([&] { return view.contentsWidth() > 2400; })) << what;
        EXPECT_EQ(view.contentsX(), rightEdge()) << what;
        view.setContentsPos(100, 0);
        view.resize(700, 400);
        runEventLoopTurns();
        EXPECT_EQ(view.contentsX(), 100) << what;
    }

    // A sheet that comes late may turn the page around: a view at the side where it began goes to where it begins now.
    ::Test::Page page(u"<body id=b>"_s + wide);
    MirelView& view = *page.view();
    for (const auto& step : { std::pair { "direction:rtl", 1216 }, { "direction:ltr", 0 }, { "", 0 } }) {
        page.element("b")->setAttribute(DOM::AttrId::Style, step.first);
        EXPECT_TRUE(::Test::waitUntil([&] { return view.contentsX() == step.second; })) << step.first;
    }
    view.setContentsPos(100, 0);
    page.element("b")->setAttribute(DOM::AttrId::Style, "direction:rtl");
    runEventLoopTurns();
    EXPECT_EQ(view.contentsX(), 100);
}

// The next page starts without the old page's horizontal bar, so that its first paint already has the size that
// the viewport keeps, and neither the viewport nor the bars are painted once more as they were.
TEST(View, PaintsTheNextPageOnlyAtTheSizeThatItKeeps)
{
    ::Test::Page page;
    useWideBar(*page.view());
    page.view()->horizontalScrollBar()->setStyleSheet(u"QScrollBar { height: 20px }"_s);
    page.load(u"<body style='margin:0'><div style='width:2000px;height:2000px'></div>"_s);
    runEventLoopTurns();
    ASSERT_TRUE(page.view()->horizontalScrollBar()->isVisible());

    struct PaintSizes : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                sizes.push_back(static_cast<QWidget*>(watched)->size());
            return false;
        }
        std::vector<QSize> sizes;
    } viewport, bar;
    page.view()->viewport()->installEventFilter(&viewport);
    page.view()->verticalScrollBar()->installEventFilter(&bar);
    page.part()->begin();
    EXPECT_FALSE(page.view()->horizontalScrollBar()->isVisible());
    page.part()->write(u"<body style='margin:0'><div style='height:2000px'></div>"_s);
    page.part()->end();
    runEventLoopTurns();

    EXPECT_EQ(viewport.sizes, std::vector(1, QSize(780, 600)));
    EXPECT_EQ(bar.sizes, std::vector(1, QSize(20, 600)));
}

TEST(View, WorksWithoutAPartAndTakesItsPartAlong)
{
    MirelView lonely(nullptr);
    lonely.layout();
    EXPECT_EQ(lonely.viewport()->grab().toImage().pixelColor(1, 1), lonely.palette().color(QPalette::Base));
    EXPECT_FALSE(lonely.gotoNextLink());

    ::Test::Page page(u"<p>text"_s);
    delete page.view();
    ::Test::runEventLoopTurn();
    EXPECT_FALSE(page.part());
}

TEST(View, PaintsScaledFromAGivenRow)
{
    ::Test::Page page(u"<body style='margin:0'><div id=a style='border-top:400px solid red'></div>"
                      "<div style='border-top:400px solid blue'></div>"_s);
    const struct {
        int row;
        const char* colour;
        bool more;
    } cases[] = { { 0, "#ff0000", true }, { 400, "#0000ff", false } };
    for (const auto& [row, colour, expectedMore] : cases) {
        QImage image(220, 120, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        bool more = !expectedMore;
        page.part()->paint(&painter, { 10, 10, 200, 100 }, row, &more);
        EXPECT_EQ(image.pixelColor(205, 105).name(), colour);
        EXPECT_EQ(image.pixelColor(205, 115).name(), "#000000");
        EXPECT_EQ(more, expectedMore);
    }
    EXPECT_EQ(page.box("a"), QRect(0, 0, 800, 400));
}

TEST(View, PrintsOverlappingPagesAndRestoresTheScreen)
{
    const struct {
        int width, height, pages;
    } cases[] = { { 10, 10, 1 }, { 10, 970, 2 }, { 10, 980, 3 }, { 2000, 1940, 2 }, { 2000, 1960, 3 } };
    ::Test::Page page;
    for (const auto& [width, height, pages] : cases) {
        page.load(u"<body style='margin:0'><div id=a style='width:%1px;height:%2px'>x</div>"_s.arg(width).arg(height));
        const QFont font = page.element("a")->style()->font();
        EXPECT_EQ(printedPages(*page.view()), pages) << width << " x " << height;
        EXPECT_EQ(page.element("a")->style()->font(), font);
        EXPECT_FALSE(page.document()->renderRoot()->printingMode());
    }
}

// Sheets of 500 rows that repeat 30 begin at rows 0, 470, 940, 1410 and 1880 of this page.
TEST(View, PrintsOnlyThePagesPickedInThePrintersDialog)
{
    const struct {
        std::vector<std::pair<int, int>> picked;
        qsizetype pages;
        std::optional<int> redTop, blueTop; // On the first sheet printed.
    } cases[] = {
        { {}, 5, 0, std::nullopt },
        { { { 2, 3 } }, 2, std::nullopt, 130 },
        { { { 2, 2 }, { 4, 4 } }, 2, std::nullopt, 130 },
        { { { 4, 9 } }, 2, std::nullopt, std::nullopt },
        // Past the end: a single empty sheet, as a printer always opens its first.
        { { { 6, 8 } }, 1, std::nullopt, std::nullopt },
    };
    ::Test::Page page(u"<body style='margin:0'><div style='height:600px'><span style='background:#f00'>x</span></div>"
                      "<div style='height:1700px'><span style='background:#00f'>x</span></div>"_s);
    const auto topOf
        = [](const std::optional<QRect>& fill) { return fill ? std::optional(fill->top()) : std::nullopt; };
    for (const auto& test : cases) {
        QPageRanges picked;
        for (const auto& [from, to] : test.picked)
            picked.addRange(from, to);
        EXPECT_EQ(printedPages(*page.view(), picked), test.pages) << picked.toString().toStdString();
        // This printer takes no second sheet: what it keeps is the first sheet printed.
        FillRecordingPrinter printer;
        if (!picked.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(picked);
        }
        page.view()->print(printer);
        EXPECT_EQ(topOf(printer.fillOf(QColor(255, 0, 0))), test.redTop) << picked.toString().toStdString();
        EXPECT_EQ(topOf(printer.fillOf(QColor(0, 0, 255))), test.blueTop) << picked.toString().toStdString();
    }
}

// A sheet repeats at most half of itself from the one before.
TEST(View, PrintsOnSheetsLowerThanTheOverlap)
{
    const struct {
        int sheetHeight, pages;
    } cases[] = { { 1, 400 }, { 20, 39 }, { 30, 26 }, { 40, 19 }, { 60, 13 }, { 61, 12 } };
    ::Test::Page page(u"<body style='margin:0'><div style='height:400px'></div>"_s);
    for (const auto& [sheetHeight, pages] : cases)
        EXPECT_EQ(printedPages(*page.view(), {}, sheetHeight), pages) << sheetHeight;
}

TEST(View, PrintsAtThePapersWidthButKeepsHeightsThatReferToTheView)
{
    ::Test::Page page;
    for (const char* content : { "<div style='padding-top:100%'></div>", "<img style='width:9px; height:200%'>",
             "<div style='position:absolute; top:0; height:200%'></div>" }) {
        page.load(u"<body style='margin:0'>"_s + QLatin1StringView(content));
        EXPECT_EQ(printedPages(*page.view()), 3) << content;
    }
}

// A right-to-left page or block sets what is wider than the paper against its right edge; it is scaled to fit whole,
// as a left-to-right one is.
TEST(View, PrintsWhatRunsPastTheLeftEdgeOfRightToLeftContent)
{
    const char* wide[] = {
        "<table width=2000><tr><td>%1</td><td>%2</td></tr></table>",
        "<pre>%1 %3 %2</pre>",
        "<p style='white-space:nowrap'>%1 %3 %2</p>",
        "<div style='width:2000px'>%1 %3 %2</div>",
        "<div style='float:right; width:2000px'>%1 %3 %2</div>",
    };
    const char* directions[] = { "<html dir=rtl><body>", "<body dir=rtl>", "<body style='direction:rtl'>",
        "<style>html { direction: rtl }</style><body>", "<body>", "<body><div dir=rtl>" };
    const QColor first(0xff, 0, 0);
    const QColor last(0, 0, 0xff);
    ::Test::Page page;
    for (const char* content : wide) {
        for (const char* direction : directions) {
            if (direction == directions[4] && content == wide[4])
                continue; // A left-to-right page prints what runs past its left edge as the screen shows it.
            page.load((QLatin1StringView(direction) + QLatin1StringView(content))
                          .arg(u"<span style='background:#f00'>FIRST</span>"_s,
                              u"<span style='background:#00f'>LAST</span>"_s, u"x"_s.repeated(300)));
            FillRecordingPrinter printer;
            page.view()->print(printer);
            for (const QColor& colour : { first, last }) {
                const std::optional<QRect> fill = printer.fillOf(colour);
                EXPECT_TRUE(fill && fill->left() >= 0 && fill->right() < 1000)
                    << direction << content << " " << colour.name().toStdString() << " " << (fill ? fill->left() : -1);
            }
        }
    }

    // A block moved left by a negative margin or an offset leaves its left part empty: the page is not shrunk for it.
    const char* shifted[] = { "<p>%1</p>", "<p style='position:relative; left:-300px'>%1</p>",
        "<div style='margin-left:-300px'>%1</div>", "<div style='margin-left:-300px'><p>%1</p></div>" };
    std::optional<QRect> unshifted;
    for (const char* content : shifted) {
        page.load(
            (u"<body dir=rtl>"_s + QLatin1StringView(content)).arg(u"<span style='background:#f00'>FIRST</span>"_s));
        FillRecordingPrinter printer;
        page.view()->print(printer);
        const std::optional<QRect> fill = printer.fillOf(first);
        if (!unshifted)
            unshifted = fill;
        EXPECT_TRUE(fill && fill->size() == unshifted->size() && fill->left() >= 0) << content;
    }
}

TEST(View, PrintsWithTheSheetsForPrintAndShowsWithThoseForTheScreen)
{
    ::Test::writeFile(u"tall.css"_s, "#a { height: 2000px }");
    const char* pages[] = {
        "<style media=print>#a { height: 2000px }</style><style media=screen>#a { height: 100px }</style>",
        "<link rel=stylesheet media=print href=tall.css><style media=screen>#a { height: 100px }</style>",
    };
    for (const char* sheets : pages) {
        ::Test::Page page(QLatin1StringView(sheets) + u"<body style='margin:0'><div id=a></div>"_s);
        EXPECT_EQ(page.box("a").height(), 100) << sheets;
        EXPECT_EQ(printedPages(*page.view()), 5) << sheets;
        EXPECT_EQ(page.box("a").height(), 100) << sheets;
    }
}

TEST(View, PrintingLeavesFramesAndThePositionAlone)
{
    ::Test::writeFile(u"f.html"_s, "text");
    ::Test::Page page(u"<iframe id=f name=f src=f.html width=50%></iframe><div style='height:2000px'></div>"_s);
    const QPointer frame = page.part()->findFrame(u"f"_s);
    page.view()->setContentsPos(0, 10);
    runEventLoopTurns();
    const QImage before = page.picture();
    EXPECT_GT(printedPages(*page.view()), 1);
    runEventLoopTurns();
    EXPECT_TRUE(frame && frame->isComplete());
    EXPECT_EQ(page.picture(), before);
}

// Sheets for print commonly hide the forms; the field that the user was typing into gets the keys back afterwards,
// with what was selected in it.
TEST(View, PrintingLeavesTheKeyboardInTheFieldBeingTyped)
{
    for (const char* sheet : { "", "<style media=print>input, textarea { display: none }</style>" }) {
        for (const char* field : { "<input id=f>", "<textarea id=f></textarea>" }) {
            for (const bool selecting : { false, true }) {
                ::Test::Page page(QLatin1StringView(sheet) + QLatin1StringView(field));
                page.view()->show();
                page.view()->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
                page.part()->setActiveNode(DOM::Node(page.element("f")));
                QTest::keyClicks(QApplication::focusWidget(), u"ab"_s);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
                if (selecting)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ShiftModifier);

                EXPECT_EQ(printedPages(*page.view()), 1);
                runEventLoopTurns();
                QTest::keyClicks(QApplication::focusWidget(), u"c"_s);
                DOM::ElementImpl* element = page.element("f");
                const DOM::DOMString value = element->id() == DOM::TagId::Input
                    ? static_cast<DOM::HTMLInputElementImpl*>(element)->value()
                    : static_cast<DOM::HTMLTextAreaElementImpl*>(element)->value();
                EXPECT_EQ(value.string(), selecting ? "cb" : "acb") << sheet << field;
            }
        }
    }
}

TEST(View, PrintingLeavesTheKeyboardInTheFieldOfAFrame)
{
    ::Test::writeFile(u"f.html"_s, "<input id=i>");
    const char* pages[] = {
        "<iframe name=f src=f.html></iframe>",
        "<style media=print>iframe { display: none }</style><iframe name=f src=f.html></iframe>",
        ("<style media=print>frame { display: none }</style>"
         "<frameset cols='50%,*'><frame name=f src=f.html><frame src=f.html></frameset>"),
    };
    for (const char* html : pages) {
        ::Test::Page page { QString::fromLatin1(html) };
        page.view()->show();
        page.view()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.view()));
        const QPointer frame = qobject_cast<MirelPart*>(page.part()->findFrame(u"f"_s));
        ASSERT_TRUE(frame) << html;
        frame->setActiveNode(DOM::Node(frame->xmlDocImpl()->getElementById(u"i"_s)));
        QTest::keyClicks(QApplication::focusWidget(), u"ab"_s);

        printedPages(*page.view());
        runEventLoopTurns();
        ASSERT_TRUE(frame) << html;
        QTest::keyClicks(QApplication::focusWidget(), u"c"_s);
        const auto* field = static_cast<DOM::HTMLInputElementImpl*>(frame->xmlDocImpl()->getElementById(u"i"_s));
        EXPECT_EQ(field->value().string(), "abc") << html;
    }
}

// Sheets for print may hide the frames; the pages that the user went to in them stay.
TEST(View, PrintingKeepsThePagesOfFramesThatThePrintHides)
{
    ::Test::writeFile(u"f.html"_s, "first");
    ::Test::writeFile(u"g.html"_s, "second");
    const char* pages[] = {
        "<iframe name=f src=f.html></iframe>",
        "<style media=print>iframe { display: none }</style><iframe name=f src=f.html></iframe>",
        "<style media=print>div { display: none }</style><div><iframe name=f src=f.html></iframe></div>",
        ("<style media=print>frameset { display: none }</style>"
         "<frameset cols='50%,*'><frame name=f src=f.html><frame src=f.html></frameset>"),
        ("<style media=print>frame { display: none }</style>"
         "<frameset cols='50%,*'><frame name=f src=f.html><frame src=f.html></frameset>"),
        "<style media=print>object { display: none }</style><body><object data=f.html type=text/html></object>",
        "<style media=print>object { display: none }</style><body><object data=f.html></object>",
        "<style media=print>div { display: none }</style><body><div><object data=f.html type=text/html></object>",
        "<style media=print>embed { display: none }</style><body><embed src=f.html type=text/html>",
    };
    for (const char* html : pages) {
        ::Test::Page page { QString::fromLatin1(html) };
        // An object's page has no name: it is the only one.
        const auto shown = [&] {
            Segmal::ReadOnlyPart* named = page.part()->findFrame(u"f"_s);
            const QList children = page.part()->findChildren<MirelPart*>();
            return named ? qobject_cast<MirelPart*>(named) : children.size() == 1 ? children.first() : nullptr;
        };
        ASSERT_TRUE(::Test::waitUntil([&] { return shown() && shown()->isComplete(); })) << html;
        const QPointer frame = shown();
        frame->openURL(VURL(::Test::homePath(u"g.html"_s)));
        ASSERT_TRUE(::Test::waitUntil([&] { return frame->isComplete() && frame->url().fileName() == "g.html"; }));
        runEventLoopTurns();
        const QImage before = page.picture();

        printedPages(*page.view());
        runEventLoopTurns();
        page.waitUntilSettled();
        EXPECT_EQ(shown(), frame.data()) << html;
        EXPECT_TRUE(frame && frame->xmlDocImpl()->toHTML().contains(u"second"_s)) << html;
        EXPECT_EQ(page.picture(), before) << html;
    }
}

// A frame that the sheets for print hide before its page has begun to arrive keeps waiting for that page.
TEST(View, PrintingKeepsTheLoadsOfFramesThatThePrintHides)
{
    for (const char* html : { "<style media=print>iframe { display: none }</style><body><iframe src=/slow></iframe>",
             "<style media=print>object { display: none }</style><body><object data=/slow></object>" }) {
        ::Test::HttpServer server;
        server.serve("/", html);
        server.hold("/slow");
        ::Test::Page page;
        page.part()->openURL(server.url());
        ASSERT_TRUE(::Test::waitUntil([&] { return !server.held().isEmpty(); })) << html;

        printedPages(*page.view());
        runEventLoopTurns();
        qsizetype answered = 0;
        ASSERT_TRUE(::Test::waitUntil([&] {
            for (; answered < server.held().size(); ++answered)
                server.held()[answered].reply("<p>arrived</p>");
            return page.part()->isComplete();
        })) << html;
        EXPECT_EQ(server.requestsFor("/slow").size(), 1) << html;
        const QList children = page.part()->findChildren<MirelPart*>();
        ASSERT_EQ(children.size(), 1) << html;
        EXPECT_TRUE(children.first()->xmlDocImpl()->toHTML().contains(u"arrived"_s)) << html;
    }
}

TEST(View, MayGoWhileItAsksForAPrinter)
{
    ::Test::Page page(u"text"_s);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(page.view()->findChild<QPrintDialog*>());
        delete page.view();
    });
    page.view()->print();
    EXPECT_TRUE(::Test::waitUntil([&] { return !page.part(); }));
}

// Painted over a colour of its own, so that a part of the viewport that nothing paints shows.
TEST(View, PaintsAllOfTheViewportWhateverThePageLeavesUnpainted)
{
    const struct {
        const char* html;
        QPoint point;
        const char* colour;
    } cases[] = {
        { "<body style='margin:0'><p>text", { 400, 300 }, "#ffffff" },
        { "<body bgcolor=#00ff00>", { 400, 300 }, "#00ff00" },
        { "<html style='background:#0000ff'><body bgcolor=#00ff00>", { 400, 300 }, "#0000ff" },
        { "<html style='visibility:hidden'><body bgcolor=#00ff00>", { 400, 300 }, "#ffffff" },
        { "<html style='display:none'><body bgcolor=#00ff00>", { 400, 300 }, "#ffffff" },
        { "<html style='position:relative;left:100px;top:100px'><body bgcolor=#00ff00>", { 50, 50 }, "#ffffff" },
        { "<html style='position:relative;left:100px;top:100px'><body bgcolor=#00ff00>", { 400, 300 }, "#00ff00" },
        { "<html style='margin:-50px 0 0 -50px'><body bgcolor=#00ff00>", { 400, 300 }, "#00ff00" },
    };
    for (const auto& entry : cases) {
        ::Test::Page page(QString::fromUtf8(entry.html));
        page.document()->updateLayout();
        QImage picture(page.view()->viewport()->size(), QImage::Format_RGB32);
        picture.fill(QColor(0x12, 0x34, 0x56));
        page.view()->viewport()->render(&picture);
        EXPECT_EQ(picture.pixelColor(entry.point).name(), entry.colour) << entry.html;
    }
}

TEST(View, FollowsTheApplicationsPalette)
{
    ::Test::Page page(u"<body>"_s);
    const QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Base, Qt::green);
    QApplication::setPalette(changed);
    runEventLoopTurns();
    EXPECT_EQ(page.pixel(400, 300), "#00ff00");
    QApplication::setPalette(original);
}

TEST(View, SharesFormCompletionsAndKeepsThemInAPrivateFile)
{
    {
        ::Test::Page one;
        ::Test::Page two;
        for (int i = 0; i <= 10; ++i)
            (i % 2 ? one : two).view()->addFormCompletionItem(u"q"_s, QString::number(i));
        for (const QString& value : { u"5"_s, u"a,b"_s, u"a\nb=c"_s, u"a\0b"_s })
            one.view()->addFormCompletionItem(u"q"_s, value);
        for (const QString& name : { u"q=x"_s, u"q\0x"_s })
            one.view()->addFormCompletionItem(name, u"y"_s);
    }
    const QString path = locateLocal("data", u"mirel/formcompletions"_s);
    EXPECT_EQ(::Test::readFile(path), "[<default>]\nq=10,9,8,7,6,5,4,3,2,1\n");
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(::Test::Page().view()->formCompletionItems(u"q"_s).join(u' '), "10 9 8 7 6 5 4 3 2 1");
}

// Two browsers of one user, each with the file as it was when it started, save one after the other.
TEST(View, FormCompletionsKeepWhatAnotherBrowserSaved)
{
    const QString path = ::Test::writeFile(u"completions"_s, "[<default>]\nq=old\n");
    {
        mirel::FormCompletions one(path);
        mirel::FormCompletions other(path);
        one.add(u"q"_s, u"one"_s, 10);
        other.add(u"q"_s, u"other"_s, 10);
        other.add(u"r"_s, u"other"_s, 10);
    }
    const mirel::FormCompletions saved(path);
    EXPECT_EQ(saved.items(u"q"_s).join(u' '), "one other old");
    EXPECT_EQ(saved.items(u"r"_s).join(u' '), "other");
}

// What is saved at exit is each field's list as it was offered last, with what another browser saved meanwhile.
TEST(View, FormCompletionsSaveTheListsAsTheyWereOffered)
{
    struct Addition {
        const char* name;
        const char* value;
        int maxItems;
    };
    const struct {
        QByteArray read;
        std::vector<Addition> additions;
        QByteArray theirs; // Saved by another browser meanwhile, when not empty.
        QByteArray saved;
    } cases[] = {
        { "q=a,b", { { "q", "c", 0 } }, "", "q=\n" },
        { "q=a,b", { { "q", "c", 3 }, { "q", "d", -1 } }, "", "q=\n" },
        { "q=a,b,c,d", { { "q", "d", 3 } }, "", "q=a,b,c\n" },
        { "q=a,b", { { "q", "b", 3 } }, "", "q=a,b\n" },
        { "", { { "q", "a", 2 }, { "q", "b", 2 }, { "q", "c", 2 }, { "q", "a", 2 } }, "", "q=a,c\n" },
        { "q=f,e", { { "q", "g", 1 }, { "q", "f", 1 }, { "q", "e", 1 } }, "", "q=e\n" },
        { "", { { "q", "a", 3 }, { "q", "b", 3 }, { "q", "c", 1 }, { "q", "d", 3 } }, "", "q=d,c\n" },
        { "q=a", { { "q", "b,c", 3 }, { "r", "b", 3 } }, "", "q=a\nr=b\n" },
        { "q=old", { { "q", "c", 2 } }, "q=theirs,old", "q=c,theirs\n" },
        { "q=old", { { "q", "old", 3 } }, "q=theirs,old", "q=old,theirs\n" },
        { "q=c", { { "q", "c", 2 } }, "q=c,f,e", "q=c,f\n" },
        { "q=old\nr=x", { { "q", "c", 0 } }, "q=theirs\nr=y", "q=\nr=y\n" },
    };
    for (const auto& test : cases) {
        const QString path = ::Test::writeFile(u"completions"_s, "[<default>]\n" + test.read + '\n');
        {
            mirel::FormCompletions mine(path);
            for (const Addition& addition : test.additions)
                mine.add(QString::fromLatin1(addition.name), QString::fromLatin1(addition.value), addition.maxItems);
            if (!test.theirs.isEmpty())
                ::Test::writeFile(u"completions"_s, "[<default>]\n" + test.theirs + '\n');
        }
        EXPECT_EQ(::Test::readFile(path), "[<default>]\n" + test.saved) << test.read.constData();
    }
}

// A field that is given a new value at every submission holds no more of them for the save than it offers.
TEST(View, FormCompletionsHoldOnlyTheNewestValuesForTheSave)
{
    const QString path = ::Test::writeFile(u"completions"_s, "[<default>]\nq=old\n");
    mirel::FormCompletions mine(path);
    for (int i = 0; i < 1000; ++i)
        mine.add(u"q"_s, QString::number(i), 3);
    EXPECT_LE(mine.heldCount(), 4u);
}

// A browser that quits while another saves its completions waits for it, and keeps them.
TEST(View, FormCompletionsWaitForAnotherBrowserThatIsSaving)
{
    const QString path = ::Test::writeFile(u"completions"_s, "[<default>]\nq=old\n");
    auto mine = std::make_unique<mirel::FormCompletions>(path);
    mine->add(u"q"_s, u"mine"_s, 10);
    std::optional<VFolderLock> otherSaving(std::in_place, path, std::chrono::milliseconds(0));
    ASSERT_TRUE(otherSaving->isHeld());
    std::thread quitting([&] { mine.reset(); });
    QThread::msleep(50); // Gives the store the time to reach the file, which it must not before the other is done.
    ::Test::writeFile(u"completions"_s, "[<default>]\nq=theirs,old\n");
    otherSaving.reset();
    quitting.join();
    EXPECT_EQ(mirel::FormCompletions(path).items(u"q"_s).join(u' '), "mine theirs old");
}

// A tall bar is drawn in pieces, and looks as the application's style draws it at once, however much of it is painted.
TEST(View, DrawsATallBarAsTheStyleDoes)
{
    class Blank : public mirel::ScrollView {
        void drawContents(QPainter* painter, int x, int y, int width, int height) override
        {
            painter->fillRect(x, y, width, height, Qt::white);
        }
    } view;
    view.resize(300, 700);
    view.resizeContents(3000, 50000);
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    QStyle* const banded = bar->style();
    const auto drawnAsTheStyleDoes = [&] {
        runEventLoopTurns();
        const QImage window = view.screen()->grabWindow(view.winId()).toImage();
        const QImage shown = window.copy(QRect(bar->mapTo(&view, QPoint()), bar->size()));
        bar->setStyle(QApplication::style());
        const QImage atOnce = bar->grab().toImage();
        bar->setStyle(banded);
        return shown.convertToFormat(QImage::Format_RGB32) == atOnce.convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_GT(bar->height(), 600);
    ASSERT_NE(bar->style(), QApplication::style());
    EXPECT_TRUE(drawnAsTheStyleDoes());

    view.setContentsPos(0, 20000);
    EXPECT_TRUE(drawnAsTheStyleDoes());
    // Parts that begin and end inside pieces, and a region of two.
    bar->update(QRect(0, 90, bar->width(), 10));
    EXPECT_TRUE(drawnAsTheStyleDoes());
    bar->update(QRegion(0, 10, bar->width(), 30) + QRegion(0, 180, bar->width(), 200));
    EXPECT_TRUE(drawnAsTheStyleDoes());
    // A longer bar, a handle at the end, and the whole view painted again.
    view.resize(300, 740);
    view.setContentsPos(0, 50000);
    EXPECT_TRUE(drawnAsTheStyleDoes());
    view.update();
    EXPECT_TRUE(drawnAsTheStyleDoes());
    // A style sheet that gives the style less than the bar, which it draws beyond.
    bar->setStyleSheet(u"QScrollBar { margin: 7px 0 5px 0; width: 20px }"_s);
    EXPECT_TRUE(drawnAsTheStyleDoes());
    bar->setStyleSheet({});

    // The bar follows the application's style, and draws at once in any other.
    QApplication::setStyle(u"windows"_s);
    EXPECT_EQ(bar->style(), QApplication::style());
    QApplication::setStyle(u"fusion"_s);
    EXPECT_NE(bar->style(), QApplication::style());
    EXPECT_TRUE(drawnAsTheStyleDoes());
}

// A bar repaints what moving its handle changes: on the screen it looks as a fresh paint of it does.
TEST(View, BarsShowTheirHandlesAsAFreshPaintWould)
{
    class Blank : public mirel::ScrollView {
        void drawContents(QPainter* painter, int x, int y, int width, int height) override
        {
            painter->fillRect(x, y, width, height, Qt::white);
        }
    } view;
    view.resize(300, 200);
    view.resizeContents(3000, 5000);
    view.show();
    const auto upToDate = [&](QScrollBar* bar) {
        runEventLoopTurns();
        const QImage window = view.screen()->grabWindow(view.winId()).toImage();
        const QImage shown = window.copy(QRect(bar->mapTo(&view, QPoint()), bar->size()));
        return shown.convertToFormat(QImage::Format_RGB32)
            == bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_TRUE(view.verticalScrollBar()->isVisible() && view.horizontalScrollBar()->isVisible());
    ASSERT_TRUE(upToDate(view.verticalScrollBar()));

    const int positions[] = { 1, 20, 40, 2000, 2020, 4999, 4000, 0, 3000, 3001, 60, 4000 };
    for (const int position : positions) {
        view.setContentsPos(position / 2, position);
        EXPECT_TRUE(upToDate(view.verticalScrollBar())) << position;
        EXPECT_TRUE(upToDate(view.horizontalScrollBar())) << position;
    }
    view.resizeContents(3000, 20000);
    EXPECT_TRUE(upToDate(view.verticalScrollBar()));
    view.scrollBy(0, 30);
    EXPECT_TRUE(upToDate(view.verticalScrollBar()));

    // A handle dragged without tracking is drawn where it was dragged, away from the value.
    QScrollBar* bar = view.verticalScrollBar();
    bar->setTracking(false);
    bar->setSliderPosition(9000);
    EXPECT_TRUE(upToDate(bar));
    bar->setValue(1020);
    EXPECT_TRUE(upToDate(bar));
    bar->setTracking(true);

    // A style sheet may paint a page from end to end.
    bar->setStyleSheet(u"QScrollBar { background: white; width: 16px } QScrollBar::add-page { background: "
                       "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 red, stop:1 blue) }"_s);
    for (const int position : { 1000, 1100, 1200 }) {
        view.setContentsPos(0, position);
        EXPECT_TRUE(upToDate(bar)) << position;
    }
}

TEST(DomTreeView, FollowsTheActivatedNodeAndActivatesClickedRows)
{
    ::Test::Page page(u"<body style='margin:0'><div id=a>one</div><div id=b>two</div>"_s);
    DOMTreeView tree(nullptr, page.part());
    page.click({ 5, 15 });
    QTreeWidgetItem* text = tree.currentItem();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(0) + u' ' + text->text(1), "#text two");

    emit tree.itemClicked(text->parent()->parent()->child(0), 0);
    EXPECT_EQ(page.part()->activeNode().handle(), page.element("a"));

    page.load(u"<body style='margin:0'>new"_s);
    page.click({ 5, 5 });
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.currentItem()->text(1), "new");
}

// Qt lays out a row's whole text each time it paints it: a page's text of megabytes would hold the list for seconds.
TEST(DomTreeView, ShowsTheBeginningOfLongTexts)
{
    const QString lines = u"line\n"_s.repeated(200000);
    const QString line = u"word "_s.repeated(200000);
    ::Test::Page page(u"<p id=short>short</p><pre>"_s + lines + u"</pre><p>"_s + line + u"</p>"_s);
    DOMTreeView tree(nullptr, page.part());
    tree.showTree(DOM::Node(page.element("short")));
    const QTreeWidgetItem* paragraph = tree.currentItem();
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->text(0), "P");
    EXPECT_EQ(paragraph->child(0)->text(1), "short");

    const QTreeWidgetItem* body = paragraph->parent();
    ASSERT_EQ(body->childCount(), 3);
    for (const auto& [row, whole] :
        { std::pair { body->child(1)->child(0), lines }, { body->child(2)->child(0), line } }) {
        const QString shown = row->text(1);
        EXPECT_LE(shown.size(), VMessageBox::maxTextLength + 1);
        EXPECT_TRUE(shown.endsWith(u'\u2026'));
        EXPECT_TRUE(whole.startsWith(shown.chopped(1)));
    }
}

// A node that the page does not show has no place to scroll to; the view stays where it is.
TEST(DomTreeView, ClickedRowsOfHiddenElementsLeaveThePositionAlone)
{
    ::Test::Page page(u"<title id=title>t</title><style id=style></style><body style='margin:0'>"
                      "<div style='height:3000px'></div><p>x <b id=bold>b</b><div id=none style='display:none'>n</div>"
                      "<script id=script></script>"_s);
    DOMTreeView tree(nullptr, page.part());
    for (const char* id : { "title", "style", "none", "script", "bold" }) {
        page.view()->setContentsPos(0, 1000);
        tree.showTree(DOM::Node(page.element(id)));
        emit tree.itemClicked(tree.currentItem(), 0);
        EXPECT_EQ(page.part()->activeNode().handle(), page.element(id)) << id;
        const QRect shown(0, page.view()->contentsY(), 800, page.view()->visibleHeight());
        if (qstrcmp(id, "bold") == 0)
            EXPECT_TRUE(shown.contains(page.element("bold")->getRect()));
        else
            EXPECT_EQ(shown.top(), 1000) << id;
    }
}

// The rows stay as they were built: one may stand for an element that a script has since taken out of the page.
TEST(DomTreeView, ClickedRowsOfRemovedElementsTakeNoFocus)
{
    ::Test::Page page(u"<a id=a href=a>a</a> <a id=b href=b>b</a>"_s);
    DOMTreeView tree(nullptr, page.part());
    tree.showTree(DOM::Node(page.element("b")));
    QTreeWidgetItem* row = tree.currentItem();
    const DOM::Node removed(page.element("b"));
    removed.parentNode().removeChild(removed);

    emit tree.itemClicked(row, 0);
    EXPECT_TRUE(page.part()->activeNode().isNull());
    QTest::keyClick(page.view(), Qt::Key_Tab);
    EXPECT_EQ(page.part()->activeNode().handle(), page.element("a"));
}

// A page that loads while its view is out of sight, as a frame does in a window the reader has left, shows without
// the bar that was held while it arrived.
TEST(View, DropsTheArrivalBarOfAPageLoadedOutOfSight)
{
    ::Test::Page page;
    page.load(u"<p>short"_s);
    runEventLoopTurns();
    ASSERT_TRUE(page.view()->isVisible());
    ASSERT_FALSE(page.view()->verticalScrollBar()->isVisible());
    page.view()->hide();
    page.load(u"<p>also short"_s);
    runEventLoopTurns();
    page.view()->show();
    runEventLoopTurns();
    EXPECT_FALSE(page.view()->verticalScrollBar()->isVisible());
}

// Out of sight, a long page keeps its bar, and a frame's SCROLLING set while its page arrives decides alone.
TEST(View, KeepsTheBarsThatAPageLoadedOutOfSightAsksFor)
{
    const struct {
        int height;
        std::optional<Qt::ScrollBarPolicy> mode;
        bool bar;
    } cases[] = {
        { 2000, {}, true },
        { 20, Qt::ScrollBarAlwaysOn, true },
        { 2000, Qt::ScrollBarAlwaysOff, false },
    };
    for (const auto& sample : cases) {
        ::Test::Page page;
        useWideBar(*page.view());
        page.load(u"<p>short"_s);
        runEventLoopTurns();
        ASSERT_FALSE(page.view()->verticalScrollBar()->isVisible());
        page.view()->hide();
        page.load(u"<body style='margin:0'><div style='height:%1px'></div>"_s.arg(sample.height));
        if (sample.mode)
            page.view()->setVScrollBarMode(*sample.mode);
        runEventLoopTurns();
        page.view()->show();
        runEventLoopTurns();
        EXPECT_EQ(page.view()->verticalScrollBar()->isVisible(), sample.bar)
            << sample.height << " " << sample.mode.value_or(Qt::ScrollBarAsNeeded);
        EXPECT_EQ(page.view()->visibleWidth(), sample.bar ? 780 : 800) << sample.height;
    }
}
