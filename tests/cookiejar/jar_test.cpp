#include "cookiejar/vcookiejar.h"
#include "dropin/vconfig.h"
#include "tests/support/environment.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

const QString shop = u"http://shop.example.com/"_s;

VHttpCookie parse(const QString& url, const QByteArray& text)
{
    return VCookieJar::makeCookies(url, "Set-Cookie: " + text + '\n', 0).value(0);
}

// Stores what the policy does not reject.
void receive(VCookieJar& jar, const QString& url, const QByteArrayList& texts)
{
    for (const QByteArray& text : texts) {
        const VHttpCookie cookie = parse(url, text);
        if (!cookie.name.isEmpty() && jar.cookieAdvice(cookie) != VCookieReject)
            jar.addCookie(cookie);
    }
}

TEST(CookieJar, ParsesHeaderLines)
{
    const struct {
        QByteArray headers, expected;
    } cases[] = {
        { "set-cookie: a = b ; PATH=/x; Domain=Example.COM; secure\n", "a=b|/x|.example.com|0|1" },
        { "Set-Cookie: a=\"b\"; path= \"/x;y\"z; path2=q\r\n", "a=\"b\"|/x;y||0|0" },
        { "Set-Cookie: a\nOther: b=c\nSet-Cookie: d=e=f", "a=|||0|0,d=e=f|||0|0" },
        { "Set-Cookie: =b\nSet-Cookie: ; path=/\nSet-Cookie2: a=b\n", "" },
        { "Set-Cookie: a=b\nSet-Cookie2: c=d; Version=1\n", "a=b|||1|0" },
        { "Set-Cookie: a=b\rEvil: 1\nSet-Cookie: c=d; path=/\x01\nSet-Cookie: e=f\tg\n", "e=f\tg|||0|0" },
        { "Set-Cookie: a=b\nSet-Cookie: big=" + QByteArray(4094, 'x') + "\nSet-Cookie2: secure\n", "a=b|||0|0" },
    };
    for (const auto& [headers, expected] : cases) {
        QStringList described;
        for (const VHttpCookie& cookie : VCookieJar::makeCookies(shop, headers, 0)) {
            described << u"%1=%2|%3|%4|%5|%6"_s.arg(cookie.name, cookie.value, cookie.path, cookie.domain,
                QString::number(cookie.protocolVersion), QString::number(cookie.secure));
        }
        EXPECT_EQ(described.join(u',').toLatin1(), expected) << headers.left(80).constData();
    }
    EXPECT_TRUE(VCookieJar::makeCookies(u"http://a%2Fb/"_s, "Set-Cookie: a=b\n", 0).isEmpty());
}

TEST(CookieJar, ReadsExpiryTimes)
{
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    const struct {
        QByteArray attributes;
        qint64 expected;
    } cases[] = {
        { "expires=garbage", 0 },
        { "expires=Fri, 01 Jan 2100 00:00:00 GMT", 4102444800 },
        { "expires=Fri, 01 Jan 2100 00:00:00 GMT; max-age=1x", 4102444800 },
        { "expires=Fri, 31 Dec 9999 23:59:59 GMT", 253402300799 },
        { "max-age=0; expires=Fri, 01 Jan 2100 00:00:00 GMT", 1 },
        { "max-age=", 0 },
        { "max-age=+0", 1 },
        { "expires=Fri, 01 Jan 2100 00:00:00 GMT; max-age=++0", 4102444800 },
        { "expires=Fri, 01 Jan 2100 00:00:00 GMT; max-age=+-1", 4102444800 },
        { "max-age=+99999999999999999999", never },
        { "max-age=-99999999999999999999", 1 },
        { "max-age=9223372036854775807", never },
        { "max-age=99999999999999999999", never },
    };
    for (const auto& [attributes, expected] : cases)
        EXPECT_EQ(parse(shop, "a=b; " + attributes).expireDate, expected) << attributes.constData();
}

TEST(CookieJar, SendsACookieOnlyWhereItBelongs)
{
    const struct {
        const char *from, *cookie, *to;
        bool sent;
    } cases[] = {
        { "http://shop.example.com/", "a=1", "http://SHOP.example.com:81/any", true },
        { "http://shop.example.com/", "a=1", "http://ftp.example.com/", false },
        { "http://shop.example.com/", "a=1; domain=.shop.example.com", "http://x.shop.example.com/", true },
        { "http://shop.example.com/", "a=1; domain=other.org", "http://other.org/", false },
        { "http://shop.example.com/", "a=1; domain=com", "http://com/", false },
        { "http://shop.example.co.uk/", "a=1; domain=.co.uk", "http://co.uk/", false },
        { "http://shop.example.com.au/", "a=1; domain=.com.au", "http://other.com.au/", false },
        { "http://shop.example.org.uk/", "a=1; domain=org.uk", "http://other.org.uk/", false },
        { "http://example.com.au/", "a=1", "http://other.com.au/", false },
        { "http://example.com.au/", "a=1; domain=com.au", "http://other.com.au/", false },
        { "http://Shop.Example.COM.AU./", "a=1; domain=.Com.Au", "http://other.com.au/", false },
        { "http://example.com.au/", "a=1", "http://example.com.au/", true },
        { "http://shop.example.com.au/", "a=1; domain=example.com.au", "http://www.example.com.au/", true },
        { "http://www.abc.au/", "a=1; domain=.abc.au", "http://abc.au/", true },
        { "http://www.163.com/", "a=1; domain=.163.com", "http://163.com/", true },
        { "http://10.1.2.3/", "a=1; domain=10.1.2.3", "http://10.1.2.3/", true },
        { "http://10.1.2.3/", "a=1; domain=.1.2.3", "http://10.1.2.3/", false },
        { "http://[::1]/", "a=1", "http://[::1]/", true },
        { "file:/a", "a=1", "file:/b", true },
        { "http://h/", "a=1; secure", "HTTPS://h/", true },
        { "http://h/", "a=1; secure", "http://h/", false },
        { "http://h/", "a=1; path=/in", "http://h/index.html", true },
        { "http://h/", "a=1; path=/in", "http://h/IN", false },
        { "http://h/", "a=1; path=/a%20%C3%A9", "http://h/a%20%c3%a9/x", true },
        { "http://h/", "a=1; path=/a", "http://h/a/../b/x", false },
        { "http://h/", "a=1; path=/a", "http://h/a/%2E%2e/b/x", false },
        { "http://h/", "a=1; path=/a", "http://h/a%2f..%2fb/x", false },
        { "http://h/", "a=1; path=/a", "http://h/b/%2e%2e/a/x", true },
        { "http://h/a/%2e%2e/b/x", "a=1", "http://h/b/y", true },
    };
    for (const auto& [from, cookie, to, sent] : cases) {
        VCookieJar jar;
        receive(jar, QString::fromUtf8(from), { cookie });
        EXPECT_EQ(jar.findCookies(QString::fromUtf8(to), false), sent ? u"Cookie: a=1"_s : QString())
            << from << ' ' << cookie << ' ' << to;
    }
}

