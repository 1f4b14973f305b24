// The whole program in a window of a test X server: a second start hands what it was given to the running one
// and ends, and the running one acts on it (its home searches the word, as the analytics log shows).
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/base/Json.h"
#include "platform/host/InstanceLock.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServerTestSupport.h"

extern char** environ;

namespace {

using host::testing::TestXServer;

// The words the running app's home searched for, in the order of its analytics log.
std::vector<std::string> searchedWords(const std::filesystem::path& home)
{
    std::vector<std::string> words;
    std::ifstream log(home / "Library" / "Logs" / "analytics.jsonl");
    for (std::string line; std::getline(log, line);) {
        auto event = base::parseJson(line);
        if (event && (*event)["event"] == "content_search_query")
            words.push_back((*event)["parameters"]["content_name"].get<std::string>());
    }
    return words;
}

// Waits until the condition holds, looking again whenever something changes in the home or its log folder (the
// running app writes there), for at most the limit of real time.
bool waitUntil(const std::filesystem::path& home, const std::function<bool()>& done, int limitSeconds = 30)
{
    int watcher = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watcher < 0)
        return done();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    bool held = false;
    while (!(held = done()) && std::chrono::steady_clock::now() < end) {
        for (const auto& folder : { home, home / "Library" / "Logs" })
            ::inotify_add_watch(watcher, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE);
        // A change made before the watch was in place is caught by the next look.
        pollfd entry { watcher, POLLIN, 0 };
        if (::poll(&entry, 1, 250) > 0) {
            char buffer[4096];
            while (::read(watcher, buffer, sizeof buffer) > 0) { }
        }
    }
    ::close(watcher);
    return held;
}

TEST(SecondStartProgramTest, ASecondStartHandsItsLinkOrPushToTheRunningApp)
{
    if (!TestXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    TestXServer server { { 1024, 900 } };
    ASSERT_TRUE(server.running());
    testing_support::TempHome home;
    auto program = testing_support::programBesideTests("vantor");

    std::string path = program.string();
    char* arguments[] = { path.data(), nullptr };
    pid_t first = 0;
    // What the running app logs is read back from a file in the home, which waitUntil watches.
    auto firstLog = home.path() / "first.log";
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, firstLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    ASSERT_EQ(::posix_spawn(&first, path.c_str(), &output, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&output);
    bool listening = waitUntil(home.path(), [&] { return std::filesystem::is_socket(home.path() / "vantor.sock"); });
    EXPECT_TRUE(listening) << "the first start never listened";

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string word;
    };
    const Case cases[] = {
        { "a search link", { "vantorphotoeditor://search?q=dogs" }, "dogs" },
        { "a push message alone", { "--push-payload", R"({"searchTag": "cats"})" }, "cats" },
    };
    size_t searched = 0;
    for (const auto& c : cases) {
        if (!listening)
            break;
        SCOPED_TRACE(c.name);
        auto second = testing_support::runProgram(program, c.arguments, home.path());
        EXPECT_EQ(second.exitCode, 0) << second.standardError;
        ++searched;
        EXPECT_TRUE(waitUntil(home.path(), [&] { return searchedWords(home.path()).size() >= searched; }));
        auto words = searchedWords(home.path());
        EXPECT_EQ(words.size() >= searched ? words[searched - 1] : std::string(), c.word);
    }

    // A push with an alert is shown and logged by the running app; one too large for a message says so.
    if (listening) {
        auto pushed = testing_support::runProgram(program,
            { "--push-payload", R"({"aps": {"alert": {"title": "Hello", "body": "New stickers"}}})" }, home.path());
        EXPECT_EQ(pushed.exitCode, 0) << pushed.standardError;
        auto logged = [&] {
            std::ifstream log(firstLog);
            std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            return text.find("a push arrived: Hello") != std::string::npos;
        };
        EXPECT_TRUE(waitUntil(home.path(), logged)) << "the running app said nothing of the push";

        std::string large = R"({"searchTag": "whales", "padding": ")" + std::string(70 * 1024, 'x') + "\"}";
        auto tooLarge = testing_support::runProgram(program, { "--push-payload", large }, home.path());
        EXPECT_EQ(tooLarge.exitCode, 2);
        EXPECT_NE(tooLarge.standardError.find("vantor: the push payload is too large for the running vantor"),
            std::string::npos)
            << tooLarge.standardError;
    }
    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);
}

// A start that finds the data folder held by a process that cannot be an instance ending (one that is stopped, or
// another program) says at once who holds it and what to do, on standard error and in a message box, rather than
// wait a minute in silence.
TEST(SecondStartProgramTest, AHolderThatDoesNotAnswerIsNamedAtOnce)
{
    if (!TestXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    TestXServer server { { 1024, 900 } };
    ASSERT_TRUE(server.running());
    auto program = testing_support::programBesideTests("vantor");
    struct Case {
        const char* name;
        bool stop;
        std::string advice;
    };
    const Case cases[] = {
        { "a stopped process", true, "and does not answer: it is stopped. Let it go on (kill -CONT " },
        { "another program", false, "and does not answer. End it (kill " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            auto lock = host::InstanceLock::acquire(host::InstanceLock::defaultPath("vantor"), 0);
            char byte = lock.hasValue() && lock.value() ? '1' : '0';
            (void)!::write(ready[1], &byte, 1);
            if (c.stop)
                ::raise(SIGSTOP);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        pollfd waitFor { ready[0], POLLIN, 0 };
        bool held = ::poll(&waitFor, 1, 30'000) == 1 && ::read(ready[0], &byte, 1) == 1 && byte == '1';
        ::close(ready[0]);
        if (c.stop) {
            int status = 0;
            held = held && ::waitpid(holder, &status, WUNTRACED) == holder && WIFSTOPPED(status);
        }
        EXPECT_TRUE(held) << "the holder did not take the lock";

        auto errors = home.path() / "start.log";
        // A group of its own: the message box runs in a child of the start's, which goes with it.
        pid_t start = held ? testing_support::startProgramInOwnGroup(program, {}, errors) : 0;
        bool started = start != 0;
        auto said = [&] {
            std::ifstream log(errors);
            return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        };
        std::string expected = "vantor: cannot start: ";
        // The name the kernel keeps of the test's own program, which the holder runs.
        std::string holderName;
        std::getline(std::ifstream("/proc/self/comm"), holderName);
        expected
            += holderName + " (process " + std::to_string(holder) + ") holds the data folder " + home.path().string();
        if (started) {
            EXPECT_TRUE(waitUntil(
                home.path(), [&] { return said().find(c.advice) != std::string::npos; }, 20))
                << said();
            EXPECT_EQ(said().rfind(expected, 0), 0u) << said();
            EXPECT_TRUE(waitUntil(
                home.path(), [&] { return server.viewableWindow("vantor cannot start") != 0; }, 20))
                << "no message box";
            ::kill(-start, SIGKILL);
            ::waitpid(start, nullptr, 0);
        }
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
}

} // namespace
