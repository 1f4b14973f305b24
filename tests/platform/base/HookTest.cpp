#include "platform/base/Hook.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using Greeter = base::Hook<std::string(const std::string&)>;

TEST(HookTest, InstalledOnlyWhileItsRegistrationLives)
{
    Greeter hook;
    EXPECT_FALSE(hook);
    {
        auto registration = hook.install([](const std::string& name) { return "hello " + name; });
        ASSERT_TRUE(hook);
        EXPECT_EQ(hook("ada"), "hello ada");
    }
    EXPECT_FALSE(hook);
}

TEST(HookTest, NewestInstallIsInForceAndEarlierOnesComeBackInAnyOrder)
{
    struct Case {
        const char* name;
        bool dropNewestFirst;
        std::optional<std::string> afterFirstDrop;
    };
    const Case cases[] = {
        { "newest dropped first: the earlier one answers again", true, "outer" },
        { "earlier dropped first: the newest still answers", false, "inner" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Greeter hook;
        std::optional<Greeter::Registration> outer = hook.install([](const std::string&) { return "outer"; });
        std::optional<Greeter::Registration> inner = hook.install([](const std::string&) { return "inner"; });
        EXPECT_EQ(hook(""), "inner");
        (c.dropNewestFirst ? inner : outer).reset();
        EXPECT_EQ(hook(""), *c.afterFirstDrop);
        (c.dropNewestFirst ? outer : inner).reset();
        EXPECT_FALSE(hook);
    }
}

TEST(HookTest, MovedRegistrationKeepsTheFunctionAndEmptyFunctionsInstallNothing)
{
    base::Hook<int()> hook;
    EXPECT_FALSE(hook.install(nullptr).isActive());
    EXPECT_FALSE(hook);

    base::Hook<int()>::Registration kept;
    {
        auto registration = hook.install([] { return 7; });
        kept = std::move(registration);
        EXPECT_FALSE(registration.isActive());
    }
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook(), 7);
    kept.reset();
    EXPECT_FALSE(hook);
}

TEST(HookTest, FunctionMayUninstallItselfWhileRunning)
{
    base::Hook<int()> hook;
    std::optional<base::Hook<int()>::Registration> registration;
    registration = hook.install([&] {
        registration.reset();
        return 3;
    });
    EXPECT_EQ(hook(), 3);
    EXPECT_FALSE(hook);
}

TEST(HookTest, RegistrationSetUninstallsEverythingItHoldsWhenItGoes)
{
    base::Hook<int()> numbers;
    Greeter greeter;
    {
        base::HookRegistrations set;
        set.add(numbers.install([] { return 1; }));
        base::HookRegistrations inner;
        inner.add(greeter.install([](const std::string&) { return "hi"; }));
        set.add(std::move(inner));
        EXPECT_TRUE(numbers);
        EXPECT_TRUE(greeter);
    }
    EXPECT_FALSE(numbers);
    EXPECT_FALSE(greeter);
}

} // namespace
