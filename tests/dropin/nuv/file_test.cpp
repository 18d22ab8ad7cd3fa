/*
 * Runs file URLs through real transfers and checks the blocks, listings and errors that come back.
 * Each Transfer starts a job and collects its chunks, metadata and result; wait() must succeed
 * before these are read. Several tests go full circle: they take the links out of a listing and
 * fetch them, so that a wrongly escaped name shows up as a wrong body. Files are created under the
 * test home, apart from a few system paths that are only read.
 */
#include "tests/support/environment.h"
#include "tests/support/transfer.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

TEST(FileSlave, StreamsAFileInBlocksAndThenEnds)
{
    const struct {
        int size;
        // 70000 bytes make two full blocks of 32768 and a rest of 4464. An empty block then marks
        // the end, and it is the only one for an empty file.
        QList<qsizetype> blocks;
    } cases[] = { { 70000, { 32768, 32768, 4464, 0 } }, { 0, { 0 } } };
    for (const auto& [size, expected] : cases) {
        QByteArray contents;
        for (int index = 0; index < size; ++index)
            contents += static_cast<char>(index % 251);
        // The pattern repeats every 251 bytes, which does not divide 32768, so a swapped or
        // repeated block would change the contents.
        const Transfer transfer { VURL(writeFile(u"file"_s, contents)) };
        ASSERT_TRUE(transfer.wait());

        QList<qsizetype> blocks;
        for (const QByteArray& chunk : transfer.chunks)
            blocks << chunk.size();
        EXPECT_EQ(blocks, expected);
        EXPECT_TRUE(transfer.body() == contents);
        EXPECT_EQ(transfer.results, 1);
        EXPECT_EQ(transfer.error, NoError);
        // The process that served the file must also go away after the result.
        EXPECT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
    }
}

TEST(FileSlave, ListsADirectoryWithLinksThatWork)
{
    writeFile(u"dir/Z"_s, {});
    writeFile(u"dir/.hidden"_s, {});
    writeFile(u"dir/a<b>#%1.txt"_s, "odd");
    writeFile(u"dir/b \"é?"_s, "odd");
    const Transfer listing { VURL(homePath(u"dir"_s)) };
    ASSERT_TRUE(listing.wait());
    EXPECT_EQ(listing.chunks.first(), "<html><body><pre>");
    EXPECT_TRUE(listing.body().endsWith("</a>\n</pre></body></html>"));
    EXPECT_EQ(listing.metaData.value(u"charset"_s), "utf-8");

    QStringList targets;
    QStringList names;
    // The dot matches no line break, so each greedy match stays within the line of one entry.
    for (const auto& link : QRegularExpression("<a href=\"(.*)\">(.*)</a>\n").globalMatch(QString(listing.body()))) {
        targets << link.captured(1);
        names << link.captured(2);
    }
    // The hidden file is left out and Z sorts after b, regardless of case. Four or more links are
    // needed for the slice below, hence the assertion.
    ASSERT_EQ(names.join(u'|'), u".|..|a&lt;b&gt;#%1.txt|b &quot;é?|Z"_s);
    // Skips "." and ".." and follows the two odd names. Left unescaped in a link, their # or ?
    // would start a fragment or a query and cut the path short.
    for (const QString& target : targets.sliced(2, 2)) {
        const Transfer file { VURL(target) };
        ASSERT_TRUE(file.wait());
        EXPECT_EQ(file.body(), "odd") << target;
    }
}

// The root is its own parent: its listing, and that of a path that climbs above it, link to no path above the root.
TEST(FileSlave, ListsTheRootAsItsOwnParent)
{
    const struct {
        const char *path, *self;
    } cases[] = { { "file:/", "file:/" }, { "file:/..", "file:/" }, { "file:/%2E%2E/", "file:/" },
        { "file://localhost/..", "file:/" }, { "file:/../../tmp", "file:/tmp" } };
    for (const auto& [path, self] : cases) {
        const Transfer listing { VURL(path) };
        ASSERT_TRUE(listing.wait()) << path;
        const QString body = QString::fromUtf8(listing.body());
        EXPECT_TRUE(body.contains(u"<a href=\"%1\">.</a>\n<a href=\"file:/\">..</a>\n"_s.arg(QLatin1StringView(self))))
            << path;
        // In the listing of /tmp itself, the "." link satisfies this.
        EXPECT_TRUE(body.contains(u"<a href=\"file:/tmp\">"_s)) << path;
        EXPECT_FALSE(body.contains(u"file:/.."_s)) << path;
    }
}

