#include "dropin/nuv/job.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/html/attrid.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/loader/cache.h"
#include "mirel/loader/cachedimage.h"
#include "mirel/loader/cachedtext.h"
#include "mirel/loader/imagebudget.h"
#include "mirel/loader/loader.h"
#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QPainter>
#include <QScopeGuard>

#include <functional>
#include <optional>
#include <random>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace mirel;
using namespace Test;

namespace {

struct SheetClient : CachedObjectClient {
    explicit SheetClient(CachedObject* sheet)
        : sheet(sheet)
    {
        sheet->ref(this);
    }
    virtual ~SheetClient() { sheet->deref(this); }
    void setStyleSheet(const DOM::DOMString&, const DOM::DOMString& text) override { texts << text.string(); }

    CachedObject* sheet;
    QStringList texts;
};

// One pixel that changes colour for each frame: little to show, much to keep.
QByteArray longAnimation(int frames)
{
    QByteArray gif = QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff"
                                         "21ff0b 4e45545343415045322e30 03010000 00");
    for (int frame = 0; frame < frames; ++frame)
        gif += QByteArray::fromHex(frame % 2 ? "21f90400000000 00 2c0000000001000100 00 02024c0100"
                                             : "21f90400000000 00 2c0000000001000100 00 0202440100");
    return gif + ';';
}

struct PixelBound {
    explicit PixelBound(qint64 pixels) { ImageBudget::setMaxPixels(pixels); }
    ~PixelBound() { ImageBudget::setMaxPixels(ImageBudget::defaultMaxPixels); }
};

struct Loading : testing::Test {
    ~Loading() override { Cache::clear(); }
    bool settle(const DocLoader& docLoader)
    {
        return waitUntil([&] { return Cache::loader()->numRequests(&docLoader) == 0; });
    }
    bool isCached(const QString& name) { return Cache::find(Cache::completeURL(name, base).url()); }
    Ref<CachedImage> request(DocLoader& docLoader, const char* name)
    {
        const Ref image(docLoader.requestImage(name, base));
        EXPECT_TRUE(settle(docLoader));
        return image;
    }
    // As a flush does with a picture that nobody shows any more.
    static void letGo(Ref<CachedImage>& image, Ref<CachedImage>* alias = nullptr)
    {
        CachedImage* raw = image.get();
        image = nullptr;
        if (alias)
            *alias = nullptr;
        Cache::removeCacheEntry(raw);
    }

    const DOM::DOMString base = VURL(homePath(u"index.html"_s)).url();
    DocLoader first, second;
};

TEST_F(Loading, DocumentsShareALoadThatOutlivesTheOneThatStartedIt)
{
    writeFile(u"a.css"_s, "\xB1");
    const SheetClient early(first.requestStyleSheet("a.css", base, u"iso-8859-2"_s));
    const SheetClient late(second.requestStyleSheet("./a.css", base, u"ISO-8859-2"_s));
    EXPECT_EQ(early.sheet, late.sheet);
    EXPECT_FALSE(second.requestScript("a.css", base));

    QList<DocLoader*> told;
    QObject::connect(Cache::loader(), &Loader::requestDone, [&](DocLoader* docLoader) { told << docLoader; });
    Cache::loader()->cancelRequests(&first);
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(late.texts, QStringList { u"ą"_s });
    EXPECT_EQ(told, QList { &second });
    EXPECT_EQ(SheetClient(late.sheet).texts, late.texts);
}

// A text without a mark or a reply's charset depends on the hint it was read with; one with a mark does not.
TEST_F(Loading, ATextIsSharedOnlyWithRequestsThatWouldReadItAlike)
{
    writeFile(u"plain.css"_s, "\xB1");
    const SheetClient polish(first.requestStyleSheet("plain.css", base, u"iso-8859-2"_s));
    const SheetClient unknown(second.requestStyleSheet("plain.css", base, u"no-such"_s));
    EXPECT_NE(polish.sheet, unknown.sheet);
    ASSERT_TRUE(settle(first) && settle(second));
    EXPECT_EQ(polish.texts + unknown.texts, (QStringList { u"ą"_s, u"±"_s }));
    EXPECT_EQ(first.requestStyleSheet("plain.css", base, u"iso-8859-1"_s), unknown.sheet);

    writeFile(u"marked.css"_s, "\xEF\xBB\xBF\xC4\x85");
    const SheetClient marked(first.requestStyleSheet("marked.css", base, u"iso-8859-2"_s));
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(second.requestStyleSheet("marked.css", base), marked.sheet);
    EXPECT_EQ(marked.texts, QStringList { u"ą"_s });
}

TEST_F(Loading, AFailedOrCancelledLoadIsTriedAgain)
{
    const SheetClient failed(first.requestStyleSheet("a.css", base));
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(failed.texts, QStringList { QString() });

    writeFile(u"a.css"_s, "p{}");
    DocLoader visitedAnew;
    const SheetClient cancelled(visitedAnew.requestStyleSheet("a.css", base));
    EXPECT_NE(cancelled.sheet, failed.sheet);
    Cache::loader()->cancelRequests(&visitedAnew);
    // The page that stopped it asks again: what it never got is fetched.
    const SheetClient loaded(visitedAnew.requestStyleSheet("a.css", base));
    EXPECT_NE(loaded.sheet, cancelled.sheet);
    ASSERT_TRUE(settle(visitedAnew));
    EXPECT_EQ(cancelled.texts + loaded.texts, QStringList { u"p{}"_s });

    Cache::removeCacheEntry(failed.sheet);
    EXPECT_TRUE(isCached(u"a.css"_s));
}

