#include "dropin/nuv/slave.h"

#include "dropin/connection.h"
#include "dropin/ralkdispatcher.h"
#include "nuv/error.h"
#include "vylcore/datastream.h"

#include <QPointer>

#include <csignal>

#include <unistd.h>

namespace Nuv {

Slave::Slave(std::unique_ptr<Connection> connection, pid_t pid, const QString& protocol)
    : SlaveInterface(connection.get())
    , m_ownedConnection(std::move(connection))
    , m_pid(pid)
    , m_protocol(protocol)
{
    m_ownedConnection->connect(this, &Slave::slotDispatch);
}

Slave::~Slave()
{
    closePipes();
}

bool Slave::isAlive() const
{
    return connection()->inited();
}

void Slave::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        // A slave that someone has stopped would keep the signal pending, and stay behind stopped until somebody goes
        // on with it, long after the browser has closed its pipes.
        ::kill(m_pid, SIGCONT);
    }
}

void Slave::setConfig(const MetaData& config)
{
    send(SlaveCommand::SetConfig, pack(config));
}

void Slave::send(SlaveCommand command, const QByteArray& payload)
{
    connection()->send(static_cast<int>(command), payload);
}

void Slave::slotDispatch()
{
    const QPointer self(this);
    // What the slave told the services before this message, such as the cookies of an answer, counts for what the
    // message starts: a redirection, a page whose scripts read their cookies, the requests that the page makes.
    RalkDispatcher::self()->serveArrived(this);
    if (!self)
        return;
    if (dispatch() || !self)
        return;
    // The id may be another process's by now. A slave that still runs ends when it finds its pipes closed.
    m_pid = 0;
    closePipes();
    Q_EMIT error(ErrSlaveDied, m_protocol);
}

void Slave::closePipes()
{
    RalkDispatcher::self()->drainAndDisconnectClient(this);
    const int inputFd = connection()->fd_from();
    connection()->close();
    if (inputFd != -1)
        ::close(inputFd);
}

} // namespace Nuv
