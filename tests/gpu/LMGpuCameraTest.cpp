#include "gpu/LMGpuCamera.h"

#include <gtest/gtest.h>

TEST(LMGpuCameraTest, SetUpReportsThatNoCameraIsThere)
{
    for (auto position : { gpu::CaptureDevicePosition::Back, gpu::CaptureDevicePosition::Front,
             gpu::CaptureDevicePosition::Unspecified }) {
        SCOPED_TRACE(int(position));
        auto camera = LMGpuCamera::create("high", position, false);
        ASSERT_FALSE(camera.hasValue());
        EXPECT_EQ(camera.error().code, base::ErrorCode::NotFound);
    }
}