// Each domain of a host is a suffix of it, so a host of many labels would cost the square of its length.
TEST(CookieJar, KeepsNoCookiesForAHostLongerThanDNSCarries)
{
    const struct {
        qsizetype labels;
        bool kept;
    } cases[] = { { 122, true }, { 123, false }, { 20000, false } };
    for (const auto& [labels, kept] : cases) {
        const QString url = "http://"_L1 + u"a."_s.repeated(labels) + "example.com/"_L1;
        VCookieJar jar;
        receive(jar, url, { "a=1" });
        EXPECT_EQ(jar.findCookies(url, false), kept ? u"Cookie: a=1"_s : QString()) << labels;
        EXPECT_EQ(parse(url, "b=2").name.isEmpty(), !kept) << labels;
    }
}

// Such a cookie may be in a file written before the jar refused those hosts.
TEST(CookieJar, ReadsNoCookieOfAHostLongerThanDNSCarriesFromTheFile)
{
    const QByteArray longHost = QByteArray("a.").repeated(2000) + "example.com";
    writeFile(homePath(u"cookies"_s),
        "# VYL Cookie File\n[.example.com]\n" + longHost + " \"\" \"/\" 4000000000 100 a 1 0\n"
            + "shop.example.com \"\" \"/\" 4000000000 100 b 2 0\n");
    VCookieJar jar;
    jar.loadCookies(homePath(u"cookies"_s));
    EXPECT_EQ(jar.getDomainList(), QStringList(u".example.com"_s));
    EXPECT_EQ(jar.findCookies(shop, false), u"Cookie: b=2"_s);
}

TEST(CookieJar, ReplacesNamesakesAndPutsTheLongestPathFirst)
{
    VCookieJar jar;
    receive(jar, shop, { "a=1; path=/", "b=1; path=/x", "c=1; path=/x/y; domain=shop.example.com", "d=1; path=/" });
    EXPECT_EQ(jar.findCookies(shop + u"x/y"_s, true), u"c=1; b=1; d=1; a=1"_s);
    receive(jar, shop, { "a=2; path=/; domain=example.com", "b=; path=/x; max-age=0", "c=2; path=/x/y" });
    EXPECT_EQ(jar.findCookies(shop + u"x/y"_s, true), u"c=2; a=2; d=1"_s);

    // A server or a script that leaves out the path replaces the cookie set for "/", and the other way round.
    VCookieJar lang;
    receive(lang, shop, { "lang=en; path=/" });
    receive(lang, shop, { "lang=fr" });
    EXPECT_EQ(lang.findCookies(shop + u"x"_s, false), u"Cookie: lang=fr"_s);
    receive(lang, shop, { "lang=de; path=/" });
    EXPECT_EQ(lang.findCookies(shop + u"x"_s, false), u"Cookie: lang=de"_s);
}

TEST(CookieJar, WritesVersionedCookiesOneToALine)
{
    VCookieJar jar;
    receive(jar, shop, { "a=1; version=1", "b=\"2\"; version=1; path=/; domain=.example.com" });
    EXPECT_EQ(jar.findCookies(shop, false),
        u"Cookie: $Version=\"1\"; b=\"2\"; $Path=\"/\"; $Domain=\".example.com\"\r\nCookie: $Version=\"1\"; a=1"_s);

    // A login cookie whose value the server compares as it set it, unquoted.
    VCookieJar login;
    receive(login, shop, { "id=F3%2Fuser; Path=; HttpOnly;  Version=1" });
    EXPECT_EQ(login.findCookies(shop, false), u"Cookie: $Version=\"1\"; id=F3%2Fuser"_s);
}

TEST(CookieJar, DropsTheOldestOfTooManyCookiesEvenAfterReloading)
{
    VCookieJar before;
    for (int i = 0; i < 150; ++i)
        receive(before, shop, { 'c' + QByteArray::number(i) + "=1; max-age=999" });
    ASSERT_TRUE(before.saveCookies(homePath(u"cookies"_s)));

    VCookieJar jar;
    jar.loadCookies(homePath(u"cookies"_s));
    receive(jar, shop, { "new=1" });
    const QList<VHttpCookie> cookies = jar.getCookieList(u".example.com"_s);
    ASSERT_EQ(cookies.size(), 150);
    EXPECT_EQ(cookies.first().name, u"new"_s);
    EXPECT_EQ(cookies.last().name, u"c1"_s);
}

qsizetype countCookies(const VCookieJar& jar)
{
    qsizetype count = 0;
    for (const QString& key : jar.getDomainList())
        count += jar.getCookieList(key).size();
    return count;
}

// However many hosts a page sends its cookies from, the jar keeps a bounded number, and the site that set the fewest
// keeps them.
TEST(CookieJar, KeepsABoundedNumberOfCookiesInAll)
{
    VCookieJar jar;
    receive(jar, shop, { "login=1; max-age=999", "theme=2; max-age=999" });
    for (int host = 0; host < 25; ++host) {
        for (int i = 0; i < 150; ++i) {
            receive(jar, u"http://h%1.n%1.example.org/"_s.arg(host),
                { 'c' + QByteArray::number(i) + "=1; max-age=999; domain=n" + QByteArray::number(host)
                    + ".example.org" });
        }
    }
    EXPECT_EQ(countCookies(jar), 3000);
    EXPECT_EQ(jar.findCookies(shop, true), u"theme=2; login=1"_s);
    EXPECT_TRUE(jar.findCookies(u"http://h24.n24.example.org/"_s, true).startsWith(u"c149=1; c148=1"_s));

    ASSERT_TRUE(jar.saveCookies(homePath(u"cookies"_s)));
    VCookieJar reloaded;
    reloaded.loadCookies(homePath(u"cookies"_s));
    receive(reloaded, u"http://new.example.net/"_s, { "new=1; max-age=999" });
    EXPECT_EQ(countCookies(reloaded), 3000);
    EXPECT_EQ(reloaded.findCookies(u"http://new.example.net/"_s, true), u"new=1"_s);
    EXPECT_EQ(reloaded.findCookies(shop, true), u"theme=2; login=1"_s);
}

