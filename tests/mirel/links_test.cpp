/*
 * Checks what a part tells its surroundings about the links of a page: the status text on hover,
 * the address offered to the context menu, and the request sent to the host on a click. The
 * fixture loads one page with a single link, records the status texts, and reads requests back
 * from the host one at a time. Tests drive the part either directly or by mouse events at fixed
 * points, so those points depend on the margins and sizes in the markup. The frame tests load
 * local files and must wait until the inner frames exist and are laid out before they click.
 */
#include "dropin/gui/vmessagebox.h"
#include "mirel/dom-core/walkcounter.h"
#include "tests/support/environment.h"
#include "tests/support/host.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The order of the members matters: the host is built from the part of the page, so the page comes
// first, and the status list is declared before both so that it outlives whatever may still report
// to it.
class Links : public testing::Test {
protected:
    Links()
    {
        page.load(u"<body style='margin:0'><a href=a target=_blank>aa</a> plain"_s, u"http://u:pw@h/dir/p#f"_s);
        QObject::connect(
            page.part(), &MirelPart::setStatusBarText, &host, [this](const QString& text) { status << text; });
    }

    // As "url|frame|referrer"; empty when the host was asked for nothing.
    QString takeRequest()
    {
        ::Test::runEventLoopTurn();
        if (host.requests.isEmpty())
            return {};
        // Takes the oldest request off the list, so each call accounts for one request, and an
        // empty result means that none is left over from earlier steps.
        const auto [url, args] = host.requests.takeFirst();
        return url.url() + u'|' + args.frameName + u'|' + args.metaData().value(u"referrer"_s);
    }

    QStringList status;
    ::Test::Page page;
    ::Test::Host host { page.part() };
};

} // namespace

TEST_F(Links, AreDescribedInTheStatusBar)
{
    // The sizes lie on both sides of 1024: 1023 bytes are given as bytes, while 1536 / 1024 gives
    // "1.5 K".
    const QString small = u"file:"_s + ::Test::writeFile(u"small"_s, QByteArray(1023, 'x'));
    const QString large = u"file:"_s + ::Test::writeFile(u"large"_s, QByteArray(1536, 'x'));
    const QString link = u"file:"_s + ::Test::homePath(u"link"_s);
    // The link names its target without a directory, and the status text is expected to show that
    // name as stored: "-> small".
    QFile::link(u"small"_s, ::Test::homePath(u"link"_s));
    const struct {
        QString url, target, text;
    } cases[] = {
        { {}, {}, {} },
        { u"JavaScript:go()"_s, u"f"_s, u"JavaScript:go()"_s },
        { u"http://evil/?javascript:x"_s, {}, u"http://evil/?javascript:x"_s },
        { u"http://o/"_s, u"_self"_s, u"http://o/"_s },
        { u"http://o/"_s, u"f"_s, u"http://o/ (In other frame)"_s },
        { u"mailto:a@b?cc=c&x=y&subject=s%20t"_s, u"f"_s, u"Email to: a@b - CC: c - Subject: s t"_s },
        { small, {}, small + u" (1023 bytes)  "_s },
        { large, {}, large + u" (1.5 K)  "_s },
        { link, {}, link + u" -> small  Symbolic Link"_s },
        { u"file:/no/such"_s, {}, u"file:/no/such  "_s },
    };
    for (const auto& [url, target, text] : cases) {
        page.part()->overURL(url, target);
        // Reading the last entry needs a list that is not empty, so the first case also relies on
        // an empty address being reported, as an empty text.
        EXPECT_EQ(status.last(), text);
    }
}

TEST_F(Links, AreReportedOncePerHoverAfterAScriptsText)
{
    page.part()->setJSDefaultStatusBarText(u"default"_s);
    page.part()->setJSStatusBarText(u"script"_s);
    // Setting the two texts may itself report them; only what the moves cause is to be compared.
    status.clear();
    for (int x : { 5, 15, 45, 55, 5 })
        page.moveMouse({ x, 5 });
    // Five moves give three texts. Entering the link at 5 shows the script's text instead of the
    // address, and 15 is still the same hover. Leaving at 45 brings the default back, and 55
    // changes nothing. The second entry shows the address, as the script's text lasted for one
    // hover.
    EXPECT_EQ(status.join(u'|'), "script|default|http://u@h/dir/a (In new window)");
}

