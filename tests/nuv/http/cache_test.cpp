/*
 * Tests how replies are kept on disk, given back, checked again with the server and thrown away.
 * The tests of the key and the header call those types directly; the later ones load pages through
 * slave processes from a scripted server, then look at its request count, at the cache's files or
 * at what a "cacheonly" load gives. Loads of one test share a cache directory, so each starts from
 * what the one before left, and "reload" is used to replace that. Tests that signal or limit a
 * slave first wait until no child process is left, so that the last child is the one they mean.
 */
#include "nuv/http/http_cache_cleaner.h"
#include "nuv/http/httpresponse.h"
#include "tests/nuv/http/httptest.h"

#include <QBuffer>
#include <QDateTime>

#include <csignal>

#include <fcntl.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

using Cache = HttpTest;

const QByteArray fresh = "Cache-Control: max-age=60";
const QByteArray stale = "Cache-Control: max-age=0";

// The creation date lies age seconds back, so a negative age puts it ahead of the clock. Padding
// with spaces gives the file its size but does not shorten it: a size of 1 leaves the bare header.
QString writeEntry(const QString& name, qint64 age, qsizetype size)
{
    const Http::CacheHeader header { "url", QDateTime::currentSecsSinceEpoch() - age, 1, {}, {}, "text/html", {} };
    return writeFile(QDir(Http::defaultCacheDirectory()).filePath(name), header.toLines().leftJustified(size));
}

// Gives the full, stale reply until a request brings the entity tag back, then a 304 that makes
// the entry fresh for 60 seconds. The hook runs between the two, while the slave waits for its
// answer, so a test can change the cache at that moment.
HttpServer::Handler validating(
    const QByteArray& etag, const std::function<void()>& beforeNotModified = [] {})
{
    // Captures copies, since the handler is called long after the arguments, often temporaries,
    // are gone.
    return [=](const HttpExchange& exchange) {
        if (exchange.request.header("If-None-Match") != etag)
            return exchange.reply("body", "text/html; charset=\"UTF-8\"; a=b", { "ETag: " + etag, stale });
        beforeNotModified();
        exchange.write("HTTP/1.1 304 Not Modified\r\n" + fresh + "\r\n\r\n");
    };
}

// Its first lines, then the letter x up to its size; it counts what it gives.
class RunOnFile : public QIODevice {
public:
    RunOnFile(QByteArray start, qint64 size)
        : m_start(std::move(start))
        , m_size(size)
    {
        open(ReadOnly);
    }
    // Being sequential, the device tells no size, so a reader cannot turn the file down by its
    // length and has to stop by itself.
    bool isSequential() const override { return true; }
    qint64 delivered() const { return m_delivered; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        // Cut to what is left, so that the end of the file gives 0 bytes. The count includes what
        // QIODevice reads ahead into its buffer, which is why the test allows more than the reader
        // itself may take.
        size = std::min(size, m_size - m_delivered);
        for (qint64 i = 0; i < size; ++i, ++m_delivered)
            data[i] = m_delivered < m_start.size() ? m_start[m_delivered] : 'x';
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_start;
    qint64 m_size;
    qint64 m_delivered = 0;
};

// A file unbuffered, so that the reader's every request reaches it; it counts the most bytes asked for in one line.
class LineRoomFile : public QBuffer {
public:
    explicit LineRoomFile(const QByteArray& data)
    {
        setData(data);
        open(ReadOnly | Unbuffered);
    }
    qint64 mostBytesAskedForALine() const { return m_mostBytesAskedForALine; }

protected:
    qint64 readLineData(char* data, qint64 size) override
    {
        // Noted before the call is passed on, so the size asked for counts, however short the line
        // turns out to be.
        m_mostBytesAskedForALine = std::max(m_mostBytesAskedForALine, size);
        return QBuffer::readLineData(data, size);
    }

private:
    qint64 m_mostBytesAskedForALine = 0;
};

} // namespace

TEST(CacheKey, FilesAURLUnderASafeName)
{
    const auto name = [](const QString& url) { return Http::CacheKey("/c/", VURL(url)).path; };
    // An address without a host is filed under 0. The part after the colon is a hash of eight
    // hexadecimal digits, which chopped(8) cuts off below.
    EXPECT_EQ(name("abc"), "/c/0/:6ff097c2");
    EXPECT_EQ(name("http://WWW.Example.org/a/b%00").chopped(8), "/c/e/www.example.org_a_b_:");
    // Escaped slashes in the host become underscores too, so its dots name no parent directory.
    EXPECT_EQ(name("http://..%2F..%2F1/").chopped(8), "/c/0/.._.._1_:");
    // The 5 bytes are "/c/h/", the 9 are the colon and the hash; the readable part between them is
    // cut at 200 bytes.
    EXPECT_EQ(name(u"http://h/"_s + QString(300, u'é')).toUtf8().size(), 5 + 200 + 9);
    // Neither the password nor the fragment changes the name, while a different query does.
    EXPECT_EQ(name("http://u:secret@h/a#r"), name("http://u@h/a"));
    EXPECT_NE(name("http://h/a?1"), name("http://h/a?2"));
    // What is asked for an address without a path is its root, which the page shown for it is named after.
    EXPECT_EQ(name("http://h:81"), name("http://h:81/"));
    EXPECT_EQ(name("http://h?q"), name("http://h/?q"));
    EXPECT_EQ(Http::CacheKey("/c/", VURL(u"http://h"_s)).url, "http://h/");
    // The address takes one line of the entry's header, so a line feed in it has to be escaped, or
    // it would begin the next field.
    EXPECT_EQ(Http::CacheKey("/c/", VURL(u"http://h/?\n日"_s)).url, "http://h/?%0A%E6%97%A5");
}

