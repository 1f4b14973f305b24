/*
 * Checks still pictures taken from video clips: which frame a requested time yields, how the
 * track's transform and a size limit shape the result, and what comes back when there is no video.
 * Each test describes a clip, has it placed under the fixture's home path, opens it as an asset
 * and asks a generator for images. Pictures are identified by their content, since the support
 * helpers read a frame's number and its white quarter back from the pixels.
 */
#include "platform/av/ImageGenerator.h"

#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "platform/gfx/IntRect.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace av;
using av::testing::ClipSpec;

class ImageGeneratorTest : public ::testing::Test {
protected:
    // Unwraps the opened asset with value() and no check, so it suits clips that are expected to
    // open; a test of a failing file has to call Asset::open itself.
    Ref<ImageGenerator> generatorFor(const ClipSpec& spec, const std::string& name = "clip.mp4")
    {
        return ImageGenerator::create(Asset::open(av::testing::clipIn(home.path(), spec, name)).value());
    }

    testing_support::TempHome home;
};

TEST_F(ImageGeneratorTest, ZeroToleranceGivesTheFrameOnScreenAtTheTime)
{
    ClipSpec spec;
    spec.frameCount = 20;
    Ref<ImageGenerator> generator = generatorFor(spec);
    generator->setRequestedTimeToleranceBefore(Time::zero());
    generator->setRequestedTimeToleranceAfter(Time::zero());
    struct Case {
        Time requested;
        int expectedFrame;
    };
    // Frames last 1/30 s, so 1/4 s is 7.5 frames in and shows frame 7, while 10/30 falls exactly
    // on the start of frame 10. Times outside the clip are clamped: 5 s is past the 20 frames and
    // gives the last, 19, and -1 s gives frame 0.
    const Case cases[]
        = { { Time::zero(), 0 }, { Time(1, 4), 7 }, { Time(10, 30), 10 }, { Time(5, 1), 19 }, { Time(-1, 1), 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested.toString());
        Time actual;
        auto image = generator->copyImage(c.requested, &actual);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(av::testing::frameIndexOf(*image.value()), c.expectedFrame);
        EXPECT_EQ(actual, Time(c.expectedFrame, 30)) << actual.toString();
    }
}

TEST_F(ImageGeneratorTest, WithoutToleranceTheKeyFrameBeforeTheTimeIsEnough)
{
    ClipSpec spec;
    spec.frameCount = 20;
    Ref<ImageGenerator> generator = generatorFor(spec);
    Time actual;
    // The same 1/4 s gives frame 7 under zero tolerance; here the tolerances are left at their
    // defaults, and the reported time has to be that of the frame returned, not the one requested.
    auto image = generator->copyImage(Time(1, 4), &actual);
    ASSERT_TRUE(image.hasValue());
    // The clip's only key frame is its first.
    EXPECT_EQ(actual, Time::zero());
    EXPECT_EQ(av::testing::frameIndexOf(*image.value()), 0);
}

TEST_F(ImageGeneratorTest, ThePreferredTransformTurnsThePictureUpright)
{
    // The stored frame is 64x48 with a white top-left quarter; where that quarter lands tells the turn.
    struct Case {
        const char* name;
        gfx::AffineTransform transform;
        gfx::IntSize shownSize;
        // Points in the turned picture, each 8 pixels in from two edges, so well inside a quarter
        // and away from its blurred borders.
        gfx::IntPoint whiteAt;
        gfx::IntPoint colouredAt;
    };
    // The six numbers map x' = a*x + c*y + tx and y' = b*x + d*y + ty. For the clockwise turn that
    // is x' = 48 - y, y' = x, which takes the white point (8, 8) to (40, 8) and the coloured point
    // (56, 40) to (8, 56).
    const Case cases[] = {
        { "identity", {}, { 64, 48 }, { 8, 8 }, { 56, 40 } },
        { "quarter turn clockwise", { 0, 1, -1, 0, 48, 0 }, { 48, 64 }, { 40, 8 }, { 8, 56 } },
        { "quarter turn counter-clockwise", { 0, -1, 1, 0, 0, 64 }, { 48, 64 }, { 8, 56 }, { 40, 8 } },
        { "half turn", { -1, 0, 0, -1, 64, 48 }, { 64, 48 }, { 56, 40 }, { 8, 8 } },
        { "mirrored along the diagonal", { 0, 1, 1, 0, 0, 0 }, { 48, 64 }, { 8, 8 }, { 40, 56 } },
        // Some writers leave the translation out; the picture still lands in the frame.
        { "turn without translation", { 0, 1, -1, 0, 0, 0 }, { 48, 64 }, { 40, 8 }, { 8, 56 } },
    };
    int fileNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.frameCount = 2;
        spec.transform = c.transform;
        // A new name for each case keeps every clip in a file of its own, as all of them share one
        // home folder.
        Ref<ImageGenerator> generator = generatorFor(spec, "turned" + std::to_string(fileNumber++) + ".mp4");
        generator->setAppliesPreferredTrackTransform(true);
        auto image = generator->copyImage(Time::zero());
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(image.value()->pixelSize(), c.shownSize);
        EXPECT_TRUE(av::testing::isWhiteAt(*image.value(), c.whiteAt.x, c.whiteAt.y));
        EXPECT_EQ(av::testing::frameIndexAt(*image.value(), c.colouredAt.x, c.colouredAt.y), 0);
    }
}

TEST_F(ImageGeneratorTest, StoredFramesAreReturnedUnturnedAndFitTheMaximumSize)
{
    ClipSpec spec;
    spec.frameCount = 2;
    spec.transform = { 0, 1, -1, 0, 48, 0 };
    Ref<ImageGenerator> generator = generatorFor(spec);
    EXPECT_EQ(generator->copyImage(Time::zero()).value()->pixelSize(), gfx::IntSize(64, 48));
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize({ 30, 30 });
    // The limit applies to the turned size and keeps its proportions: 48x64 scaled by 30/64 is
    // 22.5x30, and the width rounds up to 23.
    EXPECT_EQ(generator->copyImage(Time::zero()).value()->pixelSize(), gfx::IntSize(23, 30));
}

TEST_F(ImageGeneratorTest, AnAssetWithoutVideoHasNoPictures)
{
    std::filesystem::path file = home.path() / "sound.mp4";
    ASSERT_TRUE(av::testing::writeSoundOnly(file, 8000).hasValue());

    // Opening the asset and creating the generator both succeed for a file with sound alone; the
    // missing video is reported when an image is asked for.
    auto image = ImageGenerator::create(Asset::open(file).value())->copyImage(Time::zero());
    ASSERT_FALSE(image.hasValue());
    EXPECT_EQ(image.error().code, base::ErrorCode::NotFound);
}

} // namespace
