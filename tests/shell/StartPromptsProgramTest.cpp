// The prompts of one start as a person meets them in the program: a canvas kept at the last close is offered
// first; the notification prompt waits for that answer and never comes up over the kept canvas just opened,
// only once the person is back on the start page.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiScriptRoads.h"

namespace {

constexpr const char* kPrompt = "Get the most out of Vantor, turn on notifications";

// Settings of the home as a later start of a new build finds them: the onboarding seen, no build asked yet.
void markOnboardingSeen(const std::filesystem::path& home)
{
    auto file = home / "defaults.json";
    base::Json defaults = base::Json::object();
    if (auto bytes = base::readFile(file, 1 << 20); bytes.hasValue()) {
        if (auto parsed = base::parseJson(bytes.value()); parsed && parsed->is_object())
            defaults = *parsed;
    }
    defaults["AppIsShowedOnboarding"] = true;
    defaults.erase("AppLastBuildVersion");
    ASSERT_TRUE(base::writeFile(file, defaults.dump()).hasValue());
}

TEST(StartPromptsProgramTest, TheNotificationPromptWaitsUntilTheKeptCanvasIsClosed)
{
    auto program = testing_support::programBesideTests("vantor");
    testing_support::TempHome home;
    testing_support::ScopedEnvironment notifications("VANTOR_NOTIFICATIONS", "notDetermined");
    auto projects = home.path() / "group" / "projects";
    std::filesystem::create_directories(projects.parent_path());
    std::ofstream(projects) << "a file where the projects folder should be";
    auto script = home.path() / "start.vui";
    std::ofstream(script) << testing_support::roads::blankSquareCanvas()
            + "tap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"Kept\"\ntap #btnOk\nwait 0.4\nclose\n";
    auto shots = (home.path() / "shots").string();
    auto closed
        = testing_support::runProgram(program, { "--script", script.string(), "--screenshots", shots }, home.path());
    ASSERT_EQ(closed.exitCode, 1) << "the canvas is kept: " << closed.standardError;

    std::filesystem::remove(projects);
    markOnboardingSeen(home.path());
    std::ofstream(script) << "wait 1.5\nexpect \"A canvas was kept\"\nexpect-not \"" << kPrompt
                          << "\"\ntap \"Open\"\nwait 2\nexpect #tool_Text\nexpect-not \"" << kPrompt
                          << "\"\nscreenshot kept-canvas-opened\ntap #btnBack\nwait 2\nexpect \"" << kPrompt
                          << "\"\nscreenshot prompt-on-the-start-page\ntap \"No thanks\"\nwait 0.5\n";
    auto started
        = testing_support::runProgram(program, { "--script", script.string(), "--screenshots", shots }, home.path());
    EXPECT_EQ(started.exitCode, 0) << started.standardError;
}

} // namespace
