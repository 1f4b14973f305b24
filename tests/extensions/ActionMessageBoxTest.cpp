// The hand-off tool started from a desktop (no terminal, an X server of the test's own): what it cannot hand over
// is said in a message box, as a file manager's "Open with" shows nothing of standard error.
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/support/Idle.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServerTestSupport.h"

namespace {

using host::testing::TestXServer;

TEST(ActionMessageBoxTest, WhatCannotBeHandedOverIsSaidInABox)
{
    if (!TestXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    TestXServer server { { 800, 600 } };
    ASSERT_TRUE(server.running());
    testing_support::TempHome home;
    auto text = home.path() / "note.txt";
    std::ofstream(text) << "a note, not a picture\n";
    struct Case {
        const char* name;
        std::string file;
        std::string said;
    };
    const Case cases[] = {
        { "a text", text.string(), "vantor-action: " + text.string() + " is not a PNG, JPEG, GIF, MP4 or MOV file" },
        { "a file that is gone", (home.path() / "gone.png").string(),
            "vantor-action: not a file: " + (home.path() / "gone.png").string() },
    };
    std::string path = testing_support::programBesideTests("vantor-action").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto errors = home.path() / "errors.log";
        // A group of its own, so that the box and whatever runs it go with it.
        pid_t pid = testing_support::startProgramInOwnGroup(path, { c.file }, errors);
        ASSERT_NE(pid, 0);

        // The box is waited on; the bound only guards against one that never shows.
        unsigned long box = 0;
        bool ended = false;
        int status = 0;
        testing_support::waitUntil(
            [&] {
                box = server.viewableWindow("Cannot open in Vantor");
                ended = !box && ::waitpid(pid, &status, WNOHANG) == pid;
                return box || ended;
            },
            "a message box or the program's end", 20);
        EXPECT_NE(box, 0ul) << "no message box";
        std::ifstream log(errors);
        std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        if (!ended) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        // The server may list the killed program's box a moment longer: the next case must not take it for its own.
        testing_support::waitUntil(
            [&] { return server.viewableWindow("Cannot open in Vantor") == 0; }, "the box of the program ended", 20);
    }
}

} // namespace
