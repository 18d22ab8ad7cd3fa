/*
 * Checks how image renderers and background images are sized, repainted and drawn while their
 * bytes are missing, arriving, broken off or complete. With automatic loading off, a renderer and
 * the test meet at the same cached image, found by name: the test pushes bytes into it and then
 * looks at the renderer's layout flag, size or painted pixels. Appending an image lays it out at
 * once, so delivering before or after that call decides whether the renderer starts with a picture
 * or has to react to one. Paint tests read small areas as strings, one character a pixel and a
 * slash between rows.
 */
#include "dropin/gui/viconloader.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/docloader.h"
#include "mirel/loader/loader.h"
#include "mirel/rendering/renderimage.h"
#include "mirel/rendering/textmetrics.h"
#include "tests/mirel/rendering/rendertree.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace mirel;
using namespace Test;

namespace {

// Images get their bytes from the test, not from a job.
class Images : public testing::Test {
protected:
    static constexpr const char* base = "http://images.test/";

    // With loading off, a request leaves the image in the NotLoaded state until a test hands it
    // data.
    Images() { loader.setAutoloadImages(false); }
    // The cache outlives the fixture. Without the clearing, a name such as "a" would still have
    // its picture when the next test asks for it.
    ~Images() override { Cache::clear(); }

    // Asking again for a name gives the image the renderers already hold, which is why bytes
    // delivered through it reach them.
    CachedImage* image(const char* name) { return loader.requestImage(name, base); }
    // The second argument says that the data is complete; tests of partial arrival call data()
    // themselves and pass false.
    void deliver(const char* name, const QByteArray& bytes) { image(name)->data(bytes, true); }

    // The URL is set before the layout, so the size can be read straight away: that of the picture
    // if it was delivered earlier, else that of whatever stands in for it.
    RenderImage* appendImage(const char* name, const Styler& styler = {})
    {
        RenderImage* renderer = append<RenderImage>(*top, styler);
        renderer->setImageUrl(name, base, &loader);
        renderer->layout();
        return renderer;
    }

    // "rg/b#"
    static QByteArray fourColours()
    {
        // Four different colours make any shift, flip or repeat visible in a sketch: red and green
        // on top, blue and black below.
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.setPixelColor(0, 0, Qt::red);
        picture.setPixelColor(1, 0, Qt::green);
        picture.setPixelColor(0, 1, Qt::blue);
        picture.setPixelColor(1, 1, Qt::black);
        return encodeImage(picture);
    }

    static Styler sized(int width, int height)
    {
        // Captures by value, because the styler is called after the parameters of this function
        // are gone.
        return [=](RenderStyle& style) {
            style.setWidth(px(width));
            style.setHeight(px(height));
        };
    }

    // Declared before the tree, and so destroyed after it: the renderers go while the loader they
    // were given still exists.
    DocLoader loader;
    std::unique_ptr<PlainBox> top = topBox(400, 400);
};

} // namespace

TEST_F(Images, AnArrivingPictureAsksForLayoutOnlyIfItSizesTheBox)
{
    // Both renderers show the same image and have been laid out without it, so the one delivery
    // below has to treat them differently.
    RenderImage* natural = appendImage("a");
    RenderImage* fixed = appendImage("a", sized(5, 5));

    deliver("a", plainImage(30, 20, Qt::red));
    EXPECT_FALSE(natural->layouted());
    EXPECT_TRUE(fixed->layouted());
    natural->layout();
    EXPECT_EQ(natural->size(), QSize(30, 20));

    // Here the picture is complete before the renderer turns to it. The width stays 30 and only
    // the height changes, from 20 to 8, so a comparison of widths alone would miss the need for a
    // new layout.
    deliver("shorter", plainImage(30, 8, Qt::red));
    natural->setImageUrl("shorter", base, &loader);
    natural->layout();
    EXPECT_EQ(natural->size(), QSize(30, 8));
}

