/*
 * Runs a SlaveBase in the test's own thread against the other end of a pair of pipes. Answers are
 * queued with answer() before the slave call that reads them, since nobody could send them while
 * that call waits. What the slave wrote is then drained by sentFrames() and compared as text.
 */
#include "dropin/vconfig.h"
#include "nuv/slavebase.h"
#include "tests/dropin/pipes.h"
#include "tests/support/environment.h"
#include "vylcore/datastream.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Nuv;

namespace {

class SlaveBaseTest : public testing::Test {
protected:
    SlaveBaseTest() { slave.setConnection(std::move(pipes.slave)); }

    void answer(SlaveCommand command, const QByteArray& payload = {})
    {
        pipes.gui->send(static_cast<int>(command), payload);
    }

    // Each frame as "code" or "code:payload", the payload in hexadecimal.
    QByteArray sentFrames()
    {
        // Reading takes the frames out, so a second call in the same test shows just the newer
        // ones.
        QByteArrayList frames;
        for (const Task& frame : pipes.gui->readRemaining())
            frames << QByteArray::number(frame.command) + (frame.data.isEmpty() ? "" : ':' + frame.data.toHex());
        return frames.join(' ');
    }

    ::Test::Pipes pipes;
    SlaveBase slave { "x" };
};

} // namespace

TEST_F(SlaveBaseTest, WritesTheWireForms)
{
    // The metadata is held back until the first data, so frame 27 follows the two sizes. 1,000,000
    // is 0x000f4240; 5 << 30 does not fit in 32 bits and is sent as ffffffff. Strings are a byte
    // count and UTF-16, so "k" is 00000002 006b.
    slave.setMetaData(u"k"_s, u"v"_s);
    slave.totalSize(1'000'000);
    slave.processedSize(5ULL << 30);
    slave.data("abc");
    slave.finished();
    EXPECT_EQ(sentFrames(), "10:000f4240 11:ffffffff 27:0000000100000002006b000000020076 100:616263 104");
}

TEST_F(SlaveBaseTest, AnErrorDropsTheMetaDataAndEndsTheRequest)
{
    slave.dispatch(SlaveCommand::SetMetaData, pack(MetaData { { "in", "1" } }));
    slave.setMetaData(u"out"_s, u"1"_s);
    slave.dispatch(SlaveCommand::Special, "anything");
    EXPECT_FALSE(slave.hasMetaData(u"in"_s));

    QByteArray block;
    // The error has ended the request: neither dataReq() nor finished() writes a frame, and
    // readData() fails at once.
    slave.dataReq();
    EXPECT_EQ(slave.readData(block), -1);
    slave.finished();
    EXPECT_EQ(sentFrames(), "102:00000008000000020078");

    // With a new request finished() reports again, and no metadata frame carrying "out" precedes
    // it.
    slave.dispatch(SlaveCommand::Get, pack(VURL("x:/")));
    slave.finished();
    EXPECT_EQ(sentFrames(), "104");
}

TEST_F(SlaveBaseTest, TheRequestsMetaDataHidesTheConfiguration)
{
    slave.dispatch(SlaveCommand::SetConfig, pack(MetaData { { "a", "1" }, { "b", "1" } }));
    slave.dispatch(SlaveCommand::SetMetaData, pack(MetaData { { "c", "2" } }));
    // This second set replaces the first rather than adding to it, so c falls back to the default
    // 9 below.
    slave.dispatch(SlaveCommand::SetMetaData, pack(MetaData { { "a", "2" } }));
    EXPECT_EQ(slave.config()->readNumEntry(u"a"_s), 2);
    EXPECT_EQ(slave.config()->readNumEntry(u"b"_s), 1);
    EXPECT_EQ(slave.config()->readNumEntry(u"c"_s, 9), 9);
}

TEST_F(SlaveBaseTest, WaitsForThePasswordPastOtherFrames)
{
    AuthInfo typed;
    typed.userName = u"ann"_s;
    typed.password = u"secret"_s;
    typed.realm = u"other"_s;
    typed.dialogAccepted = true;
    // While waiting, the slave takes in the metadata and skips the stray data. The password ends
    // the first wait, and Cancel is left to make the second dialog fail.
    answer(SlaveCommand::SetMetaData, pack(MetaData { { "a", "1" } }));
    answer(SlaveCommand::Data, "stray");
    answer(SlaveCommand::PasswordAnswer, pack(typed));
    answer(SlaveCommand::Cancel);

    AuthInfo info;
    info.realm = u"mine"_s;
    ASSERT_TRUE(slave.openPassDlg(info));
    // The realm stays the caller's; the one in the answer is ignored.
    EXPECT_EQ(u"%1 %2 %3"_s.arg(info.userName, info.password, info.realm), "ann secret mine");
    EXPECT_TRUE(info.dialogAccepted);
    EXPECT_EQ(slave.metaData(u"a"_s), "1");
    EXPECT_FALSE(slave.openPassDlg(info));
}

TEST_F(SlaveBaseTest, ReadsAnUploadUntilItsEndOrTheConnections)
{
    answer(SlaveCommand::Data, "abc");
    // An empty frame marks the end of the upload and reads as 0, whereas the closed connection
    // reads as -1.
    answer(SlaveCommand::Data);
    pipes.gui->close();
    QByteArray block;
    EXPECT_EQ(slave.readData(block), 3);
    EXPECT_EQ(block, "abc");
    EXPECT_EQ(slave.readData(block), 0);
    EXPECT_EQ(slave.readData(block), -1);
}