// A file of many megabytes without a line feed, as a damaged or foreign one may be, is given up after its first
// line's limit: the slave and the cleaner that read it took all of it into memory.
TEST(CacheHeader, GivesUpALineThatRunsOn)
{
    // The endless line comes first, second and sixth in turn, after valid lines, so the limit has
    // to hold for later lines as well.
    for (const QByteArray& start : { QByteArray(), QByteArray("7\n"), QByteArray("7\nurl\n1\n1\n\"e\"\n") }) {
        RunOnFile file(start, 64 * 1024 * 1024);
        EXPECT_FALSE(Http::CacheHeader::read(file).has_value()) << start.constData();
        EXPECT_LE(file.delivered(), 1024 * 1024) << start.constData();
    }
}

// Every load and every pass of the cleaner reads the header of an entry: its short lines take little memory, up to the
// limit of a line, which is the limit of a response's header.
TEST(CacheHeader, ReadsEachLineInTheRoomThatItNeeds)
{
    const struct {
        qsizetype urlSize;
        bool read;
        qint64 mostBytes;
    } cases[] = {
        { 9, true, 2 * 1024 },
        { Http::maxHeaderSize - 1, true, Http::maxHeaderSize + 1 },
        { Http::maxHeaderSize, false, Http::maxHeaderSize + 1 },
    };
    for (const auto& [urlSize, read, mostBytes] : cases) {
        const Http::CacheHeader header { QByteArray(urlSize, 'u'), 1, 2, "\"e\"", "then", "text/html", "utf-8" };
        LineRoomFile file(header.toLines() + "body");
        const std::optional<Http::CacheHeader> found = Http::CacheHeader::read(file);
        EXPECT_EQ(found.has_value(), read) << urlSize;
        EXPECT_LE(file.mostBytesAskedForALine(), mostBytes) << urlSize;
        if (found) {
            EXPECT_EQ(found->url.size(), urlSize);
            EXPECT_EQ(found->mimeType, "text/html");
            EXPECT_EQ(found->charset, "utf-8");
            // The reader stops right after the header's last line, so the device then stands at
            // the body.
            EXPECT_EQ(file.readAll(), "body");
        }
    }
}

TEST_F(Cache, ServesAFreshEntryWithoutARequest)
{
    server.serve("/", "body\n", "Text/CSS; charset=koi8-r", { fresh, "ETag: \"x\"", "Last-Modified: then" });
    const VURL url = withLogin(server.url("/?" + QString(500, u'q')), "ann", "secret");
    fetch(url);
    const auto second = fetch(url);
    // An empty chunk ends the data, for a body out of the cache as for one from the server.
    EXPECT_EQ(second->chunks, QByteArrayList({ "body\n", "" }));
    EXPECT_EQ(second->metaData.value("charset"), "koi8-r");
    EXPECT_EQ(server.requests().size(), 1);

    QByteArrayList lines = readFile(entryPath(url)).split('\n');
    // Eight header lines, the body and the empty rest after its line feed: version, address,
    // creation date, expiry date, entity tag, Last-Modified, type and character set.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[2].size(), 16);
    EXPECT_NEAR(lines[3].toLongLong() - lines[2].toLongLong(), 60, 1);
    // Takes out the two dates, which differ from run to run. What remains shows that the address
    // is stored with the user but without the password, and the type in small letters.
    lines.remove(2, 2);
    EXPECT_EQ(lines.join('|'), "7|" + withLogin(url, "ann").url().toLatin1() + "|\"x\"|then|text/css|koi8-r|body|");
}

TEST_F(Cache, RevalidatesAStaleEntryAndThenTakesItAsFresh)
{
    for (const QByteArray& etag : { QByteArray("\"x\""), QByteArray(1000, 'e') }) {
        server.on("/", validating(etag));
        const qsizetype before = server.requests().size();
        // The round before left an entry that is fresh for 60 seconds, so without a reload this
        // round's reply would not be fetched and stored.
        fetch("/", { { "cache", "reload" } });
        const auto second = fetch("/");
        EXPECT_EQ(server.requests().last().header("If-None-Match"), etag);
        EXPECT_EQ(second->body(), "body");
        EXPECT_EQ(second->metaData.value("charset"), "utf-8");
        EXPECT_EQ(fetch("/")->body(), "body");
        // The reload and the revalidation make two requests; the third load makes none, since the
        // 304 brought max-age=60.
        EXPECT_EQ(server.requests().size(), before + 2);
    }
}