TEST_F(Images, ABrokenImageHasRoomForItsIcon)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    VIconLoader::self()->registerIcon(QStringLiteral("file_broken"), icon);
    // Laid out before the bytes turn out to be no picture; the renderer at the end of the test is
    // made after that, and both must come to the same size.
    RenderImage* early = appendImage("broken");
    deliver("broken", "not a picture");
    early->layout();
    // The icon of 16 pixels gets a box of 24, which is 8 more each way.
    EXPECT_EQ(early->size(), QSize(24, 24));
    EXPECT_EQ(sketch(painted({ 2, 2, 1, 1 }, *early)), "r");
    EXPECT_EQ(appendImage("broken")->size(), early->size());
}

TEST_F(Images, AlternativeTextShowsOnlyWhereItFits)
{
    // The same text is tried in two widths: 100 has room for it and 25 has not. The image is never
    // delivered, so the frame is painted in both cases and the text is the only thing that can
    // differ.
    for (const auto& [width, shown] : { std::pair(100, true), std::pair(25, false) }) {
        RenderImage* renderer = appendImage("missing", sized(width, 50));
        const QImage frameOnly = painted({ 0, 0, 100, 50 }, *renderer);
        renderer->setAlt("some words");
        EXPECT_EQ(painted({ 0, 0, 100, 50 }, *renderer) != frameOnly, shown) << width;
    }
}

// An SVG in a class reference, which no image reader here reads.
TEST_F(Images, AnImageThatCannotBeShownTakesTheSizeOfItsAlternativeText)
{
    TextMetrics::useFixedMetrics(false); // Real glyphs, which can be seen to stay on one line.
    const QString alt = QStringLiteral("Module graph for java.base");
    const std::unique_ptr<PlainBox> wide = topBox(800, 400);
    for (const char* source : { "graph.svg", "" }) {
        // Taller than the broken-image icon.
        RenderImage* renderer = append<RenderImage>(*wide, [](RenderStyle& style) {
            QFont font = style.font();
            font.setPixelSize(30);
            style.setFont(font);
        });
        renderer->setAlt(alt);
        // A source with no characters skips both the URL and the delivery, which leaves a renderer
        // that has nothing but its alternative text.
        if (*source) {
            renderer->setImageUrl(source, base, &loader);
            deliver(source, "<svg xmlns='http://www.w3.org/2000/svg'/>");
        }
        renderer->layout();
        // Taken from the renderer's own style, since the font there was changed to 30 pixels.
        const TextMetrics& metrics = renderer->style()->metrics();
        const QSize textSize(metrics.width(alt), metrics.height());
        // The box is the text's single line plus 10 each way, for the frame and the space inside
        // it.
        EXPECT_EQ(renderer->size(), textSize + QSize(10, 10)) << source;

        // All of it, on one line, within the frame, and in place of the broken-image icon.
        const QRect area(0, 0, 600, 100);
        const QImage shown = painted(area, *renderer);
        // A blank leaves the frame but no ink, so the pixels that differ between the two paintings
        // are those of the glyphs.
        renderer->setAlt(" ");
        const QImage frameOnly = painted(area, *renderer);
        // Grows to the bounding box of the differing pixels. It starts out null, so if nothing was
        // painted its width is 0 and the check against half the box fails.
        QRect text;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                if (shown.pixel(x, y) != frameOnly.pixel(x, y))
                    text |= QRect(x, y, 1, 1);
            }
        }
        // One pixel is taken off each side, so glyphs that touch the frame's outermost line count
        // as outside.
        EXPECT_TRUE(QRect(QPoint(1, 1), renderer->size() - QSize(2, 2)).contains(text)) << source;
        // More than half the width can only be the text and not a small icon, and a height within
        // one line shows that it did not wrap.
        EXPECT_GT(text.width(), renderer->width() / 2) << source;
        EXPECT_LE(text.height(), metrics.height()) << source;
    }
}