// Each insertion next to a picture lays it out again, and asks the loader for it again: a page must not fetch what was
// missing once for every time, or a page that adds pictures one by one beside a missing one fetches it without end.
// Two pages that show the same missing picture ask once each, however their layouts take turns.
TEST_F(Loading, APageAsksForWhatWasMissingOnlyOnce)
{
    int failures = 0;
    QObject::connect(Cache::loader(), &Loader::requestFailed, [&] { ++failures; });
    for (int layout = 0; layout < 4; ++layout) {
        for (DocLoader* page : { &first, &second }) {
            const Ref image = request(*page, "missing.png");
            EXPECT_TRUE(image->isErrorImage());
            const SheetClient sheet(page->requestStyleSheet("missing.css", base));
            const CachedScript* script = page->requestScript("missing.js", base);
            ASSERT_TRUE(settle(*page));
            EXPECT_EQ(sheet.texts, QStringList { QString() });
            EXPECT_TRUE(script);
        }
    }
    EXPECT_EQ(failures, 6);

    writeFile(u"missing.png"_s, plainImage(1, 1, Qt::red));
    DocLoader visitedAnew;
    EXPECT_FALSE(request(visitedAnew, "missing.png")->isErrorImage());
    EXPECT_EQ(failures, 6);
}

// Once the cache has let a missing picture's entry go, a request fetches it anyway: the page forgets it too, or one
// that asks for ever new missing pictures keeps their URLs without end.
TEST_F(Loading, APageForgetsWhatWasMissingOnceTheCacheLetsItGo)
{
    constexpr int pictures = 1000;
    const Ref shown = request(first, "still-shown.png");
    for (int picture = 0; picture < pictures; ++picture)
        EXPECT_TRUE(request(first, qPrintable(u"missing-%1.png"_s.arg(picture)))->isErrorImage());
    EXPECT_LT(first.missingURLCount(), pictures / 2);

    const auto restore = qScopeGuard([] { Cache::setSize(Cache::defaultMaxSize); });
    Cache::setSize(0);
    EXPECT_EQ(first.missingURLCount(), 1);
    EXPECT_TRUE(isCached(u"still-shown.png"_s));
    EXPECT_EQ(request(first, "still-shown.png"), shown);

    // What was forgotten is asked for again once by each page, not at each of their layouts.
    Cache::setSize(Cache::defaultMaxSize);
    int failures = 0;
    QObject::connect(Cache::loader(), &Loader::requestFailed, [&] { ++failures; });
    for (int layout = 0; layout < 3; ++layout) {
        for (DocLoader* page : { &first, &second })
            EXPECT_TRUE(request(*page, "missing-0.png")->isErrorImage());
    }
    EXPECT_EQ(failures, 2);
}

// The frames of one page are one visit: what one of them found missing, another does not ask for again when it comes
// later. The page visited anew asks again.
TEST_F(Loading, FramesOfAPageAskForWhatWasMissingOnce)
{
    HttpServer server;
    server.serve("/", "<iframe src=a.html></iframe><iframe src=b.html></iframe>");
    const QByteArray missing = "<img src=missing.png><link rel=stylesheet href=missing.css>";
    server.serve("/a.html", missing);
    std::optional<HttpExchange> held;
    server.on("/b.html", [&](const HttpExchange& exchange) {
        if (server.requestsFor("/b.html").size() == 1)
            held = exchange;
        else
            exchange.reply(missing);
    });
    const auto hasFailed = [&](const char* path) {
        const CachedObject* object = Cache::find(server.url(path).url());
        return object && object->fetchFailed();
    };
    Page page;
    page.part()->openURL(server.url("/"));
    ASSERT_TRUE(waitUntil([&] { return held && hasFailed("/missing.png") && hasFailed("/missing.css"); }));
    held->reply(missing);
    page.waitUntilSettled();
    for (const char* path : { "/missing.png", "/missing.css" })
        EXPECT_EQ(server.requestsFor(path).size(), 1) << path;

    page.open(server.url("/").url());
    for (const char* path : { "/missing.png", "/missing.css" })
        EXPECT_EQ(server.requestsFor(path).size(), 2) << path;
}

// A page that comes back from the history shows what it showed, without asking again for what was missing; a page that
// is visited anew asks again.
TEST_F(Loading, AFailedLoadStaysForAPageThatComesBack)
{
    const SheetClient failed(first.requestStyleSheet("a.css", base));
    ASSERT_TRUE(settle(first));
    DocLoader restored;
    restored.setRestoring(true);
    const SheetClient shownAgain(restored.requestStyleSheet("a.css", base));
    EXPECT_EQ(shownAgain.sheet, failed.sheet);
    EXPECT_EQ(Cache::loader()->numRequests(&restored), 0);
    EXPECT_EQ(shownAgain.texts, QStringList { QString() });

    writeFile(u"a.css"_s, "p{}");
    const SheetClient visited(second.requestStyleSheet("a.css", base));
    EXPECT_NE(visited.sheet, failed.sheet);
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(visited.texts, QStringList { u"p{}"_s });
    EXPECT_EQ(restored.requestStyleSheet("a.css", base), visited.sheet);
}

