// A pair of pipes with a Nuv::Connection at either end.
#pragma once

#include "dropin/connection.h"

#include <array>
#include <csignal>
#include <memory>

#include <sys/ioctl.h>
#include <unistd.h>

namespace Test {

// The input descriptors stay open until the test program ends, unless the code under test closes them.
struct Pipes {
    Pipes()
    {
        std::signal(SIGPIPE, SIG_IGN);
        std::array<int, 2> down;
        std::array<int, 2> up;
        if (pipe(down.data()) != 0 || pipe(up.data()) != 0)
            qFatal("cannot make pipes");
        gui->init(up[0], down[1]);
        slave->init(down[0], up[1]);
    }

    int bytesWaitingForSlave() const
    {
        int count = 0;
        ioctl(slave->fd_from(), FIONREAD, &count);
        return count;
    }

    std::unique_ptr<Nuv::Connection> gui = std::make_unique<Nuv::Connection>();
    std::unique_ptr<Nuv::Connection> slave = std::make_unique<Nuv::Connection>();
};

} // namespace Test
