/*
 * Writes login files and checks which entry NetRC::lookup() copies into an AutoLogin. The first
 * test uses a shared file in the config directory; the others use the user's .netrc, which is read
 * when the third argument of lookup() is true. A user name already in the AutoLogin narrows the
 * search.
 */
#include "nuv/netrc.h"
#include "tests/support/environment.h"
#include "vylcore/vstandarddirs.h"
#include "vylcore/vurl.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Test;
using Nuv::NetRC;

namespace {

void writeLogins(const QString& path, const QByteArray& contents, mode_t mode = 0600)
{
    ASSERT_EQ(chmod(QFile::encodeName(writeFile(path, contents)).constData(), mode), 0);
}

} // namespace

TEST(NetRC, FindsTheEntryForAHost)
{
    // The name early stands before machine b and must not become its user, hence the empty name
    // expected for b.
    writeLogins(locateLocal("config", u"nuvnetrc"_s),
        "# machine a login commented\n"
        "DEFAULT login anonymous password guest\n"
        "  machine a login ann password one\n"
        "machine a\tlogin bob account two\r\n"
        "machine a login web password three type http\n"
        "login early machine b password four\n"
        "preset login pre password five");
    constexpr int usual = NetRC::ExactMatch | NetRC::DefaultMatch;
    // For http the typed entry wins, while ftp gets ann, the first entry for a. For nobody no
    // entry matches, yet lookup() succeeds and leaves the name as it was.
    const struct {
        const char *url, *user;
        int mode;
        const char* expected;
    } cases[] = {
        { "ftp://a/", "", usual, "a ann one" },
        { "ftp://a/", "bob", usual, "a bob two" },
        { "http://a/", "", usual, "a web three" },
        { "ftp://b/", "", usual, "b  four" },
        { "ftp://c/", "", usual, "default anonymous guest" },
        { "ftp://c/", "", NetRC::PresetMatch, "preset pre five" },
        { "ftp://a/", "nobody", usual, " nobody " },
    };
    NetRC netrc;
    for (const auto& [url, user, mode, expected] : cases) {
        NetRC::AutoLogin login;
        login.login = user;
        EXPECT_TRUE(netrc.lookup(VURL(url), login, false, {}, mode));
        EXPECT_EQ(u"%1 %2 %3"_s.arg(login.machine, login.login, login.password), expected);
    }
    NetRC::AutoLogin login;
    EXPECT_FALSE(netrc.lookup(VURL("gopher://a/"), login));
}

TEST(NetRC, AMacroRunsToTheNextEmptyLine)
{
    // Body lines are trimmed and the comment is dropped; machine x is macro text here, not an
    // entry.
    writeLogins(u".netrc"_s, "machine a macdef init\n  cd pub \n# no\nmachine x\n\nmachine b login bob\n");
    NetRC netrc;
    NetRC::AutoLogin login;
    ASSERT_TRUE(netrc.lookup(VURL("ftp://a/"), login, true));
    EXPECT_EQ(login.macdef.value("init"), (QStringList { "cd pub", "machine x" }));
    ASSERT_TRUE(netrc.lookup(VURL("ftp://b/"), login, true));
    EXPECT_EQ(login.login, "bob");
}

TEST(NetRC, ReadsTheUsersFileOnlyOnRequestAndOnlyIfItIsPrivate)
{
    NetRC netrc;
    NetRC::AutoLogin login;
    writeLogins(u".netrc"_s, "machine a login ann\n", 0644);
    EXPECT_FALSE(netrc.lookup(VURL("ftp://a/"), login, true));
    // The file is private from here on, so the next failure comes from the argument false alone.
    writeLogins(u".netrc"_s, "machine a login ann\n");
    EXPECT_FALSE(netrc.lookup(VURL("ftp://a/"), login, false));
    EXPECT_TRUE(netrc.lookup(VURL("ftp://a/"), login, true));
}
