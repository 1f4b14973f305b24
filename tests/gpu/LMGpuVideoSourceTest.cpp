#include "gpu/LMGpuVideoSource.h"

#include <gtest/gtest.h>

TEST(LMGpuVideoSourceTest, RefusesWithoutAMovieReader)
{
    auto source = LMGpuVideoSource::create("/tmp/clip.mp4");
    ASSERT_FALSE(source.hasValue());
    EXPECT_EQ(source.error().code, base::ErrorCode::Unsupported);
}
