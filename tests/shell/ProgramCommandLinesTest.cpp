// Each of the three programs prints its own usage for --help on standard output and ends with 0, and refuses a
// bad command line with its own name, its usage on standard error and 2. Without a display the windowed
// programs say so and how to run headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

TEST(ProgramCommandLinesTest, HelpAndBadCommandLinesSpeakForTheirOwnProgram)
{
    testing_support::TempHome home;
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        int exitCode;
        // Where the usage is printed, and a line that must start the other stream (empty: nothing there).
        bool usageOnStandardOutput;
        const char* errorStart;
    };
    const Case cases[] = {
        { "vantor", { "--help" }, 0, true, "" },
        { "vantor-messages", { "--help" }, 0, true, "" },
        { "vantor-action", { "--help" }, 0, true, "" },
        { "vantor", { "--frobnicate" }, 2, false, "vantor: unknown option --frobnicate" },
        { "vantor-messages", { "--frobnicate" }, 2, false, "vantor-messages: unknown option --frobnicate" },
        { "vantor-action", { "--frobnicate" }, 2, false, "vantor-action: unknown option --frobnicate" },
        { "vantor-action", {}, 2, false, "vantor-action: no file given" },
        // What a name holds is spelled out, on the line of its own message.
        { "vantor-action", { "--bad\x01\tname\x7f" }, 2, false,
            "vantor-action: unknown option --bad\\x01\\tname\\x7f\n" },
        { "vantor-action", { "a.png", "two\nlines.png" }, 2, false,
            "vantor-action: only one file can be handed over, got a second: two\\nlines.png\n" },
        // Only the app opens links and push messages.
        { "vantor-messages", { "vantorphotoeditor://search?q=dogs" }, 2, false,
            "vantor-messages: opens no link or file, got vantorphotoeditor://search?q=dogs" },
        { "vantor-messages", { "--push-payload", R"({"searchTag": "cats"})" }, 2, false,
            "vantor-messages: takes no push payload" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.arguments.empty() ? "" : c.arguments.front()));
        auto run
            = testing_support::runProgram(testing_support::programBesideTests(c.program), c.arguments, home.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
        std::string usage = std::string("usage: ") + c.program + " ";
        if (c.usageOnStandardOutput) {
            EXPECT_EQ(run.standardOutput.rfind(usage, 0), 0u) << run.standardOutput;
            EXPECT_EQ(run.standardError, "");
        } else {
            EXPECT_EQ(run.standardOutput, "");
            EXPECT_EQ(run.standardError.rfind(c.errorStart, 0), 0u) << run.standardError;
            EXPECT_NE(run.standardError.find("\n" + usage), std::string::npos) << run.standardError;
        }
    }
    // The sticker browser's usage offers nothing it does not take.
    auto help = testing_support::runProgram(
        testing_support::programBesideTests("vantor-messages"), { "--help" }, home.path());
    EXPECT_EQ(help.standardOutput.find("--push-payload"), std::string::npos) << help.standardOutput;
    EXPECT_EQ(help.standardOutput.find("URL"), std::string::npos) << help.standardOutput;
}

