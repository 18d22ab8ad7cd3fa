/*
 * Checks that text is drawn exactly where TextMetrics measures it. Most tests build a style, take
 * its metrics and compare two pictures of the same area: a whole text against its words drawn one
 * by one, against an equivalent text, or against itself under a clip. Where two blank pictures
 * could agree, some tests also compare with an empty one. The switch to fixed metrics and the
 * print painter are process-wide state, so whatever turns them on has to put them back before the
 * next test measures.
 */
#include "mirel/rendering/textmetrics.h"
#include "tests/mirel/rendering/rendertree.h"
#include "tests/support/environment.h"

#include <QFile>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

using namespace mirel;
using namespace Test;
using namespace Qt::StringLiterals;

namespace {

// Only the pixel size is set on a default QFont, so two calls with the same number give equal
// fonts in separate styles.
Ref<RenderStyle> styleWithFontSize(int pixels)
{
    return blockStyle([pixels](RenderStyle& style) {
        QFont font;
        font.setPixelSize(pixels);
        style.setFont(font);
    });
}

// Counts the pieces of text drawn on it and draws nothing.
class CountingDevice : public QPaintDevice {
public:
    int texts() const { return m_engine.texts; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // The 300 by 300 size is all the view that a painter on this device has, and so it bounds
    // which words can show.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        // Qt divides this value by the same scale, so the device pixel ratio comes out as 1.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return metric == PdmDepth ? 32 : 1;
        }
    }

private:
    struct Engine : QPaintEngine {
        // Nothing sets this back, not even begin(), so a fresh count needs a fresh device.
        int texts = 0;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override { ++texts; }
        Type type() const override { return User; }
    };
    // Mutable because paintEngine() is const in QPaintDevice yet hands out a pointer through which
    // the engine counts.
    mutable Engine m_engine;
};

// Turns fixed metrics off on both sides of each test: before, in case an earlier test left them
// on, and after, even when a failed assertion ended the test early.
class Metrics : public testing::Test {
    void SetUp() override { TextMetrics::useFixedMetrics(false); }
    void TearDown() override { TextMetrics::useFixedMetrics(false); }
};

} // namespace

TEST_F(Metrics, EqualFontsShareOneObject)
{
    const Ref<RenderStyle> first = styleWithFontSize(13);
    const Ref<RenderStyle> second = styleWithFontSize(13);
    EXPECT_EQ(&first->metrics(), &second->metrics());

    // The new font must give this style another metrics object. Changing the shared one in place
    // would turn the first style to 40 as well.
    second->setFont(styleWithFontSize(40)->font());
    EXPECT_EQ(second->metrics().pixelSize(), 40);
    EXPECT_EQ(first->metrics().pixelSize(), 13);
}

TEST_F(Metrics, ALineIsPaintedAsItsWordsAreAtTheirMeasuredPlaces)
{
    const Ref<RenderStyle> style = styleWithFontSize(15);
    const TextMetrics& metrics = style->metrics();
    // Between 2^25 and 2^26 a 32-bit float holds only multiples of 4, so a position passed through
    // one on the way to the painter could shift here, though not near the top of a page.
    const QRect area(0, 50'000'000, 400, 30);
    const int baseline = area.y() + 20;

    // The tab must measure and draw as one blank, as simplified() makes it one for the
    // word-by-word picture. The second line holds a combining accent, which needs shaping.
    for (const QString line : { "AVATAR To\tWave office", "AVATAR cafe\u0301 To Wave" }) {
        int x = 0;
        const QImage wordByWord = painted(area, [&](QPainter* p) {
            for (const QString& word : line.simplified().split(u' ')) {
                metrics.draw(p, x, baseline, word);
                x += metrics.width(word) + metrics.width(u" ");
            }
        });
        // The loop adds a blank after the last word too. For the four words of the first line x
        // ends with four blanks, while the line has three.
        EXPECT_EQ(metrics.width(line), x - metrics.width(u" "));
        EXPECT_TRUE(wordByWord == painted(area, [&](QPainter* p) { metrics.draw(p, 0, baseline, line); }));
        EXPECT_FALSE(wordByWord == painted(area, [](QPainter*) {}));
    }
}