TEST_F(Loading, AReloadFetchesEachUrlAnewOnce)
{
    writeFile(u"a.css"_s, "old");
    const SheetClient old(first.requestStyleSheet("a.css", base));
    ASSERT_TRUE(settle(first));
    writeFile(u"a.css"_s, "new");
    second.setReloading(true);
    const SheetClient reloaded(second.requestStyleSheet("a.css", base));
    EXPECT_EQ(second.requestStyleSheet("a.css", base), reloaded.sheet);
    ASSERT_TRUE(settle(second));
    EXPECT_EQ((old.texts + reloaded.texts).join(u' '), "old new");
}

TEST_F(Loading, AnImageWaitsForADocumentThatLoadsImages)
{
    writeFile(u"a.png"_s, plainImage(3, 2, Qt::red));
    writeFile(u"b.png"_s, plainImage(5, 4, Qt::red));
    first.setAutoloadImages(false);
    const Ref a(first.requestImage("a.png", base)), b(first.requestImage("b.png", base));
    EXPECT_EQ(a->status(), CachedObject::NotLoaded);

    second.requestImage("a.png", base);
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(a->pixmap_size(), QSize(3, 2));
    EXPECT_EQ(b->status(), CachedObject::NotLoaded);
    first.setAutoloadImages(true);
    ASSERT_TRUE(settle(first));
    EXPECT_EQ(b->pixmap_size(), QSize(5, 4));
}

TEST_F(Loading, AFlushKeepsWhatIsInUseAndTheLatestUpToTheLimit)
{
    writeFile(u"large.css"_s, QByteArray(50000, ' '));
    writeFile(u"used.css"_s, QByteArray(50000, ' '));
    const SheetClient used(first.requestStyleSheet("used.css", base));
    for (int number = 0; number < 15; ++number)
        first.requestStyleSheet(VURL(writeFile(QString::number(number), QByteArray(40000, ' '))).url(), base);
    first.requestStyleSheet("large.css", base);
    ASSERT_TRUE(settle(first));

    Cache::flush(true);
    EXPECT_TRUE(isCached(u"used.css"_s) && isCached(u"2"_s) && isCached(u"14"_s));
    EXPECT_FALSE(isCached(u"large.css"_s) || isCached(u"0"_s) || isCached(u"1"_s));
}

// A page that fetches a tiny picture, or nothing at all, under a new address again and again, as a page that counts
// its visitors does, must not pile the entries up: each counts for at least what it takes itself, its address too.
TEST_F(Loading, AFlushKeepsBoundedlyManyObjectsOfNextToNoData)
{
    writeFile(u"dot.png"_s, plainImage(1, 1, Qt::red));
    writeFile(u"empty.png"_s, {});
    writeFile(u"empty.css"_s, {});
    const QString longData = u"data:image/png;base64,"_s + QString(4000, u'A');
    for (const QString& name :
        { u"dot.png"_s, u"empty.png"_s, u"missing.png"_s, longData, u"empty.css"_s, u"missing.js"_s }) {
        const auto nameOf = [&](int number) { return QString(u"%1?%2"_s).arg(name).arg(number); };
        constexpr int count = 1500;
        for (int number = 0; number < count; ++number) {
            if (name.endsWith(u".css"_s)) {
                first.requestStyleSheet(nameOf(number), base);
            } else if (name.endsWith(u".js"_s)) {
                first.requestScript(nameOf(number), base);
            } else {
                const Ref image(first.requestImage(nameOf(number), base));
            }
            ASSERT_TRUE(settle(first));
        }
        Cache::flush(true);
        int kept = 0;
        for (int number = 0; number < count; ++number)
            kept += isCached(nameOf(number));
        EXPECT_TRUE(isCached(nameOf(count - 1))) << name.left(20);
        EXPECT_LT(kept, name == longData ? 50 : count / 2) << name.left(20);
    }
}

// Pages that bring nothing new must not keep the pictures of one that was left.
TEST_F(Loading, WhatNobodyUsesIsFlushedWithoutWaitingForNewRequests)
{
    writeFile(u"small.png"_s, plainImage(3, 2, Qt::red));
    writeFile(u"large.png"_s, plainImage(200, 200, Qt::red));
    writeFile(u"playing.gif"_s, longAnimation(2000));
    writeFile(u"stopped.gif"_s, longAnimation(2000));
    {
        const Ref small(first.requestImage("small.png", base)), large(first.requestImage("large.png", base));
        const Ref playing(first.requestImage("playing.gif", base)), stopped(second.requestImage("stopped.gif", base));
        ASSERT_TRUE(settle(first) && settle(second));
        ASSERT_EQ(large->status(), CachedObject::TooLarge);
        // A playing animation keeps all its frames; a stopped one only the frame it shows.
        EXPECT_EQ(playing->status(), CachedObject::TooLarge);
        second.setShowAnimations(false);
        EXPECT_EQ(stopped->status(), CachedObject::Cached);
        runEventLoopTurn();
        EXPECT_TRUE(isCached(u"large.png"_s) && isCached(u"playing.gif"_s));
    }
    runEventLoopTurn();
    EXPECT_TRUE(isCached(u"small.png"_s) && isCached(u"stopped.gif"_s));
    EXPECT_FALSE(isCached(u"large.png"_s) || isCached(u"playing.gif"_s));
}

