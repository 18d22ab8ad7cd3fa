#include "dropin/nuv/scheduler.h"
#include "dropin/nuv/slave.h"
#include "tests/support/environment.h"
#include "tests/support/transfer.h"
#include "vylcore/datastream.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <list>
#include <optional>

#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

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

pid_t parentOf(pid_t pid)
{
    // The field after the command's name, which is in parentheses and may hold spaces.
    const QByteArray stat = readFile(u"/proc/%1/stat"_s.arg(pid));
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt();
}

pid_t slaveFactory()
{
    for (const pid_t pid : childrenOf(getpid())) {
        if (isSlaveFactory(pid))
            return pid;
    }
    return 0;
}

// Ends the slave factory, so that its slaves become children of this process, which can then see how they end.
void adoptSlaves()
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    if (const pid_t factory = slaveFactory()) {
        ::kill(factory, SIGKILL);
        ASSERT_EQ(waitpid(factory, nullptr, 0), factory);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Stops a slave that this process has adopted, as a user, a debugger or job control may.
void stop(pid_t slave)
{
    ::kill(slave, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(slave, &status, WUNTRACED), slave);
    ASSERT_TRUE(WIFSTOPPED(status));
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
    adoptSlaves();
    ASSERT_TRUE(waitUntil([&] { return parentOf(pid) == getpid(); }));
    slave->send(SlaveCommand::Get, pack(VURL(endless)));
    slave.reset();

    int status = -1;
    if (!waitUntil([&] { return status != -1 || waitpid(pid, &status, WNOHANG) == pid; }))
        ::kill(pid, SIGKILL);
    EXPECT_EQ(status, 0);
}

// Whoever has stopped a slave, it still ends when its load is stopped and when its protocol has no work left.
TEST_F(SchedulerTest, EndsASlaveThatSomeoneHasStopped)
{
    const VURL url = largeFile();
    for (const bool loadFinishes : { false, true }) {
        auto transfer = std::make_unique<Transfer>(url);
        ASSERT_TRUE(waitUntil([&] { return !transfer->chunks.isEmpty(); }));
        const pid_t slave = childProcesses().first();
        adoptSlaves();
        if (loadFinishes) {
            QObject::connect(transfer->job, &Job::result, [&] { stop(slave); });
            ASSERT_TRUE(transfer->wait());
        } else {
            stop(slave);
            transfer.reset();
        }

        int status = 0;
        if (!waitUntil([&] { return waitpid(slave, &status, WNOHANG) == slave; })) {
            ::kill(slave, SIGKILL);
            waitpid(slave, nullptr, 0);
            ADD_FAILURE() << "left stopped when the load " << (loadFinishes ? "finished" : "was stopped");
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << loadFinishes;
    }
}

TEST_F(SchedulerTest, ForksEverySlaveFromOneFactoryAndReplacesAFactoryThatDies)
{
    const VURL url = largeFile();
    QList<pid_t> factories;
    // The slave of a factory that dies comes to this process, which keeps seeing it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (int round = 0; round < 3; ++round) {
        const Transfer transfer(url);
        ASSERT_TRUE(waitUntil([&] { return !transfer.chunks.isEmpty(); }));
        factories << slaveFactory();
        EXPECT_EQ(parentOf(childProcesses().first()), factories.last());
        if (round == 1) { // The slave that it forked goes on.
            ::kill(factories.last(), SIGKILL);
            ASSERT_EQ(waitpid(factories.last(), nullptr, 0), factories.last());
        }
        ASSERT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.error, NoError);
        EXPECT_EQ(transfer.body().size(), 1 << 20);
        ASSERT_TRUE(waitForNoSlaves());
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_NE(factories[0], 0);
    EXPECT_EQ(factories[1], factories[0]);
    EXPECT_NE(factories[2], factories[1]);
    EXPECT_NE(factories[2], 0);
}

TEST(SlaveFactory, RefusesIncompleteRequestsAndEndsWithItsSocket)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + u"/wand-slave"_s);
    const pid_t factory = fork();
    if (factory == 0) {
        dup2(fcntl(ends[1], F_DUPFD, 100), CommandInputFd);
        close_range(CommandInputFd + 1, ~0U, 0);
        execl(program.constData(), program.constData(), SlaveFactoryArgument, nullptr);
        _exit(127);
    }
    close(ends[1]);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const struct {
        QByteArray protocol;
        int descriptors;
    } requests[] = { { "gopher", 4 }, { "file", 3 }, { "file", 5 }, { "averylongprotocolname", 4 } };
    for (const auto& request : requests) {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 5)] {};
        iovec data { const_cast<char*>(request.protocol.data()), size_t(request.protocol.size()) };
        msghdr message {};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * request.descriptors);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * request.descriptors);
        for (int i = 0; i < request.descriptors; ++i)
            std::memcpy(CMSG_DATA(header) + i * sizeof(int), &pipeEnds[i % 2], sizeof(int));
        ASSERT_EQ(sendmsg(ends[0], &message, 0), request.protocol.size());
        pid_t answer = -1;
        ASSERT_EQ(recv(ends[0], &answer, sizeof answer, 0), ssize_t(sizeof answer)) << request.protocol.constData();
        EXPECT_EQ(answer, 0) << request.protocol.constData() << " " << request.descriptors;
    }
    // The factory has closed every descriptor that it was sent, so only ours hold the pipe open.
    EXPECT_EQ(descriptorsOf(factory).join(u' '), "0 1 2 3");
    close(ends[0]);
    int status = -1;
    EXPECT_EQ(waitpid(factory, &status, 0), factory);
    EXPECT_EQ(status, 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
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
    // The first slave starts the slave factory, which this process then keeps.
    const Transfer first(url);
    ASSERT_TRUE(first.wait() && waitForNoSlaves());
    const QStringList before = descriptorsOf(getpid());
    int highest = 0;
    for (const QString& fd : before)
        highest = std::max(highest, fd.toInt());
    rlimit usual;
    getrlimit(RLIMIT_NOFILE, &usual);
    const rlimit tight { static_cast<rlim_t>(highest) + 7, usual.rlim_max };

    const Transfer refused(url);
    setrlimit(RLIMIT_NOFILE, &tight);
    // Six descriptors left, where a slave needs eight; the gaps below the highest would be more.
    QList<int> filling;
    for (int fd; (fd = dup(STDERR_FILENO)) != -1;)
        filling << fd;
    for (int i = 0; i < 6 && !filling.isEmpty(); ++i)
        close(filling.takeLast());
    const bool ended = refused.wait();
    for (const int fd : filling)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &usual);
    ASSERT_TRUE(ended);
    EXPECT_EQ(refused.error, ErrCannotStartProcess);

    const Transfer next(url);
    ASSERT_TRUE(next.wait() && waitForNoSlaves());
    EXPECT_EQ(next.error, NoError);
    EXPECT_EQ(descriptorsOf(getpid()).size(), before.size());
}