// Here the monospace font has no Hebrew letters, and the font that stands in for them has a narrower blank.
TEST_F(Metrics, WordsOfAStandInFontArePaintedAtTheirMeasuredPlaces)
{
    const Ref<RenderStyle> style = blockStyle([](RenderStyle& style) {
        QFont font(u"monospace"_s);
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(13);
        style.setFont(font);
    });
    const TextMetrics& metrics = style->metrics();
    const QRect area(0, 0, 300, 30);
    const QString line = u"\u05e2\u05d1\u05e8\u05d9\u05ea \u05e9\u05dc\u05d5\u05dd x\u05d0"_s;
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        const bool reversed = direction == Qt::RightToLeft;
        const QImage wordByWord = painted(area, [&](QPainter* p) {
            // draw() takes the left edge in both directions, so from right to left x starts at the
            // line's right end and each word is placed its own width before x. With words of 40
            // and 30 and a blank of 8 the line is 78 wide: the first word goes to 38, x drops to
            // 30, and the second goes to 0.
            int x = reversed ? metrics.width(line) : 0;
            for (const QString& word : line.split(u' ')) {
                const int advance = metrics.width(word) + metrics.width(u" ");
                metrics.draw(p, reversed ? x - metrics.width(word) : x, 20, word, direction);
                x += reversed ? -advance : advance;
            }
        });
        EXPECT_TRUE(wordByWord == painted(area, [&](QPainter* p) { metrics.draw(p, 0, 20, line, direction); }))
            << direction;
    }
}

// Where no font has Devanagari letters, they are drawn as boxes, which must not be joined by boxes for the codes that
// fix the direction.
TEST_F(Metrics, LettersWithoutAFontArePaintedWithinTheirWidth)
{
    const Ref<RenderStyle> style = styleWithFontSize(15);
    const TextMetrics& metrics = style->metrics();
    for (const QString& text : { u"\u0915\u0916"_s, u"\u0915\u0916 \u0917"_s }) {
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            const auto draw = [&](QPainter* p) { metrics.draw(p, 10, 20, text, direction); };
            const QImage whole = painted({ 0, 0, 200, 30 }, draw);
            EXPECT_FALSE(whole == painted({ 0, 0, 200, 30 }, [](QPainter*) {}));
            EXPECT_TRUE(whole
                == painted({ 0, 0, 200, 30 },
                    [&](QPainter* p) {
                        // The clip ends two pixels past the measured end of the text, which starts
                        // at 10. A picture that the clip leaves unchanged has painted nothing
                        // beyond that.
                        p->setClipRect(0, 0, 10 + metrics.width(text) + 2, 30);
                        draw(p);
                    }))
                << text.toStdString() << direction;
        }
    }
}

// The toolkit draws the brackets and signs beside the Hebrew letters with the font that stands in for them, where they
// are wider than in the monospace font.
TEST_F(Metrics, SignsBesideLettersOfAStandInFontArePaintedWithinTheirWidth)
{
    const Ref<RenderStyle> style = blockStyle([](RenderStyle& style) {
        QFont font(u"monospace"_s);
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(20);
        style.setFont(font);
    });
    const TextMetrics& metrics = style->metrics();
    for (const QString& text : { u"<\u05d0>"_s, u"{\u05e9\u05dc\u05d5\u05dd} <\u05d0\u05d1>"_s, u"x\u00a0<\u05d0"_s }) {
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            const auto draw = [&](QPainter* p) { metrics.draw(p, 10, 20, text, direction); };
            const QImage whole = painted({ 0, 0, 300, 30 }, draw);
            EXPECT_TRUE(whole
                == painted({ 0, 0, 300, 30 },
                    [&](QPainter* p) {
                        // Tighter than a clip from 0: one pixel is spared on each side. A text 36
                        // wide fills 10 to 45 and the clip lets through 9 to 46.
                        p->setClipRect(9, 0, metrics.width(text) + 2, 30);
                        draw(p);
                    }))
                << text.toStdString() << direction;
        }
    }
}

// A line that runs far out of view, such as one of preformatted text, costs only the words in view to draw.
TEST_F(Metrics, OnlyTheWordsOfAStandInFontThatCanShowArePainted)
{
    const Ref<RenderStyle> style = blockStyle([](RenderStyle& style) {
        QFont font(u"monospace"_s);
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(13);
        style.setFont(font);
    });
    // Two words in 11 characters, repeated to 2000 words, so the limit of 200 pieces below is a
    // tenth of them.
    const QString line = u"\u05e2\u05d1\u05e8\u05d9\u05ea \u05e9\u05dc\u05d5\u05dd "_s.repeated(1000);
    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        // At 0 the words past one edge have to be skipped, at -50'000 those past both.
        for (const int x : { 0, -50'000 }) {
            CountingDevice device;
            QPainter painter(&device);
            style->metrics().draw(&painter, x, 20, line, direction);
            painter.end();
            EXPECT_GT(device.texts(), 0);
            EXPECT_LT(device.texts(), 200) << x << direction;
        }
    }
}