// A Refresh that comes with the 304 is handed on as a full reply's is, bytes beyond ASCII as escapes.
TEST_F(Cache, HandsOnTheRefreshOfA304)
{
    server.on("/", [](const HttpExchange& exchange) {
        if (exchange.request.header("If-None-Match") != "x")
            return exchange.reply("body", "text/html", { "ETag: x", stale });
        exchange.write("HTTP/1.1 304 Not Modified\r\nRefresh: 0; url=/caf\xc3\xa9\r\n\r\n");
    });
    EXPECT_FALSE(fetch("/")->metaData.contains("http-refresh"));
    const auto revalidated = fetch("/");
    EXPECT_EQ(revalidated->body(), "body");
    EXPECT_EQ(revalidated->metaData.value("http-refresh"), "0; url=/caf%C3%A9");
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(Cache, AsksAgainWhenTheEntryVanishesBeforeThe304)
{
    // The entry is removed while the slave waits for its 304, which then has no body to go with.
    // The slave must ask a third time, without the tag, or the load would have nothing to show.
    server.on("/", validating("x", [this] { QFile::remove(entryPath(server.url())); }));
    fetch("/");
    EXPECT_EQ(fetch("/")->body(), "body");
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(Cache, FollowsThePolicyAndTheSettings)
{
    server.serve("/", "body", "text/html", { stale });
    // Tells whether a load with this policy made a request; the body has to be the same wherever
    // it comes from.
    const auto asksServer = [this](const QString& policy) {
        const qsizetype before = server.requests().size();
        EXPECT_EQ(fetch("/", { { "cache", policy } })->body(), "body") << policy;
        return server.requests().size() > before;
    };
    EXPECT_EQ(fetch("/", { { "cache", "cacheonly" } })->error, ErrDoesNotExist);
    EXPECT_TRUE(asksServer("cache"));
    // The entry is stale from the start, yet "cache" and "cacheonly" take it as it is; "verify"
    // goes by the expiry date and asks.
    EXPECT_FALSE(asksServer("cache"));
    EXPECT_FALSE(asksServer("cacheonly"));
    EXPECT_TRUE(asksServer("verify"));

    const QByteArray entry = readFile(entryPath(server.url()));
    // The third line is the creation date, set here to a time many years back. An entry that old
    // is not used even under "cache". Ten digits and six spaces keep the line's width of 16.
    writeFile(entryPath(server.url()), QByteArray(entry).replace(entry.split('\n').at(2), "1000000000      "));
    EXPECT_TRUE(asksServer("cache"));
    // Made and fresh until a month ahead, by a clock that has been put back since.
    for (const char* policy : { "cache", "verify" }) {
        QByteArrayList lines = entry.split('\n');
        lines[2] = lines[3] = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 30 * 24 * 3600).leftJustified(16);
        writeFile(entryPath(server.url()), lines.join('\n'));
        EXPECT_TRUE(asksServer(policy)) << policy;
    }
    // Cut off just before the type, the header is incomplete, and the entry counts as none.
    writeFile(entryPath(server.url()), entry.left(entry.indexOf("text/html")));
    EXPECT_TRUE(asksServer("cache"));
    QFile::remove(entryPath(server.url()));
    // Opening a pipe that nobody writes to would block the slave. It has to ask the server instead
    // and put a regular file in the pipe's place, which the second load then finds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(entryPath(server.url())).constData(), 0600), 0);
    EXPECT_TRUE(asksServer("cache"));
    EXPECT_FALSE(asksServer("cache"));

    writeSetting("http Settings", "CacheDir", homePath());
    EXPECT_TRUE(asksServer("cache"));
    EXPECT_TRUE(QFile::exists(Http::CacheKey(homePath(), server.url()).path));
    // With the cache switched off, even "cacheonly" goes to the server instead of failing.
    writeSetting("http Settings", "UseCache", "false");
    EXPECT_TRUE(asksServer("cacheonly"));
}

TEST_F(Cache, HoldsTheLatestStorableResponse)
{
    const QByteArray type = "Content-Type: text/html";
    // Each case starts from a stored "old"; kept is the body that a "cacheonly" load gives
    // afterwards, empty where no entry is left. The 503 leaves the earlier entry alone, while a
    // reply that is not to be stored takes it away. Without a length, a body ended by the closed
    // connection may be cut short and is not kept, but gzip data marks its own end.
    const struct {
        QByteArray response;
        const char* kept;
    } cases[] = {
        { httpResponse("200 OK", {}, "new"), "new" },
        { "HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + compressed("new"), "new" },
        { httpResponse("503 Busy", { type }, "new"), "old" },
        { "HTTP/1.0 200 OK\r\n" + type + "\r\n\r\nnew", "" },
        { httpResponse("200 OK", { type, "Cache-Control: private, No-Store" }, "new"), "" },
        { httpResponse("200 OK", { type, "Pragma: no-cache" }, "new"), "" },
        { httpResponse("200 OK", { type, "Refresh: 1" }, "new"), "" },
        { httpResponse("200 OK", { type }, "new").chopped(1), "" },
        { httpResponse("204 No Content"), "" },
        { httpResponse("404 Not Found", { type }, "new"), "" },
        { httpResponse("308 Moved", { type, "Location: /other" }, "new"), "" },
    };
    keepOneSlave();
    for (const auto& [response, kept] : cases) {
        server.serve("/", "old", "text/html", { fresh, "Connection: close" });
        fetch("/", { { "cache", "reload" } });
        server.serveRawAndClose("/", response);
        fetch("/", { { "cache", "reload" } });
        EXPECT_EQ(fetch("/", { { "cache", "cacheonly" } })->body(), kept) << response.constData();
    }
}

// An entry keeps no request header, so a reply that one other than Accept-Encoding chose is given to no other
// request, and neither is the entry that it replaces.
TEST_F(Cache, GivesBackNoReplyThatARequestHeaderChose)
{
    // The third case shows that names are compared without regard to case and that an empty member
    // of the list is passed over. In the seventh, the two Vary lines count together, so Cookie
    // rules the entry out.
    const struct {
        QByteArrayList vary;
        bool fromCache;
    } cases[] = {
        { {}, true },
        { { "Vary: Accept-Encoding" }, true },
        { { "Vary: ACCEPT-ENCODING , " }, true },
        { { "Vary: Cookie" }, false },
        { { "Vary: User-Agent" }, false },
        { { "Vary: Accept-Encoding, Accept-Language" }, false },
        { { "Vary: Accept-Encoding", "Vary: Cookie" }, false },
        { { "Vary: *" }, false },
    };
    for (const auto& [vary, fromCache] : cases) {
        server.serve("/", "old", "text/html", { fresh });
        fetch("/", { { "cache", "reload" } });
        server.serve("/", "new", "text/html", QByteArrayList { fresh } + vary);
        fetch("/", { { "cache", "reload" } });
        const qsizetype before = server.requests().size();
        // The body is "new" either way, from the entry or from the server; an "old" would mean
        // that the replaced entry had survived. Where it came from shows in the number of
        // requests.
        EXPECT_EQ(fetch("/", { { "UserAgent", "Other/1.0" } })->body(), "new") << vary.join('|').constData();
        EXPECT_EQ(server.requests().size() == before, fromCache) << vary.join('|').constData();
    }

    // An entry that the server now says varies serves the request that it was revalidated for, and no other.
    server.on("/", [](const HttpExchange& exchange) {
        if (exchange.request.header("If-None-Match").isNull())
            return exchange.reply("body", "text/html", { "ETag: \"e\"", stale });
        exchange.write("HTTP/1.1 304 Not Modified\r\nVary: Cookie\r\n" + fresh + "\r\n\r\n");
    });
    fetch("/", { { "cache", "reload" } });
    EXPECT_EQ(fetch("/")->body(), "body");
    EXPECT_EQ(fetch("/")->body(), "body");
    // The last three are the reload, the revalidation that carries the tag, and a plain request,
    // which shows that the entry was gone after the 304 had been used.
    const QList<HttpRequest> requests = server.requests().last(3);
    EXPECT_FALSE(requests[1].header("If-None-Match").isNull());
    EXPECT_TRUE(requests[2].header("If-None-Match").isNull());
}

// A request that may change what the server holds, and succeeds, makes the entries of its address and of a Location
// on the same server out of date.
TEST_F(Cache, DropsWhatASuccessfulPostMakesOutOfDate)
{
    HttpServer elsewhere; // The same host on another port.
    const VURL elsewhereList = elsewhere.url("/list");
    // The three flags tell which entries survive the post. A Location of /list?page=2 is another
    // address and leaves /list alone, while list#new means /list itself, since the fragment does
    // not count. After a 404 or 500 nothing is dropped, even with a Location.
    const struct {
        QByteArray response;
        bool board;
        bool list;
        bool elsewhereList;
    } cases[] = {
        { httpResponse("200 OK", {}, "done"), false, true, true },
        { httpResponse("204 No Content"), false, true, true },
        { httpResponse("201 Created", { "Location: /list?page=2" }, "done"), false, true, true },
        { httpResponse("201 Created", { "Location: list#new" }, "done"), false, false, true },
        { httpResponse("201 Created", { "Location: ./x/../list" }, "done"), false, false, true },
        { httpResponse("201 Created", { "Location: //127.0.0.1:" + QByteArray::number(server.port()) + "/list" }),
            false, false, true },
        { httpResponse("201 Created", { "Location: " + elsewhereList.url().toLatin1() }), false, true, true },
        { httpResponse("404 Not Found", { "Location: /list" }), true, true, true },
        { httpResponse("500 Broken", { "Location: /list" }), true, true, true },
    };
    for (const auto& [response, board, list, elsewhereKept] : cases) {
        for (HttpServer* site : { &server, &elsewhere }) {
            site->serve("/board", "board", "text/html", { fresh });
            site->serve("/list", "list", "text/html", { fresh });
            for (const char* path : { "/board", "/list" })
                fetch(site->url(path));
        }
        server.serveRaw("/board", response);
        run(http_post(server.url("/board"), "a=1"));
        // A "cacheonly" load succeeds just when there is an entry, and makes no request that would
        // store it anew.
        const auto isKept = [](const VURL& url) { return fetch(url, { { "cache", "cacheonly" } })->error == NoError; };
        EXPECT_EQ(isKept(server.url("/board")), board) << response.constData();
        EXPECT_EQ(isKept(server.url("/list")), list) << response.constData();
        EXPECT_EQ(isKept(elsewhereList), elsewhereKept) << response.constData();
        EXPECT_TRUE(isKept(elsewhere.url("/board"))) << response.constData();
    }

    // The page that a post leads to comes anew.
    int listed = 0;
    // The number shows which request a body comes from: the reload stores "list 1", the next load
    // takes it from the cache, and the redirected post has to fetch "list 2" although that entry
    // is still fresh.
    server.on("/list", [&listed](const HttpExchange& exchange) {
        exchange.reply("list " + QByteArray::number(++listed), "text/html", { fresh });
    });
    server.redirect("/board", "/list", "303 See Other");
    fetch("/list", { { "cache", "reload" } });
    EXPECT_EQ(fetch("/list")->body(), "list 1");
    EXPECT_EQ(run(http_post(server.url("/board"), "a=1"))->body(), "list 2");
}

// The entry of a Location goes however the Location names the server that the post reached.
TEST_F(Cache, DropsTheEntryOfALocationThatSpellsTheServerOtherwise)
{
    // With the scripted server as proxy, the name board.test needs no lookup, and its requests
    // arrive here whatever the spelling.
    server.useAsProxy();
    const VURL board("http://ann@board.test/board");
    const VURL list("http://ann@board.test/list");
    for (const QByteArray location : { "http://BOARD.test/list", "http://board.test:80/list", "http://board.test/list",
             "http://ann@board.test/list" }) {
        server.serve("/list", "list", "text/html", { fresh });
        fetch(list);
        // Makes sure that there is an entry to lose; without it the check after the post would
        // hold for the wrong reason.
        ASSERT_EQ(fetch(list, { { "cache", "cacheonly" } })->error, NoError);
        server.serveRaw("/board", httpResponse("201 Created", { "Location: " + location }, "done"));
        run(http_post(board, "a=1"));
        EXPECT_NE(fetch(list, { { "cache", "cacheonly" } })->error, NoError) << location.constData();
    }
}

TEST_F(Cache, KeepsTwoWritersOfOneURLApart)
{
    server.hold("/");
    const Result transfers[] = { start(get(server.url())), start(get(server.url())) };
    ASSERT_TRUE(waitUntil([this] { return server.held().size() == 2; }));
    const QByteArray responses[] = { httpResponse("200 OK", { "Content-Type: text/html" }, QByteArray(90000, 'a')),
        httpResponse("200 OK", { "Content-Type: text/html" }, QByteArray(50000, 'b')) };
    // Both bodies lack their last byte, so both slaves are still writing: 89999 and 49999 bytes
    // make the 139998 waited for.
    for (const int i : { 0, 1 })
        server.held()[i].write(responses[i].chopped(1));
    ASSERT_TRUE(waitUntil([&] { return transfers[0]->body().size() + transfers[1]->body().size() == 139998; }));
    server.held()[1].close();
    // Held requests stand in the order of their arrival, which need not be that of the transfers,
    // so this looks at the sum of the results and not at a certain one.
    ASSERT_TRUE(waitUntil([&] { return transfers[0]->results + transfers[1]->results == 1; }));
    server.held()[0].write("a");
    ASSERT_TRUE(transfers[0]->wait() && transfers[1]->wait());
    EXPECT_TRUE(fetch("/", { { "cache", "cacheonly" } })->body() == QByteArray(90000, 'a'));
    // The shorter reply was cut off, so its temporary file has to go, and the one file left is the
    // finished entry.
    EXPECT_EQ(cacheFiles().size(), 1);
}

TEST_F(Cache, KeepsTheEarlierEntryWhenItsSlaveIsKilledWhileSaving)
{
    server.serve("/", "old", "text/html", { fresh });
    fetch("/");
    const QByteArray earlier = readFile(entryPath(server.url()));
    // The slave of the first load has to be gone, or the last child process might be that one and
    // the wrong slave would be killed.
    ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));

    // One of 200001 bytes is held back, so the slave is certain to be in the middle of saving once
    // 200000 have arrived.
    server.serveRaw("/", httpResponse("200 OK", { "Content-Type: text/html" }, QByteArray(200001, 'n')).chopped(1));
    const auto reload = start(get(server.url()), { { "cache", "reload" } });
    ASSERT_TRUE(waitUntil([&] { return reload->body().size() == 200000; }));
    ::kill(childProcesses().last(), SIGKILL);
    ASSERT_TRUE(reload->wait());

    EXPECT_EQ(reload->error, ErrSlaveDied);
    EXPECT_EQ(readFile(entryPath(server.url())), earlier);
    EXPECT_EQ(fetch("/", { { "cache", "cacheonly" } })->body(), "old");
}

