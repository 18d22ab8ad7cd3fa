// A slave handle whose far end is the test: it says what a handler would, and reads what the GUI side has sent.
#pragma once

#include "dropin/nuv/job.h"
#include "dropin/nuv/scheduler.h"
#include "dropin/nuv/slave.h"
#include "tests/dropin/pipes.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Test {

struct ScriptedSlave {
    // The end that stands for the slave is the test's own, and its input would stay open until the program ends: tests
    // that make many slaves would leave too few descriptors for those that run under a tight limit.
    ~ScriptedSlave()
    {
        handle.reset();
        if (pipes.slave && pipes.slave->fd_from() != -1)
            ::close(pipes.slave->fd_from());
    }

    // Takes the job from the scheduler's queue and starts it here.
    Nuv::TransferJob* run(Nuv::TransferJob* job)
    {
        Nuv::Scheduler::self()->releaseJob(job, false);
        job->start(handle.get());
        return job;
    }

    void say(Nuv::SlaveMessage message, const QByteArray& payload = {})
    {
        pipes.slave->send(static_cast<int>(message), payload);
    }

    // Hands a message over at once, without a turn of the event loop.
    void deliver(Nuv::SlaveMessage message, const QByteArray& payload = {}) { handle->dispatch(message, payload); }

    std::deque<Nuv::Task> received() { return pipes.slave->readRemaining(); }

    Pipes pipes;
    std::unique_ptr<Nuv::Slave> handle = std::make_unique<Nuv::Slave>(std::move(pipes.gui), 0, "scripted");
};

} // namespace Test