TEST_F(Metrics, ACharacterMeasuredAsTakingNoRoomIsPaintedSo)
{
    const Ref<RenderStyle> style = styleWithFontSize(15);
    const TextMetrics& metrics = style->metrics();
    const auto picture = [&](QStringView text, Qt::LayoutDirection direction) {
        return painted({ 0, 0, 200, 30 }, [&](QPainter* p) { metrics.draw(p, 0, 20, text, direction); });
    };
    // The second and third are shaped, as they hold a format character and a mark.
    for (const auto& [controls, plain] : { std::pair(u"ab\u009c\u009c\u009c\u009ccd", u"abcd"),
             { u"\u202b\u009c\u00d7", u"\u202b\u00d7" }, { u"e\u0301\u009cxy", u"e\u0301xy" } }) {
        const QString text = QString::fromUtf16(controls);
        // Equal widths alone would not show a stray glyph, and the pictures below would not show a
        // wrong width, so both are compared.
        ASSERT_EQ(metrics.width(text), metrics.width(QString::fromUtf16(plain))) << text.toStdString();
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            EXPECT_TRUE(picture(text, direction) == picture(QString::fromUtf16(plain), direction))
                << text.toStdString() << direction;
        }
    }
}

// No line breaks at a soft hyphen, so it never shows: not at the end of a text, where the toolkit would draw a hyphen,
// nor inside a word whose letters join.
TEST_F(Metrics, ASoftHyphenTakesNoRoomAndShowsNothing)
{
    const Ref<RenderStyle> style = styleWithFontSize(15);
    const TextMetrics& metrics = style->metrics();
    const auto picture = [&](QStringView text, Qt::LayoutDirection direction) {
        return painted({ 0, 0, 200, 30 }, [&](QPainter* p) { metrics.draw(p, 0, 20, text, direction); });
    };
    // The first pair fixes the element type as two char16_t pointers, which lets the bare braces
    // after it convert and literals of different lengths stand together.
    for (const auto& [hyphenated, plain] :
        { std::pair(u"abc\u00ad", u"abc"), { u"abc\u00ad\u00ad", u"abc" }, { u"ab\u00adcd", u"abcd" },
            { u"\u0627\u0644\u00ad\u0639", u"\u0627\u0644\u0639" }, { u"e\u0301\u00ad", u"e\u0301" } }) {
        const QString text = QString::fromUtf16(hyphenated);
        EXPECT_EQ(metrics.width(text), metrics.width(QString::fromUtf16(plain))) << text.toStdString();
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            EXPECT_TRUE(picture(text, direction) == picture(QString::fromUtf16(plain), direction))
                << text.toStdString() << direction;
        }
    }
}

TEST_F(Metrics, RightToLeftTextIsReversedAndMirrored)
{
    const Ref<RenderStyle> style = styleWithFontSize(15);
    const auto picture = [&](QStringView text, Qt::LayoutDirection direction) {
        return painted({ 0, 0, 100, 30 }, [&](QPainter* p) { style->metrics().draw(p, 0, 20, text, direction); });
    };
    // The direction overrides that of the letters, so even Latin ones are reversed. The bracket is
    // mirrored and the trailing blank comes out on the left.
    EXPECT_TRUE(picture(u"a(b ", Qt::RightToLeft) == picture(u" b)a", Qt::LeftToRight));
    EXPECT_TRUE(picture(u"\u05d0\u05d1", Qt::RightToLeft) == picture(u"\u05d1\u05d0", Qt::LeftToRight));
    // The codes of embeddings that the text holds do not undo its direction.
    EXPECT_TRUE(picture(u"\u202cghi", Qt::RightToLeft) == picture(u"ihg", Qt::LeftToRight));
    EXPECT_TRUE(picture(u"\u202b\u05d0\u05d1\u202c", Qt::LeftToRight) == picture(u"\u05d0\u05d1", Qt::LeftToRight));
    // The isolate asks for left to right around "bc", yet it is reversed with the rest.
    EXPECT_TRUE(picture(u"a\u2066bc\u2069d", Qt::RightToLeft) == picture(u"dcba", Qt::LeftToRight));
}