// Taking a file in whole keeps the very cookies that storing its lines one at a time keeps, whatever the order of
// its lines: grouped by site or not, over the limit of a site, with expired lines and with lines that replace
// earlier ones.
TEST(CookieJar, KeepsWhatReadingTheLinesOneByOneKept)
{
    struct Line {
        int host;
        int name;
        int value;
        bool expired;
    };
    const auto singles = [](int hosts) {
        QList<Line> lines;
        for (int host = 0; host < hosts; ++host)
            lines.append({ host, 0, 0, false });
        return lines;
    };
    QList<Line> grouped;
    for (int host = 0, name = 0; grouped.size() < 4500; ++host) {
        for (int count = 0; count < host % 150 + 1; ++count, ++name)
            grouped.append({ host, name, name, false });
    }
    QList<Line> mixed;
    QList<Line> withExpired;
    for (int line = 0; line < 5000; ++line) {
        mixed.append({ line * 7919 % 30, line, line, false });
        withExpired.append({ line * 7919 % 50, line, line, line % 3 == 0 });
    }
    QList<Line> lateLines = singles(3200);
    for (int line = 0; line < 300; ++line)
        lateLines.append({ line * 10, line + 1, line, false });
    QList<Line> replacing = singles(3100);
    for (int host = 0; host < 200; host += 2)
        replacing.append({ host, 0, 1, false });
    const QList<std::pair<const char*, QList<Line>>> cases { { "grouped by site", grouped },
        { "sites mixed, over the limit of a site", mixed }, { "with expired lines", withExpired },
        { "later lines for early sites", lateLines }, { "lines replacing earlier ones", replacing } };

    const auto saved = [](VCookieJar& jar) {
        const QString name = homePath(u"saved"_s);
        EXPECT_TRUE(jar.saveCookies(name));
        return readFile(name);
    };
    for (const auto& [label, lines] : cases) {
        SCOPED_TRACE(label);
        QByteArray text = "# VYL Cookie File\n#\n";
        VCookieJar oneByOne;
        for (const Line& line : lines) {
            const QByteArray host = "www.h" + QByteArray::number(line.host) + ".org";
            text += host + " \"\" \"/\" " + (line.expired ? "1000" : "9999999999") + " 100 n"
                + QByteArray::number(line.name) + ' ' + QByteArray::number(line.value) + " 0\n";
            // Expired lines are left out as they are read.
            if (!line.expired) {
                VHttpCookie cookie;
                cookie.host = QString::fromLatin1(host);
                cookie.path = u"/"_s;
                cookie.name = u"n%1"_s.arg(line.name);
                cookie.value = QString::number(line.value);
                cookie.expireDate = 9999999999;
                oneByOne.addCookie(cookie);
            }
        }
        writeFile(homePath(u"cookies"_s), text);
        VCookieJar whole;
        whole.loadCookies(homePath(u"cookies"_s));
        EXPECT_EQ(countCookies(whole), 3000);
        EXPECT_EQ(saved(whole), saved(oneByOne));
    }
}

// A file that another program wrote with far more cookies than the jar keeps is read in work that grows with its
// length, not with its length times what the jar keeps, and its newest cookies stay.
TEST(CookieJar, ReadsAHugeFileInWorkLinearInItsLength)
{
    for (const int hosts : { 4000, 16000 }) {
        SCOPED_TRACE(hosts);
        QByteArray text = "# VYL Cookie File\n#\n";
        int lines = 0;
        for (int host = 0; host < hosts; ++host, ++lines) {
            text += "www.e" + QByteArray::number(host) + ".org \"\" \"/\" 9999999999   100 a 1 0\n";
            // A few sites come back all along, with cookies of their own.
            if (host % 10 == 0) {
                text += "www.r" + QByteArray::number(host % 70) + ".org \"\" \"/\" 9999999999   100 n"
                    + QByteArray::number(host % 300) + " 1 0\n";
                ++lines;
            }
        }
        writeFile(homePath(u"cookies"_s), text);
        VCookieJar jar;
        const quint64 before = VCookieJar::keysPassed();
        jar.loadCookies(homePath(u"cookies"_s));
        EXPECT_LT(VCookieJar::keysPassed() - before, quint64(2 * lines));
        EXPECT_EQ(countCookies(jar), 3000);
        EXPECT_EQ(jar.findCookies(u"http://www.e%1.org/"_s.arg(hosts - 1), false), u"Cookie: a=1"_s);
        EXPECT_EQ(jar.findCookies(u"http://www.e%1.org/"_s.arg(hosts - 3001), false), QString());
    }
}

// Whatever mix of taking, replacing, expiring, eating, advising and saving a full jar goes through, its count and
// the order of its keys by size and by expiry stay what a recount of its cookies gives.
TEST(CookieJar, KeepsItsIndexesThroughAnyMixOfChanges)
{
    std::mt19937 random(46);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    VCookieJar jar;
    VCookieJar other;
    const QString file = homePath(u"cookies"_s);
    const auto anyKey = [&] {
        const QStringList keys = jar.getDomainList();
        return keys.isEmpty() ? u".h0.org"_s : keys.at(pick(int(keys.size())));
    };
    for (const bool shortLived : { true, false }) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        bool full = false;
        // It starts full, in the first round with many cookies that soon expire.
        for (int i = 0; i < 3200; ++i) {
            VHttpCookie cookie;
            cookie.host = u"www.h%1.org"_s.arg(i % 80);
            cookie.path = u"/"_s;
            cookie.name = u"f%1"_s.arg(i);
            cookie.value = u"1"_s;
            cookie.expireDate = shortLived && i % 2 ? now + 1 : 9999999999;
            jar.addCookie(cookie);
        }
        for (int step = 0; step < 4000; ++step) {
            const int what = pick(100);
            if (what < 60) {
                VHttpCookie cookie;
                const int host = pick(80);
                cookie.host = (pick(2) ? u"www.h%1.org"_s : u"h%1.org"_s).arg(host);
                if (pick(3) == 0)
                    cookie.domain = u".h%1.org"_s.arg(host);
                cookie.path = pick(4) ? u"/"_s : u"/a"_s;
                cookie.name = u"n%1"_s.arg(pick(200));
                cookie.value = QString::number(step);
                const int life = pick(4);
                cookie.expireDate = life == 0 ? VHttpCookie::sessionOnly
                    : life == 1 && shortLived ? now + 1
                                              : 9999999999;
                cookie.windowId = pick(3);
                (pick(10) ? jar : other).addCookie(cookie);
            } else if (what < 66) {
                const QList<VHttpCookie> cookies = jar.getCookieList(anyKey());
                if (!cookies.isEmpty())
                    jar.eatCookie(cookies.at(pick(int(cookies.size()))));
            } else if (what < 67) {
                jar.eatCookiesForDomain(anyKey());
            } else if (what < 70) {
                jar.eatSessionCookies(pick(3));
            } else if (what < 90) {
                const VCookieAdvice advice[] = { VCookieAccept, VCookieReject, VCookieDunno, VCookieDunno };
                jar.setDomainAdvice(pick(2) ? anyKey() : u".h%1.org"_s.arg(pick(80)), advice[pick(4)]);
            } else if (what < 99) {
                // Saving after the other jar has saved takes in what it wrote.
                EXPECT_TRUE((pick(20) ? jar : other).saveCookies(file));
            } else if (pick(100) == 0) {
                jar.eatAllCookies();
            }
            ASSERT_TRUE(jar.indexesAgree()) << "step " << step;
            ASSERT_TRUE(other.indexesAgree()) << "step " << step;
            full = full || countCookies(jar) == 3000;
        }
        // The jar was kept at its limit along the way.
        EXPECT_TRUE(full);
        if (shortLived)
            std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    }
}

