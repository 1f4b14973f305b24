#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

// A process of its own (the probe) launches the program headless to the home: the media libraries are mapped only
// once it opens a video, and the window library, the cut-out model's runner, the network library and the digest
// library not at all (the home's content is served inside the process, and none of it is looked for in the disk
// cache, whose file names are digests). The cut-out's subject model, installed, is not loaded either: the cut-out
// chooser loads it when it opens.
TEST(LaunchMediaLibrariesTest, LibrariesLoadedOnFirstUseAreMappedOnlyOnceUsed)
{
    testing_support::TempHome home;
    auto video = home.path() / "clip.mp4";
    av::testing::ClipSpec clip;
    ASSERT_TRUE(av::testing::writeClip(video, clip).hasValue());
    auto script = home.path() / "home.txt";
    // Past the launch cover's fade, to the home.
    std::ofstream(script) << "wait 1.2\nexpect-not #launchCover\n";

    testing_support::ScopedEnvironment model(
        "VANTOR_SUBJECT_MODEL", testing_support::fixturePath("cutout/subject-model.onnx").c_str());
    auto run = testing_support::runProgram(VANTOR_LAUNCH_MAPS_PROBE, { script.string(), video.string() }, home.path());
    auto output = run.standardOutput + run.standardError;
    ASSERT_EQ(run.exitCode, 0) << output;
    for (const char* line :
        { "launched: libavcodec unmapped", "launched: libSDL2 unmapped", "launched: libopencv_core unmapped",
            "launched: libcurl unmapped", "launched: libcrypto unmapped", "launched: subject model not loaded",
            "video opened: libavcodec mapped", "video opened: libSDL2 unmapped" })
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << output;
}

} // namespace
