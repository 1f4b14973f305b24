// The lock that keeps a later start from running beside an instance that is still ending.
#include "platform/host/InstanceLock.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// The process's static destructors close the stores' databases (their last checkpoint): a later start that took the
// lock before they ran would open the databases while they are still held.
TEST(InstanceLockTest, AKeptLockIsHeldUntilTheProcessHasEnded)
{
    testing_support::TempHome home;
    auto path = InstanceLock::defaultPath();
    int atEnd[2];
    int goOn[2];
    ASSERT_EQ(::pipe(atEnd), 0);
    ASSERT_EQ(::pipe(goOn), 0);
    pid_t ending = ::fork();
    ASSERT_GE(ending, 0);
    if (ending == 0) {
        static int tellAtEnd = atEnd[1];
        static int waitAtEnd = goOn[0];
        auto lock = InstanceLock::acquire(path, 0);
        if (!lock.hasValue() || !lock.value())
            ::_exit(2);
        InstanceLock::keepUntilProcessEnds(std::move(lock.value()));
        // Runs as the process ends, as the static destructors do.
        std::atexit([] {
            char byte = 'e';
            (void)!::write(tellAtEnd, &byte, 1);
            (void)!::read(waitAtEnd, &byte, 1);
            // The test's own process image holds more than a program would: its other destructors are not run.
            ::_exit(0);
        });
        std::exit(0);
    }
    ::close(atEnd[1]);
    ::close(goOn[0]);
    char byte = 0;
    pollfd waitFor { atEnd[0], POLLIN, 0 };
    bool atItsEnd = ::poll(&waitFor, 1, 30'000) == 1 && ::read(atEnd[0], &byte, 1) == 1;
    auto whileEnding = InstanceLock::acquire(path, 0);
    (void)!::write(goOn[1], &byte, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(ending, &status, 0), ending);
    ::close(atEnd[0]);
    ::close(goOn[1]);
    ASSERT_TRUE(atItsEnd) << "the process never reached its end, status " << status;
    EXPECT_FALSE(whileEnding.hasValue()) << "let go before the process ended";
    auto after = InstanceLock::acquire(path, 0);
    ASSERT_TRUE(after.hasValue()) << after.error().toString();
    EXPECT_TRUE(after.value());
}

// The holder of a lock is named, and a stopped one is told apart: a start must not wait for a process that cannot end.
TEST(InstanceLockTest, TheHolderIsNamedAndAStoppedOneToldApart)
{
    testing_support::TempHome home;
    auto path = InstanceLock::defaultPath();
    EXPECT_FALSE(InstanceLock::holderOf(path)) << "no file";
    auto held = InstanceLock::acquire(path, 0);
    ASSERT_TRUE(held.hasValue());
    auto self = InstanceLock::holderOf(path);
    ASSERT_TRUE(self);
    EXPECT_EQ(self->pid, ::getpid());
    EXPECT_FALSE(self->stopped);
    held.value().reset();
    EXPECT_FALSE(InstanceLock::holderOf(path)) << "let go";

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto lock = InstanceLock::acquire(path, 0);
        char byte = lock.hasValue() && lock.value() ? '1' : '0';
        (void)!::write(ready[1], &byte, 1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    pollfd waitFor { ready[0], POLLIN, 0 };
    bool locked = ::poll(&waitFor, 1, 30'000) == 1 && ::read(ready[0], &byte, 1) == 1 && byte == '1';
    ::close(ready[0]);
    int status = 0;
    bool stopped = ::waitpid(holder, &status, WUNTRACED) == holder && WIFSTOPPED(status);
    auto named = InstanceLock::holderOf(path);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(locked && stopped);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->pid, holder);
    EXPECT_TRUE(named->stopped);
    EXPECT_EQ(named->name, self->name) << "a fork keeps its command's name";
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
