#include "dropin/nuv/scheduler.h"

#include "dropin/connection.h"
#include "dropin/nuv/slave.h"
#include "dropin/ralkdispatcher.h"
#include "nuv/slaveprotocol.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Nuv {
namespace {

// Closes its descriptor unless that is released.
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor()
    {
        if (m_fd != -1)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(Descriptor)

    // Moves `fd` above the slave's fixed descriptors, so that setting up one of those cannot overwrite it.
    bool adopt(int fd)
    {
        m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, int { FirstUnusedFd });
        ::close(fd);
        return m_fd != -1;
    }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd != -1)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    bool open()
    {
        std::array<int, 2> ends;
        if (::pipe2(ends.data(), O_CLOEXEC) != 0)
            return false;
        const bool readable = readEnd.adopt(ends[0]);
        return writeEnd.adopt(ends[1]) && readable;
    }

    Descriptor readEnd;
    Descriptor writeEnd;
};

struct PipePair {
    bool open() { return toSlave.open() && fromSlave.open(); }

    std::unique_ptr<Connection> takeOurEnds()
    {
        auto connection = std::make_unique<Connection>();
        connection->init(fromSlave.readEnd.release(), toSlave.writeEnd.release());
        return connection;
    }

    Pipe toSlave;
    Pipe fromSlave;
};

// The slave's ends of its pipes, in the order of their fixed descriptors.
std::array<int, 4> slaveEnds(const PipePair& commands, const PipePair& ipc)
{
    return { commands.toSlave.readEnd.get(), commands.fromSlave.writeEnd.get(), ipc.toSlave.readEnd.get(),
        ipc.fromSlave.writeEnd.get() };
}

// The child gets the given descriptors from CommandInputFd on, the standard descriptors, and nothing else that a
// library may have left open.
template<size_t count>
bool passDescriptors(posix_spawn_file_actions_t* actions, const std::array<int, count>& descriptors)
{
    for (size_t i = 0; i < count; ++i) {
        if (::posix_spawn_file_actions_adddup2(actions, descriptors[i], int(CommandInputFd + i)) != 0)
            return false;
    }
    return ::posix_spawn_file_actions_addclosefrom_np(actions, int(CommandInputFd + count)) == 0;
}

// SIGTERM must end the child even if whoever started the browser has blocked or ignored it.
void keepTerminable(posix_spawnattr_t* attributes)
{
    sigset_t set;
    ::sigemptyset(&set);
    ::posix_spawnattr_setsigmask(attributes, &set);
    ::sigaddset(&set, SIGTERM);
    ::posix_spawnattr_setsigdefault(attributes, &set);
    ::posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Returns 0 on failure.
template<size_t count>
pid_t spawn(QByteArray program, QByteArray argument, const std::array<int, count>& descriptors)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    keepTerminable(&attributes);

    const std::array<char*, 3> arguments { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    const bool started = passDescriptors(&actions, descriptors)
        && ::posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ) == 0;

    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

// The slave program in its factory mode, started at the first slave that this process needs. Forking a slave from it
// costs a tenth of starting the program anew, and it has a single thread and nothing of the browser's state, which
// forking the browser itself would copy.
class SlaveFactory {
public:
    // The slave's process id, or 0 if the factory cannot make it; then the pipes may be in a stray process and must
    // not be used for another.
    pid_t fork(const QByteArray& program, const QByteArray& protocol, const std::array<int, 4>& pipes)
    {
        // A factory that has ended takes no request, and the pipes have then gone nowhere but here.
        if (!running() || !ask(protocol, pipes)) {
            if (!start(program) || !ask(protocol, pipes)) {
                stop();
                return 0;
            }
        }
        pid_t pid = 0;
        if (!readAnswer(pid)) {
            stop();
            return 0;
        }
        return pid;
    }

private:
    // A copy of this process made by fork alone shares the socket, so it would read the answers meant for us; and a
    // slave gets the environment that this process has now, which a factory started earlier may not.
    bool running() const { return m_socket.get() != -1 && m_owner == ::getpid() && m_environment == environment(); }

    static QByteArray environment()
    {
        QByteArray block;
        for (char** variable = environ; *variable; ++variable)
            block.append(*variable).append('\0');
        return block;
    }

    bool start(const QByteArray& program)
    {
        stop();
        std::array<int, 2> ends;
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0)
            return false;
        Descriptor ours;
        Descriptor theirs;
        const bool adopted = ours.adopt(ends[0]);
        if (!theirs.adopt(ends[1]) || !adopted)
            return false;
        const pid_t pid = spawn(program, QByteArray(SlaveFactoryArgument), std::array { theirs.get() });
        if (pid == 0)
            return false;
        m_pid = pid;
        m_owner = ::getpid();
        m_environment = environment();
        m_socket.reset(ours.release());
        return true;
    }

    void stop()
    {
        if (m_pid > 0 && m_owner == ::getpid())
            ::kill(m_pid, SIGKILL);
        m_pid = 0;
        m_owner = 0;
        m_socket.reset();
    }

    bool ask(const QByteArray& protocol, const std::array<int, 4>& pipes) const
    {
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof pipes)> control {};
        iovec data { const_cast<char*>(protocol.data()), size_t(protocol.size()) };
        msghdr message {};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof pipes);
        std::memcpy(CMSG_DATA(header), pipes.data(), sizeof pipes);
        ssize_t sent;
        do
            sent = ::sendmsg(m_socket.get(), &message, MSG_NOSIGNAL);
        while (sent == -1 && errno == EINTR);
        return sent == protocol.size();
    }

    // A fork takes a millisecond; a factory that has not answered within two seconds is taken for hung.
    bool readAnswer(pid_t& pid) const
    {
        pollfd readable { m_socket.get(), POLLIN, 0 };
        int ready;
        do
            ready = ::poll(&readable, 1, 2000);
        while (ready == -1 && errno == EINTR);
        if (ready != 1)
            return false;
        ssize_t length;
        do
            length = ::recv(m_socket.get(), &pid, sizeof pid, 0);
        while (length == -1 && errno == EINTR);
        return length == sizeof pid && pid > 0;
    }

    Descriptor m_socket;
    pid_t m_pid = 0;
    pid_t m_owner = 0;
    QByteArray m_environment;
};

} // namespace

QString Scheduler::slaveProgram()
{
    return QCoreApplication::applicationDirPath() + "/wand-slave"_L1;
}

std::unique_ptr<Slave> Scheduler::createSlave(const QString& protocol)
{
    static SlaveFactory factory;
    auto commands = std::make_unique<PipePair>();
    auto ipc = std::make_unique<PipePair>();
    if (!commands->open() || !ipc->open())
        return nullptr;
    const QByteArray program = QFile::encodeName(slaveProgram());
    pid_t pid = factory.fork(program, protocol.toLatin1(), slaveEnds(*commands, *ipc));
    if (pid == 0) {
        // Without the factory the program is started for this slave alone, on pipes that no stray process shares.
        commands = std::make_unique<PipePair>();
        ipc = std::make_unique<PipePair>();
        if (!commands->open() || !ipc->open())
            return nullptr;
        pid = spawn(program, protocol.toLatin1(), slaveEnds(*commands, *ipc));
    }
    if (pid == 0)
        return nullptr;

    auto slave = std::make_unique<Slave>(commands->takeOurEnds(), pid, protocol);
    RalkDispatcher::self()->addClient(ipc->takeOurEnds().release(), slave.get());
    return slave;
}

} // namespace Nuv