TEST(CookieJar, TakesTheAdviceOfTheCookiesKeyThenOfItsHostsDomains)
{
    VCookieJar jar;
    jar.setGlobalAdvice(VCookieAsk);
    jar.setDomainAdvice(u".b.example.com"_s, VCookieReject);
    jar.setDomainAdvice(u".ok.b.example.com"_s, VCookieAccept);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://x.a.b.example.com/"_s, "a=1")), VCookieReject);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://a.b.example.com/"_s, "a=1; domain=example.com")), VCookieReject);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://x.ok.b.example.com/"_s, "a=1")), VCookieAccept);
    EXPECT_EQ(jar.cookieAdvice(parse(shop, "a=1")), VCookieAsk);

    // Advice stored for ".com.au", under which the cookies of its sites were once filed, still holds for them.
    jar.setDomainAdvice(u".com.au"_s, VCookieReject);
    jar.setDomainAdvice(u".co.uk"_s, VCookieReject);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://example.com.au/"_s, "a=1")), VCookieReject);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://shop.example.com.au/"_s, "a=1; domain=.example.com.au")), VCookieReject);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://shop.example.co.uk/"_s, "a=1")), VCookieAsk);
    jar.setDomainAdvice(u".example.com.au"_s, VCookieAccept);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://example.com.au/"_s, "a=1")), VCookieAccept);
}

TEST(CookieFile, HasFixedColumnsAndOnlyPersistentCookies)
{
    VCookieJar jar;
    receive(jar, u"http://other.org/"_s, { "session=1" });
    receive(jar, shop, { "a=\"b\"; path=/; version=1; secure; expires=Fri, 01 Jan 2100 00:00:00 GMT", "session=1" });
    ASSERT_TRUE(jar.saveCookies(homePath(u"cookies"_s)));
    EXPECT_EQ(readFile(u"cookies"_s),
        "# VYL Cookie File\n#\n"
        "# Host               Domain               Path         Exp.date  Prot Name       Value Secure\n"
        "[.example.com]\n"
        "shop.example.com     \"\"                   \"/\"          4102444800   101 a          \"b\" 1   \n"_ba);
    EXPECT_FALSE(jar.saveCookies(homePath(u"missing/cookies"_s)));
}

// A catalogue of messages in the format that gettext reads (the originals in byte order, no hash table), so that a
// test can give the C library translations of its own.
QByteArray messageCatalogue(const QList<std::pair<QByteArray, QByteArray>>& sortedMessages)
{
    const auto word = [](quint32 value) { return QByteArray(reinterpret_cast<const char*>(&value), sizeof value); };
    const auto count = quint32(sortedMessages.size());
    const quint32 header = 7 * 4;
    quint32 offset = header + 2 * 8 * count; // Where the texts begin, after the two tables.
    QByteArray originals, translations, texts;
    const auto add = [&](QByteArray& table, const QByteArray& text) {
        table += word(quint32(text.size())) + word(offset);
        texts += text + '\0';
        offset += quint32(text.size()) + 1;
    };
    for (const auto& message : sortedMessages)
        add(originals, message.first);
    for (const auto& message : sortedMessages)
        add(translations, message.second);
    return word(0x950412de) + word(0) + word(count) + word(header) + word(header + 8 * count) + word(0) + word(0)
        + originals + translations + texts;
}

TEST(CookieFile, TellsWhyASaveFailedInAnEightBitLocale)
{
    ASSERT_EQ(
        QProcess::execute(u"localedef"_s, { u"-i"_s, u"ru_RU"_s, u"-f"_s, u"KOI8-R"_s, homePath(u"ru_RU.KOI8-R"_s) }),
        0);
    // The system's own Russian messages need not be installed: these stand in for them, in UTF-8, which the C
    // library turns into the locale's KOI8-R as it gives them out.
    writeFile(u"messages/ru/LC_MESSAGES/libc.mo"_s,
        messageCatalogue({
            { "", "Content-Type: text/plain; charset=UTF-8\n" },
            { "No such file or directory", "Нет такого файла или каталога" },
            { "Not a directory", "Это не каталог" },
            { "Permission denied", "Отказано в доступе" },
        }));
    const std::string systemMessages = bindtextdomain("libc", nullptr);
    const QByteArray language = qgetenv("LANGUAGE");
    qputenv("LOCPATH", homePath().toLocal8Bit());
    qunsetenv("LANGUAGE");
    const auto restore = qScopeGuard([&, outer = std::string(std::setlocale(LC_ALL, nullptr))] {
        qunsetenv("LOCPATH");
        if (!language.isNull())
            qputenv("LANGUAGE", language);
        bindtextdomain("libc", systemMessages.c_str());
        std::setlocale(LC_ALL, outer.c_str());
    });
    ASSERT_TRUE(bindtextdomain("libc", QFile::encodeName(homePath(u"messages"_s)).constData()));
    ASSERT_TRUE(std::setlocale(LC_ALL, "ru_RU.KOI8-R"));
    ASSERT_EQ(QByteArray(std::strerror(ENOENT)),
        "\xee\xc5\xd4 \xd4\xc1\xcb\xcf\xc7\xcf \xc6\xc1\xca\xcc\xc1 \xc9\xcc\xc9 \xcb\xc1\xd4\xc1\xcc\xcf\xc7\xc1");

    VCookieJar jar;
    receive(jar, shop, { "a=1; expires=Fri, 01 Jan 2100 00:00:00 GMT" });
    QString reason;
    EXPECT_FALSE(jar.saveCookies(homePath(u"missing/cookies"_s), &reason));
    // Which error the system gives depends on how the save gets at the file; its message is Russian whichever it is.
    EXPECT_TRUE(QStringList({ u"Нет такого файла или каталога"_s, u"Это не каталог"_s, u"Отказано в доступе"_s })
                    .contains(reason))
        << reason.toStdString();
}