// The browser ends a slave with SIGTERM when it stops its load; a Ctrl+C or a hangup at the terminal ends the slaves
// with the browser. What a slave was writing goes; the entry that was there stays.
TEST_F(Cache, LeavesNoTemporaryFileWhenItsSlaveIsTerminated)
{
    server.serve("/", "old", "text/html", { fresh });
    fetch("/");
    const QStringList before = cacheFiles();
    ASSERT_EQ(before.size(), 1);

    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        struct sigaction inherited {};
        sigaction(number, nullptr, &inherited);
        // An ignored signal stays ignored in the programs that a process starts, as SIGHUP does
        // under nohup, so waiting for the slave's end would then be in vain.
        if (number != SIGTERM && inherited.sa_handler == SIG_IGN)
            continue; // The slaves ignore it as well, as they should.
        ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
        server.serveRaw("/", httpResponse("200 OK", { "Content-Type: text/html" }, QByteArray(200001, 'n')).chopped(1));
        const auto load = start(get(server.url()), { { "cache", "reload" } });
        ASSERT_TRUE(waitUntil([&] { return load->body().size() == 200000; }));
        ::kill(childProcesses().last(), number);
        ASSERT_TRUE(load->wait());

        EXPECT_EQ(load->error, ErrSlaveDied) << number;
        // The same list as before means that the temporary file is gone and that no other took its
        // place.
        EXPECT_EQ(cacheFiles(), before) << number;
        EXPECT_EQ(fetch("/", { { "cache", "cacheonly" } })->body(), "old") << number;
    }
}