// While many pictures wait for their data, letting go of one at a time must not walk the whole cache each time.
TEST_F(Loading, PicturesLetGoOneAtATimeDoNotWalkAllThatAreInUse)
{
    first.setAutoloadImages(false);
    std::vector<Ref<CachedImage>> waiting;
    for (int number = 0; number < 400; ++number)
        waiting.emplace_back(first.requestImage(QString(u"w%1.png"_s).arg(number), base));
    Cache::flush(true);

    const size_t before = Cache::walkedEntries();
    for (int number = 0; number < 200; ++number) {
        Ref released(first.requestImage(QString(u"r%1.png"_s).arg(number), base));
        released = nullptr;
        runEventLoopTurn();
    }
    EXPECT_LT(Cache::walkedEntries() - before, 20u * 600);

    // One let go among them still leaves before long.
    writeFile(u"large.png"_s, plainImage(200, 200, Qt::red));
    {
        const Ref large(second.requestImage("large.png", base));
        ASSERT_TRUE(settle(second));
        ASSERT_EQ(large->status(), CachedObject::TooLarge);
    }
    EXPECT_TRUE(waitUntil([&] { return !isCached(u"large.png"_s); }));

    // A page that lets go of an eighth of them at once, as one that is left does, gives its memory back at once, even
    // while a flush for an earlier one waits.
    writeFile(u"large2.png"_s, plainImage(200, 200, Qt::red));
    std::optional<Ref<CachedImage>> large(second.requestImage("large2.png", base));
    ASSERT_TRUE(settle(second));
    ASSERT_EQ((*large)->status(), CachedObject::TooLarge);
    Cache::flush(true);
    {
        const Ref one(first.requestImage("one.png", base));
    }
    runEventLoopTurn();
    large.reset();
    waiting.resize(waiting.size() - waiting.size() / 8);
    runEventLoopTurn();
    EXPECT_FALSE(isCached(u"large2.png"_s));
}

// The decoded pictures of a document hold at most so many pixels together. Those past the limit are decoded smaller
// or shown as broken, and are not kept for the next document, which has room of its own.
TEST_F(Loading, ADocumentsPicturesHoldAtMostTheirShareOfPixels)
{
    const PixelBound bound(1000);
    for (const char* name : { "a.png", "b.png", "d.png" })
        writeFile(QString::fromLatin1(name), plainImage(20, 20, Qt::red));
    writeFile(u"c.jpg"_s, plainImage(20, 20, Qt::red, "jpeg"));
    writeFile(u"e.png"_s, plainImage(30, 10, Qt::red));

    Ref a = request(first, "a.png");
    const Ref b = request(first, "b.png");
    const Ref c = request(first, "c.jpg"), d = request(first, "d.png");
    EXPECT_EQ(a->pixmap_size(), QSize(20, 20));
    EXPECT_EQ(b->pixmap_size(), QSize(20, 20));
    // A photo is decoded smaller where it can be, at the largest scale that fits.
    EXPECT_EQ(c->pixmap_size(), QSize(20, 20));
    EXPECT_EQ(c->decodedSize(), QSize(10, 10));
    EXPECT_TRUE(d->isErrorImage());
    EXPECT_FALSE(isCached(u"c.jpg"_s) || isCached(u"d.png"_s));

    const Ref elsewhere = request(second, "c.jpg");
    EXPECT_EQ(elsewhere->decodedSize(), QSize(20, 20));
    EXPECT_FALSE(elsewhere->isErrorImage());

    // A picture that the cache gives up counts for as long as it is shown.
    Cache::removeCacheEntry(b);
    EXPECT_TRUE(request(first, "e.png")->isErrorImage());
    letGo(a);
    const Ref e = request(first, "e.png");
    EXPECT_EQ(e->pixmap_size(), QSize(30, 10));
    EXPECT_TRUE(request(first, "d.png")->isErrorImage());
}

