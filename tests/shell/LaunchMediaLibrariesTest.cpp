#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

// A process of its own (the probe) launches the program to the home: the media libraries are mapped only once
// it opens a video.
TEST(LaunchMediaLibrariesTest, LibavcodecIsMappedOnlyOnceAVideoIsOpened)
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
    EXPECT_NE(output.find("launched: libavcodec unmapped"), std::string::npos) << output;
    EXPECT_NE(output.find("video opened: libavcodec mapped"), std::string::npos) << output;
}

} // namespace