// Someone may have stopped the slave; stopping its load must still end it, not leave it stopped for good.
TEST_F(Cache, AStoppedSlaveEndsWhenItsLoadIsStopped)
{
    server.serveRaw("/", httpResponse("200 OK", { "Content-Type: text/html" }, QByteArray(200001, 'n')).chopped(1));
    const auto load = start(get(server.url()), { { "cache", "reload" } });
    ASSERT_TRUE(waitUntil([&] { return load->body().size() == 200000; }));
    const pid_t slave = childProcesses().last();
    ::kill(slave, SIGSTOP);
    // The signal takes effect a moment after it is sent, so this waits for the state, the third
    // field of the stat file, to become T for stopped.
    ASSERT_TRUE(waitUntil([&] { return readFile(u"/proc/%1/stat"_s.arg(slave)).split(' ').value(2) == "T"; }));
    // A stopped process does not act on a SIGTERM until it is continued, so the job has to do more
    // than send one.
    load->job->kill();

    const bool ended = waitUntil([&] { return !childProcesses().contains(slave); });
    if (!ended)
        ::kill(slave, SIGKILL); // Leaves no stopped process behind.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(cacheFiles().isEmpty());
}

TEST_F(Cache, KeepsTheEarlierEntryWhenTheBrowserDiesWhileItIsSaved)
{
    server.serve("/", "old", "text/html", { fresh });
    fetch("/");
    const QByteArray earlier = readFile(entryPath(server.url()));
    ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));

    // A copy of this process plays the browser, and dies in the middle of the body. Its slave, left behind, comes
    // back to this process as an orphan and is given the rest.
    server.hold("/");
    // Makes this process the parent of orphaned descendants. Without it the slave would pass to
    // another process when the browser dies, and its end could not be seen through
    // childProcesses().
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t browser = fork();
    if (browser == 0) {
        // The copy inherited the listening socket and must not take connections that are meant for
        // the parent's server.
        server.stopListening();
        const auto reload = start(get(server.url()), { { "cache", "reload" } });
        std::ignore = waitUntil([&] { return reload->body().size() >= 100000; });
        // SIGKILL lets the copy run neither destructors nor the rest of the test, which must go on
        // in the parent alone.
        std::raise(SIGKILL);
    }
    const QByteArray response = httpResponse("200 OK", { "Content-Type: text/html" }, QByteArray(200000, 'n'));
    ASSERT_TRUE(waitUntil([this] { return server.held().size() == 1; }));
    // Sends the head and 150000 bytes of the body, enough to take the browser past the 100000 at
    // which it dies; the slave gets the last 50000 once it is alone.
    server.held()[0].write(response.chopped(50000));
    EXPECT_TRUE(waitUntil([&] { return !childProcesses().contains(browser); }));
    server.held()[0].write(response.last(50000));
    server.held()[0].close();
    EXPECT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
    prctl(PR_SET_CHILD_SUBREAPER, 0);

    EXPECT_EQ(readFile(entryPath(server.url())), earlier);
    EXPECT_EQ(cacheFiles(), QStringList { entryPath(server.url()) }); // The slave's temporary file is gone too.
    EXPECT_EQ(fetch("/", { { "cache", "cacheonly" } })->body(), "old");
}

