/*
 * Puts the two ends of a connection, gui and slave, in one process and checks what passes between
 * them. A frame is a six-character length and a two-character command, both blank-padded
 * hexadecimal and each followed by an underscore, then the payload. Some tests go below the frames
 * with writeRaw and readRaw, to pin the exact bytes or to cut a frame at an awkward place. Where
 * one end would block on a full or empty pipe, the other works on a thread of its own.
 */
#include "tests/dropin/pipes.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

#include <fcntl.h>

namespace {

class Connection : public testing::Test, protected ::Test::Pipes {
protected:
    // Bytes beyond the pipe's free room keep this write waiting, so a long text needs a reader on
    // another thread.
    void writeRaw(QByteArrayView bytes) { EXPECT_EQ(write(gui->fd_to(), bytes.data(), bytes.size()), bytes.size()); }

    // Takes just what is in the pipe now and so does not block. Frames that are still queued must
    // be waited for first.
    QByteArray readRaw()
    {
        QByteArray bytes(bytesWaitingForSlave(), '\0');
        EXPECT_EQ(read(slave->fd_from(), bytes.data(), bytes.size()), bytes.size());
        return bytes;
    }

    int command = 0;
    QByteArray data;
};

TEST_F(Connection, WritesBlankPaddedHexadecimalHeaders)
{
    gui->send(104);
    gui->send(10, QByteArray(26, 'x'));
    // 104 is 68 in hexadecimal, 26 is 1a and 10 is a. A frame without payload still carries its
    // length of 0.
    EXPECT_EQ(readRaw(), "     0_68_    1a_ a_" + QByteArray(26, 'x'));
}

TEST_F(Connection, RefusesWhatAHeaderCannotExpress)
{
    EXPECT_FALSE(gui->sendnow(1, QByteArray(Nuv::Connection::maxPayloadSize + 1, 'x')));
    // Two hexadecimal digits end at ff, which is 255.
    EXPECT_FALSE(gui->sendnow(256));
    EXPECT_EQ(bytesWaitingForSlave(), 0);
}

TEST_F(Connection, CarriesTheLargestFrame)
{
    // The length check below needs maxPayloadSize to be a multiple of 3. A pattern shows displaced
    // pieces that one repeated letter would hide.
    const QByteArray payload = QByteArray("abc").repeated(Nuv::Connection::maxPayloadSize / 3);
    const std::jthread writer([&] { EXPECT_TRUE(gui->sendnow(255, payload)); });
    EXPECT_EQ(slave->read(&command, data), Nuv::Connection::maxPayloadSize);
    EXPECT_EQ(command, 255);
    EXPECT_TRUE(data == payload);
}

TEST_F(Connection, ReadsAHeaderThatArrivesInPieces)
{
    writeRaw("    ");
    const std::jthread writer([&] {
        // Holds the rest back until the reader has taken the four blanks, so that the length is
        // really split.
        while (bytesWaitingForSlave() > 0)
            std::this_thread::yield();
        writeRaw(" 3_ a_abc");
    });
    EXPECT_EQ(slave->read(&command, data), 3);
    EXPECT_EQ(command, 10);
    EXPECT_EQ(data, "abc");
}

TEST_F(Connection, TakesWhatHasArrivedOfAFrameWithoutWaitingForTheRest)
{
    using enum Nuv::Connection::Arrival;
    // The cuts fall in the length, before the second underscore and twice in the payload, which
    // then has four of its five bytes.
    for (const QByteArrayView piece : { "    ", " 5_ a", "_ab", "cd" }) {
        writeRaw(piece);
        EXPECT_EQ(slave->readArrived(&command, data), Incomplete) << piece.data();
    }
    // Ends one frame and brings a whole second one, which the first call must not swallow or lose.
    writeRaw("e     0_68_");
    EXPECT_EQ(slave->readArrived(&command, data), Frame);
    EXPECT_EQ(command, 10);
    EXPECT_EQ(data, "abcde");
    EXPECT_EQ(slave->readArrived(&command, data), Frame);
    EXPECT_EQ(command, 104);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(slave->readArrived(&command, data), Incomplete);

    writeRaw("     3_64_a");
    EXPECT_EQ(slave->readArrived(&command, data), Incomplete);
    // The same missing bytes turn from Incomplete to Failed once nobody can write them any more.
    gui->close();
    EXPECT_EQ(slave->readArrived(&command, data), Failed);
}

TEST_F(Connection, TakesAFrameLargerThanThePipeInTurns)
{
    const QByteArray payload = QByteArray("abc").repeated(100000);
    // The header and a first piece are there before the rest is written, so the first turn finds only part of it.
    writeRaw(QByteArray::number(payload.size(), 16).rightJustified(6, ' ') + "_64_" + payload.first(1000));
    EXPECT_EQ(slave->readArrived(&command, data), Nuv::Connection::Arrival::Incomplete);
    const std::jthread writer([&] { writeRaw(payload.sliced(1000)); });
    Nuv::Connection::Arrival arrival;
    // Failed ends the loop too, so a broken stream fails the test instead of spinning.
    while ((arrival = slave->readArrived(&command, data)) == Nuv::Connection::Arrival::Incomplete)
        std::this_thread::yield();
    EXPECT_EQ(arrival, Nuv::Connection::Arrival::Frame);
    EXPECT_EQ(command, 100);
    EXPECT_TRUE(data == payload);
}

TEST_F(Connection, SendsFramesBehindOneThePipeCouldNotTakeInOrder)
{
    QObject receiver;
    gui->connect(&receiver, [] {});
    // A write that waited for the reader would fail here rather than hang.
    fcntl(gui->fd_to(), F_SETFL, fcntl(gui->fd_to(), F_GETFL) | O_NONBLOCK);
    const QByteArray payload = QByteArray("abc").repeated(100000);
    // Nobody reads yet and 300,000 bytes exceed a pipe's usual 64 KiB, yet the call succeeds. The
    // remainder stays with gui, and the two small frames must queue behind it.
    EXPECT_TRUE(gui->sendnow(100, payload));
    gui->send(1, "a");
    EXPECT_TRUE(gui->sendnow(2, "bc"));

    std::array<Nuv::Task, 3> frames;
    std::atomic<bool> done = false;
    // Reading blocks, so it gets a thread, while gui can go on writing from this one during
    // waitUntil.
    std::thread reader([&] {
        for (Nuv::Task& frame : frames)
            slave->read(&frame.command, frame.data);
        done = true;
    });
    EXPECT_TRUE(::Test::waitUntil([&] { return bool(done); }));
    if (!done)
        gui->close(); // ends the reader's wait
    reader.join();
    EXPECT_EQ(frames[0].command, 100);
    EXPECT_TRUE(frames[0].data == payload);
    EXPECT_EQ(frames[1].command, 1);
    EXPECT_EQ(frames[1].data, "a");
    EXPECT_EQ(frames[2].command, 2);
    EXPECT_EQ(frames[2].data, "bc");

    // Closing drops the rest of a frame that is half written; the reader sees the pipe end in its middle.
    EXPECT_TRUE(gui->sendnow(3, payload));
    gui->close();
    EXPECT_EQ(slave->read(&command, data), -1);
}

TEST_F(Connection, FailsWhenThePipeEndsEarly)
{
    for (const QByteArrayView bytes : { "", "     3", "     3_64_ab" }) {
        // The case before closed gui, so each needs a fresh pair.
        static_cast<Pipes&>(*this) = Pipes();
        writeRaw(bytes);
        gui->close();
        EXPECT_EQ(slave->read(&command, data), -1) << bytes.data();
    }
}

TEST_F(Connection, ClosingLeavesOnlyTheInputDescriptorOpen)
{
    const int input = gui->fd_from();
    const int output = gui->fd_to();
    gui->close();
    EXPECT_NE(fcntl(input, F_GETFD), -1);
    EXPECT_EQ(fcntl(output, F_GETFD), -1);
    EXPECT_FALSE(gui->sendnow(1));
    EXPECT_EQ(gui->read(&command, data), -1);

    // This was the read end of what slave writes. Without a reader the write fails, provided
    // SIGPIPE is ignored.
    close(input);
    EXPECT_FALSE(slave->sendnow(1));
}

TEST_F(Connection, DrainsItsQueueInOrder)
{
    Nuv::Connection late;
    late.send(1);
    late.send(2);
    // The output is duplicated so that late and gui each have their own to close.
    late.init(gui->fd_from(), dup(gui->fd_to()));
    late.queueOnly(true);
    late.send(3);
    late.sendnow(9);
    late.dequeue();
    late.dequeue();
    // 9 overtakes the waiting 2, as sendnow does not line up, and 3 is still queued after both
    // calls.
    EXPECT_EQ(readRaw(), "     0_ 1_     0_ 9_     0_ 2_");

    late.send(4);
    late.queueOnly(false);
    late.send(5);
    // Three headers of ten characters each.
    ASSERT_TRUE(::Test::waitUntil([&] { return bytesWaitingForSlave() == 30; }));
    EXPECT_EQ(readRaw(), "     0_ 3_     0_ 4_     0_ 5_");
}

TEST_F(Connection, NotifiesUnlessSuspendedAndMayBeDeletedByItsReceiver)
{
    QObject receiver;
    gui->suspend();
    // Deletes the connection from inside its own notification, so it must not touch its members
    // once the receiver returns.
    gui->connect(&receiver, [&] {
        gui->read(&command, data);
        gui.reset();
    });
    slave->send(7);
    ::Test::runEventLoopTurn();
    // The frame is waiting, but a suspended connection has not reported it. Resuming must still do
    // so.
    ASSERT_TRUE(gui);

    gui->resume();
    ASSERT_TRUE(::Test::waitUntil([&] { return !gui; }));
    EXPECT_EQ(command, 7);
}

} // namespace
