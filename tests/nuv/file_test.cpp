#include "nuv/file.h"
#include "tests/dropin/pipes.h"
#include "tests/support/environment.h"
#include "vylcore/datastream.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>

using namespace Test;

TEST(FileHandler, AnUnreadableDirectoryIsAnError)
{
    const QByteArray path = QByteArray("/tmp/wand-unreadable-") + QByteArray::number(getpid());
    ASSERT_EQ(mkdir(path.constData(), 0), 0);
    Pipes pipes;
    Nuv::File handler;
    handler.setConnection(std::move(pipes.slave));

    // Root may read anything; for other users these two calls do nothing.
    constexpr uid_t nobody = 65534;
    setfsuid(nobody);
    handler.get(VURL(path.constData()));
    setfsuid(geteuid());
    rmdir(path.constData());

    const auto frames = pipes.gui->readRemaining();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, pack(Nuv::ErrCannotEnterDirectory, QString(path)));
}
