#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/weakptr.h"

#include <gtest/gtest.h>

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

} // namespace