// A page shares the bound with its frames, and a picture that a document takes from another counts against it too,
// so that neither frames nor pictures kept from the frames that a page leaves let it hold more. Each picture counts
// once in a page, however many of its documents show it.
TEST_F(Loading, APictureCountsOnceInEachPageThatShowsIt)
{
    const PixelBound bound(1000);
    for (const char* name : { "a.png", "b.png", "c.png", "d.png" })
        writeFile(QString::fromLatin1(name), plainImage(20, 20, Qt::red));
    writeFile(u"small.png"_s, plainImage(10, 10, Qt::red));
    const auto broken = [&](const char* name) {
        const auto* image = static_cast<CachedImage*>(Cache::find(Cache::completeURL(name, base).url()));
        return !image || image->isErrorImage();
    };
    writeFile(u"a.html"_s, "<img src=a.png>");
    writeFile(u"b.html"_s, "<img src=b.png>");
    writeFile(u"c.html"_s, "<img src=c.png>");
    {
        const Page page("<img src=a.png><iframe src=b.html></iframe><iframe src=c.html></iframe>");
        EXPECT_EQ(broken("a.png") + broken("b.png") + broken("c.png"), 1);
        EXPECT_EQ(page.part()->imageBudget().pixels(), 800);
    }
    Cache::clear();
    {
        const Page page(QString(u"<iframe src=a.html></iframe>"_s).repeated(8) + u"<img src=b.png><img src=a.png>"_s
            + u"<iframe src=b.html></iframe><img src=small.png>"_s);
        EXPECT_FALSE(broken("a.png") || broken("b.png") || broken("small.png"));
        EXPECT_EQ(page.part()->imageBudget().pixels(), 900);
    }
    Cache::clear();
    {
        // A document that a script keeps after its page was left, with a picture in use, is a page of its own.
        Page page("<img src=a.png><iframe src=b.html></iframe>");
        const Ref kept(page.document());
        const SheetClient inUse(Cache::find(Cache::completeURL("a.png", base).url()));
        page.load("<img src=c.png><img src=d.png>");
        EXPECT_FALSE(broken("a.png") || broken("b.png") || broken("c.png") || broken("d.png"));
        EXPECT_EQ(page.part()->imageBudget().pixels(), 800);
        EXPECT_EQ(kept->docLoader()->imageBudget().pixels(), 400);
        // Pictures that are decoded already cost nothing more, and are taken whatever the bound.
        page.load("<img src=a.png><img src=c.png><img src=d.png>");
        EXPECT_FALSE(broken("a.png") || broken("c.png") || broken("d.png"));
        EXPECT_EQ(page.part()->imageBudget().pixels(), 1200);
        EXPECT_EQ(kept->docLoader()->imageBudget().pixels(), 400);
    }
    Cache::clear();

    Ref a = request(first, "a.png");
    const Ref b = request(first, "b.png");
    Ref sharedA = request(second, "a.png");
    const Ref sharedB = request(second, "b.png");
    EXPECT_FALSE(sharedA->isErrorImage() || sharedB->isErrorImage());
    EXPECT_TRUE(request(second, "c.png")->isErrorImage());
    // Each gives its share back once.
    letGo(a, &sharedA);
    const Ref c = request(second, "c.png");
    EXPECT_FALSE(c->isErrorImage());
    EXPECT_EQ(first.imageBudget().pixels() + second.imageBudget().pixels(), 1200);
}

// A page that changes a picture faster than its server sends them waits only for the latest, and the loads of those
// that it gave up end, or they would queue without end.
TEST_F(Loading, APictureReplacedWhileItComesIsNoLongerFetched)
{
    HttpServer server;
    server.hold("/held");
    Page page;
    page.load(u"<img id=i>"_s, server.url(u"/page.html"_s).url());
    DOM::ElementImpl* image = page.element("i");
    constexpr int changes = 20;
    for (int change = 1; change <= changes; ++change) {
        image->setAttribute(AttrId::Src, DOM::DOMString("held?" + QString::number(change)));
        page.document()->updateLayout();
        EXPECT_EQ(Cache::loader()->numRequests(page.document()->docLoader()), 1) << change;
    }
    const QByteArray latest = "/held?" + QByteArray::number(changes);
    const auto held = [&]() -> const HttpExchange* {
        for (const HttpExchange& exchange : server.held()) {
            if (exchange.request.target == latest)
                return &exchange;
        }
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return held(); }));
    held()->reply(plainImage(30, 40, Qt::red), "image/png");
    ASSERT_TRUE(waitUntil([&] { return Cache::loader()->numRequests(page.document()->docLoader()) == 0; }));
    page.document()->updateLayout();
    EXPECT_EQ(page.box("i").size(), QSize(30, 40));
}

// A picture that one element gives up while it comes still comes to the others that show it, and an element that
// takes the given-up address back gets it.
TEST_F(Loading, APictureGivenUpWhileItComesStillComesToItsOtherUsers)
{
    const struct {
        const char* name;
        QString page;
        AttrId attribute; // Of j, which then uses held?a.
        QString value;
        QStringList sources; // Given to the image i in turn, after held?a.
        const char* shown; // The box that shows held?a at last, at its size.
    } cases[] = {
        { "another image", u"<img id=i><img id=j>"_s, AttrId::Src, u"held?a"_s, { u"held?b"_s }, "j" },
        { "a background", u"<img id=i><div id=j></div>"_s, AttrId::Style,
            u"width:10px;height:10px;background:url(held?a)"_s, { u"held?b"_s }, nullptr },
        { "an input image", u"<img id=i><input id=j type=image>"_s, AttrId::Src, u"held?a"_s, { u"held?b"_s }, "j" },
        { "the same image again", u"<img id=i>"_s, AttrId::Src, {}, { u"held?b"_s, u"held?a"_s }, "i" },
    };
    for (const auto& test : cases) {
        HttpServer server;
        server.hold("/held");
        Page page;
        page.load(test.page, server.url(u"/page.html"_s).url());
        page.element("i")->setAttribute(AttrId::Src, DOM::DOMString("held?a"));
        if (!test.value.isEmpty())
            page.element("j")->setAttribute(test.attribute, DOM::DOMString(test.value));
        page.document()->updateLayout();
        const auto askedFor = [&](const QByteArray& target) {
            return std::ranges::count(
                server.held(), target, [](const HttpExchange& held) { return held.request.target; });
        };
        ASSERT_TRUE(waitUntil([&] { return askedFor("/held?a") == 1; })) << test.name;
        for (const QString& source : test.sources) {
            page.element("i")->setAttribute(AttrId::Src, DOM::DOMString(source));
            page.document()->updateLayout();
        }
        const QString url = server.url(u"/held?a"_s).url();
        // The address taken back may be asked for anew: each request for it is answered as it comes.
        qsizetype answered = 0;
        ASSERT_TRUE(waitUntil([&] {
            const QList<HttpExchange>& held = server.held();
            for (; answered < held.size(); ++answered) {
                if (held[answered].request.target == "/held?a")
                    held[answered].reply(plainImage(30, 40, Qt::red), "image/png");
            }
            const CachedObject* object = Cache::find(url);
            return object && object->status() == CachedObject::Cached;
        })) << test.name;
        // The page waits for what i shows now, and for nothing that it gave up.
        const int awaited = test.sources.last() == u"held?a" ? 0 : 1;
        EXPECT_TRUE(waitUntil([&] { return Cache::loader()->numRequests(page.document()->docLoader()) == awaited; }))
            << test.name;
        if (test.shown) {
            page.document()->updateLayout();
            EXPECT_EQ(page.box(test.shown).size(), QSize(30, 40)) << test.name;
        }
    }
}

