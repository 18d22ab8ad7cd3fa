#include "nuv/http/httpdecoder.h"
#include "nuv/http/httpresponse.h"
#include "tests/nuv/http/httptest.h"

#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

using Response = HttpTest;

const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
const QByteArray chunkedHeader = ok + "Transfer-Encoding: chunked\r\n\r\n";

QByteArray coded(const QByteArray& codings, const QByteArray& body, const QByteArray& type = "text/html")
{
    return httpResponse("200 OK", { "Content-Type: " + type, "Content-Encoding: " + codings }, body);
}

Http::Response parsed(const QByteArray& lines)
{
    Http::Response response;
    for (const QByteArray& line : ("HTTP/1.1 200 OK\n" + lines).split('\n'))
        response.parseLine(line);
    return response;
}

qint64 peakKilobytes(pid_t process)
{
    const QByteArray status = readFile(u"/proc/%1/status"_s.arg(process));
    return status.mid(status.indexOf("VmHWM:")).simplified().split(' ').value(1).toLongLong();
}

} // namespace

TEST(ResponseHeader, GivesTheTypeTheCharsetAndTheFileName)
{
    const struct {
        const char *lines, *expected;
    } cases[] = {
        { "content-TYPE: Text/HTML ; Charset=UTF-8", "text/html|utf-8|" },
        { "Content-Type: text/css;a=b; charset = \"KOI8-R\"; c=d", "text/css|koi8-r|" },
        { "Content-Type: text/html; xcharset=a; charset", "text/html||" },
        { "Content-Type: text/html; charset=koi8-r, text/html", "text/html|koi8-r|" },
        { "Content-Type: TEXT/HTML; CHARSET = KOI8-R ,text/html;level=1; charset=utf-8", "text/html|koi8-r|" },
        { "Content-Type: text/html; charset=\"koi8-r\", text/html", "text/html|koi8-r|" },
        { "Content-Type: text/html; charset=, text/html", "text/html||" },
        { "Content-Disposition: Attachment; filename=\"../a b.txt\"; size=1", "||a b.txt" },
        { "Content-Disposition: filename=x", "||x" },
        { "Content-Disposition: inline; filename=x", "||" },
    };
    for (const auto& [lines, expected] : cases) {
        const Http::Response response = parsed(lines);
        EXPECT_EQ(response.mimeType + '|' + response.charset + '|' + response.fileName, expected) << lines;
    }
}

