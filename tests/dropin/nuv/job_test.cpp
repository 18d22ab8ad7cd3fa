/*
 * Tests the job side of the slave protocol, mostly with a ScriptedSlave in place of a slave
 * process: the test reads the frames that a job sends and plays the replies. Replies passed to
 * deliver() take effect at once, while those passed to say() go through the pipe and need the
 * event loop to run. A Transfer records what the job signals, up to its single result. The cases
 * cover the order of signals, redirection, detaching and taking over jobs, and slaves that stall,
 * die or send nonsense. Tests that must not block use non-blocking descriptors or a reader thread.
 */
#include "dropin/gui/vmessagebox.h"
#include "dropin/ralkdispatcher.h"
#include "dropin/ralkobject.h"
#include "dropin/ralkprotocol.h"
#include "tests/dropin/nuv/scriptedslave.h"
#include "tests/support/environment.h"
#include "tests/support/transfer.h"
#include "vylcore/datastream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

const VURL page("http://ann:pw@h:81/page");

// Used where nothing should happen, or where no condition tells when to stop; elsewhere the tests
// wait for a condition.
void runSomeTurns()
{
    for (int turn = 0; turn < 5; ++turn)
        runEventLoopTurn();
}

} // namespace

TEST(Job, ReportsARefusalFromTheEventLoop)
{
    const struct {
        const char* url;
        int error;
        // An unsupported protocol is reported by its name alone, a malformed URL by its whole
        // text.
        const char* text;
    } cases[] = { { "ftp://h/", ErrUnsupportedProtocol, "ftp" }, { "no url", ErrMalformedUrl, "no url" } };
    for (const auto& [url, error, text] : cases) {
        const Transfer transfer { VURL(url) };
        ASSERT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.results, 1);
        EXPECT_EQ(transfer.error, error);
        EXPECT_EQ(transfer.errorText, text);
    }
}

TEST(Job, SendsItsMetaDataHostAndCommand)
{
    ScriptedSlave slave;
    const Transfer transfer(slave.run(get(page, true)));
    const auto frames = slave.received();
    // The order matters: the metadata and the host must reach the slave before the command that
    // uses them. The assertion also guards the indexing below.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].command, 80);
    // The second argument of get() asks for a reload, which travels as metadata.
    EXPECT_EQ(frames[0].data, pack(MetaData { { "cache", "reload" } }));
    EXPECT_EQ(frames[1].command, 48);
    EXPECT_EQ(frames[1].data, pack(u"h"_s, 81, u"ann"_s, u"pw"_s));
    EXPECT_EQ(frames[2].command, 67);
    EXPECT_EQ(frames[2].data, pack(page));
}

TEST(Job, NeverRunsWithTheMetaDataOfItsSlavesPreviousJob)
{
    ScriptedSlave slave;
    const Transfer transfer(page);
    // At two bytes a character, this value alone takes up the largest payload, so the metadata
    // cannot go out in one frame.
    transfer.job->addMetaData(u"referrer"_s, QString(Connection::maxPayloadSize / 2, u'x'));
    slave.run(transfer.job);
    const auto frames = slave.received();
    EXPECT_EQ(frames.at(0).command, 80);
    // An empty set is sent in its place, so that the slave does not go on using what an earlier
    // job left behind.
    EXPECT_TRUE(frames.at(0).data == pack(MetaData()));
}

TEST(Job, UploadsInBlocksOfAMebibyte)
{
    ScriptedSlave slave;
    const QByteArray body = QByteArray(1 << 20, 'a') + "tail";
    const Transfer transfer(slave.run(http_post(page, body)));
    // Takes the opening frames off the pipe, so that the reader below starts with the first block
    // of the body.
    slave.received();

    QByteArrayList blocks(3);
    std::atomic<bool> done = false;
    // A mebibyte is more than a pipe usually holds, so the slave's end is read on a thread while
    // this one runs the event loop that writes.
    std::thread reader([&] {
        int command = 0;
        for (QByteArray& block : blocks)
            slave.pipes.slave->read(&command, block);
        done = true;
    });
    // The body is 1048576 + 4 bytes: the first request gets the full block, the second "tail", and
    // the third an empty block that marks the end.
    for (int request = 0; request < 3; ++request)
        slave.deliver(SlaveMessage::DataRequest);
    // What the pipe cannot take at once goes out from the event loop.
    EXPECT_TRUE(waitUntil([&] { return bool(done); }));
    reader.join();
    EXPECT_TRUE(blocks == (QByteArrayList { body.chopped(4), "tail", "" }));
}

