/*
 * Checks that weakSelf gives a weak reference of the derived type although the sharing base is
 * Owner, and that it is empty while the constructor runs, before any shared owner exists.
 */
#include "platform/base/Ref.h"

#include <gtest/gtest.h>

namespace {

struct Owner : std::enable_shared_from_this<Owner> {
    virtual ~Owner() = default;
};

struct Screen : Owner {
    Screen() { fromConstructor = base::weakSelf(this); }
    WeakRef<Screen> fromConstructor;
    int value = 7;
};

TEST(WeakSelfTest, TypedAsTheClassEmptyBeforeSharingAndGoneWithTheObject)
{
    auto screen = base::makeRef<Screen>();
    EXPECT_TRUE(screen->fromConstructor.expired());

    WeakRef<Screen> weak = base::weakSelf(screen.get());
    auto locked = weak.lock();
    ASSERT_EQ(locked, screen);
    EXPECT_EQ(locked->value, 7);

    // Both strong references must go before the weak one expires.
    locked.reset();
    screen.reset();
    EXPECT_TRUE(weak.expired());
}

} // namespace
