// The whole program in a window of a test X server: a second start hands what it was given to the running one
// and ends, and the running one acts on it (its home searches the word, as the analytics log shows).
#include <chrono>
#include <csignal>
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
#include "tests/platform/host/XServerTestSupport.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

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
    ASSERT_EQ(::posix_spawn(&first, path.c_str(), nullptr, nullptr, arguments, environ), 0);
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
    ::kill(first, SIGTERM);
    int status = 0;
    ::waitpid(first, &status, 0);
}

} // namespace
