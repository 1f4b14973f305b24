#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

// A process of its own (the probe) launches the program headless to the home: the media libraries are mapped only
// once it opens a video, and the window library and the cut-out model's runner not at all.
TEST(LaunchMediaLibrariesTest, LibrariesLoadedOnFirstUseAreMappedOnlyOnceUsed)
{
    testing_support::TempHome home;
    auto video = home.path() / "clip.mp4";
    av::testing::ClipSpec clip;
    ASSERT_TRUE(av::testing::writeClip(video, clip).hasValue());
    auto script = home.path() / "home.txt";
    // Past the launch cover's fade, to the home.
    std::ofstream(script) << "wait 1.2\nexpect-not #launchCover\n";

    std::string command
        = std::string(VANTOR_LAUNCH_MAPS_PROBE) + " '" + script.string() + "' '" + video.string() + "' 2>&1";
    FILE* probe = popen(command.c_str(), "r");
    ASSERT_NE(probe, nullptr);
    std::string output;
    std::array<char, 4096> buffer;
    while (size_t read = fread(buffer.data(), 1, buffer.size(), probe))
        output.append(buffer.data(), read);
    int status = pclose(probe);
    ASSERT_EQ(status, 0) << output;
    for (const char* line : { "launched: libavcodec unmapped", "launched: libSDL2 unmapped",
             "launched: libopencv_core unmapped", "video opened: libavcodec mapped", "video opened: libSDL2 unmapped" })
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << output;
}

} // namespace