TEST(ProgramCommandLinesTest, HelpNamesTheSettingsAUserMaySet)
{
    testing_support::TempHome home;
    struct Case {
        const char* program;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        { "vantor",
            { "VANTOR_HOME", "VANTOR_PHOTOS", "VANTOR_CAMERA", "VANTOR_MICROPHONE", "VANTOR_WINDOW_SCALE",
                "VANTOR_THREADS", "VANTOR_SUBJECT_MODEL", "VANTOR_INTERFACE_STYLE", "VANTOR_NETWORK" } },
        { "vantor-messages", { "VANTOR_HOME", "VANTOR_WINDOW_SCALE", "VANTOR_THREADS" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        auto run
            = testing_support::runProgram(testing_support::programBesideTests(c.program), { "--help" }, home.path());
        for (const auto& setting : c.settings)
            EXPECT_NE(run.standardOutput.find("  " + setting + " "), std::string::npos) << setting;
    }
}

TEST(ProgramCommandLinesTest, WithoutADisplayAWindowedStartSaysWhyAndHowToRunHeadless)
{
    testing_support::TempHome home;
    testing_support::ScopedEnvironment noDisplay;
    noDisplay.set("DISPLAY", std::nullopt);
    noDisplay.set("WAYLAND_DISPLAY", std::nullopt);
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        { "vantor", {} },
        { "vantor", { "vantorphotoeditor://search?q=cat" } },
        { "vantor-messages", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + (c.arguments.empty() ? "" : c.arguments.front()));
        auto run
            = testing_support::runProgram(testing_support::programBesideTests(c.program), c.arguments, home.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.standardError.rfind(std::string(c.program) + ": no display found", 0), 0u) << run.standardError;
        EXPECT_NE(run.standardError.find(std::string(c.program) + " --headless --script FILE"), std::string::npos)
            << run.standardError;
    }
    // Asked for, a headless run still needs no display.
    auto headless = testing_support::runProgram(
        testing_support::programBesideTests("vantor"), { "--headless", "--script", "/dev/null" }, home.path());
    EXPECT_EQ(headless.exitCode, 0) << headless.standardError;
}

// A start prints nothing a person did not ask for: the fonts' registration is developer detail, printed as one plain
// line among other programs' output only when asked for, never a banner wrapped in blank lines.
TEST(ProgramCommandLinesTest, AStartSaysItRegistersItsFontsOnlyWhenDeveloperDetailIsAskedFor)
{
    struct Case {
        const char* debugLog;
        long lines;
    };
    for (const Case& c : { Case { nullptr, 0 }, Case { "0", 0 }, Case { "1", 1 } }) {
        SCOPED_TRACE(c.debugLog ? std::string("VANTOR_DEBUG_LOG=") + c.debugLog : std::string("no VANTOR_DEBUG_LOG"));
        testing_support::TempHome home;
        testing_support::ScopedEnvironment environment("VANTOR_DEBUG_LOG", c.debugLog);
        auto run = testing_support::runProgram(
            testing_support::programBesideTests("vantor"), { "--headless", "--script", "/dev/null" }, home.path());
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        std::vector<std::string> lines;
        std::istringstream error(run.standardError);
        for (std::string line; std::getline(error, line);)
            lines.push_back(line);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "vantor: Register Custom Fonts"), c.lines)
            << run.standardError;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 0) << "a blank line:\n" << run.standardError;
        EXPECT_EQ(run.standardError.find("====="), std::string::npos) << run.standardError;
    }
}

// A data home that cannot hold what a program keeps there stops it at the start, naming the folder and why;
// the sticker browser only reads there.
TEST(ProgramCommandLinesTest, AHomeThatCannotServeIsRefusedByName)
{
    testing_support::TempHome scratch;
    auto file = scratch.path() / "a-file";
    std::ofstream(file) << "not a folder";
    auto picture = testing_support::fixturePath("shell/camera-photo.jpg");
    struct Case {
        const char* program;
        std::filesystem::path home;
        std::vector<std::string> arguments;
        int exitCode;
        // What standard error starts with; empty: anything.
        std::string errorStart;
    };
    const std::string notAFolder = "the data folder " + file.string() + " is not a folder";
    const Case cases[] = {
        { "vantor", file, { "--headless" }, 1, "vantor: cannot start: " + notAFolder },
        { "vantor", "/proc/self", { "--headless" }, 1,
            "vantor: cannot start: the data folder /proc/self cannot be written" },
        { "vantor-messages", file, { "--headless" }, 1, "vantor-messages: cannot start: " + notAFolder },
        { "vantor-messages", "/proc/self", { "--headless" }, 0, "" },
        { "vantor-action", file, { picture.string() }, 1,
            "vantor-action: cannot hand " + picture.string() + " to Vantor: " + notAFolder },
    };
    // No desktop: the hand-off would show its refusal in a message box, waiting for a click.
    testing_support::ScopedEnvironment noDesktop;
    noDesktop.set("DISPLAY", std::nullopt);
    noDesktop.set("WAYLAND_DISPLAY", std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " in " + c.home.string());
        testing_support::ScopedEnvironment home("VANTOR_HOME", c.home.c_str());
        auto run
            = testing_support::runProgram(testing_support::programBesideTests(c.program), c.arguments, scratch.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
        if (!c.errorStart.empty()) {
            EXPECT_EQ(run.standardError.rfind(c.errorStart, 0), 0u) << run.standardError;
        }
    }
}

} // namespace