TEST_F(SchedulerTest, SlavesStartUnderATightDescriptorLimit)
{
    const VURL url = largeFile();
    rlimit usual;
    getrlimit(RLIMIT_NOFILE, &usual);
    // A small machine's limit, which the factory started under it passes on to every slave. Only the lowest free
    // descriptors are taken, so the ones that this process already holds above the limit do not matter.
    const rlimit tight { 32, usual.rlim_max };
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    adoptSlaves();
    const Transfer transfer(url);
    const bool ended = transfer.wait();
    setrlimit(RLIMIT_NOFILE, &usual);
    ASSERT_TRUE(ended);
    EXPECT_EQ(transfer.error, NoError);
    EXPECT_EQ(transfer.body().size(), 1 << 20);
    ASSERT_TRUE(waitForNoSlaves());
    adoptSlaves(); // later tests get a factory without the limit
}

TEST_F(SchedulerTest, AJobThatFindsNoDescriptorsForASlaveWaitsForOneThatRuns)
{
    const VURL url = largeFile();
    const QString endless = writeFile(u"endless"_s, {});
    ASSERT_TRUE(QFile::resize(endless, 1LL << 40)); // Sparse.
    // The slave that the job waits for ends its transfer; or it dies, behind a slot that has lost its slave, and
    // leaves too few descriptors for another.
    for (const bool dies : { false, true }) {
        std::optional<Transfer> killed;
        if (dies) {
            killed.emplace(url);
            QObject::connect(killed->job, &TransferJob::data, [](Job* job) { job->kill(); });
        }
        const Transfer running(dies ? VURL(endless) : url);
        ASSERT_TRUE(waitUntil([&] { return !running.chunks.isEmpty() && (!killed || !killed->job); }));
        ASSERT_TRUE(waitUntil([] { return childProcesses().size() == 1; }));
        int highest = 0;
        for (const QString& fd : descriptorsOf(getpid()))
            highest = std::max(highest, fd.toInt());
        rlimit usual;
        getrlimit(RLIMIT_NOFILE, &usual);
        const rlimit tight { static_cast<rlim_t>(highest) + 3, usual.rlim_max };
        setrlimit(RLIMIT_NOFILE, &tight);
        // Two descriptors left, where a second slave needs eight; the one that runs needs none, and a dead one
        // gives back four.
        QList<int> filling;
        for (int fd; (fd = dup(STDERR_FILENO)) != -1;)
            filling << fd;
        for (int i = 0; i < 2 && !filling.isEmpty(); ++i)
            close(filling.takeLast());
        const Transfer queued(url);
        runEventLoopTurn();
        if (dies)
            ::kill(childProcesses().first(), SIGKILL);
        const bool ended = running.wait() && queued.wait();
        for (const int fd : filling)
            close(fd);
        setrlimit(RLIMIT_NOFILE, &usual);
        ASSERT_TRUE(ended) << dies;
        EXPECT_EQ(running.error, dies ? ErrSlaveDied : NoError);
        EXPECT_EQ(queued.error, dies ? ErrCannotStartProcess : NoError);
        EXPECT_EQ(queued.body().size(), dies ? 0 : 1 << 20);
        ASSERT_TRUE(waitForNoSlaves());
    }
}
