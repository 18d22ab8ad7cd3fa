/*
 * Checks temporary files, files that replace their target on closing, and the access test for
 * files that may not exist yet. The save tests follow the same path: open a VSaveFile, write
 * through its stdio stream, then close, abort or destroy it, and look at both the target and what
 * is left in the folder. Old contents must survive until a close succeeds. Some tests change
 * process-wide settings such as the umask or the file size limit, and put them back before they
 * check results.
 */
#include "tests/support/environment.h"
#include "vylcore/vsavefile.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using ::Test::homePath;
using ::Test::readFile;
using ::Test::writeFile;

namespace {

// Lists the visible files directly in the home folder, sorted by name, so a leftover temporary
// file shows up in the comparison.
QString filesAtHome()
{
    return QDir::home().entryList(QDir::Files).join(u' ');
}

TEST(TempFile, GetsAFreshNameAndOutlivesItsObject)
{
    QString name;
    {
        VTempFile file;
        name = file.name();
        *file.textStream() << "text";
        EXPECT_NE(VTempFile().name(), name);
    }
    EXPECT_TRUE(name.contains(QRegularExpression("/tmp-[^/]*/wand-embed[a-zA-Z0-9]{6}\\.tmp$"))) << name;
    // Reading after the object has gone shows that its destructor flushed the stream and left the
    // file in place.
    EXPECT_EQ(readFile(name), "text");
}

TEST(TempFile, HonoursExtensionModeAndUmask)
{
    const mode_t oldMask = umask(027);
    VTempFile file(homePath("f"), ".XÄml", 0666);
    // The umask belongs to the whole process, so it is restored before a failing check can leave
    // the test. The mode follows from 0666 with the bits of 027 cleared, which is 0640.
    umask(oldMask);
    EXPECT_TRUE(file.name().endsWith(".XÄml"));
    struct stat status;
    ASSERT_EQ(fstat(file.handle(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(TempFile, DescriptorSeesWhatWasStreamedEvenAfterUnlinking)
{
    VTempFile file(homePath("f"));
    file.unlink();
    file.dataStream()->writeRawData("abc", 3);
    char bytes[8] = {};
    // The three bytes are still in the stream's buffer unless handle() flushes it first. pread()
    // leaves the file position alone, and the descriptor works although the name is gone.
    EXPECT_EQ(pread(file.handle(), bytes, sizeof bytes, 0), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(filesAtHome(), "");
}

TEST(TempFile, ReportsFailureThroughItsStatus)
{
    VTempFile file(homePath("missing/f"));
    // A missing folder is reported as EACCES, not as ENOENT.
    EXPECT_EQ(file.status(), EACCES);
    EXPECT_TRUE(file.name().isNull());
    EXPECT_EQ(file.handle(), -1);
    EXPECT_EQ(file.dataStream(), nullptr);

    // With a suffix of one character just five X remain in front of it, and six are needed. A
    // suffix of 20 is longer than the whole text of 11 characters. Both calls must fail and leave
    // the template as it was.
    char malformed[] = "/tmp/XXXXXa";
    EXPECT_EQ(VYL::mkstemps(malformed, 1), -1);
    EXPECT_EQ(VYL::mkstemps(malformed, 20), -1);
    EXPECT_STREQ(malformed, "/tmp/XXXXXa");
}

TEST(SaveFile, ReplacesTheTargetOnlyWhenClosed)
{
    VSaveFile file(writeFile("target", "old"));
    fputs("new", file.fstream());
    // Flushing rules out that the old text is still there merely because the new one sits in a
    // buffer.
    fflush(file.fstream());
    EXPECT_EQ(readFile("target"), "old");
    EXPECT_TRUE(file.close());
    // A second close repeats the first result and does no harm.
    EXPECT_TRUE(file.close());
    EXPECT_EQ(readFile("target"), "new");
    EXPECT_EQ(filesAtHome(), "target");
}

TEST(SaveFile, CommitsWhenDestroyedUnlessAborted)
{
    // The unnamed object lives until the end of this statement, and its destructor commits the
    // text.
    fputs("first", VSaveFile(homePath("target")).fstream());
    {
        VSaveFile file(homePath("target"));
        fputs("second", file.fstream());
        file.abort();
        EXPECT_FALSE(file.close());
    }
    EXPECT_EQ(readFile("target"), "first");
    EXPECT_EQ(filesAtHome(), "target");
}

TEST(SaveFile, KeepsTheTargetWhenWritingFails)
{
    VSaveFile file(writeFile("target", "old"));
    rlimit original;
    getrlimit(RLIMIT_FSIZE, &original);
    const rlimit small { 100, original.rlim_max };
    // Passing the size limit raises SIGXFSZ, which would end the process by default. Ignored, it
    // makes the write fail with an error instead.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The 200 bytes exceed the limit of 100, but stdio may hold them back until the stream is
    // flushed, so the failure has to be noticed by close().
    fputs(QByteArray(200, 'x').constData(), file.fstream());
    const bool committed = file.close();
    // The limit also applies to the test's own output, so it is lifted before the checks.
    setrlimit(RLIMIT_FSIZE, &original);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(committed);
    EXPECT_NE(file.status(), 0);
    EXPECT_EQ(readFile("target"), "old");
    EXPECT_EQ(filesAtHome(), "target");
    EXPECT_EQ(VSaveFile(homePath("missing/target")).status(), EACCES);
}

TEST(SaveFile, RemovesTheTemporaryFilesOfSavesCutShort)
{
    writeFile("target", "old");
    // A stale name is the target's name, six letters or digits, and ".new". Each of the others
    // breaks one part of that: no middle, five or seven characters, a dash, another ending,
    // another name or another folder.
    const QStringList stale { "targetAbz019.new", "target000000.new" };
    const QStringList others { "target.new", "targetAbz01.new", "targetAbz0199.new", "targetAb-019.new",
        "targetAbz019.tmp", "otherAbz019.new", "sub/targetAbz019.new" };
    for (const QString& name : stale + others)
        writeFile(name, "left behind");

    VSaveFile inProgress(homePath("target")); // Its file must survive the others' saves.
    {
        VSaveFile failing(homePath("target"));
        // An aborted save must leave the stale files alone; the successful one below removes them.
        failing.abort();
    }
    for (const QString& name : stale)
        EXPECT_TRUE(QFile::exists(homePath(name))) << name;

    VSaveFile file(homePath("target"));
    fputs("new", file.fstream());
    ASSERT_TRUE(file.close());
    for (const QString& name : stale)
        EXPECT_FALSE(QFile::exists(homePath(name))) << name;
    for (const QString& name : others)
        EXPECT_EQ(readFile(name), "left behind") << name;
    EXPECT_EQ(readFile("target"), "new");

    fputs("newer", inProgress.fstream());
    EXPECT_TRUE(inProgress.close());
    EXPECT_EQ(readFile("target"), "newer");
}

TEST(SaveFile, ReplacesTheFileThatALinkNamesAndKeepsTheLink)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // Name and what it points at, the first one saved.
        const char* written; // Where the contents go.
    };
    const Case cases[] {
        { "to a file", { { "link", "kept/file" } }, "kept/file" },
        { "relative", { { "link", "kept/../kept/file" } }, "kept/file" },
        { "through a link", { { "link", "second" }, { "second", "kept/file" } }, "kept/file" },
        { "relative to its own folder", { { "link", "links/second" }, { "links/second", "../kept/file" } },
            "kept/file" },
        { "dangling", { { "link", "kept/new" } }, "kept/new" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty home, so links and files of the one before cannot affect
        // it.
        QDir(homePath()).removeRecursively();
        QDir().mkpath(homePath("kept"));
        QDir().mkpath(homePath("links"));
        writeFile("kept/file", "old");
        // The target is written into the link as given, so a relative one is resolved from the
        // link's own folder and may name a file that does not exist.
        for (const auto& [name, target] : c.links)
            ASSERT_TRUE(QFile::link(QString::fromUtf8(target), homePath(name)));

        VSaveFile file(homePath(c.links.front().first));
        fputs("new", file.fstream());
        EXPECT_TRUE(file.close());
        EXPECT_EQ(file.name(), homePath(c.links.front().first));
        EXPECT_EQ(readFile(c.written), "new");
        for (const auto& [name, target] : c.links)
            EXPECT_TRUE(QFileInfo(homePath(name)).isSymLink()) << name;
        // Only "kept/new" adds a file beside "kept/file", so two are expected there and one
        // elsewhere. A higher count would mean a temporary file left in the real target's folder.
        EXPECT_EQ(QDir(homePath("kept")).entryList(QDir::Files).size(), QString(c.written) == "kept/new" ? 2 : 1);
    }

    // A loop of links names no file: the save takes the place of the link.
    ASSERT_TRUE(QFile::link(homePath("loop"), homePath("loop")));
    VSaveFile loop(homePath("loop"));
    fputs("new", loop.fstream());
    EXPECT_TRUE(loop.close());
    EXPECT_EQ(readFile("loop"), "new");
}

TEST(CheckAccess, CountsAMissingFileAsWritableIfItsDirectoryIs)
{
    EXPECT_TRUE(checkAccess(homePath("missing"), W_OK));
    // The folder stands in for a missing file only when writing is asked for.
    EXPECT_FALSE(checkAccess(homePath("missing"), R_OK));
    EXPECT_FALSE(checkAccess(homePath("missing/missing"), W_OK));
    EXPECT_FALSE(checkAccess(writeFile("not-a-program", ""), W_OK | X_OK));
    // A name without a slash is judged by the current folder, and "/missing" by the root. The
    // expected value is asked of the system, because it depends on who runs the test.
    EXPECT_EQ(checkAccess("missing", W_OK), access(".", W_OK) == 0);
    EXPECT_EQ(checkAccess("/missing", W_OK), access("/", W_OK) == 0);
}

} // namespace