TEST_F(Cache, KeepsTheEarlierEntryAndDeliversTheBodyWhenWritesAreRefused)
{
    server.serve("/", "old", "text/html", { fresh });
    fetch("/");
    const QByteArray earlier = readFile(entryPath(server.url()));
    server.hold("/");

    // A small body is refused only when the file's buffer is flushed, a large one on the way.
    for (const qsizetype size : { 2000, 200000 }) {
        ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
        // Requests of earlier rounds stay in the list, so the new one shows by the list's growth.
        const qsizetype held = server.held().size();
        const auto reload = start(get(server.url()), { { "cache", "reload" } });
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > held; }));
        const rlimit limit { 1000, 1000 };
        // Set while the slave waits for its reply, before it has a body to write. A write past
        // this limit raises SIGXFSZ, which ends a process by default, so the slave has to
        // withstand that as well as the failed write.
        ASSERT_EQ(::prlimit(childProcesses().last(), RLIMIT_FSIZE, &limit, nullptr), 0);
        server.held().last().reply(QByteArray(size, 'n'));
        ASSERT_TRUE(reload->wait());

        // The loss of the cache file must not reach the reader: the load ends without an error and
        // the body is whole.
        EXPECT_EQ(reload->error, NoError) << size;
        EXPECT_EQ(reload->body().size(), size);
        EXPECT_EQ(cacheFiles(), QStringList { entryPath(server.url()) }) << size;
        EXPECT_EQ(readFile(entryPath(server.url())), earlier) << size;
    }
}

