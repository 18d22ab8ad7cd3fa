/*
 * Checks how resource directories are derived from the environment, the program's place and the
 * configuration, and how files and programs are then found in them. Tests build a small tree under
 * the test home, create a VStandardDirs with chosen variables through dirsWith(), register a type
 * and search it. Two rules recur: the user's prefix is searched before the others, and locations
 * for writing lie under it. Global state such as PATH and the current VInstance is put back after
 * use.
 */
#include "dropin/vconfig.h"
#include "dropin/vinstance.h"
#include "tests/support/environment.h"
#include "vylcore/vstandarddirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ::Test::homePath;
using ::Test::writeFile;

namespace {

// Directories as they would be in a process started with these variables.
VStandardDirs dirsWith(const char* vylHome, const char* vylDirs, const char* vylDir = "")
{
    // The variables have to be set before the object is constructed and are removed straight
    // afterwards. The returned object must therefore have taken its prefixes by then, and later
    // tests do not inherit them.
    qputenv("VYLHOME", vylHome);
    qputenv("VYLDIRS", vylDirs);
    qputenv("VYLDIR", vylDir);
    const VStandardDirs dirs;
    for (const char* name : { "VYLHOME", "VYLDIRS", "VYLDIR" })
        qunsetenv(name);
    return dirs;
}

QString writeProgram(const QString& name, const QByteArray& script = {})
{
    const QString path = writeFile(name, script);
    // The owner's execute bit is what makes findExe() accept the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    return path;
}

TEST(StandardDirs, TakesPrefixesFromTheEnvironmentAndTheProgram)
{
    const QString last = ":/usr/local/vyl/:" + QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..") + "/";
    // VYLDIR counts only while VYLDIRS is empty. In "/a::/b/:/a" the empty entry becomes "/" and
    // the repeated "/a" is dropped, which leaves "/a/", "/" and "/b/". Each prefix ends with a
    // slash.
    const struct {
        const char *vylHome, *vylDirs, *vylDir, *expected;
    } cases[] = {
        { "", "", "", "~/.vyl/" },
        { "~/h", "", "~/d", "~/h/:~/d/" },
        { "/h/", "/a::/b/:/a", "/ignored", "/h/:/a/:/:/b/" },
    };
    for (const auto& [vylHome, vylDirs, vylDir, expected] : cases) {
        EXPECT_EQ(dirsWith(vylHome, vylDirs, vylDir).vfsstnd_prefixes(),
            QString(expected).replace("~", QDir::homePath()) + last);
    }
}

TEST(StandardDirs, FindsTheUsersCopyFirstAndWritesToTheFirstRegisteredDirectory)
{
    writeFile("a/old/both", "");
    writeFile("a/old/installed", "");
    writeFile("a/old/sub/file", "");
    writeFile("h/old/both", "");
    VStandardDirs dirs = dirsWith("~/h", "~/a:~/missing");
    EXPECT_TRUE(dirs.addResourceType("t", "old"));
    // The prefix "~/missing" has no such directory and is left out. The doubled slash is part of
    // the result, so callers that compare paths must expect it.
    EXPECT_EQ(dirs.resourceDirs("t"), QStringList({ homePath("h/old//"), homePath("a/old//") }));
    // Returns false for a directory already registered; a trailing slash does not make it a new
    // one.
    EXPECT_FALSE(dirs.addResourceType("t", "old/"));
    EXPECT_TRUE(dirs.addResourceType("t", "new"));
    EXPECT_EQ(dirs.resourceDirs("t").first(), homePath("h/new//"));

    EXPECT_EQ(dirs.findResource("t", "both"), homePath("h/old//both"));
    EXPECT_EQ(dirs.findResource("t", "installed"), homePath("a/old//installed"));
    // An absolute name is handed back as it is, without a look at whether it exists.
    EXPECT_EQ(dirs.findResource("t", "/no/such"), "/no/such");
    // findResource() accepts files, not directories; findDirs() is the call for those.
    EXPECT_TRUE(dirs.findResource("t", "sub").isNull());
    EXPECT_EQ(dirs.findDirs("t", "sub"), QStringList { homePath("a/old/sub/") });
    // The later registration "new" is searched first, but saving still goes to "old", the first
    // one registered.
    EXPECT_EQ(dirs.saveLocation("t", "x/"), homePath("h/old/x/"));
}

TEST(StandardDirs, CreatesPrivateSaveLocationsOrFallsBackToTheUsersPrefix)
{
    // With false nothing is created, and as the directory under share/apps does not exist yet, the
    // answer falls back to the user's prefix. The next line creates it, so the order of these two
    // matters.
    EXPECT_EQ(VGlobal::dirs()->saveLocation("data", "x/", false), homePath(".vyl/x/"));
    EXPECT_EQ(locateLocal("data", "x/y/file"), homePath(".vyl/share/apps/x/y/file"));
    EXPECT_EQ(QFile::permissions(homePath(".vyl/share/apps/x/y")) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(locateLocal("tmp", "f"), homePath(".vyl/tmp-" + QSysInfo::machineHostName() + "/f"));

    // A plain file in the way keeps the directory from being made, which again leads to the
    // fallback.
    const QString file = writeFile(".vyl/share/apps/plain", "");
    EXPECT_FALSE(VStandardDirs::makeDir(file));
    EXPECT_EQ(VGlobal::dirs()->saveLocation("data", "plain/"), homePath(".vyl/plain/"));
    EXPECT_FALSE(VStandardDirs::makeDir("relative"));
    EXPECT_TRUE(VStandardDirs::makeDir("/"));
    // Asking for an unregistered type ends the process with this message.
    EXPECT_DEATH(locateLocal("nothing", "f"), "The resource type nothing is not registered");
}

TEST(StandardDirs, AppliesTheDirectoriesGroupOfTheApplicationsFile)
{
    writeFile("p/share/config/otherrc", "k=from prefix\n");
    writeFile("two/file", "");
    // "two" holds the file looked up below and "one" does not exist, so the search has to get past
    // the first entry and the empty one.
    writeFile(".vyl/share/config/customrc",
        u"[Directories]\nprefixes=%1p\ndir_data=%1one,,%1two\n"_s.arg(QDir::homePath() + u'/').toUtf8());

    VInstance* const original = VGlobal::instance();
    // With no current instance, the one constructed below becomes the global one, which locate()
    // and VConfig rely on. Its destructor clears that again, and the original is put back for
    // later tests.
    VGlobal::setInstance(nullptr);
    {
        const VInstance instance("custom");
        instance.config()->reparseConfiguration();
        instance.config()->setGroup("mine");
        EXPECT_EQ(VConfig("otherrc").readEntry("k"), "from prefix");
        EXPECT_EQ(locate("data", "file"), homePath("two//file"));
        // Reading the Directories group must not change the group the caller had selected.
        EXPECT_EQ(instance.config()->group(), "mine");
    }
    EXPECT_EQ(VGlobal::instance(), nullptr);
    VGlobal::setInstance(original);
}

TEST(StandardDirs, HasTheSocketLinkMadeByAHelperProgram)
{
    const QString link = homePath(".vyl/socket-" + QSysInfo::machineHostName());
    // The script gets the type as its argument, makes ~/socket and links to it under the expected
    // name. The result is the link's target, not the link.
    writeProgram("bin/rundirtool", u"#!/bin/sh\nmkdir ~/.vyl ~/$1 && ln -s ~/$1 '%1'\n"_s.arg(link).toUtf8());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", homePath("bin").toUtf8() + ':' + path);
    EXPECT_EQ(VStandardDirs().saveLocation("socket"), homePath("socket/"));
    qputenv("PATH", path);
}

TEST(StandardDirs, SearchesByWildcard)
{
    for (const char* name : { "h/r/a.x", "h/r/a.x~", "h/r/d.x/b.x", "h/r/d.x/c.y", "h/r/e/b.x", "a/r/a.x" })
        writeFile(name, "");
    VStandardDirs dirs = dirsWith("~/h", "~/a");
    dirs.addResourceType("t", "r");

    const struct {
        const char* filter;
        bool recursive, unique;
        const char* expected;
    } cases[] = {
        { "*.x", false, false, "a.x a.x" },
        { "", false, true, "a.x" },
        { "*.x", true, true, "a.x d.x/b.x e/b.x" },
        { "d.x/", false, false, "d.x/b.x d.x/c.y" },
        { "*/b.x", false, false, "d.x/b.x e/b.x" },
        { "?/*", false, false, "e/b.x" },
    };
    for (const auto& [filter, recursive, unique, expected] : cases) {
        QStringList names;
        const QStringList paths = dirs.findAllResources("t", filter, recursive, unique, names);
        // Paths and names run in parallel, so this comparison has to come before the names are
        // sorted.
        EXPECT_EQ(paths.value(0), homePath("h/r//" + names.value(0))) << filter;
        names.sort();
        EXPECT_EQ(names.join(u' '), expected) << filter;
    }
    EXPECT_EQ(dirs.findAllResources("t", "a.x"), QStringList({ homePath("h/r//a.x"), homePath("a/r//a.x") }));
    EXPECT_TRUE(dirs.findAllResources("t", "?.x").isEmpty());
}

TEST(StandardDirs, SearchesALinkThatLeadsBackUpOnlyOnce)
{
    writeFile("h/r/d/f.x", "");
    writeFile("h/r/e/g.x", "");
    writeFile("h/elsewhere/o.x", "");
    VStandardDirs dirs = dirsWith("~/h", "");
    dirs.addResourceType("t", "r");

    // A link to a directory above it, or to its own, is not followed, which would otherwise never
    // end. Links to a sibling or to somewhere outside are followed, so "g.x" appears under both of
    // its paths.
    const struct {
        const char *link, *target, *expected;
    } cases[] = {
        { "h/r/d/up", "h/r", "d/f.x e/g.x" },
        { "h/r/d/self", "h/r/d", "d/f.x e/g.x" },
        { "h/r/d/aside", "h/r/e", "d/aside/g.x d/f.x e/g.x" },
        { "h/r/d/out", "h/elsewhere", "d/f.x d/out/o.x e/g.x" },
    };
    for (const auto& [link, target, expected] : cases) {
        ASSERT_TRUE(QFile::link(homePath(target), homePath(link)));
        QStringList names;
        dirs.findAllResources("t", "*.x", true, false, names);
        names.sort();
        EXPECT_EQ(names.join(u' '), expected) << link;
        // The link is removed so that the next case sees the plain tree again.
        QFile::remove(homePath(link));
    }
}

TEST(StandardDirs, PassesOverMissingDirectoriesSilently)
{
    writeFile("a/r/x.x", "");
    VStandardDirs dirs = dirsWith("~/missing", "~/a");
    dirs.addResourceType("t", "r");

    // The user's prefix does not exist here, and searching it must neither print a warning nor
    // hide the one match under "~/a".
    testing::internal::CaptureStderr();
    for (const bool recursive : { false, true }) {
        EXPECT_EQ(dirs.findAllResources("t", "*.x", recursive, false).size(), 1) << recursive;
        EXPECT_TRUE(dirs.findAllResources("t", "none/*.x", recursive, false).isEmpty()) << recursive;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(StandardDirs, FindsProgramsAlongASearchPath)
{
    const QString plain = writeFile("one/tool", "");
    const QString program = writeProgram("two/tool");
    // Both a backspace and a colon separate the entries.
    const QString path = homePath("one") + u'\b' + homePath("two") + u':';

    EXPECT_EQ(VStandardDirs::findExe("tool", path), program);
    // The third argument also accepts files that are not executable, so the earlier folder wins.
    EXPECT_EQ(VStandardDirs::findExe("tool", path, true), plain);
    EXPECT_EQ(VStandardDirs::findExe("tool", "~/two"), program);
    EXPECT_TRUE(VStandardDirs::findExe(plain).isNull());

    QStringList found { "stale" };
    // The old entry is cleared first. "~/two" names a folder already in the path, so its program
    // is counted once and the total is 2.
    EXPECT_EQ(VStandardDirs::findAllExe(found, "tool", path + "~/two", true), 2);
    EXPECT_EQ(found, QStringList({ plain, program }));
}

} // namespace
