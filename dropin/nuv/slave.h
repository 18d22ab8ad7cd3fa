// The GUI process's handle on one slave process. It may be deleted from any of its signals, and while it shows a
// dialog.
#pragma once

#include "dropin/nuv/slaveinterface.h"

#include <memory>

namespace Nuv {

class Slave : public SlaveInterface {
    Q_OBJECT

public:
    // Takes over the connection and both of its descriptors. A `pid` of 0 means that there is no process.
    Slave(std::unique_ptr<Connection> connection, pid_t pid, const QString& protocol);
    ~Slave() override;

    // False once the process has died or broken the protocol, which error() reports as ErrSlaveDied.
    bool isAlive() const;
    // Asks the process to terminate.
    void kill();

    void setConfig(const MetaData& config);
    void send(SlaveCommand command, const QByteArray& payload = {});

private:
    void slotDispatch();
    void closePipes();

    std::unique_ptr<Connection> m_ownedConnection;
    pid_t m_pid;
    QString m_protocol;
};

} // namespace Nuv
