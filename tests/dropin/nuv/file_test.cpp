#include "tests/support/environment.h"
#include "tests/support/transfer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

TEST(FileSlave, StreamsAFileInBlocksAndThenEnds)
{
    const struct {
        int size;
        QList<qsizetype> blocks;
    } cases[] = { { 70000, { 32768, 32768, 4464, 0 } }, { 0, { 0 } } };
    for (const auto& [size, expected] : cases) {
        QByteArray contents;
        for (int index = 0; index < size; ++index)
            contents += static_cast<char>(index % 251);
        const Transfer transfer { VURL(writeFile(u"file"_s, contents)) };
        ASSERT_TRUE(transfer.wait());

        QList<qsizetype> blocks;
        for (const QByteArray& chunk : transfer.chunks)
            blocks << chunk.size();
        EXPECT_EQ(blocks, expected);
        EXPECT_TRUE(transfer.body() == contents);
        EXPECT_EQ(transfer.results, 1);
        EXPECT_EQ(transfer.error, NoError);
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
    for (const auto& link : QRegularExpression("<a href=\"(.*)\">(.*)</a>\n").globalMatch(QString(listing.body()))) {
        targets << link.captured(1);
        names << link.captured(2);
    }
    ASSERT_EQ(names.join(u'|'), u".|..|a&lt;b&gt;#%1.txt|b &quot;é?|Z"_s);
    for (const QString& target : targets.sliced(2, 2)) {
        const Transfer file { VURL(target) };
        ASSERT_TRUE(file.wait());
        EXPECT_EQ(file.body(), "odd") << target;
    }
}

TEST(FileSlave, ReportsWhatItCannotServe)
{
    const struct {
        const char* path;
        int error;
    } cases[] = {
        { "/no/such/file", ErrDoesNotExist },
        { "/dev/zero", ErrCannotOpenForReading },
        { "/proc/self/mem", ErrCannotRead },
    };
    for (const auto& [path, error] : cases) {
        const Transfer transfer { VURL(path) };
        ASSERT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.error, error) << path;
        EXPECT_EQ(transfer.errorText, path);
        EXPECT_TRUE(transfer.chunks.isEmpty());
    }

    const Transfer post(http_post(VURL("file:/"), "a=1"));
    ASSERT_TRUE(post.wait());
    EXPECT_EQ(post.error, ErrUnsupportedAction);
}