TEST(Job, NeverWaitsForASlaveThatHasStoppedReading)
{
    ScriptedSlave slave;
    // A write that waited for the slave would fail here, where it would otherwise hang the window.
    const int output = slave.handle->connection()->fd_to();
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
    const QByteArray body = QByteArray(1 << 20, 'b');
    const Transfer transfer(slave.run(http_post(page, body)));
    slave.received();
    // Nobody reads the pipe yet, so most of this block has to stay queued in the job's process.
    slave.deliver(SlaveMessage::DataRequest);
    slave.say(SlaveMessage::Data, "reply");
    runSomeTurns();
    // A full pipe must not be mistaken for a dead slave.
    EXPECT_TRUE(slave.handle->isAlive());

    int command = 0;
    QByteArray block;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        slave.pipes.slave->read(&command, block);
        done = true;
    });
    // Both directions have to make progress: the rest of the block goes out while the reply comes
    // in.
    EXPECT_TRUE(waitUntil([&] { return done && transfer.body() == "reply"; }));
    if (!done)
        slave.handle->connection()->close(); // ends the reader's wait
    reader.join();
    EXPECT_TRUE(block == body);
    slave.say(SlaveMessage::Finished);
    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(transfer.error, 0);
}

TEST(Job, ReportsPercentagesOfLargeAndUnknownSizes)
{
    ScriptedSlave slave;
    const Transfer transfer(slave.run(get(page)));
    QList<quint64> percentages;
    QObject::connect(transfer.job, &Job::percent, [&](Job*, quint64 percent) { percentages << percent; });
    // While the total is unknown, each processed size is reported as 100 per cent.
    slave.deliver(SlaveMessage::ProcessedSize, pack(10u));
    slave.deliver(SlaveMessage::ProcessedSize, pack(20u));
    slave.deliver(SlaveMessage::TotalSize, pack(4'000'000'000u));
    // 2,000,000,000 times 100 does not fit in 32 bits, so a percentage worked out in that width
    // would be wrong here.
    slave.deliver(SlaveMessage::ProcessedSize, pack(2'000'000'000u));
    // Still 50 per cent in whole numbers, so no further signal is expected.
    slave.deliver(SlaveMessage::ProcessedSize, pack(2'000'000'001u));
    EXPECT_EQ(percentages, (QList<quint64> { 100, 100, 50 }));
}

TEST(Job, RepeatsARedirectedPostAsAGetAndForgetsTheRedirectingPage)
{
    const VURL target(writeFile(u"done"_s, "final"));
    ScriptedSlave slave;
    const Transfer transfer(slave.run(http_post(VURL("file:/form"), "a=1")));
    slave.say(SlaveMessage::Redirection, pack(target));
    // What follows the redirection still belongs to the redirecting page: neither this charset nor
    // "moved" may reach the listener.
    slave.say(SlaveMessage::MetaData, pack(MetaData { { "charset", "koi8-r" } }));
    slave.say(SlaveMessage::Data, "moved");
    slave.say(SlaveMessage::Finished);

    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(transfer.error, NoError);
    // A file URL refuses a POST, so getting the contents shows that the second request was a GET.
    EXPECT_EQ(transfer.body(), "final");
    EXPECT_EQ(transfer.redirections, VURL::List { target });
    EXPECT_EQ(transfer.url, target);
    EXPECT_EQ(transfer.metaData, (MetaData { { "content-type", "text/plain" } })); // The final page's own.
}

TEST(Job, TakesInWhatTheSlaveToldItsServicesBeforeWhatItReportsNext)
{
    // Stands for the cookie service, which may run a dialog in which anything can happen.
    struct Recorder : RalkObject {
        Recorder() { setObjId("recorder"); }
        bool process(const QByteArray& function, const QByteArray&, QByteArray&, QByteArray&) override
        {
            calls.append(function);
            if (whileServing)
                whileServing();
            return true;
        }
        QByteArrayList calls;
        std::function<void()> whileServing;
    };
    const VURL target(writeFile(u"after-login"_s, "welcome"));
    // The third case destroys the slave from within the service call, while the job is still busy
    // with that slave's data.
    enum class Report { Data, Redirection, DataWhileTheSlaveGoes };
    for (const Report report : { Report::Data, Report::Redirection, Report::DataWhileTheSlaveGoes }) {
        SCOPED_TRACE(static_cast<int>(report));
        Recorder jar;
        ScriptedSlave slave;
        Pipes services;
        // Registers the services' pipe under the slave's handle, which ties the calls on it to the
        // job that this slave runs.
        RalkDispatcher::self()->addClient(services.gui.release(), slave.handle.get());
        const Transfer transfer(slave.run(get(VURL("file:/login"))));
        QList<qsizetype> callsAtReport;
        // Notes how many calls had been served when the report came out: 1 means that the cookies
        // were taken in first, 0 that the report overtook them.
        QObject::connect(transfer.job, &TransferJob::data, &jar, [&] { callsAtReport << jar.calls.size(); });
        QObject::connect(transfer.job, &TransferJob::redirection, &jar, [&] { callsAtReport << jar.calls.size(); });
        if (report == Report::DataWhileTheSlaveGoes)
            jar.whileServing = [&] {
                // As the scheduler does with the slave of a job killed while a cookie dialog is open.
                transfer.job->kill();
                slave.handle.reset();
            };

        // The services' pipe is read a message a turn: the cookies wait behind others.
        for (const char* object : { "nobody", "nobody", "recorder" })
            services.slave->send(Ralk::sendCommand,
                pack(CString { object }, CString { object }, CString { "addCookies()" }, QByteArray()));
        // The report uses a different pipe from the calls above, so the order of writing alone
        // does not decide which is handled first.
        if (report == Report::Redirection) {
            slave.say(SlaveMessage::Redirection, pack(target));
            slave.say(SlaveMessage::Finished);
        } else {
            slave.say(SlaveMessage::Data, "page");
        }
        if (report == Report::DataWhileTheSlaveGoes) {
            ASSERT_TRUE(transfer.wait());
            // Gives a late report the chance to show itself; the killed job must stay silent
            // although its data had already been sent.
            runSomeTurns();
            EXPECT_EQ(jar.calls, QByteArrayList { "addCookies()" });
            EXPECT_EQ(callsAtReport, QList<qsizetype> {});
        } else {
            ASSERT_TRUE(waitUntil([&] { return !callsAtReport.isEmpty(); }));
            EXPECT_EQ(callsAtReport, QList<qsizetype> { 1 });
            EXPECT_EQ(jar.calls, QByteArrayList { "addCookies()" });
        }
        if (report == Report::Redirection) {
            ASSERT_TRUE(transfer.wait());
            EXPECT_EQ(transfer.body(), "welcome");
        }
        // Later tests run under a tight limit on descriptors.
        RalkDispatcher::self()->disconnectClient(slave.handle.get());
        close(services.slave->fd_from());
    }
}

TEST(Job, RefusesEndlessAndForbiddenRedirections)
{
    const struct {
        // The limits are 6 redirections to the same address and 20 in all. One to a local file
        // from a web page is refused without being announced, while one to an unknown protocol is
        // followed and then fails.
        const char* target; // "#" stands for a number that counts up.
        int offered, followed, error;
    } cases[] = {
        { "http://h/same", 7, 6, ErrCyclicLink },
        { "http://h/#", 21, 20, ErrCyclicLink },
        { "file:/etc/passwd", 1, 0, ErrAccessDenied },
        { "ftp://h/", 1, 1, ErrUnsupportedProtocol },
    };
    for (const auto& [target, offered, followed, error] : cases) {
        ScriptedSlave slave;
        const Transfer transfer(slave.run(get(page)));
        // All are sent ahead without waiting, so those past the limit are still in the pipe when
        // the job gives up.
        for (int number = 0; number < offered; ++number)
            slave.say(SlaveMessage::Redirection, pack(VURL(QString(target).replace('#', QString::number(number)))));
        slave.say(SlaveMessage::Finished);
        ASSERT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.redirections.size(), followed) << target;
        EXPECT_EQ(transfer.error, error) << target;
    }
}

TEST(Job, ReplaysWhatItHeldBackBeforeNewDataAndTheResult)
{
    for (const bool finishesBeforeTheReplay : { false, true }) {
        ScriptedSlave slave;
        TransferJob* job = slave.run(get(page));
        // Hands back a chunk that the caller had already received, so that the next owner gets the
        // data from its beginning.
        job->detach("A");
        slave.deliver(SlaveMessage::Data, "B");
        // Asking for the same URL yields the detached job instead of a new one.
        const Transfer transfer(page);
        ASSERT_EQ(transfer.job, job);
        // The replay has not run yet, so this chunk must queue behind A and B instead of going
        // straight out.
        slave.deliver(SlaveMessage::Data, "C");
        EXPECT_TRUE(transfer.chunks.isEmpty());

        // In one round a turn replays A, B and C before D arrives. In the other, Finished comes
        // first and must flush everything held before the result.
        if (!finishesBeforeTheReplay)
            runEventLoopTurn();
        slave.deliver(SlaveMessage::Data, "D");
        slave.deliver(SlaveMessage::Finished);
        EXPECT_EQ(transfer.chunks.join(' '), "A B C D");
        EXPECT_EQ(transfer.results, 1);
    }
}

TEST(Job, IsTakenOverUnderItsFirstURLAfterARedirection)
{
    const VURL first("file:/first");
    const VURL target(writeFile(u"target"_s, "body"));
    ScriptedSlave slave;
    TransferJob* job = slave.run(http_post(first, "a=1"));
    slave.say(SlaveMessage::Redirection, pack(target));
    slave.say(SlaveMessage::Finished);

    QByteArray events;
    const auto takeOver = [&](Job*, const QByteArray& chunk) {
        job->detach(chunk);
        // The job has moved on to the target by now, yet it is still found by the URL and body it
        // started with.
        ASSERT_EQ(http_post(first, "a=1"), job);
        QObject::connect(
            job, &TransferJob::redirection, [&](Job*, const VURL& to) { events += to == target ? "R" : "?"; });
        QObject::connect(job, &TransferJob::data, [&](Job*, const QByteArray& more) { events += more; });
    };
    // Single shot, because the replayed chunk is signalled again and would otherwise start another
    // takeover.
    QObject::connect(job, &TransferJob::data, job, takeOver, Qt::SingleShotConnection);
    ASSERT_TRUE(waitForSignal(job, &Job::result));
    // The new owner hears of the redirection before the data, as if it had been there from the
    // start.
    EXPECT_EQ(events, "Rbody");
}

TEST(Job, APostTakesOverOnlyThePostOfItsBody)
{
    const Transfer plain(get(page));
    const Transfer posted(http_post(page, "a=1"));
    plain.job->detach();
    posted.job->detach();
    // The empty body finds nothing although a detached GET of the same page exists: a POST without
    // a body is not a GET.
    for (const char* body : { "", "a=2" })
        EXPECT_EQ(TransferJob::findDetachedJobForURL(page, body), nullptr) << body;
    EXPECT_EQ(http_post(page, "a=1"), posted.job);
    EXPECT_EQ(get(page), plain.job);
}

TEST(Job, HoldsItsSignalsWhileASlotRunsAnEventLoop)
{
    ScriptedSlave slave;
    const Transfer transfer(slave.run(get(page)));
    QByteArray events;
    QObject::connect(transfer.job, &TransferJob::data, [&](Job*, const QByteArray& chunk) {
        events += '<' + chunk;
        // The later chunks and the end can already be read during these turns. If they were
        // signalled here, the brackets would nest, as in "<a<b".
        runSomeTurns();
        events += '>';
    });
    QObject::connect(transfer.job, &Job::result, [&](Job* job) {
        // Killing a job from its own result slot must neither change its error nor bring a second
        // result.
        job->kill();
        events += QByteArray::number(job->error());
    });
    for (const char* chunk : { "a", "b", "c" })
        slave.say(SlaveMessage::Data, chunk);
    slave.say(SlaveMessage::Finished);
    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(events, "<a><b><c>0");
}

TEST(Job, EndsWhenItsSlaveHasDiedBeforeItsCommandsAreWritten)
{
    Pipes pipes;
    close(pipes.slave->fd_from());
    pipes.slave.reset();
    // By default, writing to a pipe that has no reader ends the whole process, so the job's write
    // must cope with that itself.
    std::signal(SIGPIPE, SIG_DFL);
    ScriptedSlave slave { std::move(pipes) };
    const Transfer transfer(slave.run(get(page)));
    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(transfer.error, ErrSlaveDied);
}

TEST(Job, EndsWhenItsSlaveBreaksTheProtocol)
{
    ScriptedSlave slave;
    const Transfer transfer(slave.run(get(page)));
    // Accepted without ending the job, as the data after it still arrives.
    slave.say(SlaveMessage::DeleteAuthorization, pack(CString { "key" }));
    slave.say(SlaveMessage::Data, "read");
    // Not a message that the job knows; it gives up the slave here and leaves the rest of the pipe
    // unread.
    slave.say(static_cast<SlaveMessage>(13));
    slave.say(SlaveMessage::Data, "never read");
    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(transfer.body(), "read");
    EXPECT_EQ(transfer.error, ErrSlaveDied);
    EXPECT_FALSE(slave.handle->isAlive());
}

TEST(Job, WaitsOnTheEventLoopForTheRestOfAFrame)
{
    ScriptedSlave slave;
    // A read that waited for the rest would fail here, where it would otherwise hang the window.
    const int input = slave.handle->connection()->fd_from();
    fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
    const Transfer transfer(slave.run(get(page)));
    // The header takes ten bytes: the payload size padded to six, then the command 64 for data
    // between underscores. The first 13 bytes thus end after "abc", and the other 3 complete the
    // frame.
    const QByteArray frame = "     6_64_abcdef";
    EXPECT_EQ(write(slave.pipes.slave->fd_to(), frame.data(), 13), 13);
    runSomeTurns();
    // Half a frame is neither an end nor an error.
    EXPECT_EQ(transfer.results, 0);
    EXPECT_TRUE(slave.handle->isAlive());
    EXPECT_EQ(write(slave.pipes.slave->fd_to(), frame.data() + 13, 3), 3);
    slave.say(SlaveMessage::Finished);
    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(transfer.error, 0);
    EXPECT_EQ(transfer.body(), "abcdef");
}

TEST(Job, OpensNoErrorBoxInsideTheBoxOfAnother)
{
    int boxes = 0;
    int open = 0;
    int deepest = 0;
    int failures = 0;
    const auto fail = [&] {
        Job* job = Nuv::get(VURL("ftp://h/"));
        QObject::connect(job, &Job::result, [&](Job* failed) {
            ++failures;
            failed->showErrorDialog(nullptr);
        });
        // Taken before the event loop runs, as the refusal comes from there. Nested calls raise
        // the same counter, so each compares with its own starting value.
        const int before = failures;
        EXPECT_TRUE(waitUntil([&] { return failures > before; }));
    };
    // Answers in place of the user. The count of open boxes goes up on entry and down on exit, so
    // a box inside another would raise the deepest count to 2.
    const VMessageBox::Responder user([&](const VMessageBox::Box&) {
        ++boxes;
        deepest = std::max(deepest, ++open);
        // As a page that loads itself again while the box is open, or its frames do.
        if (boxes == 1) {
            fail();
            fail();
        }
        --open;
        return VMessageBox::Ok;
    });
    fail();
    // The first failure and the two inside its box all end their jobs, but the inner two get no
    // box, neither at once nor later.
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(deepest, 1);
    // Once it is closed, the next failure has its box.
    fail();
    EXPECT_EQ(boxes, 2);
}