TEST_F(Cache, StoresNoEntryLargerThanItsLimitAndDropsTheOneThatItWouldReplace)
{
    qputenv("NUV_HTTP_MAXCACHESIZE", "2");
    server.serve("/", "old", "text/html", { fresh });
    fetch("/");
    // Takes off the 3 bytes of "old". The header of the later replies is as long, since its dates
    // have a fixed width and the other fields are the same.
    const qsizetype headerSize = QFileInfo(entryPath(server.url())).size() - 3;
    // The limit of 2 means 2048 bytes for header and body together, so the first case just fits
    // and the second is one byte over. The third is small as sent but counts by its 100000
    // unpacked bytes.
    const struct {
        QByteArray response;
        qsizetype size;
        bool kept;
    } cases[] = {
        { httpResponse("200 OK", { "Content-Type: text/html", fresh }, QByteArray(2048 - headerSize, 'n')),
            2048 - headerSize, true },
        { httpResponse("200 OK", { "Content-Type: text/html", fresh }, QByteArray(2049 - headerSize, 'n')),
            2049 - headerSize, false },
        { httpResponse("200 OK", { "Content-Type: text/html", "Content-Encoding: gzip", fresh },
              compressed(QByteArray(100000, 'n'))),
            100000, false },
    };
    for (const auto& [response, size, kept] : cases) {
        server.serve("/", "old", "text/html", { fresh });
        fetch("/", { { "cache", "reload" } });
        server.serveRaw("/", response);
        const auto reload = fetch("/", { { "cache", "reload" } });
        EXPECT_EQ(reload->error, NoError) << size;
        EXPECT_EQ(reload->body(), QByteArray(size, 'n'));
        // A reply that is too large leaves nothing at all: keeping "old" would give out a page
        // that the server has since replaced.
        EXPECT_EQ(cacheFiles(), kept ? QStringList { entryPath(server.url()) } : QStringList()) << size;
        if (kept) {
            EXPECT_EQ(QFileInfo(entryPath(server.url())).size(), 2048);
        }
    }
    qunsetenv("NUV_HTTP_MAXCACHESIZE");
}

TEST_F(Cache, IsUpdatedOnRequest)
{
    server.serve("/", "body");
    fetch("/");
    // Waits for the job's result before it opens the entry, so what is returned is the state after
    // the update, or null when there is no entry.
    const auto update = [this](bool noCache, qint64 date) {
        EXPECT_TRUE(waitForSignal(http_update_cache(server.url(), noCache, date), &Job::result));
        return Http::CacheEntry::open({ Http::defaultCacheDirectory(), server.url() });
    };
    // A small date counts from the entry's creation, here an hour; the larger one below is taken
    // as the time itself.
    const Http::CacheHeader relative = update(false, 3600)->header();
    EXPECT_EQ(relative.expireDate, relative.creationDate + 3600);
    const auto absolute = update(false, 946080001);
    EXPECT_EQ(absolute->header().expireDate, 946080001);
    EXPECT_EQ(absolute->body().readAll(), "body");
    EXPECT_EQ(update(true, 0), nullptr);

    // The page's own address ends the host with a slash, whether or not the one typed did.
    VURL typed = server.url();
    // This load is stored under the address with the slash, so the update that names server.url()
    // has to find and remove it.
    typed.setPath({});
    ASSERT_EQ(typed.url() + u'/', server.url().url());
    fetch(typed);
    EXPECT_EQ(update(true, 0), nullptr);
    EXPECT_TRUE(cacheFiles().isEmpty());
}

// A page says that it is not to be kept while it is still coming: what is written of it goes, and it never appears.
TEST_F(Cache, ForgetsAnEntryInTheMakingThatIsNotToBeKept)
{
    server.hold("/");
    const auto load = start(get(server.url()));
    ASSERT_TRUE(waitUntil([this] { return server.held().size() == 1; }));
    server.held()[0].write(httpResponse("200 OK", { "Content-Type: text/html", fresh }, "body").chopped(1));
    ASSERT_TRUE(waitUntil([&] { return load->body().size() == 3; }));
    // With the body still one byte short, this one file is the temporary one that the slave is
    // writing.
    ASSERT_EQ(cacheFiles().size(), 1);
    // Looks like the temporary file of another address. It has to stay, so the removal must go by
    // the whole name of the entry and not by the ending alone.
    const QString neighbour = entryPath(server.url("/?other")) + ".abcdef.new";
    writeFile(neighbour, "7\n");
    EXPECT_TRUE(waitForSignal(http_update_cache(server.url(), true, 0), &Job::result));
    EXPECT_EQ(cacheFiles(), QStringList { neighbour });
    server.held()[0].write("y");
    ASSERT_TRUE(load->wait());
    EXPECT_EQ(load->body(), "body");
    // The slave finished its load after its file was removed, and still no entry may turn up.
    EXPECT_EQ(cacheFiles(), QStringList { neighbour });
}

