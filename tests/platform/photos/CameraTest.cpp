#include "platform/photos/Camera.h"

#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/TempHome.h"

namespace {

TEST(CameraTest, NoCaptureDeviceMeansNoCamera)
{
    testing_support::TempHome home;
    std::filesystem::path devices = home.path() / "dev";
    std::filesystem::create_directories(devices);
    EXPECT_FALSE(photos::Camera::isAvailable(devices));
    // Nodes named like cameras that cannot capture: a plain file and a device that is no camera.
    std::ofstream(devices / "video0") << "not a device";
    std::filesystem::create_symlink("/dev/null", devices / "video1");
    EXPECT_FALSE(photos::Camera::isAvailable(devices));
    EXPECT_FALSE(photos::Camera::isAvailable(home.path() / "missing"));
}

} // namespace
