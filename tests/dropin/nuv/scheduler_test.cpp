#include "dropin/nuv/scheduler.h"
#include "dropin/nuv/slave.h"
#include "tests/support/environment.h"
#include "tests/support/transfer.h"
#include "vylcore/datastream.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <list>

#include <fcntl.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

// Larger than a pipe, so that its slave cannot finish while the test does not read.
VURL largeFile()
{
    return VURL(writeFile(u"large"_s, QByteArray(1 << 20, 'x')));
}

bool waitForNoSlaves()
{
    return waitUntil([] { return childProcesses().isEmpty(); });
}

QStringList descriptorsOf(pid_t pid)
{
    return QDir(u"/proc/%1/fd"_s.arg(pid)).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

class SchedulerTest : public testing::Test {
    void SetUp() override { ASSERT_TRUE(waitForNoSlaves()); }
    void TearDown() override { EXPECT_TRUE(waitForNoSlaves()); }
};

} // namespace

TEST_F(SchedulerTest, ServesAQueueWithThreeSlaves)
{
    const VURL url = largeFile();
    std::list<Transfer> transfers;
    QSet<pid_t> slaves;
    for (int count = 0; count < 6; ++count) {
        QObject::connect(transfers.emplace_back(url).job, &Job::result, [&] {
            for (const pid_t pid : childProcesses())
                slaves << pid;
        });
    }
    EXPECT_FALSE(Scheduler::self()->doJob(transfers.front().job));
    runEventLoopTurn();
    QList<int> tasks;
    for (const Transfer& transfer : transfers)
        tasks << transfer.job->taskNumber();
    EXPECT_EQ(tasks, (QList { 0, 1, 2, -1, -1, -1 }));

    transfers.pop_back(); // Killing a waiting job costs no slave.
    for (const Transfer& transfer : transfers) {
        ASSERT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.body().size(), 1 << 20);
    }
    EXPECT_EQ(slaves.size(), 3);
}

TEST_F(SchedulerTest, AJobCanBeKilledInsideItsDataSlot)
{
    const VURL url = largeFile();
    const Transfer killed(url);
    const Transfer other(url);
    QObject::connect(killed.job, &TransferJob::data, [](Job* job) { job->kill(); });
    ASSERT_TRUE(killed.wait());
    const Transfer later(url);
    ASSERT_TRUE(other.wait() && later.wait());
    EXPECT_EQ(killed.results, 0);
    EXPECT_EQ(killed.chunks.size(), 1);
    EXPECT_EQ(other.error, NoError);
    EXPECT_EQ(later.error, NoError);
}

TEST_F(SchedulerTest, ADeadSlaveFailsItsJobAndIsReplaced)
{
    const VURL url = largeFile();
    const Transfer transfer(url);
    QObject::connect(transfer.job, &Job::result, [&] {
        const Transfer next(url); // In a nested loop, as under an error dialog.
        ASSERT_TRUE(next.wait());
        EXPECT_EQ(next.error, NoError);
    });
    ASSERT_TRUE(waitUntil([&] { return !transfer.chunks.isEmpty(); }));
    ::kill(childProcesses().first(), SIGKILL);
    ASSERT_TRUE(transfer.wait());
    EXPECT_EQ(transfer.error, ErrSlaveDied);
    EXPECT_EQ(transfer.errorText, "file");
}

TEST_F(SchedulerTest, ASlaveWhoseBrowserHasGoneEndsInMidTransfer)
{
    const QString endless = writeFile(u"endless"_s, {});
    ASSERT_TRUE(QFile::resize(endless, 1LL << 40)); // Sparse.
    std::signal(SIGPIPE, SIG_DFL); // As when the first slave starts.
    std::unique_ptr<Slave> slave = Scheduler::createSlave(u"file"_s);
    const pid_t pid = childProcesses().at(0);
    slave->send(SlaveCommand::Get, pack(VURL(endless)));
    slave.reset();

    int status = -1;
    if (!waitUntil([&] { return status != -1 || waitpid(pid, &status, WNOHANG) == pid; }))
        ::kill(pid, SIGKILL);
    EXPECT_EQ(status, 0);
}

TEST_F(SchedulerTest, ASlaveInheritsOnlyItsPipes)
{
    const int inheritable = fcntl(STDERR_FILENO, F_DUPFD, 100);
    const Transfer transfer(largeFile());
    ASSERT_TRUE(waitUntil([&] { return !transfer.chunks.isEmpty(); }));
    // Then the file that it is reading, and the type database that told it what the file holds.
    EXPECT_EQ(descriptorsOf(childProcesses().first()).join(u' '), "0 1 2 3 4 5 6 7 8");
    close(inheritable);
}

TEST_F(SchedulerTest, RunningOutOfDescriptorsFailsOnlyThatJob)
{
    const VURL url = largeFile();
    const QStringList before = descriptorsOf(getpid());
    rlimit usual;
    getrlimit(RLIMIT_NOFILE, &usual);
    const rlimit tight { static_cast<rlim_t>(before.size()) + 6, usual.rlim_max };

    const Transfer refused(url);
    setrlimit(RLIMIT_NOFILE, &tight);
    const bool ended = refused.wait();
    setrlimit(RLIMIT_NOFILE, &usual);
    ASSERT_TRUE(ended);
    EXPECT_EQ(refused.error, ErrCannotStartProcess);

    const Transfer next(url);
    ASSERT_TRUE(next.wait() && waitForNoSlaves());
    EXPECT_EQ(next.error, NoError);
    EXPECT_EQ(descriptorsOf(getpid()).size(), before.size());
}
