/*
 * Captures stderr around each output call and compares the whole text, so a missing prefix or a
 * stray newline fails.
 */
#include "dropin/vdebug.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(Debug, WritesOnlyFinishedLines)
{
    // Text after the last newline is expected to vanish, as is text closed by endl. The "%5000d"
    // case formats 4999 blanks and a 1, and expects 4094 blanks and the newline: a long message is
    // cut, yet still ends its line.
    const struct {
        void (*write)();
        std::string expected;
    } cases[] = {
        { [] { vdDebug() << "dropped " << 1 << endl; }, "" },
        { [] { vdDebug() << "one\n"
                         << QString("two\n") << "dropped"; }, "debug: one\ndebug: two\n" },
        { [] { vdWarning(7) << "n=" << -3L << ' ' << true << "\n"; }, "debug: WARNING: n=-3 true\n" },
        { [] { vdFatal().form("%03d\n", 7); }, "debug: FATAL: 007\n" },
        { [] { vdError(false, 0) << "hidden\n"; }, "" },
        { [] { vDebugWarning(7, "%s", "line"); }, "debug: line\n" },
        { [] { vDebugError(false, 7, "hidden"); }, "" },
        { [] { vDebugInfo("%5000d", 1); }, "debug: " + std::string(4094, ' ') + "\n" },
        { [] { errno = ENOENT, vDebugPError("open %d", 1); }, "debug: open 1: No such file or directory\n" },
    };
    for (const auto& [write, expected] : cases) {
        testing::internal::CaptureStderr();
        write();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
}

} // namespace
