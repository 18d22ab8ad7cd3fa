#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/objectpool.h"
#include "mirel/dom-core/weakptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

using namespace DOM;

namespace {

struct Counted : DomShared, Trackable {
    bool deleteMe() override { return !owned && DomShared::deleteMe(); }
    bool owned = false;
    Ref<Counted> next;
};

TEST(DomShared, DiesWithItsLastHolderUnlessItHasAnOwner)
{
    Ref<Counted> holder = makeRef<Counted>();
    const WeakPtr<Counted> watch = holder.get();
    holder->owned = true;
    holder = nullptr;
    ASSERT_TRUE(watch);

    watch->owned = false;
    watch->deref(); // Also at the count 0.
    EXPECT_FALSE(watch);
}

TEST(DomShared, AHolderCanTakeAnObjectThatOnlyItsOldObjectKeepsAlive)
{
    Ref<Counted> holder = makeRef<Counted>();
    holder->next = makeRef<Counted>();
    holder = holder->next;
    EXPECT_TRUE(holder->hasOneRef());
}

TEST(ObjectPool, HandsOutAlignedBlocksApartAndAFreedOneOnlyForItsSize)
{
    if (!ObjectPool::enabled)
        GTEST_SKIP() << "under a sanitizer the system gives every object its memory";
    struct Block {
        unsigned char* bytes;
        size_t size;
    };
    std::vector<Block> blocks;
    for (size_t size = 1; size <= ObjectPool::largestPooled + 40; size += 13) {
        for (int copy = 0; copy < 3; ++copy) {
            auto* bytes = static_cast<unsigned char*>(ObjectPool::allocate(size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
            std::memset(bytes, int(blocks.size() % 251), size);
            blocks.push_back({ bytes, size });
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (size_t at = 0; at < blocks[i].size; ++at)
            ASSERT_EQ(blocks[i].bytes[at], i % 251) << "block " << i << " of " << blocks[i].size << " bytes";
    }

    // Freed in the order made, each comes back for a block of its own size class, the last freed first.
    const auto sizeClass = [](size_t size) { return (size - 1) / alignof(std::max_align_t); };
    for (const Block& block : blocks)
        ObjectPool::release(block.bytes, block.size);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (block->size > ObjectPool::largestPooled)
            continue;
        const size_t wanted = block->size - (block->size - 1) % alignof(std::max_align_t); // same class, smaller
        ASSERT_EQ(sizeClass(wanted), sizeClass(block->size));
        EXPECT_EQ(ObjectPool::allocate(wanted), block->bytes) << block->size;
    }
    for (const Block& block : blocks) {
        if (block.size <= ObjectPool::largestPooled)
            ObjectPool::release(block.bytes, block.size);
    }
}

TEST(ObjectPool, GivesTheMemoryOfADeletedObjectToTheNextOfItsSize)
{
    if (!ObjectPool::enabled)
        GTEST_SKIP() << "under a sanitizer the system gives every object its memory";
    std::set<const void*> freed;
    for (int i = 0; i < 100; ++i) {
        auto* counted = new Counted;
        freed.insert(counted);
        delete counted;
    }
    EXPECT_EQ(freed.size(), 1u);
}

} // namespace