TEST(ResponseHeader, GivesTheExpiryDate)
{
    constexpr qint64 now = 1'000'000'000;
    const struct {
        const char* lines;
        qint64 expected;
    } cases[] = {
        { "", now + 10 },
        { "Cache-Control: public, MAX-AGE=60\nExpires: 0", now + 60 },
        { "Cache-Control: max-age=0", 1 },
        { "Cache-Control: max-age=+60", now + 60 },
        { "Cache-Control: max-age=99999999999999999999", now + 2147483647 },
        { "Expires: never", 1 },
        { "Expires: Sun, 09 Sep 2001 01:46:50 GMT\nDate: Sun, 09 Sep 2001 01:46:50 GMT", 1 },
        { "Expires: Sun, 09 Sep 2001 01:46:51 GMT\nDate: Sun, 09 Sep 2001 01:46:50 GMT", now + 11 },
        { "Expires: Sun Sep  9 01:46:51 2001\nDate: Sun, 09 Sep 2001 01:46:50 GMT", now + 11 },
        { "Expires: Sun, 09 Sep 2001 01:46:50 GMT\nDate: Sun Sep  9 01:46:51 2001", 1 },
        { "Expires: Sunday, 09-Sep-01 01:46:50 GMT\nDate: Sunday, 09-Sep-01 01:46:51 GMT", 1 },
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ(parsed(lines).expireDate(now, 10), expected) << lines;
}

TEST(ResponseHeader, ReadsTheLengthWithOnePlusSignAtMost)
{
    const struct {
        const char* value;
        std::optional<qint64> expected;
    } cases[] = {
        { "4", 4 },
        { "+4", 4 },
        { "4 bytes", 4 },
        { "+0x10", 0 },
        { "+", std::nullopt },
        { "++4", std::nullopt },
        { "+-4", std::nullopt },
        { "+ 4", std::nullopt },
        { "-4", std::nullopt },
        { "x", std::nullopt },
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(parsed("Content-Length: "_ba + value).contentLength, expected) << value;
}

TEST(Decoder, GivesTheSameForAnySplitOfItsInput)
{
    const QByteArray text = QByteArray("some text ").repeated(20000);
    const QByteArray input = compressed(compressed(text, Wrapper::Raw).left(50))
        + compressed(compressed(text, Wrapper::Raw).mid(50)) + "padding";
    for (const qsizetype step : { 1, 3, 1000000 }) {
        QByteArray output;
        Http::Decoder decoder(
            { Http::Coding::Deflate, Http::Coding::Gzip }, [&](QByteArrayView block) { output += block; });
        for (qsizetype offset = 0; offset < input.size(); offset += step)
            decoder.feed(input.mid(offset, step));
        decoder.finish();
        EXPECT_FALSE(decoder.isCorrupt()) << step;
        EXPECT_TRUE(output == text) << step;
    }
}

// Some servers call the zlib format gzip, but a body that is not compressed may begin as that format does.
TEST(Decoder, TakesABodyCalledGzipInTheZlibFormatOnlyIfItInflates)
{
    const QByteArray text = QByteArray("some text ").repeated(20000);
    const QByteArray zlibHeader = "\x78\x01";
    // Stored blocks of no bytes: a stream that gives nothing while it goes on.
    const QByteArray emptyBlocks = QByteArray("\0\0\0\xff\xff", 5).repeated(100000);
    const struct {
        QByteArray input, expected;
    } cases[] = {
        { compressed(text, Wrapper::Zlib), text },
        { compressed("body", Wrapper::Zlib), "body" },
        { "x^2 + y^2 = r^2" + text, "x^2 + y^2 = r^2" + text },
        { "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE" },
        { "x = 1;", "x = 1;" },
        { "x^2", "x^2" },
        { zlibHeader + emptyBlocks + QByteArray("\x01\x04\0\xfb\xff", 5) + "body" + QByteArray("\x04\x1a\x01\xaf", 4),
            "body" },
    };
    for (const auto& [input, expected] : cases) {
        for (const qsizetype step : { 1, 3, 1000000 }) {
            QByteArray output;
            Http::Decoder decoder({ Http::Coding::Gzip }, [&](QByteArrayView block) { output += block; });
            for (qsizetype offset = 0; offset < input.size(); offset += step)
                decoder.feed(input.mid(offset, step));
            decoder.finish();
            EXPECT_FALSE(decoder.isCorrupt()) << expected.left(20).constData() << step;
            EXPECT_FALSE(decoder.stoppedShort()) << expected.left(20).constData() << step;
            EXPECT_TRUE(output == expected) << expected.left(20).constData() << step;
        }
    }

    // What the guess holds back is bounded: a stream that fails only past that is damaged, not a plain body. So is one
    // that fails past the mark of a flush, as stored blocks of no bytes are; fixed blocks of no bytes hold no such
    // mark.
    const QByteArray emptyFixedBlocks = QByteArray("\x02\x08\x20\x80\0", 5).repeated(100000);
    const std::pair<QByteArray, bool> failingCases[]
        = { { emptyFixedBlocks.left(500), false }, { emptyFixedBlocks, true }, { emptyBlocks.left(500), true } };
    for (const auto& [blocks, corrupt] : failingCases) {
        const QByteArray input = zlibHeader + blocks + "\xff";
        for (const qsizetype step : { 1, 3, 1000000 }) {
            QByteArray output;
            Http::Decoder decoder({ Http::Coding::Gzip }, [&](QByteArrayView block) { output += block; });
            for (qsizetype offset = 0; offset < input.size(); offset += step)
                decoder.feed(input.mid(offset, step));
            decoder.finish();
            EXPECT_EQ(decoder.isCorrupt(), corrupt) << blocks.size() << ' ' << step;
            EXPECT_EQ(output.size(), corrupt ? 0 : input.size()) << blocks.size() << ' ' << step;
        }
    }
}

// Some servers call a body that is not compressed at all deflate. Without the zlib header it is taken for raw deflate
// data, which plain text soon shows not to be.
TEST(Decoder, TakesABodyCalledDeflateForRawDataOnlyIfItInflates)
{
    const QByteArray page = "<html><head><title>T</title></head><body><p>Hello.</p></body></html>\n";
    const QByteArray text = QByteArray("some text ").repeated(20000);
    const struct {
        QByteArray input, expected;
        bool stoppedShort = false;
    } cases[] = {
        { page, page },
        { page.repeated(2000), page.repeated(2000) },
        { "Hello, world", "Hello, world" },
        { compressed(page, Wrapper::Raw), page },
        { compressed(text, Wrapper::Raw), text },
        { compressed(text, Wrapper::Zlib), text },
        // A stream that has not failed by the time it stops is coded data, cut.
        { compressed(text, Wrapper::Raw).left(200), {}, true },
        { compressed(text, Wrapper::Raw).left(10), {}, true },
    };
    for (const auto& [input, expected, stoppedShort] : cases) {
        for (const qsizetype step : { 1, 3, 1000000 }) {
            QByteArray output;
            Http::Decoder decoder({ Http::Coding::Deflate }, [&](QByteArrayView block) { output += block; });
            for (qsizetype offset = 0; offset < input.size(); offset += step)
                decoder.feed(input.mid(offset, step));
            decoder.finish();
            EXPECT_FALSE(decoder.isCorrupt()) << expected.left(20).constData() << step;
            EXPECT_EQ(decoder.stoppedShort(), stoppedShort) << expected.left(20).constData() << step;
            if (stoppedShort)
                EXPECT_TRUE(text.startsWith(output)) << step;
            else
                EXPECT_TRUE(output == expected) << expected.left(20).constData() << step;
        }
    }
}

// A server that sends a page as it makes it flushes the stream after each piece: what a guessed coding gives is not
// held back past the mark of a flush, which plain text never inflates as far as.
TEST(Decoder, GivesWhatAGuessedCodingInflatedUpToAFlushAtOnce)
{
    const struct {
        Http::Coding coding;
        Wrapper wrapper;
    } cases[] = { { Http::Coding::Deflate, Wrapper::Raw }, { Http::Coding::Gzip, Wrapper::Zlib } };
    for (const auto& [coding, wrapper] : cases) {
        z_stream stream {};
        deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, static_cast<int>(wrapper), MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
        const auto deflated = [&stream](const QByteArray& text, int flush) {
            QByteArray output(deflateBound(&stream, text.size()) + 16, '\0');
            stream.next_in = reinterpret_cast<const Bytef*>(text.constData());
            stream.avail_in = text.size();
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = output.size();
            deflate(&stream, flush);
            return output.first(output.size() - stream.avail_out);
        };
        const QByteArray first = deflated("<p>The first part", Z_SYNC_FLUSH);
        // A stream that fails after the flush is damaged, however its bytes come.
        for (const qsizetype step : { 1, 3, 1000 }) {
            const QByteArray damaged = first + "\xff";
            QByteArray output;
            Http::Decoder decoder({ coding }, [&](QByteArrayView block) { output += block; });
            for (qsizetype offset = 0; offset < damaged.size(); offset += step)
                decoder.feed(damaged.mid(offset, step));
            decoder.finish();
            EXPECT_TRUE(decoder.isCorrupt()) << int(wrapper) << ' ' << step;
            EXPECT_EQ(output, "<p>The first part") << int(wrapper) << ' ' << step;
        }
        QByteArray output;
        Http::Decoder decoder({ coding }, [&](QByteArrayView block) { output += block; });
        for (const char byte : first)
            decoder.feed(QByteArrayView(&byte, 1));
        EXPECT_EQ(output, "<p>The first part") << int(wrapper);
        decoder.feed(deflated(" and the rest", Z_FINISH));
        decoder.finish();
        deflateEnd(&stream);
        EXPECT_EQ(output, "<p>The first part and the rest") << int(wrapper);
        EXPECT_FALSE(decoder.isCorrupt() || decoder.stoppedShort()) << int(wrapper);
    }

    // Plain text shows as it is with the bytes of the mark in it, also when it begins like the zlib format.
    const std::pair<Http::Coding, QByteArray> plainCases[] = {
        { Http::Coding::Deflate, QByteArray("<p>Plain text\0\0\xff\xff", 18).repeated(3) },
        { Http::Coding::Gzip, QByteArray("x^ Plain text\0\0\xff\xff", 17).repeated(3) },
    };
    for (const auto& [coding, plain] : plainCases) {
        QByteArray output;
        Http::Decoder decoder({ coding }, [&](QByteArrayView block) { output += block; });
        decoder.feed(plain);
        decoder.finish();
        EXPECT_EQ(output, plain) << int(coding);
    }
}

// The input is damaged after the first block of output, which decoding on would find.
TEST(Decoder, WhenStoppedByItsSinkDecodesNoMoreOfTheBlockAtHand)
{
    const auto damaged = [](QByteArray coded) { return coded.replace(coded.size() / 2, 16, QByteArray(16, '\xff')); };
    const QByteArray bomb(8 * 1024 * 1024, 'a');
    const struct {
        QList<Http::Coding> codings;
        QByteArray input;
    } cases[] = {
        { { Http::Coding::Gzip }, damaged(compressed(bomb)) },
        { { Http::Coding::Deflate }, damaged(compressed(bomb, Wrapper::Zlib)) },
        { { Http::Coding::Gzip, Http::Coding::Gzip }, compressed(damaged(compressed(bomb))) },
    };
    for (const auto& [codings, input] : cases) {
        int blocks = 0;
        Http::Decoder decoder(codings, [&](QByteArrayView) {
            ++blocks;
            decoder.stop();
        });
        decoder.feed(input);
        decoder.feed(input);
        decoder.finish();
        EXPECT_EQ(blocks, 1) << codings.size();
        EXPECT_FALSE(decoder.isCorrupt()) << codings.size();
    }
}

TEST_F(Response, ArrivesBehindEarlyHintsAndALongLineAndLeavesTheConnectionUsable)
{
    keepOneSlave();
    const QByteArray script = "alert(1);";
    server.serveRaw("/s.js",
        "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
        "HTTP/1.1 200 OK\r\nX: "
            + QByteArray(4093, 'x') + "Refresh: 0;" + QByteArray(4893, 'x')
            + "\r\nContent-Type: application/javascript\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"
            + chunk(compressed(script)) + chunk({}));
    server.serve("/next", "next");
    const auto first = start(get(server.url("/s.js")));
    const auto second = fetch("/next");
    EXPECT_EQ(first->chunks, QByteArrayList({ script, "" }));
    EXPECT_FALSE(first->metaData.contains("http-refresh"));
    EXPECT_EQ(second->body(), "next");
    EXPECT_EQ(server.connectionCount(), 1);
}

// A server whose reply ran on past its end sends the rest in front of its next reply, which is then asked for again on
// a fresh connection.
TEST_F(Response, BehindWhatTheReplyBeforeLeftOnTheConnectionIsAskedForAgain)
{
    const struct {
        const char* path;
        QByteArray response;
        QByteArray body;
        QByteArray leftover;
        bool hangsUp = false; // Behind the leftovers, in place of the reply.
    } cases[] = {
        { "/longer", ok + "Content-Length: 4\r\n\r\nbody", "body", " and more\r\n\r\n" },
        { "/not-modified", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", "", "123456789" },
        { "/after-chunks", chunkedHeader + chunk("body") + chunk({}), "body", "\r\n\r\nstray\r\nlines\r\n" },
        { "/far-longer", ok + "Content-Length: 4\r\n\r\nbody", "body", QByteArray(300 * 1024, 'x') },
        { "/empty-lines", ok + "Content-Length: 4\r\n\r\nbody", "body", QByteArray("\r\n").repeated(200 * 1024) },
        { "/cut-off", ok + "Content-Length: 4\r\n\r\nbody", "body", "more", true },
        { "/cut-status", ok + "Content-Length: 4\r\n\r\nbody", "body", "HTTP/1.1 2", true },
    };
    keepOneSlave();
    for (const auto& [path, response, body, leftover, hangsUp] : cases) {
        server.serveRaw(path, response);
        const auto first = fetch(path);
        auto sent = std::make_shared<bool>(false);
        const QByteArray next = "/next"_ba + path;
        server.on(next, [sent, stray = leftover, closes = hangsUp](const HttpExchange& exchange) {
            const bool again = std::exchange(*sent, true);
            exchange.write((again ? "" : stray) + (again || !closes ? httpResponse("200 OK", {}, "next") : ""));
            if (!again && closes)
                exchange.close();
        });
        const int connections = server.connectionCount();
        const auto second = fetch(next.constData());
        EXPECT_EQ(first->body(), body) << path;
        EXPECT_EQ(second->error, NoError) << path;
        EXPECT_EQ(second->body(), "next") << path;
        EXPECT_EQ(server.connectionCount(), connections + 1) << path;
    }

    // A form is not sent twice.
    server.on(
        "/form", [](const HttpExchange& exchange) { exchange.write("stray" + httpResponse("200 OK", {}, "sent")); });
    const auto post = run(http_post(server.url("/form"), "a=1"), { { "content-type", "Content-Type: a/b" } });
    EXPECT_EQ(post->error, ErrConnectionBroken);
    EXPECT_EQ(post->body(), "");
    EXPECT_EQ(server.requestsFor("/form").size(), 1);
}

TEST_F(Response, IsDeliveredInEveryFormAndEndsWithAnEmptyBlock)
{
    const QByteArray gzipped = compressed("body");
    const struct {
        const char* path;
        QByteArray response;
        QByteArray body = "body";
    } cases[] = {
        { "/empty", httpResponse("200 OK"), "" },
        { "/untyped", httpResponse("200 OK", {}, "body") },
        { "/until-close", "HTTP/1.0 200 OK\nTransfer-Encoding: chunked\n\nbody" },
        { "/blank-lines", "\r\n\r\n" + ok + "HTTP/1.1 204 No\r\nLocation: /x\r\nContent-Length: 4\r\n\r\nbody" },
        { "/interim", QByteArray("HTTP/1.1 100 Go\r\n\r\n").repeated(20) + httpResponse("200 OK", {}, "body") },
        { "/interim-run-on", "HTTP/1.1 100 Continue\r\nX: y\r\n" + httpResponse("200 OK", {}, "body") },
        { "/error-page", httpResponse("500 Oops", {}, "body") },
        { "/no-proxy", httpResponse("407 Proxy", { "Proxy-Authenticate: Basic realm=x" }, "body") },
        { "/unasked", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", "" },
        { "/chunks", ok + "Transfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n2 \r\nbo\r\n2\r\ndy\r\n0\r\n\r\n" },
        { "/signed-length", ok + "Content-Length: +4\r\n\r\nbody and more" },
        { "/folded-length", ok + "Content-Length:\r\n \t4\r\n\r\nbody and more" },
        { "/both",
            ok + "Transfer-Encoding: GZIP, chunked\r\nContent-Encoding: deflate\r\n\r\n"
                + chunk(compressed(compressed("body", Wrapper::Zlib))) + chunk({}) },
        { "/raw-deflate", coded("deflate", compressed("body", Wrapper::Raw)) },
        { "/gzip-as-deflate", coded("deflate", gzipped) },
        { "/gzip-members-as-deflate", coded("deflate", gzipped + compressed("more")), "bodymore" },
        { "/gzip-as-deflate-padded", coded("deflate", gzipped + "padding") },
        { "/mislabelled", coded("gzip", "body") },
        { "/mislabelled-deflate", coded("deflate", "<p>body</p>"), "<p>body</p>" },
        { "/zlib-as-gzip", coded("gzip", compressed("body", Wrapper::Zlib)) },
        { "/like-zlib", coded("gzip", "x = 1"), "x = 1" },
        { "/empty-gzip", coded("gzip", ""), "" },
        { "/wrong-md5", httpResponse("200 OK", { "Content-MD5: AAAA" }, "body") },
        { "/image", coded("x-gzip", gzipped, "image/png") },
        { "/page.gz", coded("gzip", gzipped) },
        { "/text.gz", coded("gzip", gzipped, "text/plain"), gzipped },
        { "/archive", coded("gzip", gzipped, "application/x-tar"), gzipped },
    };
    keepOneSlave();
    for (const auto& [path, response, body] : cases) {
        server.serveRawAndClose(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, NoError) << path;
        EXPECT_EQ(transfer->body(), body) << path;
        EXPECT_EQ(transfer->chunks.indexOf(QByteArray()), transfer->chunks.size() - 1) << path;
        EXPECT_FALSE(transfer->chunks.isEmpty()) << path;
    }
    EXPECT_TRUE(user.prompts.isEmpty());
}

TEST_F(Response, TakesInAFieldTheLinesThatGoOnWithIt)
{
    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    const struct {
        const char* path;
        QByteArray response;
        const char* charset = "koi8-r";
    } cases[] = {
        { "/type", status + "Content-Type: text/html;\r\n charset=koi8-r\r\nContent-Length: 4\r\n\r\nbody and more" },
        { "/line-feeds",
            "HTTP/1.1 200 OK\nContent-Type: text/html;\n\tcharset=koi8-r\nContent-Length:\n 4\n\nbody and more" },
        { "/many",
            status + "Content-Type:\r\n text/html\r\n\t;\r\n \t charset\r\n =koi8-r\r\nContent-Length: 4\r\n\r\nbody" },
        { "/last", status + "Content-Length: 4\r\nContent-Type: text/html;\r\n charset=koi8-r\r\n\r\nbody" },
        { "/after-hints",
            "HTTP/1.1 103 Early Hints\r\nLink: </a>;\r\n rel=preload\r\n" + status
                + "Content-Type: text/html;\r\n charset=koi8-r\r\nContent-Length: 4\r\n\r\nbody" },
        { "/unfolded", status + "Content-Type: text/html; charset=koi8-r\r\nX: y\r\nContent-Length: 4\r\n\r\nbody" },
        // After the status line there is no field to go on with.
        { "/first", status + " charset=koi8-r\r\nContent-Type: text/html\r\nContent-Length: 4\r\n\r\nbody", "" },
    };
    keepOneSlave();
    for (const auto& [path, response, charset] : cases) {
        server.serveRawAndClose(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, NoError) << path;
        EXPECT_EQ(transfer->body(), "body") << path;
        EXPECT_EQ(transfer->metaData.value(u"charset"_s), QString::fromLatin1(charset)) << path;
    }

    server.serveRawAndClose("/moved", "HTTP/1.1 302 Found\r\nLocation:\r\n\t/there\r\nContent-Length: 0\r\n\r\n");
    server.serve("/there", "there");
    const auto moved = fetch("/moved");
    EXPECT_EQ(moved->url.url(), server.url("/there").url());
    EXPECT_EQ(moved->body(), "there");
}

TEST_F(Response, ThatIsBrokenGivesWhatArrivedThenAnErrorAndNoCacheEntry)
{
    const QByteArray forty(40, 'x');
    const QByteArray manyLines = QByteArray("X: y\r\n").repeated(50000);
    const QByteArray gzipped = compressed("body");
    const struct {
        const char* path;
        QByteArray response;
        QByteArray body;
    } cases[] = {
        { "/cut", ok + "Content-Length: 100\r\n\r\n" + forty, forty },
        { "/cut-untyped", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + forty, forty },
        { "/length-4G", ok + "Content-Length: 4294967300\r\n\r\nbody", "body" },
        { "/length-overflow", ok + "Content-Length: 99999999999999999999\r\n\r\nbody", "body" },
        { "/cut-chunk", chunkedHeader + "9\r\nbody", "body" },
        { "/no-last-chunk", chunkedHeader + chunk("body"), "body" },
        { "/bad-size", chunkedHeader + chunk("body") + "zz\r\n\r\n", "body" },
        { "/negative-size", chunkedHeader + "-1\r\n\r\n", "" },
        { "/size-overflow", chunkedHeader + "10000000000000000\r\n\r\n", "" },
        { "/long-trailer", chunkedHeader + "0\r\n" + manyLines + "\r\n", "" },
        { "/cut-gzip", ok + "Content-Encoding: gzip\r\n\r\n" + gzipped.chopped(4), "body" },
        { "/corrupt-gzip", coded("gzip", gzipped.left(10) + "\xff\xff\xff"), "" },
        { "/five-codings", coded("gzip,gzip,gzip,gzip,gzip", "body"), "" },
        { "/nothing", "", "" },
        { "/cut-header", ok, "" },
        { "/interim", QByteArray("HTTP/1.1 100 Go\r\n\r\n").repeated(21) + httpResponse("200 OK"), "" },
    };
    keepOneSlave();
    for (const auto& [path, response, body] : cases) {
        server.serveRawAndClose(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, ErrConnectionBroken) << path;
        EXPECT_EQ(transfer->body(), body) << path;
    }
    EXPECT_EQ(cacheFiles(), QStringList());
}

// A body whose length the server gave arrived whole, whatever its coding lacks at the end: some servers leave out the
// gzip trailer. The page that it held is given without an error, but not kept, as it cannot be shown to be whole.
TEST_F(Response, WhoseCodingStopsShortWithinItsLengthGivesWhatItHeld)
{
    const QByteArray gzipped = compressed("body");
    const QByteArray gzipHeader = ok + "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct {
        const char* path;
        QByteArray response;
        QByteArray body = "body";
    } cases[] = {
        { "/no-trailer", coded("gzip", gzipped.chopped(8)) },
        { "/half-trailer", coded("gzip", gzipped.chopped(4)) },
        { "/second-member", coded("gzip", gzipped + compressed("more").chopped(8)), "bodymore" },
        { "/no-check-value", coded("deflate", compressed("body", Wrapper::Zlib).chopped(4)) },
        { "/chunked", gzipHeader + chunk(gzipped.chopped(8)) + chunk({}) },
        { "/transfer-coded", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunk(gzipped.chopped(8)) + chunk({}) },
    };
    keepOneSlave();
    for (const auto& [path, response, body] : cases) {
        server.serveRawAndClose(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, NoError) << path;
        EXPECT_EQ(transfer->body(), body) << path;
    }
    EXPECT_EQ(cacheFiles(), QStringList());
    // A whole one is kept.
    server.serveRawAndClose("/whole", coded("gzip", gzipped));
    EXPECT_EQ(fetch("/whole")->body(), "body");
    EXPECT_EQ(cacheFiles().size(), 1);
}

TEST_F(Response, LargerThanTheLimitEndsWithAnErrorAfterNoMoreThanTheLimit)
{
    writeSetting("http Settings", "MaxBodySize", "64");
    const QByteArray limit(64 * 1024, 'a');
    const QByteArray bomb(8 * 1024 * 1024, 'a');
    const struct {
        const char* path;
        QByteArray response;
    } cases[] = {
        { "/gzip", coded("gzip", compressed(bomb)) },
        { "/deflate", coded("deflate", compressed(bomb, Wrapper::Zlib)) },
        { "/transfer-gzip", ok + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunk(compressed(bomb)) + chunk({}) },
        { "/plain", httpResponse("200 OK", { "Content-Type: text/html" }, limit + "a") },
        { "/chunked", chunkedHeader + chunk(limit) + chunk("a") + chunk({}) },
        { "/until-close", ok + "\r\n" + limit + "a" },
    };
    keepOneSlave();
    for (const auto& [path, response] : cases) {
        server.serveRawAndClose(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, ErrSlaveMessage) << path;
        EXPECT_EQ(
            buildErrorString(transfer->error, transfer->errorText), "The reply from host\n127.0.0.1\nis too large");
        EXPECT_LE(transfer->body().size(), limit.size()) << path;
    }
    EXPECT_EQ(cacheFiles(), QStringList());

    // A body stored under a larger limit is never delivered, nor does it fail the page: the server gives it anew.
    for (const char* path : { "/whole", "/whole-again" })
        server.serve(path, limit, "text/html", { "Cache-Control: max-age=60" });
    EXPECT_EQ(fetch("/whole")->body(), limit);
    EXPECT_EQ(fetch("/whole-again")->body(), limit);
    writeSetting("http Settings", "MaxBodySize", "63");
    const auto cachedOnly = fetch("/whole", { { "cache", "cacheonly" } });
    EXPECT_EQ(cachedOnly->error, ErrDoesNotExist);
    EXPECT_EQ(cachedOnly->body(), "");
    server.serve("/whole-again", "new", "text/html", { "Cache-Control: max-age=60" });
    const qsizetype before = server.requests().size();
    const auto fetched = fetch("/whole-again");
    EXPECT_EQ(fetched->error, NoError);
    EXPECT_EQ(fetched->body(), "new");
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_EQ(readFile(entryPath(server.url("/whole-again"))).right(4), "\nnew");
}

TEST_F(Response, WithAHeaderOverTheLimitSaysThatTheHeaderIsTooLarge)
{
    const struct {
        const char* path;
        QByteArray response;
    } cases[] = {
        { "/cookie", ok + "Set-Cookie: a=" + QByteArray(1024 * 1024, 'b') + "\r\n\r\n" },
        { "/many-lines", ok + QByteArray("X: y\r\n").repeated(50000) + "\r\n" },
        { "/many-folds", ok + "X: y\r\n" + QByteArray(" z\r\n").repeated(100000) + "\r\n" },
        { "/status-line", "HTTP/1.1 200 " + QByteArray(300 * 1024, 'x') + "\r\n\r\n" },
    };
    keepOneSlave();
    for (const auto& [path, response] : cases) {
        server.serveRawAndClose(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(buildErrorString(transfer->error, transfer->errorText),
            "The header of the reply from host\n127.0.0.1\nis too large")
            << path;
        EXPECT_EQ(transfer->body(), "") << path;
    }
}

TEST_F(Response, WithAnErrorStatusFailsAJobThatWantsNoErrorPage)
{
    const struct {
        const char* status;
        Error error;
    } cases[]
        = { { "410 Gone", ErrDoesNotExist }, { "503 Busy", ErrInternalServer }, { "407 Proxy", ErrDoesNotExist } };
    for (const auto& [status, error] : cases) {
        server.serveRaw("/", httpResponse(status, {}, "page"));
        const auto transfer = fetch(withLogin(server.url(), "ann", "secret"), { { "errorPage", "false" } });
        EXPECT_EQ(transfer->error, error) << status;
        EXPECT_EQ(transfer->errorText, withLogin(server.url(), "ann").url());
        EXPECT_TRUE(transfer->chunks.isEmpty());
    }
}

TEST_F(Response, ThatNeverComesTimesOut)
{
    qputenv("NUV_HTTP_RESPONSE_TIMEOUT", "1");
    server.hold("/silent");
    server.serveRaw("/stuck", "HTTP/1.1 200");
    const auto silent = start(get(server.url("/silent")));
    EXPECT_EQ(fetch("/stuck")->error, ErrServerTimeout);
    ASSERT_TRUE(silent->wait());
    EXPECT_EQ(silent->error, ErrServerTimeout);
    qunsetenv("NUV_HTTP_RESPONSE_TIMEOUT");
}

TEST_F(Response, ThatStallsTimesOutWithWhatHadArrived)
{
    qputenv("NUV_HTTP_READ_TIMEOUT", "1");
    const QByteArray ten(10, 'x');
    const struct {
        const char* path;
        QByteArray response;
    } cases[] = {
        { "/length", ok + "Content-Length: 100\r\n\r\n" + ten },
        { "/untyped", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + ten },
        { "/in-a-chunk", chunkedHeader + "64\r\n" + ten },
        { "/between-chunks", chunkedHeader + chunk(ten) },
        { "/until-close", ok + "\r\n" + ten },
        { "/gzip", ok + "Content-Encoding: gzip\r\n\r\n" + compressed(ten).chopped(4) },
    };
    keepOneSlave();
    for (const auto& [path, response] : cases) {
        server.serveRaw(path, response);
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, ErrServerTimeout) << path;
        EXPECT_EQ(transfer->body(), ten) << path;
    }
    EXPECT_EQ(cacheFiles(), QStringList());
    qunsetenv("NUV_HTTP_READ_TIMEOUT");
}

// Once the job has what it needs, it waits for nothing more: neither for the end of a trailer nor for the rest of a
// redirection's body. That rest is taken off the connection before its next use, if it has come by then.
TEST_F(Response, ThatStallsAfterAllThatMattersEndsWithoutWaiting)
{
    qputenv("NUV_HTTP_READ_TIMEOUT", "3600"); // Longer than a test may wait.
    const QByteArray moved = "HTTP/1.1 302 Found\r\nLocation: /there\r\nContent-Length: 10\r\n\r\nmoved";
    const QByteArray seeOther
        = "HTTP/1.1 303 See Other\r\nLocation: /there\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk("moved");
    const struct {
        const char* path;
        QByteArray response;
        QByteArray body;
        QByteArray rest = {}; // Sent once the job has moved on, to the next place or to its end.
    } cases[] = {
        { "/before-the-last-line", chunkedHeader + chunk("body") + "0\r\n", "body" },
        { "/in-the-trailer", chunkedHeader + chunk("body") + "0\r\nX: y\r\nZ", "body" },
        { "/moved", moved, "there" },
        { "/see-other", seeOther, "there" },
        { "/last-line-later", chunkedHeader + chunk("body") + "0\r\n", "body", "\r\n" },
        { "/trailer-later", chunkedHeader + chunk("body") + "0\r\nX: y\r\nZ", "body", ": w\r\n\r\n" },
        { "/moved-later", moved, "there", "later" },
        { "/see-other-later", seeOther, "there", chunk({}) },
    };
    keepOneSlave();
    server.serveRaw("/there", httpResponse("200 OK", { "Cache-Control: no-store" }, "there"));
    for (const auto& [path, response, body, rest] : cases) {
        auto exchanges = std::make_shared<QList<HttpExchange>>();
        server.on(path, [exchanges, bytes = response](const HttpExchange& exchange) {
            exchange.write(bytes);
            exchanges->append(exchange);
        });
        const auto sendRest = [exchanges, bytes = rest] {
            if (!bytes.isEmpty() && !exchanges->isEmpty())
                exchanges->takeFirst().write(bytes);
        };
        ASSERT_EQ(fetch("/there")->body(), "there");
        const int connections = server.connectionCount();
        const auto transfer = start(get(server.url(path)));
        QObject::connect(transfer->job, &TransferJob::redirection, sendRest);
        ASSERT_TRUE(transfer->wait());
        sendRest();
        EXPECT_EQ(transfer->error, NoError) << path;
        EXPECT_EQ(transfer->body(), body) << path;
        // A connection is used again only if the rest of the reply has come off it.
        EXPECT_EQ(fetch("/there")->body(), "there") << path;
        EXPECT_EQ(server.connectionCount(), connections + (rest.isEmpty() ? 1 : 0)) << path;
    }
    qunsetenv("NUV_HTTP_READ_TIMEOUT");
}

// Each pause is shorter than the time-outs, and the pauses of the header alone together longer.
TEST_F(Response, ThatTricklesInIsNotTimedAsAWhole)
{
    // A pause is 2.6 s shorter than a time-out, so that a busy machine's late timer does not end the load; the
    // header's twelve take 4.8 s, and a late timer only makes that longer.
    qputenv("NUV_HTTP_READ_TIMEOUT", "3");
    qputenv("NUV_HTTP_RESPONSE_TIMEOUT", "3");
    const QByteArrayList pieces = { "HTTP/", "1.1 ", "200 ", "OK\r\n", "Content-", "Type: ", "text/plain\r\n",
        "Content-", "Length: ", "4\r\n", "\r", "\n", "bo", "dy" };
    server.hold("/");
    const auto transfer = start(get(server.url()));
    ASSERT_TRUE(waitUntil([&] { return !server.held().isEmpty(); }));
    for (const QByteArray& piece : pieces) {
        QEventLoop loop;
        QTimer::singleShot(400, &loop, &QEventLoop::quit);
        loop.exec();
        server.held().first().write(piece);
    }
    ASSERT_TRUE(transfer->wait());
    EXPECT_EQ(transfer->error, NoError);
    EXPECT_EQ(transfer->body(), "body");
    qunsetenv("NUV_HTTP_READ_TIMEOUT");
    qunsetenv("NUV_HTTP_RESPONSE_TIMEOUT");
}

TEST_F(Response, RedirectsToAnythingButALocalFile)
{
    server.serveRawAndClose("/a/from", "HTTP/1.1 301 Moved\r\nLocation: caf\xe9 1\r\nContent-Length: 9\r\n\r\ncut");
    server.serve("/a/caf%E9%201", "there", "text/html",
        { "Refresh: 5; url=caf\xe9", "Last-Modified: then", "Content-Disposition: attachment; filename=f" });
    const auto transfer = fetch("/a/from");
    EXPECT_EQ(transfer->body(), "there");
    EXPECT_EQ(transfer->metaData,
        MetaData({ { "content-disposition", "f" }, { "content-type", "text/html" }, { "http-refresh", "5; url=caf%E9" },
            { "modified", "then" }, { "no-cache", "true" }, { "ssl_in_use", "FALSE" } }));

    server.redirect("/file", "file:/etc/passwd");
    EXPECT_EQ(fetch("/file")->error, ErrMalformedUrl);
    // The refusal names the place that the server gave.
    const auto refused = fetch("/file#part");
    EXPECT_EQ(refused->error, ErrMalformedUrl);
    EXPECT_EQ(refused->errorText, "file:/etc/passwd");

    // A Location without a place in the page takes the one that was asked for.
    server.redirect("/moved", "/a/caf%E9%201");
    server.redirect("/elsewhere", "/a/caf%E9%201#there");
    const struct {
        const char *path, *expected;
    } places[] = {
        { "/moved#part%202", "/a/caf%E9%201#part%202" },
        { "/elsewhere#part", "/a/caf%E9%201#there" },
        { "/moved", "/a/caf%E9%201" },
    };
    for (const auto& [path, expected] : places)
        EXPECT_EQ(fetch(path)->url.url(), server.url(expected).url()) << path;
}

TEST_F(Response, ToAResumedRequestCountsFromTheOffset)
{
    server.serveRaw("/", httpResponse("206 Partial", { "Content-Type: text/plain" }, "rest"));
    const auto transfer = start(get(server.url()), { { "resume", "1024" } });
    QList<quint64> sizes;
    for (const auto signal : { &Job::totalSize, &Job::processedSize })
        QObject::connect(transfer->job, signal, [&](Job*, quint64 size) { sizes << size; });
    ASSERT_TRUE(transfer->wait());
    EXPECT_EQ(transfer->error, NoError);
    EXPECT_EQ(sizes, QList<quint64>({ 1028, 1028 }));
    EXPECT_EQ(cacheFiles(), QStringList());
}

TEST_F(Response, OfTwoHundredMegabytesStreamsThroughInLittleMemory)
{
    constexpr qint64 megabyte = 1024 * 1024;
    writeSetting("http Settings", "MaxBodySize", QString::number(256 * 1024)); // Above the default.
    const QByteArray member = compressed(QByteArray(megabyte, 'x'));
    server.hold("/");
    const QPointer job = get(server.url());
    qint64 received = 0;
    QObject::connect(job, &TransferJob::data, [&](Job*, const QByteArray& block) { received += block.size(); });
    ASSERT_TRUE(waitUntil([&] { return !server.held().isEmpty(); }));
    const pid_t slave = childProcesses().last();

    server.held().first().write(ok + "Content-Encoding: gzip\r\nPragma: no-cache\r\n\r\n" + member);
    EXPECT_TRUE(waitUntil([&] { return received == megabyte; }));
    const qint64 before = peakKilobytes(slave);
    server.held().first().write(member.repeated(199));
    EXPECT_TRUE(waitUntil([&] { return received == 200 * megabyte; }));
    EXPECT_LT(peakKilobytes(slave) - before, 8 * 1024);
    RecordProperty("peakKilobytes", static_cast<int>(peakKilobytes(slave)));
    job->kill();
}
