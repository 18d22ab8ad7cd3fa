/*
 * Checks calls to a registered RalkObject, made directly within the process or as frames through a
 * pair of pipes. The fixture hands the GUI connection to the dispatcher, tied to an owner object
 * whose destruction closes it, and keeps the slave's end for tests to write frames to or lend to a
 * forked child. Frames from the slave are served as the event loop turns, so tests wait for a
 * condition before they look at the outcome. The dispatcher and the global connection outlive a
 * single test.
 */
#include "dropin/ralkclient.h"
#include "dropin/ralkdispatcher.h"
#include "dropin/ralkobject.h"
#include "dropin/ralkprotocol.h"
#include "tests/dropin/pipes.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"
#include "vylcore/datastream.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/wait.h>

using ::Test::waitUntil;

namespace {

// Records its calls, runs a hook, and echoes the arguments.
class Service : public RalkObject {
public:
    Service() { setObjId("service"); }

    bool process(const QByteArray& function, const QByteArray& data, QByteArray& type, QByteArray& reply) override
    {
        calls.append(function);
        if (hook)
            hook(function);
        // Set even when the hook has begun a transaction; the caller then gets what
        // endTransaction() passes, "late" instead of "echo" in the forked test.
        type = "echo";
        reply = data;
        return true;
    }

    QByteArrayList calls;
    std::function<void(const QByteArray& function)> hook;
};

class Ipc : public testing::Test, protected ::Test::Pipes {
protected:
    // The Pipes base is built first, so both connections exist here. After release() gui is null,
    // and tests reach that side through the dispatcher and owner.
    Ipc() { RalkDispatcher::self()->addClient(gui.release(), owner.get()); }
    // The global connection points into a Pipes that dies with the test, so it must not stay set
    // for the next one.
    ~Ipc() override { RalkClient::setGlobalConnection(nullptr); }

