// A program that quits while pool tasks are inside the media libraries ends in order, run after run: no task may
// outlive what it calls through while the process ends.
#include <gtest/gtest.h>

#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

namespace {

TEST(ExitDuringWorkTest, QuittingWhileTasksAreInsideTheMediaLibrariesEndsCleanly)
{
    testing_support::TempHome home;
    auto video = home.path() / "clip.mp4";
    av::testing::ClipSpec clip;
    ASSERT_TRUE(av::testing::writeClip(video, clip).hasValue());
    auto probe = testing_support::programBesideTests("exit_during_work_probe");
    // Before the end of a process was ordered, every run of the probe crashed; a few show it stays fixed.
    for (int run = 0; run < 8; ++run) {
        auto result = testing_support::runProgram(probe, { video.string() }, home.path());
        ASSERT_EQ(result.signal, 0) << "run " << run << " died of signal " << result.signal << "\n"
                                    << result.standardError;
        ASSERT_EQ(result.exitCode, 0) << "run " << run << "\n" << result.standardError;
    }
}

} // namespace