// A name that is no UTF-8 is opened by its bytes, as its link in a listing gives them escaped.
TEST(FileSlave, ServesAndListsNamesThatAreNoUtf8)
{
    const QByteArray directory = QFile::encodeName(homePath(u"bytes"_s));
    ASSERT_EQ(mkdir(directory.constData(), 0700), 0);
    // The temporary home cannot remove what Qt cannot list.
    const auto removal = qScopeGuard([&directory] {
        // Files go first, since rmdir removes only empty directories. The guard is set before they
        // are created, so a failed assertion below still cleans up.
        for (const char* name : { "/caf\xE9.html", "/caf\xE8.html", "/\xFF", "/d\xE9/x" })
            unlink((directory + name).constData());
        rmdir((directory + "/d\xE9").constData());
        rmdir(directory.constData());
    });
    ASSERT_EQ(mkdir((directory + "/d\xE9").constData(), 0700), 0);
    for (const char* name : { "/caf\xE9.html", "/caf\xE8.html", "/\xFF", "/d\xE9/x" }) {
        QFile file;
        // Opened by descriptor because QFile takes its names as QString, which cannot carry these
        // bytes unchanged.
        const int descriptor = open((directory + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_TRUE(file.open(descriptor, QIODevice::WriteOnly, QFile::AutoCloseHandle));
        // Each file contains its own name, so a body tells which file was really opened.
        file.write(name);
    }
    const Transfer byLink { VURL(u"file:"_s + QString::fromLatin1(directory) + u"/caf%E9.html"_s) };
    ASSERT_TRUE(byLink.wait());
    EXPECT_EQ(byLink.error, NoError);
    EXPECT_EQ(byLink.body(), "/caf\xE9.html");

    const Transfer listing { VURL(QString::fromLatin1(directory)) };
    ASSERT_TRUE(listing.wait());
    QStringList names;
    QByteArrayList bodies;
    for (const auto& link : QRegularExpression("<a href=\"(.*)\">(.*)</a>").globalMatch(QString(listing.body()))) {
        names << link.captured(2);
        const Transfer file { VURL(link.captured(1)) };
        // The links "." and ".." and the subdirectory answer with listings, which are passed over
        // here.
        if (file.wait() && file.error == NoError && !file.body().startsWith("<html>"))
            bodies << file.body();
    }
    // Both caf names look the same once decoded, so only their links tell them apart.
    EXPECT_EQ(names.join(u'|'), u".|..|caf\uFFFD.html|caf\uFFFD.html|d\uFFFD|\uFFFD"_s);
    EXPECT_EQ(bodies.join(' '), "/caf\xE8.html /caf\xE9.html /\xFF");

    // A directory so named is listed too.
    const Transfer inner { VURL(u"file:"_s + QString::fromLatin1(directory) + u"/d%E9/"_s) };
    ASSERT_TRUE(inner.wait());
    const auto last = QRegularExpression("<a href=\"([^\"]*)\">x</a>").match(QString(inner.body()));
    EXPECT_EQ(inner.error, NoError);
    // Its parent's link is that of the parent itself, as in any other listing.
    EXPECT_TRUE(inner.body().contains("<a href=\"file:" + directory.toPercentEncoding("/") + "\">..</a>"))
        << inner.body().toStdString();
    ASSERT_TRUE(last.hasMatch()) << inner.body().toStdString();
    const Transfer x { VURL(last.captured(1)) };
    ASSERT_TRUE(x.wait());
    EXPECT_EQ(x.body(), "/d\xE9/x");
}

TEST(FileSlave, ReportsWhatItCannotServe)
{
    const struct {
        const char* path;
        int error;
    } cases[] = {
        { "/no/such/file", ErrDoesNotExist },
        // A name cannot hold a zero byte, which would end it early and so name another file.
        { "/etc/passwd%00.html", ErrDoesNotExist },
        { "/etc/passwd%00%E9", ErrDoesNotExist },
        { "/dev/zero", ErrCannotOpenForReading },
        { "/proc/self/mem", ErrCannotRead },
    };
    // /dev/zero exists but is refused before any reading, as it would never end. /proc/self/mem
    // can be opened, and fails at the first read.
    for (const auto& [path, error] : cases) {
        const Transfer transfer { VURL(path) };
        ASSERT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.error, error) << path;
        EXPECT_EQ(transfer.errorText, VURL(path).path());
        // A failure sends no chunk at all, not even the empty one that ends a good transfer.
        EXPECT_TRUE(transfer.chunks.isEmpty());
    }

    const Transfer post(http_post(VURL("file:/"), "a=1"));
    ASSERT_TRUE(post.wait());
    EXPECT_EQ(post.error, ErrUnsupportedAction);
}
