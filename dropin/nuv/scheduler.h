// Decides which slave process runs which job. Each protocol has a queue and three slots for slaves; its slaves are
// started on demand, reused while there are jobs, and ended as soon as there are none.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <list>
#include <map>
#include <memory>

namespace Nuv {

class SimpleJob;
class Slave;

class Scheduler : public QObject {
    Q_OBJECT

public:
    static constexpr int slavesPerProtocol = 3;

    static Scheduler* self();

    // Queues the job; it starts from the event loop. False if its protocol is unknown or it is queued already.
    bool doJob(SimpleJob* job);
    // Forgets the job and frees its slot, if it has one.
    void releaseJob(SimpleJob* job, bool killSlave);
    // Jobs are never held back, so there is nothing to do.
    void scheduleJob(SimpleJob* /*job*/) {}

    // Starts the slave program and connects to it. Null if the system refuses.
    static std::unique_ptr<Slave> createSlave(const QString& protocol);

private:
    struct Slot {
        std::unique_ptr<Slave> slave;
        bool busy = false;
    };

    struct ProtocolInfo {
        bool isIdle() const;

        std::list<SimpleJob*> waitingJobs;
        std::array<Slot, slavesPerProtocol> slaveSlots;
    };

    // Where a job is: in the slot of its task number, or else at this place in the queue.
    struct Ticket {
        ProtocolInfo* protocol;
        std::list<SimpleJob*>::iterator place;
    };

    Scheduler();
    ~Scheduler() override;

    void slotStep();
    void doStep(const QString& protocol, ProtocolInfo& info);
    bool startNextJob(const QString& protocol, ProtocolInfo& info, int slotNumber);
    static void killSlave(Slot& slot);
    static QString slaveProgram();

    QTimer m_stepTimer;
    std::map<QString, ProtocolInfo> m_protocols;
    QHash<const SimpleJob*, Ticket> m_tickets;
};

} // namespace Nuv
