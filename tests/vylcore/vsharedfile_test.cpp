#include "tests/support/environment.h"
#include "vylcore/vsharedfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

using ::Test::homePath;
using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds noWait(0);

bool heldByAnotherThread(const QString& path)
{
    bool held = false;
    std::thread([&] { held = VFolderLock(path, noWait).isHeld(); }).join();
    return held;
}

// A save that holds the lock may write a file of the same folder through a store that takes it again.
TEST(FolderLock, IsHeldAgainByItsThreadAndEndsWithTheOutermost)
{
    const QString file = homePath(u"a"_s);
    std::optional<VFolderLock> outer(std::in_place, file, noWait);
    ASSERT_TRUE(outer->isHeld());
    {
        const VFolderLock inner(homePath(u"b"_s), noWait);
        EXPECT_TRUE(inner.isHeld());
        EXPECT_FALSE(heldByAnotherThread(file));
    }
    EXPECT_FALSE(heldByAnotherThread(file));
    EXPECT_TRUE(VFolderLock(file, noWait).isHeld());
    outer.reset();
    EXPECT_TRUE(heldByAnotherThread(file));

    const VFolderLock missing(homePath(u"missing/a"_s), noWait);
    EXPECT_FALSE(missing.isHeld());
    EXPECT_FALSE(VFolderLock(homePath(u"missing/b"_s), noWait).isHeld());
}

QString lockedAtExit;

void lockAtExit()
{
    const VFolderLock lock(lockedAtExit, noWait);
    std::fputs(lock.isHeld() ? "held at exit\n" : "not held at exit\n", stderr);
    std::fflush(stderr);
}

// As the cookies are saved when the program is ended by exit().
TEST(FolderLock, IsTakenByAnExitHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // Other tests leave threads that a fork would not take along.
    lockedAtExit = homePath(u"a"_s);
    EXPECT_EXIT(
        {
            { // Leaves the thread's own record of the locks it held used.
                const VFolderLock outer(homePath(u"a"_s), noWait);
                const VFolderLock inner(homePath(u"b"_s), noWait);
            }
            std::atexit(lockAtExit);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^held at exit\n$");
}

} // namespace
