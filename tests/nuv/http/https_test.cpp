/*
 * Checks how jobs for https URLs end and how a set of C helpers encodes, hashes and matches text.
 * The fixture tests run real jobs and then look at the server's connections and at the files in
 * the cache directory. The helper tests call the functions directly and need no server.
 * QCryptographicHash serves as the independent reference for most MD5 results, and strings that a
 * helper allocates go through one function that copies and frees them.
 */
#include "nuv/http/RoverlinkPluggins/base64.h"
#include "nuv/http/RoverlinkPluggins/extern_md5.h"
#include "nuv/http/RoverlinkPluggins/httpshelpers.h"
#include "tests/nuv/http/httptest.h"

#include <QCryptographicHash>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

using Https = HttpTest;

// Takes ownership of a malloc'ed string. Null is allowed and gives an empty array.
QByteArray adopt(char* allocated)
{
    const QByteArray text(allocated);
    std::free(allocated);
    return text;
}

QByteArray md5(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

} // namespace

TEST_F(Https, IsRefusedWithoutAnyConnection)
{
    VURL secure = server.url();
    secure.setProtocol("https");
    server.redirect("/away", secure.url().toLatin1());
    for (const Result& transfer : { fetch(secure), run(http_post(secure, "a=1")), fetch("/away") }) {
        EXPECT_EQ(transfer->error, ErrUnsupportedProtocol);
        EXPECT_EQ(transfer->errorText, "https");
    }
    // The one connection is the plain request for /away; its redirection ends in the same error as
    // a direct https URL.
    EXPECT_EQ(server.connectionCount(), 1);
    // With no host in the URL, the missing host is reported rather than the protocol.
    EXPECT_EQ(fetch(VURL("https:/path"))->error, ErrUnknownHost);
}

TEST_F(Https, TouchesTheCacheOnlyIfTheEnvironmentSaysSo)
{
    const VURL url("https://site/");
    // The fixture has written this stamp. Without it, its return shows that a cleaner has run.
    QFile::remove(stampPath());
    writeFile(entryPath(url), {});
    ASSERT_TRUE(waitForSignal(http_update_cache(url, true, 0), &Job::result));
    EXPECT_TRUE(QFile::exists(entryPath(url)));
    EXPECT_FALSE(QFile::exists(stampPath()));

    // A process keeps the environment it was started with, so the old slaves must be gone before
    // the variable is set.
    ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
    qputenv("NUV_HTTP_USECACHE", "1");
    EXPECT_TRUE(waitForSignal(http_update_cache(url, true, 0), &Job::result));
    qunsetenv("NUV_HTTP_USECACHE");
    EXPECT_FALSE(QFile::exists(entryPath(url)));
    EXPECT_TRUE(QFile::exists(stampPath()));
}

TEST(HttpsHelpers, HashTextOfAnyLengthInAnyPieces)
{
    QByteArray text;
    // The text grows after each comparison, so it holds exactly length bytes in the body. Lengths
    // 0 to 199 cross the padding limit at 56 bytes and the block limit at 64.
    for (unsigned length = 0; length < 200; text += static_cast<char>(37 * length++)) {
        MD5Context context;
        MD5Digest digest;
        MD5HexDigest hex;
        MD5Init(&context);
        MD5Update(&context, text.constData(), length / 3);
        MD5Update(&context, text.constData() + length / 3, length - length / 3);
        MD5Final(digest, &context);
        CvtHex(digest, hex);
        EXPECT_EQ(hex, md5(text)) << length;
        // MD5Final must leave nothing of the text behind: every byte of the context has to be
        // zero.
        EXPECT_EQ(QByteArrayView(reinterpret_cast<char*>(&context), sizeof context).count('\0'),
            qsizetype { sizeof context });
    }
}

TEST(HttpsHelpers, ComputeTheDigestsOfRfc2617)
{
    const char nonce[] = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    MD5HexDigest secret;
    MD5HexDigest response;
    const MD5HexDigest noEntity {};
    DigestCalcHA1("MD5-sess", "Mufasa", "testrealm@host.com", "Circle Of Life", nonce, "0a4f113b", secret);
    DigestCalcResponse(secret, nonce, "00000001", "0a4f113b", "auth", "GET", "/dir/index.html", noEntity, response);
    EXPECT_STREQ(response, "6629fae49393a05397450978507c4ef1");

    DigestCalcHA1("md5-sess", "u", "r", "p", "n", "c", secret);
    // The session hash takes the 16 raw bytes of the inner digest, not its 32 hex digits.
    EXPECT_EQ(secret, md5(QByteArray::fromHex(md5("u:r:p")) + ":n:c"));
}

TEST(HttpsHelpers, BuildAuthorizationLines)
{
    // 100 bytes make 34 groups of up to three, and 34 * 4 = 136 characters leave no room for a
    // line break.
    EXPECT_EQ(adopt(base64_encode_line(QByteArray(100, 'x').constData())).size(), 136);
    EXPECT_EQ(adopt(_create_basic_auth("H", "u", "")), "H: Basic dTo=");
    EXPECT_EQ(_create_basic_auth("H", "u", nullptr), nullptr);
    // This accepts null as well as an empty string, since adopt maps both to empty.
    EXPECT_EQ(adopt(_create_digest_auth("H", "u", "p", nullptr)), "");
    EXPECT_EQ(adopt(_create_digest_auth("H", "u", "p", R"(realm="r", domain="/d", nonce="n", opaque="o)")),
        R"(H: Digest username="u", realm="r", nonce="n", uri=/d, response=")"
            + md5(md5("u:r:p") + ":n:" + md5("GET:/d")) + R"(", opaque="o")");
}

TEST(HttpsHelpers, MatchHostsByTheirEnding)
{
    EXPECT_TRUE(_revmatch("www.example.org", "a.net, ample.org"));
    EXPECT_FALSE(_revmatch("example.org", "www.example.org,example"));
    EXPECT_FALSE(_revmatch("example.org", ", "));
    EXPECT_FALSE(_revmatch("", "a"));
}
