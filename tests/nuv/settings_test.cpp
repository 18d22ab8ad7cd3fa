/*
 * Checks the text and settings helpers of Nuv: error messages, cache-control words, and what
 * VProtocolManager derives from environment variables and from the shared VConfig. Most checks are
 * tables of an input and its exact result. The configuration object and the environment belong to
 * the whole process, so the tests set what they need first and unset the variables afterwards.
 */
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "nuv/cachecontrol.h"
#include "nuv/error.h"
#include "nuv/vprotocolmanager.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ErrorString, InsertsTheTextUnchanged)
{
    // The text holds %2 and %3 because chained QString::arg() calls would take them for places to
    // fill. Code 20 drops the text, and 36 has no message of its own, so the number is reported
    // with it.
    const struct {
        int code;
        const char* expected;
    } cases[] = {
        { 6, "The protocol a%2%3\n is not supported." },
        { 20, "" },
        { 33, "a%2%3" },
        { 60, "a%2%3" },
        { 4, "Internal Error\nPlease send a full bug report at the Wanderlin issue tracker\n\na%2%3" },
        { 36, "Unknown error code 36\na%2%3\n\nPlease send a full bug report at the Wanderlin issue tracker." },
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Nuv::buildErrorString(code, u"a%2%3"_s), expected) << code;
}

TEST(CacheControl, ReadsWordsInAnyCaseAndDefaultsToVerify)
{
    EXPECT_EQ(Nuv::parseCacheControl(u"RELOAD"_s), Nuv::CacheControl::Reload);
    EXPECT_EQ(Nuv::parseCacheControl(u"no-cache"_s), Nuv::CacheControl::Verify);
    EXPECT_EQ(Nuv::getCacheControlString(Nuv::parseCacheControl(u"cacheonly"_s)), "CacheOnly");
    // A value outside the enumeration gives a null string, which is stricter than an empty one.
    EXPECT_TRUE(Nuv::getCacheControlString(static_cast<Nuv::CacheControl>(7)).isNull());
}

TEST(ProtocolManager, ReadsTheEnvironmentAtEveryCall)
{
    // Text that is no number gives the default 1209600, a negative number passes unclamped, and
    // "010" is decimal 10, not octal 8.
    const struct {
        const char* value;
        int expected;
    } cases[] = { { "abc", 1209600 }, { "", 1209600 }, { "0", 0 }, { "-5", -5 }, { "010", 10 } };
    for (const auto& [value, expected] : cases) {
        qputenv("NUV_HTTP_MAXCACHEAGE", value);
        EXPECT_EQ(VProtocolManager::maxCacheAge(), expected) << value;
    }
    qunsetenv("NUV_HTTP_MAXCACHEAGE");

    // A variable that is set but empty still switches the cache on; unsetting it switches the
    // cache off.
    qputenv("NUV_HTTP_USECACHE", "");
    EXPECT_TRUE(VProtocolManager::useCache());
    qunsetenv("NUV_HTTP_USECACHE");
    EXPECT_FALSE(VProtocolManager::useCache());
}

TEST(ProtocolManager, BuildsASlavesConfigurationWithoutChangingTheGroup)
{
    VConfig* config = VGlobal::config();
    config->setGroup(u"https Settings"_s);
    config->writeEntry(u"UseProxy"_s, "own");
    config->writeEntry(u"Extra"_s, "1");
    // This group is current during all the calls below, and the last check proves that they leave
    // it selected.
    config->setGroup(u"Mine"_s);
    VProtocolManager::setHTTPProxy(u"http://proxy:3128"_s);

    using Nuv::MetaData;
    // The maps are compared whole, so a surplus key fails too. Without an entry of its own http
    // gets the general proxy, file gets the key with an empty value, and HTTPS finds the
    // lower-case group, whose own proxy wins. proxyFor() passes over that group entry.
    EXPECT_EQ(VProtocolManager::protocolConfig(u"http"_s), (MetaData { { "UseProxy", "http://proxy:3128" } }));
    EXPECT_EQ(VProtocolManager::protocolConfig(u"file"_s), (MetaData { { "UseProxy", {} } }));
    EXPECT_EQ(VProtocolManager::protocolConfig(u"HTTPS"_s), (MetaData { { "UseProxy", "own" }, { "Extra", "1" } }));
    EXPECT_EQ(VProtocolManager::proxyFor(u"https"_s), "http://proxy:3128");
    EXPECT_EQ(config->group(), "Mine");
}

// A proxy setting written by hand may leave out the scheme, as a proxy field is often filled; a URL is read as it is.
TEST(ProtocolManager, ReadsAProxyNamedByItsHostAndPortAsAnHTTPAddress)
{
    // "proxy.test:3128" has the shape of a scheme and a path, like "mailto:ann", but must be read
    // as host and port. A missing port shows as 0, and the host keeps its case while the scheme is
    // lowered.
    const struct {
        const char* setting;
        const char* expected; // Protocol, user, password, host and port; empty when no host is named.
    } cases[] = {
        { "proxy.test:3128", "http|||proxy.test|3128" },
        { " proxy.test:3128/\t", "http|||proxy.test|3128" },
        { "proxy.test", "http|||proxy.test|0" },
        { "[::1]:3128", "http|||::1|3128" },
        { "ann:secret@proxy.test:3128", "http|ann|secret|proxy.test|3128" },
        { "HTTP://Proxy.test:3128", "http|||Proxy.test|3128" },
        { "socks://proxy.test:1080", "socks|||proxy.test|1080" },
        { ":3128", "" },
        { "http://", "" },
        { "mailto:ann", "" },
        { "", "" },
    };
    for (const auto& [setting, expected] : cases) {
        const VURL url = VProtocolManager::proxyURL(QString::fromLatin1(setting));
        const QString parts = url.hasHost()
            ? QStringList { url.protocol(), url.user(), url.pass(), url.host(), QString::number(url.port()) }.join(u'|')
            : QString();
        EXPECT_EQ(parts, expected) << setting;
    }
}