// A picture taken out of the page while it comes, by itself or with what holds it, is no longer fetched, and the page
// completes without it. While another image shows it, it comes on; an image moved elsewhere and a new box for a new
// style keep it too.
TEST_F(Loading, APictureTakenOutWhileItComesIsNoLongerFetched)
{
    const auto removeImage = [](DOM::ElementImpl& image) {
        int exceptioncode = 0;
        image.parentNode()->removeChild(&image, exceptioncode);
    };
    const auto removeHolder = [](DOM::ElementImpl& image) {
        int exceptioncode = 0;
        DOM::NodeImpl* holder = image.parentNode();
        holder->parentNode()->removeChild(holder, exceptioncode);
    };
    const auto replaceHoldersContent = [](DOM::ElementImpl& image) {
        static_cast<DOM::HTMLElementImpl*>(image.parentNode())->setInnerHTML(DOM::DOMString("gone"));
    };
    const auto moveImage = [](DOM::ElementImpl& image) {
        int exceptioncode = 0;
        DOM::NodeImpl* holder = image.parentNode()->parentNode();
        holder->appendChild(&image, exceptioncode);
    };
    const auto restyle
        = [](DOM::ElementImpl& image) { image.setAttribute(AttrId::Style, DOM::DOMString("display:block")); };
    const struct {
        const char* name;
        std::function<void(DOM::ElementImpl&)> change;
        bool shared; // Another image shows the picture.
        bool comesOn;
    } cases[] = {
        { "removed", removeImage, false, false },
        { "removed with its holder", removeHolder, false, false },
        { "replaced with its holder's content", replaceHoldersContent, false, false },
        { "removed, shown elsewhere", removeImage, true, true },
        { "moved", moveImage, false, true },
        { "restyled", restyle, false, true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        HttpServer server;
        server.hold("/held");
        Page page;
        // Not loaded to its end, which would wait for the held picture.
        page.part()->begin(server.url(u"/page.html"_s));
        page.part()->write(
            u"<div><p><img id=i src=held></p></div>"_s + (test.shared ? u"<img src=held>"_s : QString()));
        page.part()->end();
        ASSERT_TRUE(waitUntil([&] { return server.held().size() == 1; }));
        ASSERT_FALSE(page.part()->isComplete());

        const DOM::DOMString held(server.url(u"/held"_s).url());
        test.change(*page.element("i"));
        page.document()->updateLayout();
        QCoreApplication::processEvents(); // The script that made the change has returned.
        EXPECT_EQ(server.held().size(), 1);
        EXPECT_EQ(Cache::loader()->jobForRequest(held) != nullptr, test.comesOn);
        EXPECT_EQ(Cache::loader()->numRequests(page.document()->docLoader()), test.comesOn ? 1 : 0);
        if (test.comesOn) {
            QCoreApplication::processEvents(); // What the change queued.
            EXPECT_FALSE(page.part()->isComplete());
            server.held().first().reply(plainImage(30, 40, Qt::red), "image/png");
        }
        EXPECT_TRUE(waitUntil([&] { return page.part()->isComplete(); }));
    }
}

// A linked sheet taken out of the page while it comes is no longer fetched, and the page completes without it. While
// another link asks for it, or the link is put back elsewhere, it comes on.
TEST_F(Loading, ASheetTakenOutWhileItComesIsNoLongerFetched)
{
    const struct {
        const char* name;
        bool shared; // Another link asks for the sheet.
        bool moved; // Put back at once, after the title.
    } cases[] = { { "alone", false, false }, { "shared", true, false }, { "moved", false, true } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        HttpServer server;
        server.hold("/held.css");
        Page page;
        // Not loaded to its end, which would wait for the held sheet.
        page.part()->begin(server.url(u"/page.html"_s));
        page.part()->write(u"<link id=l rel=stylesheet href=held.css>"_s
            + (test.shared ? u"<link rel=stylesheet href=held.css>"_s : QString()) + u"<title>t</title><p>text"_s);
        page.part()->end();
        ASSERT_TRUE(waitUntil([&] { return server.held().size() == 1; }));
        ASSERT_FALSE(page.part()->isComplete());

        const DOM::DOMString held(server.url(u"/held.css"_s).url());
        DOM::ElementImpl* link = page.element("l");
        int exceptioncode = 0;
        DOM::NodeImpl* holder = link->parentNode();
        if (test.moved)
            holder->appendChild(link, exceptioncode);
        else
            holder->removeChild(link, exceptioncode);
        ASSERT_EQ(exceptioncode, 0);
        QCoreApplication::processEvents(); // The script that made the change has returned.
        EXPECT_EQ(server.held().size(), 1);
        const bool shared = test.shared || test.moved;
        EXPECT_EQ(Cache::loader()->jobForRequest(held) != nullptr, shared);
        EXPECT_EQ(Cache::loader()->numRequests(page.document()->docLoader()), shared ? 1 : 0);
        if (shared) {
            QCoreApplication::processEvents(); // What the removal queued.
            EXPECT_FALSE(page.part()->isComplete());
            server.held().first().reply("p { color: red }", "text/css");
        }
        EXPECT_TRUE(waitUntil([&] { return page.part()->isComplete(); }));
    }
}

// The same when the picture that takes the place of one still coming is already in the cache, or when the source is
// emptied: the old load ends, and the page completes without waiting for it. While another image shows the old
// picture, it comes on, and the page waits for it.
TEST_F(Loading, APictureReplacedWhileItComesByNoneOrACachedOneIsNoLongerFetched)
{
    const char* const sources[] = { "here.png", "" };
    for (const char* source : sources) {
        for (const bool shared : { false, true }) {
            SCOPED_TRACE(std::string(source) + (shared ? " shared" : ""));
            HttpServer server;
            server.hold("/held");
            server.serve("/here.png", plainImage(30, 40, Qt::red), "image/png");
            Page page;
            // Not loaded to its end, which would wait for the held picture.
            page.part()->begin(server.url(u"/page.html"_s));
            page.part()->write(u"<img src=here.png><img id=i src=held>"_s + (shared ? u"<img src=held>"_s : QString()));
            page.part()->end();
            ASSERT_TRUE(waitUntil([&] { return server.held().size() == 1; }));
            ASSERT_TRUE(waitUntil([&] { return Cache::loader()->numRequests(page.document()->docLoader()) == 1; }));
            ASSERT_FALSE(page.part()->isComplete());

            const DOM::DOMString held(server.url(u"/held"_s).url());
            page.element("i")->setAttribute(AttrId::Src, DOM::DOMString(source));
            page.document()->updateLayout();
            EXPECT_EQ(Cache::loader()->jobForRequest(held) != nullptr, shared);
            EXPECT_EQ(Cache::loader()->numRequests(page.document()->docLoader()), shared ? 1 : 0);
            if (shared) {
                QCoreApplication::processEvents(); // What the change queued.
                EXPECT_FALSE(page.part()->isComplete());
                server.held().first().reply(plainImage(30, 40, Qt::red), "image/png");
            }
            EXPECT_TRUE(waitUntil([&] { return page.part()->isComplete(); }));
        }
    }
}

TEST_F(Loading, ClientsAndDocumentsMayOutliveTheCache)
{
    const SheetClient client(first.requestStyleSheet("a.css", base));
    Cache::clear();
    runEventLoopTurn();
    EXPECT_TRUE(client.texts.isEmpty() && first.cachedObjects().empty());
}

// Red above, blue below, with a little noise that compresses badly.
QImage redOverBlue(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::minstd_rand random;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int noise = int(random() % 32);
            picture.setPixel(x, y, y < height / 2 ? qRgb(255 - noise, noise, noise) : qRgb(noise, noise, 255 - noise));
        }
    }
    return picture;
}