// Kills the process, as kill -9 does, once the save has written a few kilobytes.
[[noreturn]] void dieWhileSaving(VCookieJar& jar, const QString& path)
{
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO); // It is a file too, and must not be the one that stops.
    std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
    const rlimit small { 4096, RLIM_INFINITY };
    setrlimit(RLIMIT_FSIZE, &small);
    jar.saveCookies(path);
    std::abort();
}

TEST(CookieFile, ASaveClearsAwayWhatKilledSavesLeft)
{
    VCookieJar jar;
    for (int domain = 0; domain < 40; ++domain) {
        for (int i = 0; i < 50; ++i)
            receive(jar, u"http://www.d%1.com/"_s.arg(domain), { 'c' + QByteArray::number(i) + "=1; max-age=999" });
    }
    const QString path = homePath(u"cookies"_s);
    ASSERT_TRUE(jar.saveCookies(path));
    const QByteArray whole = readFile(path);
    const auto filesOfTheJar = [] { return QDir::home().entryList({ u"cookies*"_s }, QDir::Files); };

    for (int kill = 0; kill < 3; ++kill)
        EXPECT_EXIT(dieWhileSaving(jar, path), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(filesOfTheJar().size(), 4);
    EXPECT_EQ(readFile(path), whole);

    ASSERT_TRUE(jar.saveCookies(path));
    EXPECT_EQ(filesOfTheJar(), QStringList { u"cookies"_s });
    VCookieJar loaded;
    loaded.loadCookies(path);
    qsizetype count = 0;
    for (const QString& key : loaded.getDomainList())
        count += loaded.getCookieList(key).size();
    EXPECT_EQ(count, 2000);
}

TEST(CookieFile, KeepsAwkwardTextIntact)
{
    for (const char* text : { "a b=c\td 1", "\"a\" b=\"c", "#a=\xa0\xff\x85", "a=1; path=/\"q\" x" }) {
        for (const QString& url : { u"https://h/%22q%22%20x"_s, u"file:/%22q%22%20x"_s,
                 u"http://\u043f\u0440\u0438\u043c\u0435\u0440.example.com/%22q%22%20x"_s,
                 u"http://b\u00fccher.example.com/%22q%22%20x"_s,
                 u"http://stra\u00df\u00b7e.example.com/%22q%22%20x"_s }) {
            VCookieJar saved;
            receive(saved, url, { text + "; max-age=999"_ba });
            ASSERT_TRUE(saved.saveCookies(homePath(u"cookies"_s)));
            VCookieJar loaded;
            loaded.loadCookies(homePath(u"cookies"_s));
            EXPECT_FALSE(loaded.findCookies(url, false).isEmpty()) << text;
            EXPECT_EQ(loaded.findCookies(url, false), saved.findCookies(url, false));
            ASSERT_TRUE(loaded.saveCookies(homePath(u"again"_s)));
            EXPECT_EQ(readFile(u"again"_s), readFile(u"cookies"_s));
        }
    }
}

// The cookies that a document sees, in the order of their names.
QStringList cookiesOf(const VCookieJar& jar, const QString& url)
{
    QStringList cookies = jar.findCookies(url, true).split(u"; "_s, Qt::SkipEmptyParts);
    cookies.sort();
    return cookies;
}

// Two browsers of one user, each with the file as it was when it started, save one after the other. A deleted cookie
// that the other browser has replaced meanwhile stays.
TEST(CookieFile, TakesInWhatAnotherBrowserSaved)
{
    const QString path = homePath(u"cookies"_s);
    for (const bool oneSavesFirst : { true, false }) {
        VCookieJar start;
        receive(start, shop, { "a=1; max-age=999", "b=1; max-age=999", "c=1; max-age=999" });
        ASSERT_TRUE(start.saveCookies(path));

        VCookieJar one;
        VCookieJar other;
        one.loadCookies(path);
        other.loadCookies(path);
        receive(one, shop, { "a=2; max-age=999", "x=1; max-age=999", "session=1" });
        one.eatCookie(parse(shop, "b=1"));
        other.eatCookiesForDomain(u".example.com"_s);
        receive(other, shop, { "y=1; max-age=999" });
        receive(other, u"http://other.org/"_s, { "z=1; max-age=999" });

        VCookieJar* const order[] = { oneSavesFirst ? &one : &other, oneSavesFirst ? &other : &one };
        ASSERT_TRUE(order[0]->saveCookies(path));
        ASSERT_TRUE(order[1]->saveCookies(path));
        VCookieJar saved;
        saved.loadCookies(path);
        const QStringList onDisk { u"a=2"_s, u"x=1"_s, u"y=1"_s };
        EXPECT_EQ(cookiesOf(saved, shop), onDisk) << oneSavesFirst;
        EXPECT_EQ(cookiesOf(saved, u"http://other.org/"_s), QStringList { u"z=1"_s });

        // The first to save takes in the other's cookies with its next save, and keeps those of its session.
        ASSERT_TRUE(order[0]->saveCookies(path));
        EXPECT_EQ(cookiesOf(one, shop), (QStringList { u"a=2"_s, u"session=1"_s, u"x=1"_s, u"y=1"_s }));
        EXPECT_EQ(cookiesOf(other, shop), onDisk);
        EXPECT_EQ(cookiesOf(one, u"http://other.org/"_s), QStringList { u"z=1"_s });
        saved.loadCookies(path);
        EXPECT_EQ(cookiesOf(saved, shop), onDisk);
    }
}

TEST(CookieFile, ADamagedLineCostsOnlyItself)
{
    const QByteArray forging = QByteArray("h \"\" \"\" 4102444800 100 long ").leftJustified(8191, 'x');
    const QByteArray lines = "h \"\" \"\" 4102444800 0 older \"a b\" 0\n"
                             "h \"\" \"\" 5 100 expired 1 0\n"
                             "h \"\" \"\" 4102444800\n"
                             "h \"unclosed\n\n"
        + forging + "h \"\" \"\" 4102444800 100 forged 1 0\nh h \"\" 4102444800 100 last 1 0";
    VCookieJar jar;
    jar.loadCookies(writeFile(u"foreign"_s, "# VYL Cookie File \n" + lines));
    EXPECT_TRUE(jar.getDomainList().isEmpty());
    jar.loadCookies(writeFile(u"cookies"_s, "# VYL Cookie File\n" + lines));
    EXPECT_EQ(jar.findCookies(u"http://h/"_s, true), u"last=1; older=a b"_s);
    EXPECT_FALSE(jar.changed());
}

// An expiry written by hand past any date the jar can hold is as far off as any, and survives a save; with a minus
// sign it lies as far in the past. Neither is damage.
TEST(CookieFile, KeepsACookieWhoseExpiryIsPastTheRange)
{
    const struct {
        QByteArray expiry;
        bool kept;
    } cases[] = {
        { "99999999999999999999", true },
        { "+99999999999999999999", true },
        { "-99999999999999999999", false },
    };
    const QString path = homePath(u"cookies"_s);
    for (const auto& [expiry, kept] : cases) {
        writeFile(path, "# VYL Cookie File\nh \"\" \"/\" " + expiry + " 100 far v 0\n");
        VCookieJar jar;
        jar.loadCookies(path);
        ASSERT_TRUE(jar.saveCookies(path));
        EXPECT_TRUE(jar.takeDamagedCopy().isEmpty()) << expiry.constData();
        VCookieJar reader;
        reader.loadCookies(path);
        EXPECT_EQ(reader.findCookies(u"http://h/"_s, true), kept ? u"far=v"_s : QString()) << expiry.constData();
    }
}

// A line written by hand may end at the value, without the flags that the jar writes after it.
TEST(CookieFile, ReadsALineThatEndsAtItsValue)
{
    const struct {
        const char *line, *sent;
    } cases[] = {
        { "h \"\" \"/\" 4102444800 100 n v", "n=v" },
        { "h \"\" \"/\" 4102444800 100 n a b  ", "n=a" },
        { "h \"\" \"/\" 4102444800 100 n v TRUE", "n=v" },
        { "h \"\" \"/\" 4102444800 100 n a 1 0", "n=a 1" },
        { "h \"\" \"/\" 4102444800 100 n v 0", "n=v" },
        { "h \"\" \"/\" 4102444800 100 n  0", "n=" },
        { "h \"\" \"/\" 4102444800 100 n v 1", "" },
    };
    for (const auto& [line, sent] : cases) {
        VCookieJar jar;
        jar.loadCookies(writeFile(u"cookies"_s, "# VYL Cookie File\n"_ba + line));
        EXPECT_EQ(jar.findCookies(u"http://h/"_s, true), QString::fromLatin1(sent)) << line;
    }
}

// Lines pasted from a file of another system end in a carriage return, and keep their flags.
TEST(CookieFile, ReadsLinesThatEndInACarriageReturn)
{
    VCookieJar jar;
    jar.loadCookies(writeFile(u"cookies"_s,
        "# VYL Cookie File\n"
        "h \"\" \"/\" 4102444800 100 plain v 0\r\n"
        "h \"\" \"/\" 4102444800 100 secure s 1\r\n"
        "h \"\" \"/\" 4102444800 100 blank  1\r\n"
        "h \"\" \"/\" 4102444800 100 bare v\r\n"
        "h \"\" \"/\" 4102444800 1 old \"q\"\r\n"));
    EXPECT_EQ(jar.findCookies(u"http://h/"_s, true), u"old=q; bare=v; plain=v"_s);
    EXPECT_EQ(jar.findCookies(u"https://h/"_s, true), u"old=q; bare=v; blank=; secure=s; plain=v"_s);
    ASSERT_TRUE(jar.saveCookies(homePath(u"cookies"_s)));
    EXPECT_FALSE(QFile::exists(homePath(u"cookies.damaged"_s)));
}

// An indent or a line of blanks, as an editor leaves them, costs no cookie and damages nothing.
TEST(CookieFile, ReadsIndentedLinesAndSkipsBlankOnes)
{
    VCookieJar jar;
    jar.loadCookies(writeFile(u"cookies"_s,
        "# VYL Cookie File\n"
        "  [h]\n"
        "  h \"\" \"/\" 4102444800 100 spaced v 0\n"
        "\t h \"\" \"/\" 4102444800 100 tabbed w 1\n"
        " \t \n"
        "  # a note\n"));
    EXPECT_EQ(jar.findCookies(u"https://h/"_s, true), u"tabbed=w; spaced=v"_s);
    ASSERT_TRUE(jar.saveCookies(homePath(u"cookies"_s)));
    EXPECT_FALSE(QFile::exists(homePath(u"cookies.damaged"_s)));
}

// Host names are the same in any case, also where the file spells them in capitals.
TEST(CookieFile, MatchesHostsAndDomainsOfTheFileInAnyCase)
{
    VCookieJar jar;
    jar.loadCookies(writeFile(u"cookies"_s,
        "# VYL Cookie File\n"
        "Shop.Example.COM \"\" \"/\" 4102444800 100 host v 0\n"
        "shop.example.com \".EXAMPLE.Com\" \"/\" 4102444800 100 domain w 0\n"));
    EXPECT_EQ(jar.findCookies(shop, true), u"domain=w; host=v"_s);
    EXPECT_EQ(jar.getDomainList(), QStringList { u".example.com"_s });
}

// Each stored cookie, every field of it, in the order of the file.
QStringList everyCookie(const VCookieJar& jar)
{
    QStringList cookies;
    for (const QString& key : jar.getDomainList()) {
        for (const VHttpCookie& cookie : jar.getCookieList(key)) {
            cookies.append(QStringList { key, cookie.host, cookie.domain, cookie.escapedPath(), cookie.name,
                cookie.value, QString::number(cookie.expireDate), QString::number(cookie.protocolVersion),
                QString::number(cookie.secure), QString::number(cookie.httpOnly) }
                               .join(u'|'));
        }
    }
    return cookies;
}

// A cookie that the jar took in, from a file written elsewhere or from a server, comes back whole from the file that
// it saves, and that file is never taken for a damaged one.
TEST(CookieFile, WritesEveryCookieSoThatItReadsBack)
{
    const QString path = homePath(u"cookies"_s);
    const auto savedAndRead = [&](VCookieJar& jar) {
        EXPECT_TRUE(jar.saveCookies(path));
        const QByteArray saved = readFile(path);
        VCookieJar reread;
        reread.loadCookies(path);
        EXPECT_EQ(everyCookie(reread), everyCookie(jar)) << saved.constData();
        EXPECT_TRUE(reread.saveCookies(path));
        EXPECT_TRUE(reread.takeDamagedCopy().isEmpty()) << saved.constData();
        EXPECT_EQ(readFile(path), saved);
    };

    const QByteArray fields[][5] = {
        { "h", "\"\"", "\"\"", "n", "v" },
        { "h\"x", "\"\"", "\"\"", "n", "v" },
        { "\"h x\"", "\"\"", "\"\"", "n", "v" },
        { "h=x%y\\z", "\"\"", "\"\"", "n", "v" },
        { "\xc3\xa9h", "\"\"", "\"\"", "n", "v" },
        { "\xe9h\xff", "\"\"", "\"\"", "n", "v" },
        { "h", "\"a b\"", "\"\"", "n", "v" },
        { "h", ".h=x%y\\z", "\"\"", "n", "v" },
        { "h", "\".\xc3\xa9h\xff\"", "\"\"", "n", "v" },
        { "h", "'h'", "\"\"", "n", "v" },
        { "h", "\"\"", "/a\"b", "n", "v" },
        { "h", "\"\"", "\"/a b\"", "n", "v" },
        { "h", "\"\"", "\"/a%22b=c\\d\xe9\"", "n", "v" },
        { "h", "\"\"", "\"\"", "a\"b", "v" },
        { "h", "\"\"", "\"\"", "\"a b\"", "v" },
        { "h", "\"\"", "\"\"", "a=22b", "v" },
        { "h", "\"\"", "\"\"", "\"=22a=22\"", "v" },
        { "h", "\"\"", "\"\"", "a%b\\c\xe9", "v" },
        { "h", "\"\"", "\"\"", "n", "" },
        { "h", "\"\"", "\"\"", "n", "\"a b\"" },
        { "h", "\"\"", "\"\"", "n", "a\"b=c%d\\e \xff\xc3\xa9 1" },
        { "\"h\tx\"", "\"a\tb\"", "\"/a\tb\"", "\"a\tb\"", "a\tb" },
    };
    // An older file has a version below 100, and may have quoted the value.
    const QByteArray versionsAndFlags[][2] = { { "101", "0" }, { "101", "1" }, { "101", "3" }, { "1", "0" } };
    for (const auto& field : fields) {
        for (const auto& [version, secure] : versionsAndFlags) {
            writeFile(path,
                "# VYL Cookie File\n" + field[0] + ' ' + field[1] + ' ' + field[2] + " 4102444800 " + version + ' '
                    + field[3] + ' ' + field[4] + ' ' + secure + '\n');
            VCookieJar jar;
            jar.loadCookies(path);
            EXPECT_EQ(everyCookie(jar).size(), 1) << field[0].constData() << ' ' << field[1].constData();
            savedAndRead(jar);
        }
    }

    const QByteArray headers[] = {
        "\"a b\"=\"c d\"",
        "a\"b=c\"d; path=/a\"b",
        "a=b; path=\"/a b\"",
        "a=b; domain=\"example.com\"",
        "a=%22\\\xe9\xc3\xa9; path=/%22\\\xe9",
        "a=; secure; httponly",
        "a; version=1; path=/",
        "a=b; domain=a\"b.example.com",
    };
    for (const QByteArray& header : headers) {
        for (const QString& url :
            { shop, u"http://b\u00fccher.example.com/"_s, u"http://\u043f\u0440\u0438\u043c\u0435\u0440.example.com/"_s,
                u"http://10.0.0.1/"_s, u"http://w.a\"b.example.com/"_s }) {
            VCookieJar jar;
            receive(jar, url, { header + "; max-age=999" });
            // Not even for a host that holds a quote can a domain hold one: it would end the domain field.
            const bool rejected
                = header.contains("domain=a\"") || (url.contains(u"10.0.0.1"_s) && header.contains("domain"));
            EXPECT_EQ(everyCookie(jar).size(), rejected ? 0 : 1) << header.constData();
            savedAndRead(jar);
        }
    }
}

// Whatever the jar could not read is kept beside the file before the file is written over.
TEST(CookieFile, KeepsACopyOfAFileThatCouldNotBeReadWhole)
{
    const QByteArray line = "h \"\" \"\" 4102444800 100 a 1 0";
    const struct {
        QByteArray contents;
        bool damaged;
    } cases[] = {
        { "# VYL Cookie File\n" + line + '\n', false },
        { "# VYL Cookie File\n#\n\n[.h]\n" + line, false },
        { "", false },
        { "# VYL Cookie File\r\n" + line + "\r\n", true },
        { "\xef\xbb\xbf# VYL Cookie File\n" + line + '\n', true },
        { "# Another Cookie File\n" + line + '\n', true },
        { "# VYL Cookie File\nh \"\" \"\" 4102444800\n" + line + '\n', true },
        { "# VYL Cookie File\nh e\" \"\" 4102444800 100 b 1 0\n" + line + '\n', true },
        { "# VYL Cookie File\nh \"\" \"\" 1999999999x 100 b 1 0\n" + line + '\n', true },
        { "# VYL Cookie File\nh \"\" \"\" 0x7fffffff 100 b 1 0\n" + line + '\n', true },
        { "# VYL Cookie File\nh \"\" \"\" 99999999999999999999 100 b 1 0\n" + line + '\n', false },
    };
    const QString path = homePath(u"cookies"_s);
    for (const auto& [contents, damaged] : cases) {
        QFile::remove(path + u".damaged"_s);
        writeFile(path, contents);
        VCookieJar jar;
        jar.loadCookies(path);
        receive(jar, shop, { "new=1; max-age=999" });
        ASSERT_TRUE(jar.saveCookies(path));
        EXPECT_EQ(readFile(path + u".damaged"_s), damaged ? contents : QByteArray()) << contents.constData();
        EXPECT_EQ(jar.takeDamagedCopy(), damaged ? path + u".damaged"_s : QString());
        EXPECT_TRUE(jar.takeDamagedCopy().isEmpty());
        ASSERT_TRUE(jar.saveCookies(path));
        EXPECT_TRUE(jar.takeDamagedCopy().isEmpty()) << "one copy is enough";
        VCookieJar reader;
        reader.loadCookies(path);
        ASSERT_TRUE(reader.saveCookies(path));
        EXPECT_TRUE(reader.takeDamagedCopy().isEmpty()) << "what the jar saved reads back";
    }

    // A file damaged while the browser runs takes nothing away from its cookies.
    VCookieJar running;
    running.loadCookies(path);
    receive(running, shop, { "b=1; max-age=999" });
    writeFile(path, "# VYL Cookie File\r\n");
    ASSERT_TRUE(running.saveCookies(path));
    EXPECT_EQ(readFile(running.takeDamagedCopy()), "# VYL Cookie File\r\n");
    VCookieJar reread;
    reread.loadCookies(path);
    EXPECT_EQ(cookiesOf(reread, shop), (QStringList { u"b=1"_s, u"new=1"_s }));

    // A browser that read the file before another mended it keeps no copy of the mended file.
    writeFile(path, "# VYL Cookie File\r\n");
    QFile::remove(path + u".damaged"_s);
    VCookieJar first;
    VCookieJar second;
    first.loadCookies(path);
    second.loadCookies(path);
    ASSERT_TRUE(first.saveCookies(path));
    ASSERT_TRUE(second.saveCookies(path));
    EXPECT_FALSE(first.takeDamagedCopy().isEmpty());
    EXPECT_TRUE(second.takeDamagedCopy().isEmpty());

    // A save that fails after the copy was kept, as on a disk that fills up, keeps no second one.
    writeFile(path, "# VYL Cookie File\r\n");
    for (const QString& copy : { path + u".damaged"_s, path + u".damaged2"_s })
        QFile::remove(copy);
    VCookieJar full;
    full.loadCookies(path);
    receive(full, shop, { "f=1; max-age=999" });
    rlimit usual;
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small { 40, usual.rlim_max };
    const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool savedWhenFull[] = { full.saveCookies(path), full.saveCookies(path) };
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, usualHandler);
    EXPECT_FALSE(savedWhenFull[0] || savedWhenFull[1]);
    EXPECT_EQ(full.takeDamagedCopy(), path + u".damaged"_s);
    ASSERT_TRUE(full.saveCookies(path));
    EXPECT_TRUE(full.takeDamagedCopy().isEmpty());
    EXPECT_FALSE(QFile::exists(path + u".damaged2"_s));
    EXPECT_EQ(readFile(path + u".damaged"_s), "# VYL Cookie File\r\n");
}

