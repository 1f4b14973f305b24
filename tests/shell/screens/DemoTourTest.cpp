// The tour `make run` plays when there is no display (scripts/demo.vui), played by the built program as
// scripts/run-vantor starts it, on a phone and on a pad: it has to reach its end as the screens change.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

namespace {

class DemoTourTest : public testing::TestWithParam<const char*> { };

TEST_P(DemoTourTest, PlaysToTheBlankCanvasWithEveryScreenshot)
{
    // A fresh home and photo library, as on a first start.
    testing_support::TempHome home;
    auto shots = home.path() / "shots";
    auto run = testing_support::runProgram(VANTOR_PROGRAM,
        { "--headless", "--device", GetParam(), "--script", VANTOR_DEMO_SCRIPT, "--screenshots", shots.string() },
        home.path());
    auto output = run.standardOutput + run.standardError;
    ASSERT_EQ(run.exitCode, 0) << output;
    for (const char* shot : { "01-launch", "02-home", "03-side-menu", "04-side-menu-dark", "05-projects",
             "06-photo-chooser", "07-canvas-sizes", "08-blank-canvas" })
        EXPECT_TRUE(std::filesystem::is_regular_file(shots / (std::string(shot) + ".png"))) << shot << "\n" << output;
}

INSTANTIATE_TEST_SUITE_P(Devices, DemoTourTest, ::testing::Values("phone", "ipad"));

} // namespace
