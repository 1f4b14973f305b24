// The lock that keeps a later start from running beside an instance that is still ending.
#include "platform/host/InstanceLock.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

extern char** environ;

namespace {

using host::InstanceLock;

TEST(InstanceLockTest, ALaterStartWaitsForTheHolderToGoAndThenHoldsIt)
{
    testing_support::TempHome home;
    auto path = InstanceLock::defaultPath("vantor");
    EXPECT_EQ(path.parent_path(), home.path());
    auto first = InstanceLock::acquire(path, 0);
    ASSERT_TRUE(first.hasValue()) << first.error().toString();
    ASSERT_TRUE(first.value());

    auto refused = InstanceLock::acquire(path, 0);
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().code, base::ErrorCode::Timeout);
    EXPECT_TRUE(InstanceLock::acquire(InstanceLock::defaultPath("vantor-messages"), 0).hasValue())
        << "each program has its own";

    std::atomic<bool> done { false };
    std::atomic<int> tries { 0 };
    base::Expected<std::unique_ptr<InstanceLock>> second = std::unique_ptr<InstanceLock>();
    std::thread waiting([&] {
        second = InstanceLock::acquire(path, 60, [&] {
            ++tries;
            return false;
        });
        done = true;
    });
    // Once it has been refused twice, the later start is known to wait rather than to have gone on.
    EXPECT_TRUE(testing_support::waitUntil([&] { return tries >= 2 || done; }, "the later start's tries"));
    EXPECT_FALSE(done) << "the first still holds it";
    first.value().reset();
    waiting.join();
    ASSERT_TRUE(second.hasValue()) << second.error().toString();
    EXPECT_TRUE(second.value());
}

TEST(InstanceLockTest, AWaitEndsWithoutTheLockOnceTheStartWasHandedOff)
{
    testing_support::TempHome home;
    auto path = InstanceLock::defaultPath();
    auto held = InstanceLock::acquire(path, 0);
    ASSERT_TRUE(held.hasValue());
    int asked = 0;
    auto handedOff = InstanceLock::acquire(path, 60, [&] { return ++asked == 2; });
    ASSERT_TRUE(handedOff.hasValue()) << handedOff.error().toString();
    EXPECT_FALSE(handedOff.value());
    EXPECT_EQ(asked, 2);
}

// A program the app started (a link opener, the app itself from the sticker browser) may outlive it; it must not
// keep the lock, or every later start would wait for it.
TEST(InstanceLockTest, NoStartedProgramKeepsTheLock)
{
    testing_support::TempHome home;
    auto path = InstanceLock::defaultPath();
    auto held = InstanceLock::acquire(path, 0);
    ASSERT_TRUE(held.hasValue());
    pid_t child = -1;
    const char* argv[] = { "sleep", "600", nullptr };
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    held.value().reset();
    auto next = InstanceLock::acquire(path, 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(next.hasValue()) << next.error().toString();
    EXPECT_TRUE(next.value());
}

TEST(InstanceLockTest, OnlyAPlainFileIsUsed)
{
    testing_support::TempHome home;
    auto path = InstanceLock::defaultPath();
    auto elsewhere = home.path() / "elsewhere";
    std::ofstream(elsewhere) << "keep";
    std::filesystem::create_symlink(elsewhere, path);
    EXPECT_FALSE(InstanceLock::acquire(path, 0).hasValue()) << "a link is not followed";
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(InstanceLock::acquire(path, 0).hasValue());
    std::ifstream kept(elsewhere);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
}

} // namespace