// A file that is there but could not be opened holds cookies still: a save must not put an empty jar in its place.
TEST(CookieFile, KeepsTheCookiesOfAFileThatCouldNotBeOpened)
{
    const QString path = homePath(u"cookies"_s);
    const QByteArray contents = "# VYL Cookie File\nh \"\" \"\" 4102444800 100 old 1 0\n";
    writeFile(path, contents);
    VCookieJar jar;
    withoutFreeDescriptors([&] { jar.loadCookies(path); });
    EXPECT_TRUE(jar.getDomainList().isEmpty());
    receive(jar, u"http://h/"_s, { "new=1; max-age=999" });
    ASSERT_TRUE(jar.saveCookies(path));
    VCookieJar reread;
    reread.loadCookies(path);
    EXPECT_EQ(cookiesOf(reread, u"http://h/"_s), (QStringList { u"new=1"_s, u"old=1"_s }));
    EXPECT_TRUE(jar.takeDamagedCopy().isEmpty()) << "the file was not damaged";

    // What is no file holds no cookies: the save tells why it cannot replace it.
    QFile::remove(path);
    QDir().mkpath(path);
    VCookieJar overDirectory;
    overDirectory.loadCookies(path);
    QString reason;
    EXPECT_FALSE(overDirectory.saveCookies(path, &reason));
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EISDIR)));

    // Nor does a pipe, which is not opened: that would wait for a writer. The save replaces it.
    QDir(path).removeRecursively();
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    VCookieJar overPipe;
    overPipe.loadCookies(path);
    receive(overPipe, u"http://h/"_s, { "piped=1; max-age=999" });
    ASSERT_TRUE(overPipe.saveCookies(path));
    EXPECT_TRUE(overPipe.takeDamagedCopy().isEmpty());
    VCookieJar afterPipe;
    afterPipe.loadCookies(path);
    EXPECT_EQ(cookiesOf(afterPipe, u"http://h/"_s), QStringList { u"piped=1"_s });
}