// The text wraps in a column too narrow for its line, and a table can narrow it to the longest word.
TEST_F(Images, TheAlternativeTextWrapsInANarrowColumn)
{
    TextMetrics::useFixedMetrics(false);
    const QString alt = QStringLiteral("A rather long alternative text for a picture that is not there");
    const std::unique_ptr<PlainBox> column = topBox(150, 400);
    RenderImage* renderer = append<RenderImage>(*column);
    renderer->setAlt(alt);
    renderer->layout();
    const TextMetrics& metrics = renderer->style()->metrics();
    EXPECT_EQ(renderer->width(), 150);
    // Two lines and the extra 10 are not enough, so the text must have been broken at least twice.
    EXPECT_GT(renderer->height(), 2 * metrics.height() + 10);

    // Marks the preferred widths as unknown so that they are worked out afresh after the layout.
    // The minimum then comes from the longest word, "alternative", and the maximum from the whole
    // text on one line, each with the extra 10.
    renderer->setMinMaxKnown(false);
    renderer->calcMinMaxWidth();
    EXPECT_EQ(renderer->minWidth(), metrics.width(QStringLiteral("alternative")) + 10);
    EXPECT_EQ(renderer->maxWidth(), metrics.width(alt) + 10);

    // Its margins, borders and padding fit in the column too.
    RenderImage* framed = append<RenderImage>(*column, [](RenderStyle& style) {
        style.setMarginLeft(px(10));
        style.setMarginRight(px(10));
        style.setPaddingLeft(px(8));
        style.setPaddingRight(px(8));
        style.setBorderLeftWidth(3);
        style.setBorderRightWidth(3);
        style.setBorderLeftStyle(EBorderStyle::Solid);
        style.setBorderRightStyle(EBorderStyle::Solid);
    });
    framed->setAlt(alt);
    framed->layout();
    // The margins take 20 of the column's 150, which leaves 130 for the box. Padding (16) and
    // borders (6) lie within those 130, so 108 remain for the framed text.
    EXPECT_EQ(framed->width(), 150 - 2 * 10);

    // A given height has no room for the lines: the text stays on one line, and so do the preferred widths.
    RenderImage* given = append<RenderImage>(*column, [](RenderStyle& style) { style.setHeight(px(30)); });
    given->setAlt(alt);
    given->layout();
    // Wider than the column: the text that needed several lines above now sticks out on one.
    EXPECT_EQ(given->width(), metrics.width(alt) + 10);
    EXPECT_EQ(given->height(), 30);
    given->setMinMaxKnown(false);
    given->calcMinMaxWidth();
    EXPECT_EQ(given->minWidth(), metrics.width(alt) + 10);
}

// Images are not loaded here until the test delivers them, as for a page read with images switched off.
TEST_F(Images, AnImageThatIsNotFetchedShowsItsAlternativeTextUntilItsPictureComes)
{
    const QString alt = QStringLiteral("a picture not fetched");
    RenderImage* renderer = append<RenderImage>(*top);
    renderer->setAlt(alt);
    renderer->setImageUrl("later", base, &loader);
    // Confirms that the image is neither loading nor failed, the state in which the text has to
    // stand in for it.
    ASSERT_EQ(image("later")->status(), CachedObject::NotLoaded);
    renderer->layout();
    const TextMetrics& metrics = renderer->style()->metrics();
    EXPECT_EQ(renderer->size(), QSize(metrics.width(alt), metrics.height()) + QSize(10, 10));
    const QRect area(0, 0, 400, 100);
    const QImage shown = painted(area, *renderer);
    // Painting again with a blank shows that the text itself was drawn and not just its frame. The
    // real text is put back before the picture arrives, so that the picture is what replaces it.
    renderer->setAlt(" ");
    EXPECT_NE(painted(area, *renderer), shown);
    renderer->setAlt(alt);

    deliver("later", plainImage(30, 20, Qt::red));
    EXPECT_FALSE(renderer->layouted());
    renderer->layout();
    EXPECT_EQ(renderer->size(), QSize(30, 20));
}

