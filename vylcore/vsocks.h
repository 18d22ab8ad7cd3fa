// The system's socket calls, passed on as they are.
#pragma once

#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

class VSocks {
public:
    static VSocks* self()
    {
        static VSocks socks;
        return &socks;
    }

    static constexpr auto accept = ::accept;
    static constexpr auto bind = ::bind;
    static constexpr auto connect = ::connect;
    static constexpr auto getpeername = ::getpeername;
    static constexpr auto getsockname = ::getsockname;
    static constexpr auto listen = ::listen;
    static constexpr auto read = ::read;
    static constexpr auto select = ::select;
    static constexpr auto write = ::write;
};