TEST(CookiePolicy, ReloadingReplacesTheDomainsAdvice)
{
    VConfig config(writeFile(u"rc"_s,
        "[Cookie Policy]\nCookieDomainAdvice=.example.com:reject,:accept,foo,::1:Accept,.x:no, .y: Accept ,.z "
        ":Reject\n"));
    VCookieJar jar;
    jar.loadConfig(&config, false);
    EXPECT_EQ(jar.getDomainList(), QStringList({ u".example.com"_s, u"::1"_s, u".y"_s, u".z"_s }));
    EXPECT_EQ(jar.cookieAdvice(parse(shop, "a=1")), VCookieReject);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://[::1]/"_s, "a=1")), VCookieAccept);
    EXPECT_EQ(jar.cookieAdvice(parse(u"http://h/"_s, "a=1")), VCookieAsk);
    EXPECT_EQ(jar.getDomainAdvice(u".y"_s), VCookieAccept);
    EXPECT_EQ(jar.getDomainAdvice(u".z"_s), VCookieReject);
    // A decision on a domain that the list names after a blank takes the place of that item.
    jar.setDomainAdvice(u".y"_s, VCookieReject);
    jar.saveConfig(&config);
    config.setGroup(u"Cookie Policy"_s);
    EXPECT_EQ(config.readEntry(u"CookieDomainAdvice"_s),
        u".example.com:reject,:accept,foo,::1:Accept,.x:no,.y:Reject,.z :Reject"_s);

    writeFile(u"rc"_s, "[Cookie Policy]\nCookieGlobalAdvice=ACCEPT\n");
    jar.loadConfig(&config, true);
    EXPECT_TRUE(jar.getDomainList().isEmpty());
    EXPECT_EQ(jar.cookieAdvice(parse(shop, "a=1")), VCookieAccept);
}