// The text is no picture to keep the proportions of: a width or a height given alone leaves the other one its own.
TEST_F(Images, TheAlternativeTextOfAnImageGivenOneSideKeepsItsOtherSide)
{
    const QString alt = QStringLiteral("A logo that is not there");
    // Makes a renderer with alternative text and no URL, already laid out.
    const auto missing = [&](const Styler& styler) {
        RenderImage* renderer = append<RenderImage>(*top, styler);
        renderer->setAlt(alt);
        renderer->layout();
        return renderer;
    };
    // The box with neither side given is the reference: the cases below expect its height when
    // just a width is set, and its width when just a height is set.
    const QSize altBox = missing({})->size();
    const struct {
        const char* name;
        Styler styler;
        QSize expected;
    } cases[] = {
        { "width", [](RenderStyle& style) { style.setWidth(px(40)); }, QSize(40, altBox.height()) },
        { "height", [](RenderStyle& style) { style.setHeight(px(80)); }, QSize(altBox.width(), 80) },
        { "both", sized(40, 80), QSize(40, 80) },
        { "positioned width",
            [](RenderStyle& style) {
                style.setPosition(EPosition::Absolute);
                style.setWidth(px(40));
            },
            QSize(40, altBox.height()) },
        { "positioned height",
            [](RenderStyle& style) {
                style.setPosition(EPosition::Absolute);
                style.setHeight(px(80));
            },
            QSize(altBox.width(), 80) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(missing(c.styler)->size(), c.expected) << c.name;

    // A picture keeps its proportions.
    deliver("wide.png", plainImage(40, 20, Qt::red));
    EXPECT_EQ(appendImage("wide.png", [](RenderStyle& style) { style.setWidth(px(80)); })->size(), QSize(80, 40));
}

// A transfer that breaks off after the picture's header: what the box becomes must not depend on whether the header
// was reported before the end, on whether the renderer came before or after the end, nor on what it showed before.
TEST_F(Images, AnImageThatBreaksOffAfterItsHeaderKeepsItsSizeHoweverTheBytesCame)
{
    TextMetrics::useFixedMetrics(false);
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    VIconLoader::self()->registerIcon(QStringLiteral("file_broken"), icon);
    // The pixels vary in both directions, so the encoded files have real picture data after the
    // header, for the cuts to leave out.
    QImage noise(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    }
    const QByteArray png = encodeImage(noise);
    const QByteArray jpeg = encodeImage(noise, "jpeg");
    const struct {
        const char* name;
        QByteArray bytes;
        bool sized;
    } cuts[] = {
        { "nothing", {}, false },
        { "png-signature", png.left(8), false },
        { "png-header", png.left(png.indexOf("IDAT") + 4), true },
        { "jpeg-header", jpeg.left(jpeg.indexOf("\xff\xda") + 14), true },
    };
    const struct {
        bool withAlt;
        bool fixedBox;
        bool shownBefore;
    } boxes[] = {
        { false, false, false },
        { true, false, false },
        { false, true, false },
        { false, false, true },
        { true, false, true },
    };
    // Reported lets events run between the data and the error, so the header can be announced to a
    // renderer that is already there. SameTurn gives it no such chance, and AfterTheEnd adds the
    // renderer once the image has failed.
    enum Renderer { Reported, SameTurn, AfterTheEnd };
    const QString alt = QStringLiteral("a picture");
    // Complete before the loops begin, so a renderer that showed something before really was laid
    // out at 320 by 240.
    deliver("before", plainImage(320, 240, Qt::blue));
    int serial = 0;
    for (const auto& cut : cuts) {
        for (const Renderer when : { Reported, SameTurn, AfterTheEnd }) {
            for (const auto& box : boxes) {
                // A fresh number for each combination keeps an image that failed earlier from
                // being found again in the cache.
                const QByteArray url = QByteArray::number(++serial);
                RenderImage* renderer = nullptr;
                // For a box that showed something before, the URL is switched after the first
                // layout and no layout follows here, so the old size is still in place when the
                // new image fails.
                const auto add = [&] {
                    renderer = appendImage(
                        box.shownBefore ? "before" : url.constData(), box.fixedBox ? sized(20, 20) : Styler());
                    if (box.shownBefore)
                        renderer->setImageUrl(url.constData(), base, &loader);
                    if (box.withAlt)
                        renderer->setAlt(alt);
                };
                if (when != AfterTheEnd)
                    add();
                // Creates the cached image if no renderer has asked for it yet; one added after
                // the end then finds it already failed.
                CachedImage* cached = image(url);
                if (!cut.bytes.isEmpty())
                    cached->data(cut.bytes, false);
                if (when == Reported)
                    QCoreApplication::processEvents();
                cached->error(1, QStringLiteral("cut off"), cut.bytes);
                // Even a known size does not save the image from being an error, as no row of it
                // came.
                ASSERT_TRUE(cached->isErrorImage()) << cut.name;
                if (when == AfterTheEnd)
                    add();
                renderer->layout();

                const TextMetrics& metrics = renderer->style()->metrics();
                const QSize altBox = QSize(metrics.width(alt), metrics.height()) + QSize(10, 10);
                // A box of a given size grows only to hold the icon; one without a size of its own keeps the box of
                // the picture it showed before.
                const QSize expected = box.fixedBox ? QSize(20, 24)
                    : cut.sized                     ? QSize(300, 200)
                    : box.withAlt                   ? altBox
                    : box.shownBefore               ? QSize(320, 240)
                                                    : QSize(24, 24);
                // The order of the choices matters. A box of 20 by 20 becomes 20 by 24 for all the
                // cuts. With the PNG header and a text, the size of 300 by 200 wins over the text;
                // with nothing received, the text wins over the earlier 320 by 240.
                EXPECT_EQ(renderer->size(), expected)
                    << cut.name << " renderer " << when << " alt " << box.withAlt << " fixed " << box.fixedBox
                    << " shown before " << box.shownBefore;
            }
        }
    }
}

// Until its first rows come, a picture whose size is known shows a frame, and its alternative text, in their place.
TEST_F(Images, TheFrameInPlaceOfAPictureGoesWithItsFirstRows)
{
    // Stands in as the container and records the areas its child asks to have repainted.
    struct Repainted : PlainBox {
        void repaintRectangle(int x, int y, int w, int h) override { areas.append(QRect(x, y, w, h)); }
        QList<QRect> areas;
    };
    auto holder = std::make_unique<Repainted>();
    holder->setStyle(blockStyle({}));
    holder->setSize(400, 400);
    RenderImage* renderer = append<RenderImage>(*holder);
    renderer->setImageUrl("arriving", base, &loader);
    const QByteArray jpeg = encodeImage(patternImage(300, 200), "jpeg");
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    // Without the marker, indexOf gives -1 and the offsets computed below would be meaningless.
    ASSERT_GT(scan, 0);
    CachedImage* arriving = image("arriving");
    // Cuts exactly after the scan header: two bytes of marker, then as many as the big-endian
    // length behind it says, which counts its own two bytes but not the marker.
    arriving->data(jpeg.left(scan + 2 + qFromBigEndian<quint16>(jpeg.constData() + scan + 2)), false);
    ASSERT_TRUE(waitUntil([&] { return arriving->pixmap_size() == QSize(300, 200); }));
    // The dimensions are known and there are no rows yet, which is the state that shows the frame.
    ASSERT_TRUE(arriving->valid_rect().isEmpty());
    renderer->layout();
    ASSERT_EQ(renderer->size(), QSize(300, 200));

    // Takes the length from the start of the file, as data() is given all the bytes so far and not
    // just the new ones. Returns the first area repainted, or an empty one if the wait runs out.
    const auto repaintedWhenMoreComes = [&](qsizetype length) {
        holder->areas.clear();
        arriving->data(jpeg.left(length), false);
        EXPECT_TRUE(waitUntil([&] { return !holder->areas.isEmpty(); })) << length;
        return holder->areas.value(0);
    };
    // The first rows cover just part of the picture, yet the whole box is repainted, since the
    // frame has to go from all of it. Later pieces repaint no more than their own rows.
    EXPECT_EQ(repaintedWhenMoreComes(jpeg.size() / 3), QRect(0, 0, 300, 200));
    const QRect rows = repaintedWhenMoreComes(jpeg.size() * 2 / 3);
    EXPECT_GT(rows.y(), 0);
    EXPECT_LT(rows.height(), 200);
}

// Repaints of a scaled picture wait, while it arrives, for its rows to reach the next fifth of the box; a picture cut
// short or stopped never gets there, and shows at its end all the rows that came.
TEST_F(Images, AScaledPictureCutShortShowsAllItsRows)
{
    // Noise that does not compress, so that each piece of the data holds a row or two.
    QImage noise(100, 100, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same file size, on each run. The product wraps
    // at 32 bits, and the shift drops the low bits, which vary least in such a generator, leaving
    // 24 for the colour.
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525 + 1013904223) >> 8);
    }
    const QByteArray png = encodeImage(noise);
    // The loads stay open, so that the pictures are arriving while the test hands them their bytes.
    HttpServer server;
    server.hold("/cut.png");
    server.hold("/stopped.png");
    // Loading is on just while these two images are requested. It is off again before the
    // comparison pictures are made, which have no server to come from.
    loader.setAutoloadImages(true);
    const QByteArray cutUrl = server.url(QStringLiteral("/cut.png")).url().toLatin1();
    const QByteArray stoppedUrl = server.url(QStringLiteral("/stopped.png")).url().toLatin1();
    RenderImage* cut = appendImage(cutUrl.constData(), sized(50, 50));
    RenderImage* stopped = appendImage(stoppedUrl.constData(), sized(50, 50));
    loader.setAutoloadImages(false);

    const QRect box(0, 0, 50, 50);
    // The cancelling further down names the loader and not one picture, so the stopped picture
    // goes second, when the other one has already ended.
    for (const bool stop : { false, true }) {
        SCOPED_TRACE(stop ? "stopped" : "cut off");
        RenderImage* renderer = stop ? stopped : cut;
        CachedImage* arriving = image(stop ? stoppedUrl.constData() : cutUrl.constData());
        ASSERT_EQ(arriving->status(), CachedObject::Loading);
        // The picture is 100 rows high and its box 50, so two rows that arrived make one row of
        // the box. A fifth of the box is 10 rows.
        const auto rowsShown = [&] { return arriving->valid_rect().height() / 2; };
        qsizetype length = 0;
        // Adds a fiftieth of the file at a time, worth about two rows of the picture, and waits
        // for them to be decoded. A piece may complete no row, so a wait that runs out is ignored
        // and the next piece follows. The length is kept outside, so a second call goes on where
        // the first one ended.
        const auto feedUntilShown = [&](int rows) {
            while (rowsShown() < rows && length < png.size()) {
                const int before = arriving->valid_rect().height();
                length += png.size() / 50;
                arriving->data(png.left(length), false);
                (void)waitUntil([&] { return arriving->valid_rect().height() > before; });
            }
        };
        // Into the second fifth of the box, and painted there; then further within that fifth, where the data ends.
        feedUntilShown(10);
        // Being below 15 guarantees that going on to 16 brings new rows, while staying below 20
        // keeps them in the same fifth. Without both limits, the unchanged painting would prove
        // nothing.
        ASSERT_LT(rowsShown(), 15);
        const QImage early = painted(box, *renderer);
        feedUntilShown(16);
        ASSERT_LT(rowsShown(), 20);
        EXPECT_EQ(painted(box, *renderer), early) << "repainted within a fifth while arriving";
        if (stop)
            Cache::loader()->cancelRequests(&loader);
        else
            arriving->error(1, QStringLiteral("cut off"), png.left(length));
        // Unlike a transfer that ends after its header, this one has rows to show and so remains a
        // picture.
        ASSERT_FALSE(arriving->isErrorImage());
        ASSERT_GE(rowsShown(), 16);

        // The reference gets the same cut bytes in one go under a name of its own, so its renderer
        // has never painted an earlier stage.
        const std::string whole = "whole-" + std::to_string(length);
        deliver(whole.c_str(), png.left(length));
        EXPECT_EQ(painted(box, *renderer), painted(box, *appendImage(whole.c_str(), sized(50, 50))));
    }
}