    void sendFromSlave(int command, const QByteArray& function)
    {
        slave->send(command, pack(CString { "service" }, CString { "any" }, CString { function }, QByteArray("args")));
    }

    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    Service service;
    RalkClient client;
    QByteArray type = "untouched";
    QByteArray data = "untouched";
};

TEST(IpcSignature, KeepsOneBlankBetweenWordsOnly)
{
    // Blanks beside punctuation go, and a run between two words shrinks to one: "long \n int"
    // becomes "long int", while "1 &" becomes "1&".
    const struct {
        const char *signature, *expected;
    } cases[] = {
        { " f ( QString ,\tlong \n int ) ", "f(QString,long int)" },
        { "f(const a_ 1 &)", "f(const a_ 1&)" },
        { " \t", "" },
    };
    for (const auto& [signature, expected] : cases)
        EXPECT_EQ(normalizeFunctionSignature(signature), expected);
}

TEST_F(Ipc, DirectCallsFindTheServiceByApplicationName)
{
    EXPECT_FALSE(client.call("other", "service", "f()", "args", type, data));
    EXPECT_EQ(type, "untouched");
    EXPECT_TRUE(client.call("service", "other", "f( )", "args", type, data));
    EXPECT_EQ(type + data, "echoargs");

    // The temporary is destroyed at the end of this statement, and its name must go with it.
    Service().setObjId("passing");
    EXPECT_FALSE(client.send("passing", "", "g()", {}));
    EXPECT_TRUE(client.send("service", "", "g()", {}));
    service.setObjId("moved");
    EXPECT_FALSE(client.send("service", "", "h()", {}));
    EXPECT_EQ(service.calls, QByteArrayList({ "f()", "g()" }));
}

TEST_F(Ipc, AChildProcessWaitsForADelayedReply)
{
    const pid_t child = fork();
    if (child == 0) {
        RalkClient::setGlobalConnection(slave.get());
        // Over the pipe a call to an unknown name still returns true, with an empty type, where a
        // direct call returns false.
        const bool ok = client.send("service", "", "oneWay()", {})
            && client.call("service", "", "f( QString , long  int )", "args", type, data) && type == "late"
            && data == "answer" && client.call("unknown", "", "f()", {}, type, data) && type.isEmpty();
        // The exit status carries the verdict to the parent. _exit() skips the destructors and
        // exit handlers the child inherited.
        _exit(ok ? 0 : 1);
    }
    service.hook = [&](const QByteArray&) {
        if (RalkClientTransaction* transaction = client.beginTransaction())
            QTimer::singleShot(
                50, &service, [this, transaction] { client.endTransaction(transaction, "late", "answer"); });
    };

    int status = -1;
    ASSERT_TRUE(waitUntil([&] { return waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(service.calls, QByteArrayList({ "oneWay()", "f(QString,long int)" }));
    EXPECT_EQ(bytesWaitingForSlave(), 0);
}

TEST_F(Ipc, ADirectCallInANestedLoopCannotHoldBackTheSlavesReply)
{
    service.hook = [&](const QByteArray& function) {
        if (function == "direct()") {
            EXPECT_EQ(client.beginTransaction(), nullptr);
            return;
        }
        // The timer fires inside the nested loop below, while dialog() is still being served.
        // Nobody waits at the pipe for this inner call, so beginTransaction() must give null and
        // leave the reply to dialog() alone.
        QTimer::singleShot(0, &service, [&] { client.call("service", "", "direct()", "other", type, data); });
        ASSERT_TRUE(waitUntil([&] { return data == "other"; }));
    };
    sendFromSlave(Ralk::callCommand, "dialog()");
    ASSERT_TRUE(waitUntil([&] { return bytesWaitingForSlave() > 0; }));

    const std::deque<Nuv::Task> frames = slave->readRemaining();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front().data, pack(CString { "echo" }, QByteArray("args")));
}

TEST_F(Ipc, DropsTheReplyOfATransactionWhoseSlaveHasGone)
{
    RalkClientTransaction* transaction = nullptr;
    service.hook = [&](const QByteArray&) { transaction = client.beginTransaction(); };
    sendFromSlave(Ralk::callCommand, "f()");
    ASSERT_TRUE(waitUntil([&] { return transaction != nullptr; }));
    owner.reset();
    // The transaction outlives its connection, so ending it must neither crash nor write.
    client.endTransaction(transaction, "late", "answer");
    EXPECT_EQ(bytesWaitingForSlave(), 0);
}

TEST_F(Ipc, SurvivesTheSlaveGoingWhileItIsServed)
{
    service.hook = [&](const QByteArray&) { owner.reset(); };
    sendFromSlave(Ralk::callCommand, "f()");
    ASSERT_TRUE(waitUntil([&] { return !owner; }));

    // Both of the GUI side's descriptors are closed.
    int command = 0;
    EXPECT_EQ(slave->read(&command, data), -1);
    // SIGPIPE is ignored by Pipes, so writing with no reader left fails here instead of ending the
    // program.
    EXPECT_FALSE(slave->sendnow(Ralk::sendCommand));
}

TEST_F(Ipc, DetachesASlaveThatClosesItsPipe)
{
    const int input = slave->fd_from();
    // Polling must not block: read() gives -1 while the GUI side still holds its writing end, and
    // 0 once that is closed.
    fcntl(input, F_SETFL, O_NONBLOCK);
    slave->close();
    char byte;
    EXPECT_TRUE(waitUntil([&] { return read(input, &byte, 1) == 0; }));
}

TEST_F(Ipc, DrainingDeliversTheWholeOneWayMessagesLeftInThePipe)
{
    sendFromSlave(Ralk::sendCommand, "first()");
    sendFromSlave(Ralk::sendCommand, "second()");
    sendFromSlave(Ralk::callCommand, "unanswerable()");
    // The last bytes form no whole frame. No event loop has turned yet, so everything written is
    // still in the pipe when draining starts.
    ASSERT_EQ(write(slave->fd_to(), "    ff_ 0_cut", 13), 13);
    RalkDispatcher::self()->drainAndDisconnectClient(owner.get());
    owner.reset();
    ::Test::runEventLoopTurn();
    EXPECT_EQ(service.calls, QByteArrayList({ "first()", "second()" }));
}

TEST_F(Ipc, ASlaveReportsABrokenPipe)
{
    Pipes broken;
    RalkClient::setGlobalConnection(broken.slave.get());
    const int guiInput = broken.gui->fd_from();
    broken.gui->close();
    // The GUI's input is still open, so the request can be written, but the wait for a reply meets
    // the end of the pipe. Closing that input makes the next write fail too.
    EXPECT_FALSE(client.call("service", "", "noReply()", {}, type, data));
    close(guiInput);
    EXPECT_FALSE(client.send("service", "", "notWritten()", {}));
    EXPECT_EQ(type + data, "untoucheduntouched");
}

} // namespace