TEST(CookiePolicy, SavingKeepsWhatAnotherBrowserDecidedMeanwhile)
{
    const QString path = writeFile(u"rc"_s, "[Cookie Policy]\nCookieDomainAdvice=.old:Reject,.kept:Accept\n");
    VConfig mineConfig(path);
    VConfig theirsConfig(path);
    VCookieJar mine;
    VCookieJar theirs;
    mine.loadConfig(&mineConfig, false);
    theirs.loadConfig(&theirsConfig, false);
    const auto stored = [&] {
        VConfig config(path, true);
        config.setGroup(u"Cookie Policy"_s);
        return std::pair(config.readEntry(u"CookieGlobalAdvice"_s), config.readEntry(u"CookieDomainAdvice"_s));
    };

    theirs.setDomainAdvice(u".theirs"_s, VCookieReject);
    theirs.setGlobalAdvice(VCookieAccept);
    theirs.saveConfig(&theirsConfig);
    mine.setDomainAdvice(u".mine"_s, VCookieAccept);
    mine.setDomainAdvice(u".old"_s, VCookieDunno);
    mine.saveConfig(&mineConfig);
    EXPECT_EQ(stored(), std::pair(u"Accept"_s, u".kept:Accept,.theirs:Reject,.mine:Accept"_s));

    // A later decision on the same domain goes over the earlier one, and a new global advice over theirs.
    theirs.setDomainAdvice(u".mine"_s, VCookieReject);
    theirs.saveConfig(&theirsConfig);
    mine.setGlobalAdvice(VCookieReject);
    mine.saveConfig(&mineConfig);
    EXPECT_EQ(stored(), std::pair(u"Reject"_s, u".kept:Accept,.theirs:Reject,.mine:Reject"_s));

    VCookieJar reread;
    reread.loadConfig(&mineConfig, true);
    EXPECT_EQ(reread.getDomainAdvice(u".theirs"_s), VCookieReject);
    EXPECT_EQ(reread.getDomainAdvice(u".mine"_s), VCookieReject);
    EXPECT_EQ(reread.getDomainAdvice(u".old"_s), VCookieDunno);
}

} // namespace