TEST_F(Images, PicturesAreScaledToTheirBoxAtAnySize)
{
    deliver("a", fourColours());
    // From the natural size, through an ordinary enlargement, to 900 million pixels, where a full
    // scaled copy would take 3.6 gigabytes at four bytes a pixel.
    for (const int side : { 2, 40, 30'000 }) {
        RenderImage* renderer = appendImage("a", sized(side, side));
        EXPECT_EQ(sketch(painted({ 0, 0, 1, 1 }, *renderer)), "r") << side;
        // The area straddles the bottom right corner: its first pixel is the last one of the box,
        // in black, and the other three lie outside and stay blank.
        EXPECT_EQ(sketch(painted({ side - 1, side - 1, 2, 2 }, *renderer)), "#./..") << side;
    }
}

TEST_F(Images, ScaledCopiesShareOneAllowance)
{
    QPixmap picture(4000, 4000);
    picture.fill(Qt::red);
    ScaledCopy copies[3];
    // One copy has 16 million pixels. Two of them fit together and a third does not, until
    // clearing the first gives its share back.
    EXPECT_TRUE(copies[0].make(picture, picture.size()));
    EXPECT_TRUE(copies[1].make(picture, picture.size()));
    EXPECT_FALSE(copies[2].make(picture, picture.size()));
    copies[0].clear();
    EXPECT_TRUE(copies[2].make(picture, picture.size()));
}

TEST_F(Images, ARelativeImageIsPaintedAtItsShiftedPlace)
{
    deliver("a", fourColours());
    appendImage("a", [](RenderStyle& style) {
        style.setPosition(EPosition::Relative);
        style.setTop(px(1000));
    });
    // Starts one row above the shifted place, so the first row is blank. The picture lies far
    // below its container, which is just 400 high, and must be painted all the same.
    EXPECT_EQ(sketch(painted({ 0, 999, 2, 3 }, *top)), "../rg/b#");
}

TEST_F(Images, APictureThatIsAlsoTheBackgroundStillArrivesWhenTheBackgroundGoes)
{
    // The renderer now uses one cached image in two ways, as its picture and through its style.
    RenderImage* renderer = appendImage("a", [this](RenderStyle& style) { style.setBackgroundImage(image("a")); });
    // The new style has no background. Letting go of that use must not end the other one, or the
    // delivery below would not reach the renderer.
    renderer->setStyle(blockStyle());
    deliver("a", fourColours());
    EXPECT_EQ(renderer->intrinsicWidth(), 2);
}

TEST_F(Images, AStyleKeepsItsImagesAlive)
{
    // The cursor is set on the parent alone; the child made from it has to take the image over and
    // keep it.
    Ref<RenderStyle> style = blockStyle([this](RenderStyle& s) { s.setCursorImage(image("a")); });
    const Ref<RenderStyle> child = RenderStyle::createAnonymous(style, EDisplay::Block);
    child->setColor(Qt::red);
    // Drops the parent, and the next line the cache's entry, so what the child holds is all that
    // is left to keep the image alive for the last check.
    style = nullptr;
    Cache::removeCacheEntry(image("a"));
    EXPECT_TRUE(child->cursorImage()->url() == "http://images.test/a");
}

TEST_F(Images, BackgroundsRepeatFromTheirPositionAndStayInTheirBox)
{
    using enum EBackgroundRepeat;
    deliver("a", fourColours());
    // A percentage places the same point of the picture and of the box together: 50% of the free 4
    // - 2 pixels is an offset of 1, and 100% is 2. With -1, the first row and column fall outside,
    // so the column that repeats downwards begins with the black pixel.
    const struct {
        const char* image;
        EBackgroundRepeat repeat;
        Length position;
        const char* expected;
    } cases[] = {
        { "a", Repeat, automatic, "rgrg./b#b#./rgrg./b#b#./....." },
        { "a", Repeat, percent(50), "#b#b./grgr./#b#b./grgr./....." },
        { "a", RepeatX, percent(100), "...../...../rgrg./b#b#./....." },
        { "a", RepeatY, px(-1), "#..../g..../#..../g..../....." },
        { "a", NoRepeat, percent(50), "...../.rg../.b#../...../....." },
        { "a", NoRepeat, px(3), "...../...../...../...r./....." },
        { "never arrives", Repeat, px(1), "...../...../...../...../....." },
    };
    for (const auto& item : cases) {
        const auto box = topBox(4, 4, [&](RenderStyle& style) {
            style.setBackgroundImage(image(item.image));
            style.setBackgroundRepeat(item.repeat);
            style.setBackgroundXPosition(item.position);
            style.setBackgroundYPosition(item.position);
        });
        // The painted area is one pixel larger than the box each way, so the blank last row and
        // column show that no tile runs over its edge.
        EXPECT_EQ(sketch(painted({ 0, 0, 5, 5 }, *box)), item.expected);
    }
}

// The position is measured from the padding box, so the border does not cover the picture's first row and column.
TEST_F(Images, ABackgroundIsPlacedAgainstThePaddingBox)
{
    deliver("a", fourColours());
    const auto box = topBox(4, 4, [&](RenderStyle& style) {
        style.setBackgroundImage(image("a"));
        style.setBackgroundRepeat(EBackgroundRepeat::NoRepeat);
        style.setBackgroundXPosition(px(0));
        style.setBackgroundYPosition(px(0));
        style.setBorderLeftWidth(1);
        style.setBorderTopWidth(1);
        style.setBorderLeftStyle(EBorderStyle::Solid);
        style.setBorderTopStyle(EBorderStyle::Solid);
        style.setBorderLeftColor(Qt::white);
        style.setBorderTopColor(Qt::white);
    });
    // A position of 0 puts the picture at (1, 1), just inside the borders. These are white, which
    // the sketch writes as a dot, so the letters are those of the picture alone.
    EXPECT_EQ(sketch(painted({ 0, 0, 5, 5 }, *box)), "...../.rg../.b#../...../.....");
}

// Nothing of a spacer is drawn, yet its animation goes on from it once its image or background is painted.
TEST_F(Images, AnAnimatedSpacerGoesOnOnceItsPlaceIsPainted)
{
    // Two frames of one pixel: transparent, then blue.
    const QByteArray spacer = QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff"
                                                  "21ff0b 4e45545343415045322e30 03010000 00"
                                                  "21f90401000000 00 2c0000000001000100 00 0202440100"
                                                  "21f90400000000 00 2c0000000001000100 00 02024c0100 3b");
    RenderImage* picture = appendImage("image", sized(2, 2));
    const auto box = topBox(4, 4, [this](RenderStyle& style) { style.setBackgroundImage(image("background")); });
    for (const char* name : { "image", "background" }) {
        deliver(name, spacer);
        // Checked before anything is painted, while the transparent first frame is still the
        // current one.
        EXPECT_TRUE(image(name)->isTransparent()) << name;
    }
    (void)painted({ 0, 0, 2, 2 }, *picture);
    (void)painted({ 0, 0, 4, 4 }, *box);
    // The test paints each place just once, and that has to be enough for the animation to reach
    // its second frame.
    for (const char* name : { "image", "background" })
        EXPECT_TRUE(waitUntil([&] { return !image(name)->isTransparent(); })) << name;
}
