#include "src/quitsignals.h"

#include <QObject>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A background service is forked from the browser without a new program and closes every descriptor it was given.
// A termination signal must end it as before, not be taken for the browser's and lost, nor write into its files.
TEST(QuitSignals, EndAChildForkedWithoutANewProgramAsBefore)
{
    constexpr std::array numbers = { SIGTERM, SIGINT, SIGHUP };
    std::array<struct sigaction, numbers.size()> before {};
    for (size_t index = 0; index < numbers.size(); ++index)
        sigaction(numbers[index], nullptr, &before[index]);
    QObject owner;
    quitOnTerminationSignals(&owner);

    for (const int number : numbers) {
        SCOPED_TRACE(number);
        const pid_t child = fork();
        if (child == 0) {
            closefrom(STDERR_FILENO + 1);
            raise(number);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, number);
    }

    for (size_t index = 0; index < numbers.size(); ++index)
        sigaction(numbers[index], &before[index], nullptr);
}

} // namespace
