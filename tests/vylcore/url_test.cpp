/*
 * Checks how VURL parses, prints, edits and compares URLs. Many of the tests walk a table of
 * literal inputs and compare one or more printed forms with expected text, so adding a row is the
 * usual way to extend them. Much of it turns on one distinction: path() gives decoded text, while
 * url() and encodedPathAndQuery() give escaped text, and the two must stay in step through
 * setters, resolving and cleaning. Malformed text is followed separately, since such a URL keeps
 * its input but has no usable parts. The later tests cover URLs nested through the reference, very
 * large inputs and the stream format.
 */
#include "vylcore/vurl.h"

#include "tests/support/environment.h"
#include "vylcore/datastream.h"
#include "vylcore/vcharsets.h"

#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using enum VURL::TrailingSlash;

namespace {

// Unlike VURL's own constructor, this reads UTF-8.
VURL parsed(const QString& text)
{
    return VURL(text);
}

QString partsOf(const VURL& url)
{
    return QStringList { url.protocol(), url.user(), url.pass(), url.host(), QString::number(url.port()), url.path(),
        url.query(), url.ref() }
        .join(u'|');
}

TEST(Url, SplitsTextIntoItsParts)
{
    const struct {
        const char *text, *parts;
    } cases[] = {
        { "HTTP://u%40x:p%3Aw@[::1]:8080/a%7e?q=1#r", "http|u@x|p:w|::1|8080|/a~|?q=1|r" },
        { "http://HostA", "http|||HostA|0|||" },
        { "http://h?q#r#s", "http|||h|0||?q|r#s" },
        { "http://h:80#r", "http|||h|80|||r" },
        { "http://u:@h/", "http|u||h|0|/||" },
        { "http://u:p:q@h:65535", "http|u|p:q|h|65535|||" },
        { "http://h:/p@evil/", "http|||h|0|/p@evil/||" },
        { "http://u@h?x", "http|u||h|0||?x|" },
        { "http://[::1]?x", "http|||::1|0||?x|" },
        { "target://my_frame 2/", "target|||my_frame 2|0|/||" },
        { "/tmp/x", "file||||0|/tmp/x||" },
        { "//host/p", "file||||0|//host/p||" },
        { "file:///etc", "file||||0|/etc||" },
        { "file://LocalHost/etc", "file||||0|/etc||" },
        { "file://server/share", "file||||0|//server/share||" },
        { "file:/d/é%20日%C3%A9", "file||||0|/d/é 日é||" },
        { "file:/d/%EF%BB%BFa%C3", "file||||0|/d/\uFEFFa\uFFFD||" },
        { "mailto:someone?subject=x", "mailto||||0|someone|?subject=x|" },
        { "javascript:f('#a', 5%2)", "javascript||||0|f('#a', 5%2)||" },
    };
    for (const auto& [text, parts] : cases) {
        EXPECT_TRUE(parsed(text).isValid()) << text;
        EXPECT_EQ(partsOf(parsed(text)), parts) << text;
    }
    // A QUrl holds its own parsed form, so the conversion must carry over the password and hand
    // the path on decoded.
    EXPECT_EQ(partsOf(VURL(QUrl("http://u:p@h/a%20b?q#r"))), "http|u|p|h|0|/a b|?q|r");
}

TEST(Url, MalformedTextPrintsAsGivenAndEqualsNothing)
{
    // Each text breaks one rule: a scheme that begins with a digit or holds a dot, nothing after
    // the scheme, a user without a host, a port that is empty, signed, padded or above 65535, an
    // unclosed bracket, or a control character in the host, whether escaped or raw.
    for (const char* text : { "", "abc", "1abc:x", "a.b:x", "#x", "?x", "file:", "http://", "http://h:", "http://u@",
             "http://u@/p", "http://h:99999/", "http://u@h:65536/", "http://h:+80/", "http://h: 80/", "http://h:80x",
             "http://[::1", "http://[::1/]", "http://[::1]x", "http://a%0d%0ab/", "http://a%00.b/", "http://a\tb/" }) {
        const VURL url(text);
        EXPECT_TRUE(url.isMalformed()) << text;
        // The whole input comes back as the protocol and the other fields stay empty, so code that
        // reads the host or path of a malformed URL finds nothing there.
        EXPECT_EQ(partsOf(url), text + u"||||0|||"_s);
        EXPECT_EQ(url.url(), text);
        EXPECT_EQ(url.prettyURL(), text);
        // Two malformed URLs differ even when made from the same text, so equality cannot be used
        // to look one up.
        EXPECT_FALSE(url == VURL(text) || url.cmp(url, true)) << text;
    }
}

TEST(Url, PrintsExactlyAndForDisplay)
{
    // The exact form goes over the wire, the pretty one is for people. The pretty form drops the
    // password and decodes what stays unambiguous, so %7e becomes ~. It keeps %2541, because
    // decoding to %41 would read as a different escape, and also %3F, control characters and a
    // space at the end. Escaped slashes in the user or host stay too, so that a host name cannot
    // appear to end early.
    const struct {
        const char *text, *exact, *pretty;
    } cases[] = {
        { "HTTP://u%40x:p%3Aw@[::1]:8080/a%7e?q=1#r", "http://u%40x:p%3Aw@[::1]:8080/a%7e?q=1#r",
            "http://u%40x@[::1]:8080/a~?q=1#r" },
        { "http://h:0", "http://h", "http://h" },
        { "file:///a%2541%3F%09%20", "file:/a%2541%3F%09%20", "file:/a%2541%3F%09%20" },
        { "http://h/100%;a%2Fb é😀", "http://h/100%25;a%2Fb%20%C3%A9%F0%9F%98%80", "http://h/100%;a/b é😀" },
        { "http://h/%E9?é#é", "http://h/%E9?%C3%A9#é", "http://h/%E9?é#é" },
        { "http://bank.example%2F@evil.example/", "http://bank.example%2F@evil.example/",
            "http://bank.example%2F@evil.example/" },
        { "http://bank.example%3A80%2F.evil/", "http://bank.example%3A80%2F.evil/",
            "http://bank.example%3A80%2F.evil/" },
    };
    for (const auto& [text, exact, pretty] : cases) {
        EXPECT_EQ(parsed(text).url(), exact);
        EXPECT_EQ(parsed(text).prettyURL(), pretty);
    }
    // The slash is added to the path and therefore lands before the query.
    EXPECT_EQ(VURL("http://h/a?q").url(Add), "http://h/a/?q");
    // Remove takes one slash away, not the whole run: "/a//" becomes "/a/".
    EXPECT_EQ(VURL("http://h/a//").prettyURL(Remove), "http://h/a/");
    // The slash of the root path stays, and in the next line an empty path gains none from Add.
    EXPECT_EQ(VURL("http://h/").url(Remove), "http://h/");
    EXPECT_EQ(VURL("http://h").url(Add), "http://h");
}

TEST(Url, ShowsEscapedBytesThatFormNoCharacterAsTheyWere)
{
    // Escapes are decoded for display only where the bytes form valid UTF-8. The rows hold a lone
    // Latin-1 byte, sequences cut short, an overlong form (C0 AF), a surrogate (ED A0 80) and a
    // value above U+10FFFF (F4 90 80 80). A genuine U+FFFD is shown as a character, so it stays
    // distinct from a byte that failed to decode.
    const struct {
        const char *text, *pretty;
    } cases[] = {
        { "http://h/caf%E9/x%20y", "http://h/caf%E9/x y" },
        { "http://h/%C3%A9%E9%C3%A9", "http://h/é%E9é" },
        { "http://h/%C3", "http://h/%C3" },
        { "http://h/%E2%82 ", "http://h/%E2%82%20" },
        { "http://h/%C0%AF%ED%A0%80%F4%90%80%80", "http://h/%C0%AF%ED%A0%80%F4%90%80%80" },
        { "http://h/%FF%2541", "http://h/%FF%2541" },
        { "http://h/%EF%BF%BD%E9", "http://h/\uFFFD%E9" },
        { "http://h/%F0%9F%98%80%F0%9F%98", "http://h/😀%F0%9F%98" },
    };
    for (const auto& [text, pretty] : cases) {
        EXPECT_EQ(parsed(text).prettyURL(), pretty) << text;
        // Parsing the displayed text again must give the same exact URL, so what a user copies
        // from the display leads to the same place.
        EXPECT_EQ(parsed(parsed(text).prettyURL()).url(), parsed(text).url()) << text;
    }
}

TEST(Url, CannotSplitAnHttpRequest)
{
    // A raw line break in the request target would end the request line and let the rest pass as a
    // header. It must leave as %0D%0A, in the path and query here and in the reference below.
    EXPECT_EQ(VURL("http://h/a b;x=1%2Fz?q=c d\r\nX: y").encodedPathAndQuery(), "/a%20b;x=1%2Fz?q=c%20d%0D%0AX:%20y");
    EXPECT_EQ(VURL("http://h/a\r\n#b\r\n").url(), "http://h/a%0D%0A#b%0D%0A");

    VURL url("http://h");
    // The second argument turns an empty path into "/", which a request line needs. It holds with
    // a query as well, as the last check shows.
    EXPECT_EQ(url.encodedPathAndQuery(Keep, true), "/");
    url.setQuery("a\n b");
    EXPECT_EQ(url.encodedPathAndQuery(Keep, true), "/?a%0A%20b");
}

TEST(Url, SettersTakeDecodedText)
{
    VURL url;
    // The setter takes plain text, so the question mark belongs to the path and does not start a
    // query. It is printed as %3F. Setting a path on an empty URL also makes it a valid local
    // file.
    url.setPath("/a~?");
    EXPECT_TRUE(url.isValid() && url.isLocalFile());
    EXPECT_EQ(url.url(), "file:/a%7E%3F");

    url.setHost("h");
    url.setUser("a@b");
    // The protocol has not been changed yet, so the host alone is enough to make the URL no longer
    // local.
    EXPECT_FALSE(url.isLocalFile());
    url.setProtocol("http");
    // A path without a leading slash gets one when printed; otherwise ".evil" would run on from
    // the host and name another one.
    url.setPath(".evil/x");
    EXPECT_EQ(url.url(), "http://a%40b@h/.evil/x");
}

TEST(Url, EscapesFollowTheEncodingHint)
{
    // In ISO 8859-2 the letter ą is the single byte B1, whereas the UTF-8 default writes é as the
    // two bytes C3 A9.
    constexpr int latin2 = static_cast<int>(VCharSet::Iso8859_2);
    EXPECT_EQ(VURL::encode_string("a b/~é"), "a%20b/%7E%C3%A9");
    EXPECT_EQ(VURL::encode_string_no_slash("/ą", latin2), "%2F%B1");
    // Only a percent sign with two hex digits behind it is an escape. Here %b1 becomes ą and %41
    // becomes A, while %4 and the final percent sign stay as text, as does the é that was never
    // escaped.
    EXPECT_EQ(VURL::decode_string("%b1é%4%41%", latin2), "ąé%4A%");
    EXPECT_EQ(VURL::decode_string("%C3%A9", static_cast<int>(VCharSet::Any)), "é");

    // The hint works both ways here: it reads %B1 as ą and writes the literal ą as %B1, so both
    // letters end up alike in path() and in url().
    const VURL url(VURL("http://h/a/b"), "../%B1ą", latin2);
    EXPECT_EQ(url.path(), "/ąą");
    EXPECT_EQ(url.url(), "http://h/%B1%B1");
}

TEST(Url, ResolvesReferencesAgainstABase)
{
    const char* const deep = "http://a/b/c/d;p?q";
    const struct {
        // A reference replaces the base from its first given part onwards: "?y" keeps the path,
        // "#s" keeps the query too. Dots inside a query are left alone. Repeating the http scheme
        // still counts as relative, whereas "file:c" replaces the base. User and password pass on
        // to a relative reference but not to "//other/x". An escaped slash does not separate, so
        // "/a%2Fb/../c" loses the whole segment and gives "/c".
        const char *base, *reference, *expected;
    } cases[] = {
        { deep, "g", "http://a/b/c/g" },
        { deep, "?y", "http://a/b/c/d;p?y" },
        { deep, "#s", "http://a/b/c/d;p?q#s" },
        { deep, "#caf%C3%A9 x", "http://a/b/c/d;p?q#caf%C3%A9%20x" },
        { deep, "#caf%E9", "http://a/b/c/d;p?q#caf%E9" },
        { deep, "#%EF%BF%BD%E9", "http://a/b/c/d;p?q#%EF%BF%BD%E9" },
        { deep, ".", "http://a/b/c/" },
        { deep, "..", "http://a/b/" },
        { deep, "g/..?x/../y", "http://a/b/c/?x/../y" },
        { deep, "../../../g", "http://a/g" },
        { deep, "//g/x", "http://g/x" },
        { deep, "g//h", "http://a/b/c/g//h" },
        { deep, "http:g", "http://a/b/c/g" },
        { deep, "HTTP:/g", "http://a/g" },
        { deep, "https://g/../x", "https://g/../x" },
        { deep, "/a%2Fb/../c", "http://a/c" },
        { "http://h/a?q#r", "", "http://h/a?q#r" },
        { "http://h/a?q#r", "#", "http://h/a?q" },
        { "http://h", "c", "http://h/c" },
        { "http://h", "?x", "http://h/?x" },
        { "http://h/%E9/a%2Fb", "c", "http://h/%E9/c" },
        { "http://u:p@h:81/a", "c", "http://u:p@h:81/c" },
        { "http://u:p@h:81/a", "//other/x", "http://other/x" },
        { "file:/a/b", "file:c", "file:c" },
        { "file://server/a/b", "../c", "file://server/c" },
    };
    for (const auto& [base, reference, expected] : cases) {
        const VURL resolved(VURL(base), reference);
        EXPECT_EQ(resolved.url(), expected) << base << " + " << reference;
        // url() may print from the escaped form, so the decoded path is checked separately against
        // a freshly parsed URL.
        EXPECT_EQ(resolved.path(), VURL(expected).path()) << base << " + " << reference;
    }
    EXPECT_TRUE(VURL(VURL(), "relative").isMalformed());
}

TEST(Url, CleansPaths)
{
    // With the flag set, runs of slashes are merged; without it they stay. The segment "a%2Fb"
    // counts as one here, so ".." removes all of it.
    const struct {
        const char* text;
        bool cleanSeparators;
        const char* path;
    } cases[] = {
        { "x:/a/./b/../c/", true, "/a/c/" },
        { "x:/a//b", true, "/a/b" },
        { "x:/a//b/", false, "/a//b/" },
        { "x:/../a/..", true, "/" },
        { "x:a/b", true, "/b" },
        { "x:/a%2Fb/../c", true, "/c" },
    };
    for (const auto& [text, cleanSeparators, path] : cases) {
        VURL url(text);
        url.cleanPath(cleanSeparators);
        EXPECT_EQ(url.path(), path) << text;
        // Cleaning must change the decoded and the escaped path together, or the request would
        // name another file than path() does.
        EXPECT_EQ(url.encodedPathAndQuery(), path) << text;
    }
}

TEST(Url, RemovesDotSegmentsAsAServerDoes)
{
    // Escaped dots count as dots here, runs of slashes stay, and the query is not touched. This
    // differs from cleanPath() for "/a%2Fb/../c": the escaped slash separates next to dot
    // segments, so ".." removes just "b" and "/a/c" remains.
    const struct {
        const char* text;
        const char* target; // encodedPathAndQuery
        const char* path;
    } cases[] = {
        { "http://h/a/../b/x", "/b/x", "/b/x" },
        { "http://h/a/./../b/x", "/b/x", "/b/x" },
        { "http://h/a/%2e%2e/b/x", "/b/x", "/b/x" },
        { "http://h/a/%2E%2E/b/x?q=/../y", "/b/x?q=/../y", "/b/x" },
        { "http://h/a/.%2e/b/%2E/x", "/b/x", "/b/x" },
        { "http://h/a/b/..", "/a/", "/a/" },
        { "http://h/a/%2e", "/a/", "/a/" },
        { "http://h/../../x", "/x", "/x" },
        { "http://h/a//b/../c", "/a//c", "/a//c" },
        { "http://h/%C3%A9/%2e%2e/%C3%A9%20x", "/%C3%A9%20x", "/é x" },
        // Names that only look like dots, and an escaped slash that has no dots around it to separate.
        { "http://h/a/%2e%2ex/..x/%2e%2e%2e", "/a/%2e%2ex/..x/%2e%2e%2e", "/a/..x/..x/..." },
        { "http://h/a%2Fb/c?q=/../", "/a%2Fb/c?q=/../", "/a/b/c" },
        // Where there are, many servers separate there.
        { "http://h/a%2F%2e%2e%2Fb/c", "/b/c", "/b/c" },
        { "http://h/a/..%2fb/x", "/b/x", "/b/x" },
        { "http://h/a/%2e%2e%2Fb/x", "/b/x", "/b/x" },
        { "http://h/a%2Fb/../c", "/a/c", "/a/c" },
        { "http://h", "/", "" },
        { "file:/a/b/../%2e%2e/c", "/c", "/c" },
    };
    for (const auto& [text, target, path] : cases) {
        VURL url(text);
        url.removeDotSegments();
        EXPECT_EQ(url.encodedPathAndQuery(VURL::TrailingSlash::Keep, true), target) << text;
        EXPECT_EQ(url.path(), QString::fromUtf8(path)) << text;
    }
    // A path set in decoded form holds no escapes.
    VURL url("http://h/");
    url.setPath(u"/a/%2e%2e/./b"_s);
    url.removeDotSegments();
    EXPECT_EQ(url.path(), "/a/%2e%2e/b");
}

TEST(Url, Compares)
{
    // A path given through setPath() is compared by its decoded text, so "/~" equals the parsed
    // "/%7e". Two parsed URLs that differ only in that escape are unequal, as the list below
    // shows. The scheme ignores case in this comparison, the host does not.
    VURL decodedOnly("http://h");
    decodedOnly.setPath("/~");
    EXPECT_TRUE(decodedOnly == VURL("HTTP://h/%7e"));
    for (const char* other : { "ftp://u:p@h:1/~?q#r", "http://v:p@h:1/~?q#r", "http://u:q@h:1/~?q#r",
             "http://u:p@H:1/~?q#r", "http://u:p@h:2/~?q#r", "http://u:p@h:1/%7e?q#r", "http://u:p@h:1/~/?q#r",
             "http://u:p@h:1/~?p#r", "http://u:p@h:1/~?q#s" })
        EXPECT_FALSE(VURL("http://u:p@h:1/~?q#r") == VURL(other)) << other;

    EXPECT_TRUE(VURL("http://h/a").cmp(VURL("http://h/a/"), true));
    EXPECT_TRUE(VURL("http://h/a").isParentOf(VURL("http://h/a/b")));
    // A parent has to end at a segment boundary, so "/a" does not contain "/ab". Dot segments are
    // resolved first, which turns "/a/../b" into "/b".
    EXPECT_FALSE(VURL("http://h/a").isParentOf(VURL("http://h/ab")));
    EXPECT_FALSE(VURL("http://h/a").isParentOf(VURL("http://h/a/../b")));

    EXPECT_TRUE(urlcmp("", ""));
    EXPECT_FALSE(urlcmp("", "a:b"));
    // References count by default. The third argument ignores a trailing slash, the fourth the
    // reference.
    EXPECT_FALSE(urlcmp("http://h/a#x", "http://h/a#y"));
    EXPECT_TRUE(urlcmp("http://h/a#x", "http://h/a/#y", true, true));
    // When the reference holds a nested URL, ignoring it drops just the final "#x". The nested
    // "tar:/b" still counts, so the next line differs.
    EXPECT_TRUE(urlcmp("file:/a#tar:/b#x", "file:/a#tar:/b#y", false, true));
    EXPECT_FALSE(urlcmp("file:/a#tar:/b#x", "file:/a#tar:/c#x", false, true));
}

TEST(Url, TakesPathsApart)
{
    // With the flag set, "/a/b/" is treated like "/a/b". Stripping the directory's slash leaves
    // the root as "/", and a path without a slash has an empty directory.
    const struct {
        const char* path;
        bool ignoreTrailingSlash;
        const char *fileName, *directory, *strippedDirectory;
    } cases[] = {
        { "/a/b", false, "b", "/a/", "/a" },
        { "/a/b/", false, "", "/a/b/", "/a/b" },
        { "/a/b/", true, "b", "/a/", "/a" },
        { "/a", false, "a", "/", "/" },
        { "/", true, "", "/", "/" },
        { "b", false, "b", "", "" },
    };
    for (const auto& [path, ignoreTrailingSlash, fileName, directory, strippedDirectory] : cases) {
        const VURL url(u"x:"_s + path);
        EXPECT_EQ(url.fileName(ignoreTrailingSlash), fileName) << path;
        EXPECT_EQ(url.directory(false, ignoreTrailingSlash), directory) << path;
        EXPECT_EQ(url.directory(true, ignoreTrailingSlash), strippedDirectory) << path;
    }
}

TEST(Url, MovesAboutInPaths)
{
    VURL url("file:/a/b?q#r");
    // Leading slashes of the new name are dropped so that it stays in the same directory. The
    // reference goes, the query stays.
    url.setFileName("//x");
    EXPECT_EQ(url.url(), "file:/a/x?q");
    url.addPath("y/");
    url.addPath("/z");
    EXPECT_EQ(url.url(), "file:/a/x/y/z?q");
    // Changing directory drops the query, which addPath() above had kept.
    EXPECT_TRUE(url.cd(".."));
    EXPECT_EQ(url.url(), "file:/a/x/y");
    EXPECT_EQ(url.upURL().url(), "file:/a/x/");
    EXPECT_FALSE(url.cd(""));
    // The tilde stands for the user's home and the rest is appended below it; "~docs" is not read
    // as another user's home.
    url.cd("~docs");
    EXPECT_EQ(url.path(), QDir::homePath() + "/docs");
    url.cd("/");
    EXPECT_EQ(url.upURL().url(), "file:/");
}

TEST(Url, NestsThroughItsReference)
{
    VURL url("file:/t/a.tgz#gzip:/#tar:/d#x%20y");
    // Splitting gives one URL per layer, outermost first, and copies the final reference "x y"
    // onto each of them. join() puts the text together again without repeating it.
    const VURL::List chain = VURL::split(url);
    EXPECT_EQ(chain.toStringList().join(u' '), "file:/t/a.tgz#x%20y gzip:/#x%20y tar:/d#x%20y");
    EXPECT_TRUE(VURL::join(chain) == url);
    EXPECT_EQ(url.htmlRef(), "x y");
    // Going up moves within the innermost layer while it has a parent. At "tar:/" the next step
    // leaves the archive, and since "gzip:/" is a root as well, it ends in the folder of the outer
    // file.
    EXPECT_EQ(url.upURL().url(), "file:/t/a.tgz#gzip:/#tar:/");
    EXPECT_EQ(url.upURL().upURL().url(), "file:/t/");

    url.setHTMLRef("z/");
    EXPECT_EQ(url.url(), "file:/t/a.tgz#gzip:/#tar:/d#z%2F");
    EXPECT_FALSE(VURL("file:/a#tar:/").hasHTMLRef());
    // A nested scheme is recognised in lower case, and its path must begin with a slash: "tar:b"
    // below does not split off what follows it.
    EXPECT_FALSE(VURL("file:/a#Gzip:/").hasSubURL());
    EXPECT_EQ(VURL::split(u"file:/a#tar:b#tar:/c"_s).last().path(), "b#tar:/c");
}

// Quadratic work on either of these would outlast the test's time limit.
TEST(Url, HandlesHugeChainsAndPaths)
{
    // The chain has one file and 100,000 nested layers, hence count + 1 parts. The path repeats
    // "a/./" 500,000 times, each shrinking to the two characters "a/", so with the leading slash
    // 10 * count + 1 characters remain.
    constexpr int count = 100'000;
    const VURL chain(VURL("file:/a" + u"#tar:/"_s.repeated(count)), "#x");
    EXPECT_EQ(VURL::split(chain).size(), count + 1);
    EXPECT_EQ(VURL(VURL("http://h/"), u"a/./"_s.repeated(5 * count)).path().size(), 10 * count + 1);
}

TEST(Url, SurvivesADataStream)
{
    const VURL::List urls(QStringList { "HTTP://u%40x:p%3Aw@[::1]:8080/a%7e?q=1#r", "no url" });
    VURL::List copies;
    ASSERT_TRUE(unpack(pack(urls), copies));
    EXPECT_EQ(copies.toStringList(), urls.toStringList());
    EXPECT_TRUE(copies.first() == urls.first());
    EXPECT_TRUE(copies.last().isMalformed());

    // Pins the order and types of the stored fields, since data written earlier must stay
    // readable. The path is stored twice, decoded and as escaped, because the escapes cannot be
    // recovered from the decoded text.
    const QByteArray bytes = pack(urls.first());
    EXPECT_EQ(bytes,
        pack(
            u"http"_s, u"u@x"_s, u"p:w"_s, u"::1"_s, u"/a~"_s, u"/a%7e"_s, u"?q=1"_s, u"r"_s, qint8(0), quint16(8080)));
    VURL truncated;
    // A stream that ends early must leave a malformed URL, not one with some of its fields filled.
    EXPECT_FALSE(unpack(bytes.first(20), truncated));
    EXPECT_TRUE(truncated.isMalformed());
}

} // namespace