// A link's address may be megabytes long: the moves of the pointer within it take it apart only once.
TEST_F(Links, AreTakenApartOncePerHover)
{
    // The counter runs on across tests, so only differences from this value mean anything.
    const uint64_t before = DOM::WalkCounter::hoveredLinks();
    page.moveMouse({ 5, 5 });
    const uint64_t once = DOM::WalkCounter::hoveredLinks() - before;
    // Without this, a counter that never moved would satisfy the comparisons below with 0 == 0.
    EXPECT_GT(once, 0U);
    for (int x : { 6, 8, 10, 12, 15 })
        page.moveMouse({ x, 5 });
    EXPECT_EQ(DOM::WalkCounter::hoveredLinks() - before, once);
    page.moveMouse({ 55, 5 });
    page.moveMouse({ 56, 5 });
    page.moveMouse({ 5, 5 });
    // Leaving the link and moving outside it add nothing; coming back is a new hover and costs as
    // much as the first.
    EXPECT_EQ(DOM::WalkCounter::hoveredLinks() - before, 2 * once);
    // The empty entry in the middle is the pointer leaving the link, with no default text set to
    // take its place.
    EXPECT_EQ(status.join(u'|'), "http://u@h/dir/a (In new window)||http://u@h/dir/a (In new window)");
}

TEST_F(Links, GoToTheHostWithTargetAndReferrer)
{
    page.part()->setBaseTarget(u"base"_s);
    page.part()->urlSelected(u"http://o/"_s, Qt::LeftButton);
    // No target is passed, so the base target fills the frame's name.
    EXPECT_EQ(takeRequest(), "http://o/|base|http://h/dir/p");
    page.part()->urlSelected(u"http://o/"_s, Qt::LeftButton, Qt::ShiftModifier);
    page.part()->urlSelected(u"javascript:1"_s);
    // One check covers both calls above: neither the click with Shift nor the script's address may
    // leave a request with the host.
    EXPECT_EQ(takeRequest(), "");
}

TEST_F(Links, ToLocalFilesNeedConsent)
{
    page.part()->urlSelected(u"file:/etc/<b>"_s);
    EXPECT_EQ(takeRequest(), "");
    ASSERT_EQ(host.boxes.size(), 1);
    // The page chooses the address, so a tag in it must not stand unchanged in the question, where
    // it could be read as markup.
    EXPECT_FALSE(host.boxes[0].contains(u"<b>"));

    host.answer = VMessageBox::Yes;
    page.part()->urlSelected(u"file:/etc"_s);
    EXPECT_TRUE(takeRequest().startsWith(u"file:/etc|"));
}

// As a page's timers can go to a local file again and again while the question is open.
TEST_F(Links, ToLocalFilesAreRefusedUnaskedWhileTheQuestionIsOpen)
{
    MirelPart* part = page.part();
    // Both ways to reach a local file, by link and by form. Each is tried as the one that opens
    // the question, and both are tried again while it is open, so a question from one must also
    // hold off the other.
    const std::function<void()> goes[] = {
        [&] { part->urlSelected(u"file:/etc"_s); },
        [&] { part->submitForm("get", u"file:/etc"_s, "a=1", {}); },
    };
    for (const auto& go : goes) {
        int asked = 0;
        int open = 0;
        int deepest = 0;
        // Stands in for the user and runs while the box is open. It counts the questions and how
        // deeply they nest, and goes again only during the first, so a nested question would raise
        // the counts without recursing for ever.
        const VMessageBox::Responder user([&](const VMessageBox::Box&) {
            deepest = std::max(deepest, ++open);
            if (++asked == 1) {
                for (const auto& again : goes)
                    again();
            }
            --open;
            return VMessageBox::No;
        });
        go();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(deepest, 1);
        // The answer was No, and the attempts made meanwhile were refused too, so nothing may have
        // been queued for later.
        EXPECT_EQ(takeRequest(), "");
        // Once it is closed, the next link is asked about again.
        go();
        EXPECT_EQ(asked, 2);
    }
}

TEST_F(Links, ArePastedByTheMiddleButtonUnlessTheyAreScripts)
{
    const struct {
        QString clipboard, request;
    } cases[] = { { u"http://o/"_s, u"http://o/|_top|"_s }, { u"some words"_s, {} }, { u"JavaScript:1"_s, {} },
        { u" javascript:1"_s, {} }, { u"http://o/p\n"_s, u"http://o/p|_top|"_s },
        { u"  http://o/q \t"_s, u"http://o/q|_top|"_s }, { u"http://o/r\r\n/s\tt"_s, u"http://o/r/st|_top|"_s },
        { u"java\nscript:1"_s, {} } };
    for (const auto& [clipboard, request] : cases) {
        QApplication::clipboard()->setText(clipboard);
        // The point lies far from the one line of text, so the click hits no link and pastes. The
        // request goes to "_top" and carries no referrer, as the page did not supply the address.
        page.click({ 300, 300 }, Qt::MiddleButton);
        EXPECT_EQ(takeRequest(), request);
    }
    // An ordinary link afterwards has its referrer again and no frame's name: pasting leaves
    // nothing behind in the part.
    page.part()->urlSelected(u"http://o/"_s);
    EXPECT_EQ(takeRequest(), "http://o/||http://h/dir/p");
}

