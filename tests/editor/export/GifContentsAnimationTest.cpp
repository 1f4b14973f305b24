#include <cmath>
#include <gtest/gtest.h>

#include "editor/GifContentsAnimation.h"
#include "editor/LMEditorView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "tests/editor/export/GifBytes.h"

using editor_export_test::GifFrameSpec;
using editor_export_test::makeGifBytes;

namespace {

// The colour index a frame of the 2 x 2 test GIF was filled with (0 red, 1 green, 2 blue, 3 white).
int colourIndexOf(const ui::AnimationValue& value)
{
    auto image = std::get<Ref<gfx::Image>>(value);
    auto pixel = image->pixelAt(0, 0);
    if (pixel.r > 128 && pixel.g > 128)
        return 3;
    if (pixel.r > 128)
        return 0;
    if (pixel.g > 128)
        return 1;
    return 2;
}

} // namespace

TEST(GifContentsAnimation, FramesDelaysAndKeyTimesStayPaired)
{
    struct Case {
        const char* name;
        std::vector<GifFrameSpec> frames;
        std::vector<int> colours;
        std::vector<double> keyTimes;
        double duration;
    };
    const Case cases[] = {
        { "stated delays", { { 0, 10 }, { 1, 30 }, { 2, 60 } }, { 0, 1, 2 }, { 0, 0.1, 0.4 }, 1.0 },
        // 0 and 1 centisecond read as 0.1 s, as the frame reader reports them.
        { "zero delays", { { 0, 0 }, { 1, 1 } }, { 0, 1 }, { 0, 0.5 }, 0.2 },
        // Without a control extension the reader's own frame length (0.02 s) stands in.
        { "no delay", { { 0, 8 }, { 1, std::nullopt } }, { 0, 1 }, { 0, 0.8 }, 0.1 },
        // A frame that does not decode leaves with its delay; the key times still fit the values.
        { "damaged frame", { { 0, 20 }, { 1, 50, true }, { 2, 20 } }, { 0, 2 }, { 0, 0.5 }, 0.4 },
        { "one frame", { { 3, 25 } }, { 3 }, { 0 }, 0.25 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = makeGifBytes(c.frames);
        auto animation = gifContentsAnimation(bytes);
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->keyPath(), "contents");
        ASSERT_EQ(animation->values().size(), c.colours.size());
        ASSERT_EQ(animation->keyTimes().size(), c.colours.size());
        for (size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(colourIndexOf(animation->values()[i]), c.colours[i]) << i;
            EXPECT_NEAR(animation->keyTimes()[i], c.keyTimes[i], 1e-6) << i;
        }
        EXPECT_NEAR(animation->duration(), c.duration, 1e-6);
        EXPECT_TRUE(std::isinf(animation->repeatCount()));
        EXPECT_EQ(animation->beginTime(), ui::kAnimationBeginTimeAtZero);
        EXPECT_FALSE(animation->isRemovedOnCompletion());
    }
}

TEST(GifContentsAnimation, PlaysEachFrameForItsDelay)
{
    auto bytes = makeGifBytes({ { 0, 10 }, { 1, 30 }, { 2, 60 } });
    auto animation = gifContentsAnimation(bytes);
    ASSERT_TRUE(animation);
    // Fractions of the 1 s pass: red until 0.1, green until 0.4, then blue.
    const std::pair<double, int> samples[]
        = { { 0.0, 0 }, { 0.09, 0 }, { 0.1, 1 }, { 0.39, 1 }, { 0.4, 2 }, { 0.99, 2 } };
    for (auto [progress, colour] : samples)
        EXPECT_EQ(colourIndexOf(*animation->valueAt(progress)), colour) << progress;
}

TEST(GifContentsAnimation, DataWithoutUsableFramesGivesNone)
{
    std::vector<uint8_t> notGif { 'P', 'N', 'G', 0, 1, 2 };
    EXPECT_FALSE(gifContentsAnimation(notGif));
    EXPECT_FALSE(gifContentsAnimation({}));
    auto allDamaged = makeGifBytes({ { 0, 10, true }, { 1, 10, true } });
    EXPECT_FALSE(gifContentsAnimation(allDamaged));
}