TEST_F(Metrics, FixedMetricsReachStylesThatHaveMeasuredBefore)
{
    const Ref<RenderStyle> style = styleWithFontSize(40);
    // Measuring before the switch matters: metrics that the style kept from here would still give
    // the real height afterwards.
    EXPECT_GT(style->metrics().height(), 10);

    TextMetrics::useFixedMetrics(true);
    EXPECT_EQ(style->metrics().height(), 10);
    // Three characters of 10 each. The last is a surrogate pair, so counting UTF-16 units would
    // give 40.
    EXPECT_EQ(style->metrics().width(u"a \U0001F600"), 30);
    const auto draw = [&](QPainter* p) { style->metrics().draw(p, 0, 8, u"a ", Qt::RightToLeft); };
    // Rows 9 and 10 of the picture. Reversed, the blank takes columns 0 to 9 and the box of the
    // letter 10 to 19; with the baseline at 8 the box ends in row 9, so row 10 is empty.
    EXPECT_EQ(sketch(painted({ 0, 9, 21, 2 }, draw)), "..........##########./.....................");
}

TEST_F(Metrics, FollowThePrintersResolution)
{
    // The size is in points, which become pixels by the resolution of the device. A size in pixels
    // would not change on paper.
    const Ref<RenderStyle> style = blockStyle([](RenderStyle& s) { s.setFont(QFont(s.font().family(), 12)); });
    const int onScreen = style->metrics().width(u"measure");

    QImage paper(10, 10, QImage::Format_RGB32);
    paper.setDotsPerMeterX(4 * paper.dotsPerMeterX());
    paper.setDotsPerMeterY(4 * paper.dotsPerMeterY());
    QPainter painter(&paper);
    setPrintPainter(&painter);
    // Four times the resolution gives about four times the width; asking for more than three
    // leaves room for rounding.
    EXPECT_GT(style->metrics().width(u"measure"), 3 * onScreen);
    // The painter is a local, so the pointer to it has to be cleared before the test returns.
    setPrintPainter(nullptr);
    EXPECT_EQ(style->metrics().width(u"measure"), onScreen);
}

namespace {

qint64 peakKilobytes()
{
    const QByteArray status = readFile(QStringLiteral("/proc/self/status"));
    // Reads the peak resident memory that Linux reports. From "VmHWM:" on, runs of white space
    // become single spaces, so "VmHWM:\t 5120 kB" splits into the label, 5120 and the rest.
    return status.mid(status.indexOf("VmHWM:")).simplified().split(' ').value(1).toLongLong();
}

} // namespace

// Only the letters in view go to the painter: a word of millions would otherwise take gigabytes to draw.
TEST_F(Metrics, AWordOfMillionsOfLettersIsDrawnInLittleMemory)
{
    const Ref<RenderStyle> style = styleWithFontSize(15);
    const TextMetrics& metrics = style->metrics();
    const QString word(10'000'000, u'a');
    const int advance = metrics.width(u"a");
    // Starts three pixels inside a letter, so the first one in view is cut by the edge.
    const QRect area(1'000'000 * advance + 3, 0, 400, 30);
    // With an advance of 8 this is 51 letters, 408 pixels, which begin 3 before the area and so
    // reach past its 400.
    const int shown = 1 + area.width() / advance;

    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(
        clear.open(QIODevice::WriteOnly) && clear.write("5") == 1); // The peak starts again from what is in use.
    // QFile buffers what is written, so the reset is sure to have reached the kernel only after
    // this, and the first reading must come later.
    clear.close();
    const qint64 before = peakKilobytes();
    const QImage whole = painted(area, [&](QPainter* p) { metrics.draw(p, 0, 20, word); });
    // The word itself takes 20 million bytes but was made before the first reading. The limit has
    // room for one more copy of it, not for two.
    EXPECT_LT(peakKilobytes() - before, 32 * 1024);

    // Just the letters in view, placed where they stand in the word, must give the same pixels.
    const QImage part
        = painted(area, [&](QPainter* p) { metrics.draw(p, 1'000'000 * advance, 20, word.first(shown)); });
    EXPECT_TRUE(whole == part);
    EXPECT_FALSE(whole == painted(area, [](QPainter*) {}));
}
