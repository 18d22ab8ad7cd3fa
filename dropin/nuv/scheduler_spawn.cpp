#include "dropin/nuv/scheduler.h"

#include "dropin/connection.h"
#include "dropin/nuv/slave.h"
#include "dropin/ralkdispatcher.h"
#include "nuv/slaveprotocol.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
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

// The child gets its four pipe ends, the standard descriptors, and nothing else that a library may have left open.
bool passDescriptors(posix_spawn_file_actions_t* actions, const PipePair& commands, const PipePair& ipc)
{
    return ::posix_spawn_file_actions_adddup2(actions, commands.toSlave.readEnd.get(), CommandInputFd) == 0
        && ::posix_spawn_file_actions_adddup2(actions, commands.fromSlave.writeEnd.get(), CommandOutputFd) == 0
        && ::posix_spawn_file_actions_adddup2(actions, ipc.toSlave.readEnd.get(), IpcInputFd) == 0
        && ::posix_spawn_file_actions_adddup2(actions, ipc.fromSlave.writeEnd.get(), IpcOutputFd) == 0
        && ::posix_spawn_file_actions_addclosefrom_np(actions, FirstUnusedFd) == 0;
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
pid_t spawn(QByteArray program, QByteArray protocol, const PipePair& commands, const PipePair& ipc)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    keepTerminable(&attributes);

    const std::array<char*, 3> arguments { program.data(), protocol.data(), nullptr };
    pid_t pid = 0;
    const bool started = passDescriptors(&actions, commands, ipc)
        && ::posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ) == 0;

    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

} // namespace

QString Scheduler::slaveProgram()
{
    return QCoreApplication::applicationDirPath() + "/wand-slave"_L1;
}

std::unique_ptr<Slave> Scheduler::createSlave(const QString& protocol)
{
    PipePair commands;
    PipePair ipc;
    if (!commands.open() || !ipc.open())
        return nullptr;
    const pid_t pid = spawn(QFile::encodeName(slaveProgram()), protocol.toLatin1(), commands, ipc);
    if (pid == 0)
        return nullptr;

    auto slave = std::make_unique<Slave>(commands.takeOurEnds(), pid, protocol);
    RalkDispatcher::self()->addClient(ipc.takeOurEnds().release(), slave.get());
    return slave;
}

} // namespace Nuv
