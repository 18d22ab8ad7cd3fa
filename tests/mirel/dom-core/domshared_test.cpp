#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/objectpool.h"
#include "mirel/dom-core/weakptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <thread>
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

    // What is freed comes back, each for a block of its own size class.
    const auto sizeClass = [](size_t size) { return (size - 1) / alignof(std::max_align_t); };
    std::map<size_t, std::set<unsigned char*>> freed;
    for (const Block& block : blocks) {
        ObjectPool::release(block.bytes, block.size);
        if (block.size <= ObjectPool::largestPooled)
            freed[sizeClass(block.size)].insert(block.bytes);
    }
    for (auto& [sizeClassOf, addresses] : freed) {
        const size_t size = sizeClassOf * alignof(std::max_align_t) + 1; // the smallest of the class
        for (size_t i = addresses.size(); i > 0; --i) {
            auto* bytes = static_cast<unsigned char*>(ObjectPool::allocate(size));
            EXPECT_EQ(addresses.erase(bytes), 1u) << size;
        }
    }
    for (const Block& block : blocks) {
        if (block.size <= ObjectPool::largestPooled)
            ObjectPool::release(block.bytes, block.size);
    }
}

// Leaving a page frees all its objects; the next page's then lie in the order that they are made, in the memory that
// the old page had, and not where the old page's freed objects happen to be. A thread of its own has a pool of its own,
// which the objects that earlier tests keep, such as those of the engine's caches, leave no gaps in.
TEST(ObjectPool, BuildsAfterATeardownInTheMemoryThatItLeftInOrder)
{
    std::thread([] {
        constexpr size_t size = 48;
        constexpr int count = 20000; // some fifteen blocks of memory
        const auto build = [] {
            std::vector<char*> objects;
            for (int i = 0; i < count; ++i)
                objects.push_back(static_cast<char*>(ObjectPool::allocate(size)));
            return objects;
        };
        const std::vector<char*> first = build();
        for (char* object : first)
            ObjectPool::release(object, size);
        const std::vector<char*> second = build();

        const std::set<char*> old(first.begin(), first.end());
        int reused = 0;
        int followingTheLast = 0;
        for (int i = 0; i < count; ++i) {
            reused += old.contains(second[i]);
            followingTheLast += i > 0 && second[i] == second[i - 1] + size;
        }
        // All but what the last block held, and breaks only between blocks.
        EXPECT_GT(reused, count * 19 / 20);
        EXPECT_GT(followingTheLast, count * 99 / 100);
        for (char* object : second)
            ObjectPool::release(object, size);
    }).join();
}

// Pooled, a deleted object's memory goes to the next of its size. Under a sanitizer it stays with the system, which
// holds it back from the next objects so that a use after the delete is caught.
TEST(ObjectPool, GivesTheMemoryOfADeletedObjectToTheNextOfItsSizeUnlessASanitizerWatches)
{
    std::set<const void*> addresses;
    for (int i = 0; i < 100; ++i) {
        auto* counted = new Counted;
        addresses.insert(counted);
        delete counted;
    }
    EXPECT_EQ(addresses.size(), ObjectPool::enabled ? 1u : 100u);
}

} // namespace
