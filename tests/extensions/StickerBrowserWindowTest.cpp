// The sticker browser's program in a window of a test X server, as the desktop shows it beside the app.
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/Idle.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServerTestSupport.h"

extern char** environ;

namespace {

using host::testing::TestXServer;

// Its window is named as its desktop entry is, so that a window list or a task bar tells it from the app's.
TEST(StickerBrowserWindowTest, TheWindowIsNamedAfterTheStickers)
{
    if (!TestXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    TestXServer server { { 800, 900 } };
    ASSERT_TRUE(server.running());
    testing_support::TempHome home;
    std::string path = testing_support::programBesideTests("vantor-messages").string();
    char* arguments[] = { path.data(), nullptr };
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, path.c_str(), &output, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&output);

    // The window is waited on; the bound only guards against a program that never shows one.
    unsigned long window = 0;
    int status = 0;
    bool ended = false;
    testing_support::waitUntil(
        [&] {
            window = server.viewableWindow("Vantor Stickers");
            ended = !window && ::waitpid(pid, &status, WNOHANG) == pid;
            return window || ended;
        },
        "a window or the program's end", 30);
    EXPECT_FALSE(ended) << "the program ended without a window";
    EXPECT_NE(window, 0ul) << "no window named \"Vantor Stickers\" showed";
    EXPECT_EQ(server.viewableWindow("Vantor"), 0ul) << "the window bears the app's name";
    if (!ended) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
    }
}

} // namespace
