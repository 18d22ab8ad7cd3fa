/*
 * Matches queued jobs with slave processes, separately for each protocol. Queueing or releasing a
 * job arms a timer, whose step fills free slots from the front of the queue and clears away idle
 * protocols. A ticket leads from a job to its queue place or slot without a search.
 */
#include "dropin/nuv/scheduler.h"

#include "dropin/nuv/job.h"
#include "dropin/nuv/slave.h"
#include "nuv/slavebase.h"
#include "nuv/vprotocolmanager.h"

#include <algorithm>

namespace Nuv {

Scheduler::Scheduler()
{
    m_stepTimer.setSingleShot(true);
    // Jobs queued before control returns to the event loop share one step.
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &Scheduler::slotStep);
}

Scheduler::~Scheduler() = default;

Scheduler* Scheduler::self()
{
    static auto* const scheduler = new Scheduler;
    return scheduler;
}

bool Scheduler::ProtocolInfo::isIdle() const
{
    return waitingJobs.empty() && std::ranges::none_of(slaveSlots, &Slot::busy);
}

bool Scheduler::doJob(SimpleJob* job)
{
    const QString protocol = job->url().protocol();
    if (!SlaveBase::knownProtocol(protocol) || m_tickets.contains(job))
        return false;
    // Tickets keep this address and a list iterator; both stay valid while other entries come and
    // go.
    ProtocolInfo& info = m_protocols[protocol];
    m_tickets.insert(job, { &info, info.waitingJobs.insert(info.waitingJobs.end(), job) });
    m_stepTimer.start();
    return true;
}

void Scheduler::releaseJob(SimpleJob* job, bool killSlave)
{
    if (!m_tickets.contains(job))
        return;
    const Ticket ticket = m_tickets.take(job);
    // Only a waiting job has a valid place; starting it removes that list element.
    if (job->taskNumber() == Job::noTask) {
        ticket.protocol->waitingJobs.erase(ticket.place);
    } else {
        Slot& slot = ticket.protocol->slaveSlots[job->taskNumber()];
        slot.busy = false;
        if (killSlave)
            Scheduler::killSlave(slot);
    }
    job->setTaskNumber(Job::noTask);
    m_stepTimer.start();
}

// No job emits a signal during a step, so nothing changes the tables under it.
void Scheduler::slotStep()
{
    for (auto& [protocol, info] : m_protocols)
        doStep(protocol, info);
    // An idle protocol has no waiting or running job, so no ticket points into the erased entry.
    std::erase_if(m_protocols, [](const auto& entry) { return entry.second.isIdle(); });
}

void Scheduler::doStep(const QString& protocol, ProtocolInfo& info)
{
    for (int number = 0; number < slavesPerProtocol; ++number) {
        Slot& slot = info.slaveSlots[number];
        if (slot.slave && !slot.slave->isAlive())
            slot.slave.reset();
        // Goes round again only if a job failed without taking the slot: with no slave obtainable,
        // three waiting jobs fail in three passes.
        while (!slot.busy && !info.waitingJobs.empty()) {
            if (!startNextJob(protocol, info, number))
                break;
        }
    }
    if (info.isIdle())
        std::ranges::for_each(info.slaveSlots, &Scheduler::killSlave);
}

// False when the slot has no slave and none could be made, while another slave of the protocol will take the job.
bool Scheduler::startNextJob(const QString& protocol, ProtocolInfo& info, int slotNumber)
{
    SimpleJob* job = info.waitingJobs.front();
    Slot& slot = info.slaveSlots[slotNumber];
    if (!slot.slave)
        slot.slave = createSlave(protocol);
    if (!slot.slave) {
        if (std::ranges::any_of(info.slaveSlots, [](const Slot& other) { return other.slave != nullptr; }))
            return false;
        // The task number is still noTask, so this takes the job off the queue.
        releaseJob(job, false);
        job->failLater(ErrCannotStartProcess, slaveProgram());
        return true;
    }

    // Set before start(), so that a later releaseJob() looks in the slot and not at the removed
    // queue place.
    info.waitingJobs.pop_front();
    slot.busy = true;
    job->setTaskNumber(slotNumber);
    slot.slave->setConfig(VProtocolManager::protocolConfig(protocol));
    job->start(slot.slave.get());
    return true;
}

// Signals the process first; destroying the handle then closes its pipes.
void Scheduler::killSlave(Slot& slot)
{
    if (slot.slave)
        slot.slave->kill();
    slot.slave.reset();
}

} // namespace Nuv