TEST_F(Links, AreOfferedToTheContextMenuWhichMayDestroyThePart)
{
    QString offered;
    QObject::connect(
        page.part(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu), [&](const QString& url) {
            offered = url;
            // The turn of the event loop that follows lets the part be destroyed inside the slot,
            // while its own handling of the click is still on the stack. That code must not touch
            // the part once the signal returns.
            page.part()->destroyWhenIdle();
            ::Test::runEventLoopTurn();
        });
    page.click({ 5, 5 }, Qt::RightButton);
    // From the top part the address comes as the page wrote it, not completed.
    EXPECT_EQ(offered, "a");
    EXPECT_TRUE(::Test::waitUntil([this] { return !page.part(); }));
}

// The host hears the top part alone and completes against its page, so a link in a frame, or in a frame within that,
// comes up from each level completed against the page that holds it.
TEST(LinksInFrames, AreOfferedToTheContextMenuOfThePageAround)
{
    ::Test::writeFile(u"other/f.html"_s,
        "<body style='margin:0'><div><a href=x.html>x</a></div><iframe name=i src=g/i.html frameborder=0 "
        "style='width:200px;height:100px'></iframe>");
    ::Test::writeFile(u"other/g/i.html"_s, "<body style='margin:0'><a href='y.html?q=1#r'>y</a>");
    ::Test::Page page(u"<body style='margin:0'><iframe name=f src=other/f.html frameborder=0 "
                      "style='width:300px;height:300px'></iframe>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(::Test::waitUntil([&] { return frame->findFrame(u"i"_s) != nullptr; }));
    MirelPart* inner = frame->findFrame(u"i"_s);
    // A click is aimed at a point, so both views must have finished their layout, and the inner
    // one must be visible, before the link is sure to lie there.
    ASSERT_TRUE(::Test::waitUntil([&] {
        return inner->view()->isVisible() && !inner->view()->isLayoutPending() && !frame->view()->isLayoutPending();
    }));
    QStringList offered;
    QObject::connect(page.part(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu),
        [&](const QString& url) { offered << url; });

    const QString other = VURL(page.part()->url(), u"other/"_s).url();
    const struct {
        MirelPart* part;
        QPoint point;
        // The third point lies beyond the inner frame of 200 by 100, on blank ground: the menu is
        // still asked for, with an empty address.
        QString url;
    } cases[] = { { inner, { 5, 5 }, other + u"g/y.html?q=1#r"_s }, { frame, { 5, 5 }, other + u"x.html"_s },
        { frame, { 250, 250 }, {} } };
    for (const auto& [part, point, url] : cases) {
        offered.clear();
        QTest::mouseClick(part->view()->viewport(), Qt::RightButton, {}, point);
        // Comparing the whole list also checks that the top part reports a click once, however
        // many levels it passed through.
        EXPECT_EQ(offered, QStringList { url }) << url.toStdString();
    }
}

// A frame's name and a link's address are the page's to choose, and either may hold the text that parts the two.
TEST_F(Links, KeepTheirAddressApartFromTheirFramesName)
{
    // A null "followed" means that the address is completed against the page's directory; the last
    // case is an absolute address that itself looks like a target joined to an address, and must
    // come through unchanged.
    const struct {
        QString href, target, status, followed;
    } cases[] = {
        { u"a"_s, u"_blank"_s, u"http://u@h/dir/a (In new window)"_s, {} },
        { u"b/#c"_s, u"f"_s, u"http://u@h/dir/b/#c (In other frame)"_s, {} },
        { u"a"_s, u"x/#http://evil/"_s, u"http://u@h/dir/a (In other frame)"_s, {} },
        { u"a"_s, u"%23/#%25/#_blank"_s, u"http://u@h/dir/a (In other frame)"_s, {} },
        { u"a"_s, u"a b:%25\u00e9"_s, u"http://u@h/dir/a (In other frame)"_s, {} },
        { u"a#f"_s, u"_self"_s, u"http://u@h/dir/a#f"_s, {} },
        { u"target://_blank/#http://evil/"_s, {}, u"target://_blank/#http://evil/"_s,
            u"target://_blank/#http://evil/"_s },
    };
    QString offered;
    QObject::connect(page.part(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu),
        [&](const QString& url) { offered = url; });
    const QString links[] = { u"<a href='%1'%2>aa</a>"_s,
        u"<img usemap=#m width=20 height=20><map name=m><area shape=default href='%1'%2></map>"_s };
    for (const QString& link : links)
        for (const auto& [href, target, text, followed] : cases) {
            SCOPED_TRACE(link.left(4).toStdString() + ' ' + href.toStdString() + ' ' + target.toStdString());
            // A null target leaves the attribute out altogether, which is not the same markup as
            // an empty one.
            const QString targetAttribute = target.isNull() ? QString() : u" target='"_s + target + u'\'';
            page.load(u"<body style='margin:0'>"_s + link.arg(href, targetAttribute), u"http://u:pw@h/dir/p"_s);
            // Starts outside the link, whose image is 20 by 20, so that the next move enters it
            // afresh and reports its text.
            page.moveMouse({ 30, 30 });
            page.moveMouse({ 5, 5 });
            // Gives an empty string when nothing was reported, so that the comparison fails
            // instead of reading past the list.
            EXPECT_EQ(status.value(status.size() - 1), text);
            offered.clear();
            page.click({ 5, 5 }, Qt::RightButton);
            EXPECT_EQ(offered, href);
            EXPECT_EQ(takeRequest(), "");
            page.click({ 5, 5 });
            EXPECT_EQ(takeRequest(),
                (followed.isNull() ? u"http://u:pw@h/dir/"_s + href : followed) + u'|' + target + u"|http://h/dir/p"_s);
        }
}

// A frame's own base, an image link and an area of an image map give the addresses a click there would open.
TEST(LinksInFrames, AreOfferedCompletedAgainstTheBaseOfTheirFrame)
{
    ::Test::writeFile(
        u"other/b.html"_s, "<head><base href='http://h/based/'></head><body style='margin:0'><a href=z.html>z</a>");
    ::Test::writeFile(u"other/m.html"_s,
        "<body style='margin:0'><img src=none width=40 height=40 usemap=#m border=0><map name=m><area shape=rect "
        "coords='0,0,40,40' href=area.html></map><br><a href=img.html><img src=none width=40 height=40 border=0></a>");
    ::Test::Page page(u"<body style='margin:0'><iframe name=b src=other/b.html frameborder=0 "
                      "style='width:300px;height:100px'></iframe><iframe name=m src=other/m.html frameborder=0 "
                      "style='width:300px;height:100px'></iframe>"_s);
    ASSERT_TRUE(::Test::waitUntil([&] {
        return std::ranges::all_of(std::array { u"b"_s, u"m"_s }, [&](const QString& name) {
            // Null until the frame has been made, which counts as not ready yet.
            const MirelPart* frame = page.part()->findFrame(name);
            return frame && !frame->view()->isLayoutPending();
        });
    }));
    QStringList offered;
    QObject::connect(page.part(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu),
        [&](const QString& url) { offered << url; });

    const QString other = VURL(page.part()->url(), u"other/"_s).url();
    const struct {
        QString frame;
        QPoint point;
        QString url;
    } cases[] = { { u"b"_s, { 5, 5 }, u"http://h/based/z.html"_s }, { u"m"_s, { 5, 5 }, other + u"area.html"_s },
        { u"m"_s, { 5, 50 }, other + u"img.html"_s } };
    for (const auto& [frame, point, url] : cases) {
        offered.clear();
        QTest::mouseClick(page.part()->findFrame(frame)->view()->viewport(), Qt::RightButton, {}, point);
        EXPECT_EQ(offered, QStringList { url }) << url.toStdString();
    }
}

// The page around may drop the frames while its menu is open.
TEST(LinksInFrames, MayLoseTheirFramesWhileTheMenuIsOpen)
{
    ::Test::writeFile(u"other/f.html"_s,
        "<body style='margin:0'><iframe name=i src=g/i.html frameborder=0 style='width:200px;height:100px'></iframe>");
    ::Test::writeFile(u"other/g/i.html"_s, "<body style='margin:0'><a href='y.html'>y</a>");
    ::Test::Page page(u"<body style='margin:0'><iframe name=f src=other/f.html frameborder=0 "
                      "style='width:300px;height:300px'></iframe>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(::Test::waitUntil([&] { return frame->findFrame(u"i"_s) != nullptr; }));
    // Guarded pointers turn null when the frames are deleted, which is what the last check waits
    // for.
    const QPointer<MirelPart> inner = frame->findFrame(u"i"_s);
    ASSERT_TRUE(::Test::waitUntil([&] { return inner->view()->isVisible() && !inner->view()->isLayoutPending(); }));
    const QPointer<MirelPart> outer = frame;
    // Worked out before the click, since the slot replaces the page that the address is completed
    // against.
    const QString link = VURL(page.part()->url(), u"other/g/y.html"_s).url();
    QStringList offered;
    QObject::connect(
        page.part(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu), [&](const QString& url) {
            offered << url;
            // Writing a new document drops both frames while the inner one is still handling the
            // click that led here.
            page.part()->begin();
            page.part()->write("<p>gone");
            page.part()->end();
            ::Test::runEventLoopTurn();
        });
    QTest::mouseClick(inner->view()->viewport(), Qt::RightButton, {}, { 5, 5 });
    EXPECT_EQ(offered, QStringList { link });
    EXPECT_TRUE(::Test::waitUntil([&] { return !inner && !outer; }));
}
