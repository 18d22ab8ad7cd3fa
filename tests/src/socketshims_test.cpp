/*
 * Checks that the shims refuse a Unix-domain pair, connect an internet-domain one, and carry a
 * message between several buffers.
 */
#include "src/beospluggins.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <unistd.h>

TEST(SocketShims, ScatterAndGatherOverALoopbackPair)
{
    int pair[2];
    EXPECT_EQ(SocketShims::inet_socketpair(AF_UNIX, SOCK_STREAM, 0, pair), -1);
    ASSERT_EQ(SocketShims::inet_socketpair(AF_INET, SOCK_STREAM, 0, pair), 0);

    char first[] = "ab", second[] = "cde", head[5] = {}, tail[5] = {};
    // Five bytes sent as 2 and 3 arrive as 4 and 1; the zeroed fifth bytes end both strings.
    iovec out[] = { { first, 2 }, { second, 3 } }, in[] = { { head, 4 }, { tail, 4 } };
    msghdr message {};
    message.msg_iovlen = 2;
    message.msg_iov = out;
    EXPECT_EQ(SocketShims::sendmsg(pair[1], &message, 0), 5);
    message.msg_iov = in;
    EXPECT_EQ(SocketShims::recvmsg(pair[0], &message, 0), 5);
    EXPECT_STREQ(head, "abcd");
    EXPECT_STREQ(tail, "e");
    close(pair[0]);
    close(pair[1]);
}
