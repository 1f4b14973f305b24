/*
 * Checks slots whose content is in force only while the registration returned by install lives.
 * Installs stack up: the newest one answers, and removing any of them leaves the rest in order.
 * Registrations can be moved, reset early or gathered in a set that releases them together. The
 * last two tests use a slot guarded by a mutex, first with a concurrent reader and then with a
 * value that reads the slot while being destroyed.
 */
#include "platform/base/Hook.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
        // Dropping the outer one first must not disturb the inner one, so registrations need not
        // end in reverse order of installation.
        EXPECT_EQ(hook(""), *c.afterFirstDrop);
        (c.dropNewestFirst ? outer : inner).reset();
        EXPECT_FALSE(hook);
    }
}

TEST(HookTest, MovedRegistrationKeepsTheFunctionAndEmptyFunctionsInstallNothing)
{
    base::Hook<int()> hook;
    // A null function gives an inactive registration, so the hook never tests true with nothing to
    // call.
    EXPECT_FALSE(hook.install(nullptr).isActive());
    EXPECT_FALSE(hook);

    base::Hook<int()>::Registration kept;
    {
        auto registration = hook.install([] { return 7; });
        // The move takes over the installation, so the end of this scope destroys an inactive
        // registration and uninstalls nothing.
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
        // Removes the function while its own call is still on the stack; that call must still
        // finish and return 3, and only afterwards is the hook seen empty.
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
        // The registrations move along with the set, so the outer set now holds both hooks.
        set.add(std::move(inner));
        EXPECT_TRUE(numbers);
        EXPECT_TRUE(greeter);
    }
    EXPECT_FALSE(numbers);
    EXPECT_FALSE(greeter);
}

TEST(HookTest, ALockedSlotIsReadFromOtherThreadsWhileInstallsComeAndGo)
{
    base::Installed<int, std::mutex> slot;
    std::atomic<bool> stop { false };
    std::atomic<int> unexpected { 0 };
    std::thread reader([&] {
        while (!stop) {
            int value = slot.value();
            // 0 is what an empty slot gives, before the first install or after the last reset; 1
            // and 2 are the installed values.
            if (value != 0 && value != 1 && value != 2)
                ++unexpected;
        }
    });
    auto outer = slot.install(1);
    for (int round = 0; round < 2000; ++round) {
        auto inner = slot.install(2);
        EXPECT_EQ(slot.value(), 2);
    }
    EXPECT_EQ(slot.value(), 1);
    // Reset before stop is set, so the reader may also catch the slot becoming empty.
    outer.reset();
    stop = true;
    reader.join();
    EXPECT_EQ(unexpected, 0);
    EXPECT_FALSE(slot.isInstalled());
}

TEST(HookTest, AnUninstalledValueGoesOnceTheSlotIsUnlocked)
{
    // What the value owns reads the slot as it goes; under the slot's lock that read would never return.
    base::Installed<std::shared_ptr<int>, std::mutex> slot;
    struct ReadsOnRelease {
        base::Installed<std::shared_ptr<int>, std::mutex>* slot;
        std::optional<int>* seen;
        void operator()(int* value) const
        {
            // Runs while the removed value is being released, so it needs the slot's lock to be
            // free by then.
            auto current = slot->value();
            *seen = current ? *current : -1;
            delete value;
        }
    };
    std::optional<int> seenAtRelease;
    auto kept = slot.install(std::make_shared<int>(1));
    auto released = slot.install(std::shared_ptr<int>(new int(2), ReadsOnRelease { &slot, &seenAtRelease }));
    // Drops the last reference to 2, which runs the deleter at once. By then the slot holds 1
    // again, so 1 is recorded; -1 would mean an empty slot.
    released.reset();
    EXPECT_EQ(seenAtRelease, 1) << "the earlier value is in force again when the removed one goes";
}

} // namespace