// A server that sends part of a picture, says there is more, and closes the connection.
TEST(Pictures, ATransferCutShortShowsWhatCame)
{
    const QByteArray gif = QByteArray::fromHex("47494638396128005000f00000ff00000000ff21f90400000000002c00000000280050"
                                               "00000259848fa9cbed0fa39cb4da8bb3debcfb0f86e24896e689a6eacab6ee0bc7f24c"
                                               "d7f68de7face23c10f0c0a87c4a2f1884c2a97cca6f3098d4aa7d4aaf58acd6ab7dcae"
                                               "f70b0e8bc7e4b2f98c4eabd7ecb6fb0d8fcbe7f47ab000003b");
    const QByteArray jpeg = encodeImage(redOverBlue(200, 200), "jpeg");
    const QByteArray progressive = encodeImage(redOverBlue(200, 200), "jpeg", true);
    const QByteArray png = encodeImage(redOverBlue(300, 300));
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype sent;
        QSize size;
        bool bottomShown;
    } cases[] = {
        { "baseline.jpg", jpeg, jpeg.size() * 2 / 3, { 200, 200 }, false },
        { "progressive.jpg", progressive, progressive.size() * 2 / 3, { 200, 200 }, true },
        { "top.gif", gif, 80, { 40, 80 }, false },
        { "rows.png", png, png.size() / 2, { 300, 300 }, false },
    };
    const auto reddish = [](const QString& color) { return QColor(color).red() > 200 && QColor(color).blue() < 60; };
    const auto isBlank = [](const QString& color) { return color == u"#ffffff"; };
    for (const auto& test : cases) {
        const auto& [name, bytes, sent, size, bottomShown] = test;
        HttpServer server;
        server.on("/picture", [&](const HttpExchange& exchange) {
            exchange.write("HTTP/1.1 200 OK\r\nContent-Type: image/x\r\nContent-Length: "
                + QByteArray::number(test.bytes.size()) + "\r\n\r\n" + test.bytes.left(test.sent));
            exchange.close();
        });
        Page page;
        page.load(u"<body style='margin:0'><img id=i src=picture>"
                  "<div id=d style='position:absolute;left:300px;top:0;width:500px;height:600px;"
                  "background:url(picture)'></div>"_s,
            server.url(u"/page.html"_s).url());
        const QRect shown = page.box("i");
        const QPoint background = page.box("d").topLeft();
        EXPECT_EQ(shown.size(), size) << name;
        EXPECT_TRUE(reddish(page.pixel(shown.x() + 2, shown.y() + 2))) << name << page.pixel(2, 2).toStdString();
        EXPECT_NE(isBlank(page.pixel(shown.x() + 2, shown.bottom() - 2)), bottomShown) << name;
        // A background repeats at the picture's whole size, with nothing where its rows did not come.
        for (const QPoint tile : { background, background + QPoint(size.width(), size.height()) }) {
            EXPECT_TRUE(reddish(page.pixel(tile.x() + 2, tile.y() + 2))) << name;
            EXPECT_NE(isBlank(page.pixel(tile.x() + 2, tile.y() + size.height() - 2)), bottomShown) << name;
        }
    }
}

