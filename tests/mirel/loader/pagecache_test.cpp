/*
 * Exercises the page cache through its public calls: an entry is created, filled and ended, then
 * read back in blocks by fetches or whole into a stream. The tests share the one instance that
 * self() returns, so entries left by one are still counted in the next when they run in one
 * process. Blocks are delivered from the event loop, which a test has to turn until the empty
 * block that ends a delivery.
 */
#include "mirel/mirel_pagecache.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"
#include "vylcore/datastream.h"
#include "vylcore/vstandarddirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

struct PageCache : testing::Test {
    MirelPageCache::Id store(const QByteArray& bytes)
    {
        const auto id = cache.createCacheEntry();
        cache.addData(id, bytes);
        // Data alone does not make an entry valid; endData() has to come first.
        EXPECT_FALSE(cache.isValid(id));
        cache.endData(id);
        return id;
    }

    MirelPageCache& cache = *MirelPageCache::self();
    QObject first, second;
};

TEST_F(PageCache, DeliveriesOfOneEntryTakeTurnsAndCanBeCancelledFromInside)
{
    const QByteArray page = QByteArray("0123456789").repeated(2000);
    const auto id = store(page);
    QList<qsizetype> sizes;
    QByteArray received;
    cache.fetchData(id, &first, [&](const QByteArray& block) {
        sizes << block.size();
        received += block;
    });
    cache.fetchData(id, &second, [&](const QByteArray&) {
        sizes << -1;
        cache.cancelFetch(&second);
    });
    ASSERT_TRUE(waitUntil([&] { return sizes.endsWith(0); }));
    // The 20000 bytes come as 8192 + 8192 + 3616, then the empty block. The -1 stands once, since
    // the second receiver cancels itself on its first turn.
    EXPECT_EQ(sizes, (QList<qsizetype> { 8192, -1, 8192, 3616, 0 }));
    EXPECT_EQ(received, page);

    QByteArray saved;
    VDataStream stream(&saved);
    cache.saveData(id, &stream);
    EXPECT_EQ(saved, page);
    EXPECT_TRUE(QDir(locateLocal("data", u"mirel/"_s)).isEmpty());
}

TEST_F(PageCache, BlocksFollowOneAnotherWithoutWaitingYetLetWaitingEventsThrough)
{
    const QByteArray page(10 * 8192, 'x');
    const auto id = store(page);
    QList<qsizetype> sizes;
    cache.fetchData(id, &first, [&](const QByteArray& block) {
        if (sizes.isEmpty()) {
            // A block that takes long to parse: what the user did meanwhile comes before the next block.
            QMetaObject::invokeMethod(
                &second, [&] { sizes << -1; }, Qt::QueuedConnection);
            QThread::msleep(60);
        }
        sizes << block.size();
    });
    // Turns of the event loop that never wait: a pump that sleeps between its steps would not be done by then.
    for (int turn = 0; turn < 100 && !sizes.endsWith(0); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(sizes.endsWith(0)) << sizes.size();
    EXPECT_EQ(sizes.mid(0, 2), (QList<qsizetype> { 8192, -1 }));
    // Ten full blocks, the queued -1 and the empty block.
    EXPECT_EQ(sizes.size(), 12);
}

TEST_F(PageCache, TheLeastRecentlyUsedEntryIsPushedOut)
{
    const auto fetched = store("a"), unused = store("b");
    cache.fetchData(fetched, &first, [](const QByteArray&) {});
    // Starts at 2 for the entries already stored, so the total ends at maxEntries + 1, just one
    // too many. The fetch made the older entry the more recently used.
    for (size_t count = 2; count <= MirelPageCache::maxEntries; ++count)
        store("c");
    EXPECT_TRUE(cache.isValid(fetched));
    EXPECT_FALSE(cache.isValid(unused));
}

TEST_F(PageCache, AnEntryThatCouldNotBeWrittenIsNeverValid)
{
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    // Only the soft limit drops, because an unprivileged process could not raise the hard one
    // again.
    const rlimit small { 10, before.rlim_max };
    // By default this signal would end the process; ignored, it lets the write past 10 bytes fail
    // with an error.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const auto id = store(QByteArray(100, 'x'));
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(cache.isValid(id));
}

} // namespace