TEST_F(Cache, LetsNoURLReachAFileOutside)
{
    const QDir cache(Http::defaultCacheDirectory());
    // The path of the last address leads through v, and the system resolves "v/.." only if v
    // exists; without the directory that attempt would fail for the wrong reason.
    cache.mkdir("v");
    const QString victim = writeFile(cache.filePath("v/../../victim"), "mine");
    for (const char* url :
        { "http://..%2F..%2Fvictim%00/", "http://..%2F..%2Fvictim/", "http://v/../../../victim%00" }) {
        // Nobody answers on the proxy's port, so a load could succeed only with something read
        // from the cache.
        server.stopListening();
        server.useAsProxy();
        EXPECT_NE(fetch(VURL(url))->error, NoError) << url;
        EXPECT_EQ(readFile(victim), "mine") << url;
    }
}

TEST_F(Cache, IsTrimmedToItsYoungestEntriesWhenNoStampIsThere)
{
    // Without a stamp the next load sets off a cleaning.
    QFile::remove(stampPath());
    QStringList youngest;
    // The names run against the ages, from 99 for the youngest down to 40, so a cleaner that went
    // by name would keep the wrong ones. The 60 entries of 100 KB lie in two directories and have
    // to be weighed together.
    for (int age = 0; age < 60; ++age)
        youngest << writeEntry(u"%1/%2"_s.arg(age % 2).arg(99 - age), age * 10, 100 * 1024);
    youngest.resize(51);
    youngest.sort();

    fetch("/missing");
    // The cleaner may still be at work when the load has ended, so the result is waited for.
    ASSERT_TRUE(waitUntil([] { return cacheFiles().size() <= 51; }));
    QStringList remaining = cacheFiles();
    remaining.sort();
    EXPECT_EQ(remaining, youngest);
    EXPECT_TRUE(QFile::exists(stampPath()));
}

// Also when the last cleaning seems to lie ahead, as it does once the clock has been put back.
TEST_F(Cache, IsCleanedAgainAfterHalfAnHour)
{
    // One second more than half an hour ago, and a month ahead.
    for (const qint64 since : { 1801, -30 * 24 * 3600 }) {
        ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
        const QDateTime lastCleaning = QDateTime::currentDateTime().addSecs(-since);
        QFile stamp(stampPath());
        ASSERT_TRUE(stamp.open(QIODevice::ReadWrite) && stamp.setFileTime(lastCleaning, QFile::FileModificationTime));
        // Fifteen days is past the age that the cleaner allows, so the entry's removal shows that
        // it ran.
        writeEntry("a/old", 15 * 24 * 3600, 1);

        fetch("/missing");
        EXPECT_TRUE(waitUntil([] { return cacheFiles().isEmpty(); })) << since;
        // The stamp has to be renewed to about now, 1801 seconds after the first date and a month
        // before the second; the absolute value serves both.
        EXPECT_GE(std::abs(lastCleaning.secsTo(QFileInfo(stampPath()).lastModified())), 1800) << since;
    }
}

TEST_F(Cache, CleanerDropsWhatIsDamagedTooOldOrTooLarge)
{
    // The cleaner does not go into hidden directories, so .hidden/x stays although it is larger
    // than the whole limit.
    QStringList kept { writeEntry("a/one", 0, 1024), writeEntry("b/small", 30, 1), writeEntry(".hidden/x", 0, 9000) };
    // With the 1024 bytes of a/one this makes 3073, one more than the 3072 that the limit below
    // allows. It goes, while the older but tiny b/small still fits.
    writeEntry("a/three", 10, 2049);
    // A hidden file within an ordinary directory is looked at all the same, and this one is too
    // old.
    writeEntry("a/.old", 15 * 24 * 3600, 1);
    writeEntry("a/ahead", -30 * 24 * 3600, 1);
    const QDir cache(Http::defaultCacheDirectory());
    writeFile(cache.filePath("b/cut.new"), "7\nurl\n");
    const QString outside = writeFile(cache.filePath("../outside/notes"), "mine");
    // A link to a directory outside the cache, which must not be followed: the file behind it is
    // no entry and would be deleted as damaged.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), cache.filePath("l")));
    // A link to a pipe that holds no entry is left alone: reading it might wait for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cache.filePath("pipe")).constData(), 0600), 0);
    // Opened for reading and writing, the pipe neither blocks here nor reaches its end while the
    // descriptor is open, so whoever reads past the junk would wait.
    const int writer = ::open(QFile::encodeName(cache.filePath("pipe")).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_EQ(::write(writer, "junk\n", 5), 5);
    ASSERT_TRUE(QFile::link(cache.filePath("pipe"), cache.filePath("b/pipe")));
    kept << cache.filePath("b/pipe");
    qputenv("NUV_HTTP_MAXCACHESIZE", "3");
    // Called within this process, so the cleaning is finished when it returns and the limit set
    // above applies to it.
    http_cache_cleaner_main(0, nullptr);
    qunsetenv("NUV_HTTP_MAXCACHESIZE");
    ::close(writer);
    QStringList remaining = cacheFiles();
    remaining.sort();
    kept.sort();
    EXPECT_EQ(remaining, kept);
    EXPECT_EQ(readFile(outside), "mine");
}