// Photos past the page's bound are decoded smaller, each at the largest scale that fits, and drawn at their size.
TEST(Pictures, PhotosPastThePagesBoundAreDecodedSmallerAndShownWhole)
{
    const PixelBound bound(12500);
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow };
    QString html = u"<body style='margin:0'>"_s;
    for (int number = 0; number < 6; ++number) {
        QImage photo(80, 80, QImage::Format_RGB32);
        photo.fill(colours[number]);
        if (number == 2) // Its top left quarter shows where a background places it.
            QPainter(&photo).fillRect(0, 0, 40, 40, Qt::red);
        writeFile(u"%1.jpg"_s.arg(number), encodeImage(photo, "jpeg"));
        html += u"<img id=i%1 src=%1.jpg>"_s.arg(number);
    }
    const auto near = [](const QString& shown, const QColor& colour) {
        const QColor color(shown);
        return std::abs(color.red() - colour.red()) + std::abs(color.green() - colour.green())
            + std::abs(color.blue() - colour.blue())
            < 40;
    };
    {
        const Page page(html);
        for (int number = 0; number < 6; ++number) {
            const QByteArray id = "i" + QByteArray::number(number);
            const QRect box = page.box(id.constData());
            EXPECT_EQ(box.size(), QSize(80, 80)) << number;
            EXPECT_TRUE(near(page.pixel(box.right() - 1, box.bottom() - 1), colours[number])) << number;
        }
        EXPECT_LE(page.part()->imageBudget().pixels(), 12500);
    }
    Cache::clear();

    const PixelBound smaller(2000);
    const Page page(
        u"<body style='margin:0'><div id=d style='width:160px;height:160px;background:url(2.jpg)'></div>"_s);
    const QPoint origin = page.box("d").topLeft();
    const struct {
        QPoint at;
        QColor colour;
    } points[] = { { { 30, 30 }, Qt::red }, { { 50, 10 }, Qt::blue }, { { 60, 60 }, Qt::blue },
        { { 110, 110 }, Qt::red }, { { 130, 90 }, Qt::blue } };
    for (const auto& [at, colour] : points)
        EXPECT_TRUE(near(page.pixel(origin.x() + at.x(), origin.y() + at.y()), colour)) << at.x() << "," << at.y();
}

// Nothing that could be decoded came.
TEST(Pictures, ATransferCutBeforeAnyRowShowsTheBrokenPicture)
{
    HttpServer server;
    const QByteArray jpeg = encodeImage(redOverBlue(200, 200), "jpeg");
    server.on("/picture", [&](const HttpExchange& exchange) {
        exchange.write("HTTP/1.1 200 OK\r\nContent-Length: 99999\r\n\r\n" + jpeg.left(100));
        exchange.close();
    });
    Page page;
    page.load(u"<img id=i src=picture alt=gone>"_s, server.url(u"/page.html"_s).url());
    EXPECT_EQ(page.box("i").size(), QSize(50, 20)); // The alternative text's.
}

// A page with a long address and many pictures would keep a copy of the address for each request.
TEST_F(Loading, RequestsOfAPageShareOneReferrer)
{
    HttpServer server;
    const DOM::DOMString longBase = server.url(u"/"_s + QString(1000, u'd') + u"/"_s).url();
    const auto referrerOf = [&](const char* name) {
        first.requestImage(name, longBase);
        const auto* job = static_cast<const Nuv::TransferJob*>(
            Cache::loader()->jobForRequest(Cache::completeURL(name, longBase).url()));
        return job ? job->outgoingMetaData().value(u"referrer"_s) : QString();
    };
    const QString a = referrerOf("a.png"), b = referrerOf("b.png");
    EXPECT_EQ(a, longBase.string());
    EXPECT_EQ(b, a);
    EXPECT_TRUE(b.isSharedWith(a));
    EXPECT_TRUE(settle(first));
}

TEST(Referrer, TellsNoSecrets)
{
    EXPECT_EQ(referrerFor(VURL("http://u:pw@host:81/p?q#f")), "http://host:81/p?q");
    EXPECT_EQ(referrerFor(VURL("file:/home/me/page.html")), "");
}

} // namespace
