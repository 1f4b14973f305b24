// A UI script is read from a regular file of a few megabytes at most: anything else is refused at once, by name
// and why, before the app starts.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

namespace {

TEST(ProgramScriptFilesTest, OnlyABoundedRegularFileIsReadAsAScript)
{
    testing_support::TempHome home;
    auto scratch = home.path() / "scripts";
    std::filesystem::create_directories(scratch);
    auto pipe = scratch / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto large = scratch / "large.vui";
    std::ofstream(large) << "settle\n";
    // 4 MB and a byte; most of it a hole, so nothing is written.
    std::filesystem::resize_file(large, (size_t(4) << 20) + 1);
    auto script = scratch / "settle.vui";
    std::ofstream(script) << "# settles and ends\nsettle\n";
    auto link = scratch / "link.vui";
    std::filesystem::create_symlink(script, link);
    struct Case {
        std::filesystem::path script;
        int exitCode;
        // What standard error says after "vantor: cannot read the script PATH: "; empty for a script that runs.
        std::string why;
    } cases[] = {
        { "/dev/zero", 1, "it is not a file; a script is read from a regular file" },
        { pipe, 1, "it is not a file; a script is read from a regular file" },
        { scratch, 1, "it is a folder; a script is read from a regular file" },
        { large, 1, "it is larger than 4 MB (4194304 bytes), the most a script may hold" },
        { scratch / "missing.vui", 1, "there is no such file" },
        { script, 0, "" },
        { link, 0, "" },
        // The null device is the empty script.
        { "/dev/null", 0, "" },
    };
    auto program = testing_support::programBesideTests("vantor");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.string());
        auto run = testing_support::runProgram(program, { "--headless", "--script", c.script.string() }, home.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
        if (c.why.empty()) {
            EXPECT_EQ(run.standardError.find("cannot read"), std::string::npos) << run.standardError;
            continue;
        }
        EXPECT_EQ(run.standardError, "vantor: cannot read the script " + c.script.string() + ": " + c.why + "\n");
        // Refused before the app started: nothing of a start is said.
        EXPECT_EQ(run.standardOutput, "");
    }
}

} // namespace
