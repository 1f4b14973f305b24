// The look a picture is kept with, as a recipe: chains of its own in the order the keepers build them, the
// picture through it at the look's strength, and pictures left as they are by an empty look.
#include "photoedit/LMEffectLook.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "gpu/filters/LMGpuLuminanceFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

namespace {

// 8 x 6 points of pure red at scale 2.
Ref<gfx::Image> redPicture()
{
    auto bitmap = gfx::BitmapContext::create({ 8, 6 }, 2).value();
    bitmap->context().setFillColor(gfx::Color { 1, 0, 0, 1 });
    bitmap->context().fillRect({ 0, 0, 8, 6 });
    return bitmap->makeImage();
}

// The gap between the strongest and the weakest channel. Equal channels give 0, so a small result
// means grey, while pure red gives the full range of a channel.
int spread(gfx::Pixel pixel)
{
    return std::max({ pixel.r, pixel.g, pixel.b }) - std::min({ pixel.r, pixel.g, pixel.b });
}

Ref<LMAdjustItem> saturation(bool selected)
{
    auto item = std::make_shared<LMAdjustItem>(LM_ADJUST_TYPE::_SATURATION, "", "Saturation", 1, 0, 2, 0.1);
    item->selected = selected;
    return item;
}

TEST(LMEffectLookTest, ChainHoldsTheEffectStepsThenTheSelectedAdjustmentsLinked)
{
    // Only the first step makes a filter here. A border is a picture of its own and not a pass in
    // the chain, and a step of an unknown name is passed over without stopping the ones around it.
    std::vector<base::Json> steps { { { "filter", "grayscale" } }, { { "filter", "border" }, { "value", "frame" } },
        { { "filter", "no such step" } } };
    LMEffectLook look(steps, { saturation(true), saturation(false) }, 1, {});
    auto chain = look.makeChain();
    ASSERT_EQ(chain.size(), 2u) << "the border and unknown steps and the closed adjustment build nothing";
    EXPECT_TRUE(dynamic_cast<LMGpuLuminanceFilter*>(chain[0]->filter.get()));
    EXPECT_TRUE(dynamic_cast<LMGpuSaturationFilter*>(chain[1]->filter.get()));
    auto consumers = chain[0]->filter->consumers();
    ASSERT_EQ(consumers.size(), 1u);
    EXPECT_EQ(consumers[0], chain[1]->filter);
    // The first chain is still held at this point, so the second cannot have been given the
    // address of a freed filter.
    EXPECT_TRUE(look.makeChain()[0]->filter != chain[0]->filter) << "every chain is new";
    for (auto& record : chain)
        record->tearDown();
    EXPECT_FALSE(look.isEmpty());
}

TEST(LMEffectLookTest, ApplyShowsThePictureThroughTheLookAtItsStrength)
{
    auto red = redPicture();
    std::vector<base::Json> grey { { { "filter", "grayscale" } } };
    struct Case {
        const char* name;
        LMEffectLook look;
        bool unchanged;
        bool isGrey;
    };
    const Case cases[] = {
        { "no look", LMEffectLook(), true, false },
        { "only a closed adjustment", LMEffectLook({}, { saturation(false) }, 1, {}), true, false },
        { "a grey effect", LMEffectLook(grey, {}, 1, {}), false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.look.isEmpty(), c.unchanged);
        auto shown = c.look.apply(red);
        ASSERT_TRUE(shown);
        // This compares the references and not the pixels: a look that changes nothing hands back
        // the very picture it was given, without a render.
        EXPECT_EQ(shown == red, c.unchanged);
        EXPECT_EQ(shown->size(), red->size()) << "the same size in points";
        EXPECT_EQ(shown->pixelSize(), red->pixelSize());
        // Grey is accepted with a spread below 8 instead of exactly 0, which leaves room for
        // rounding in the filter. The untouched red picture must fail the same test.
        EXPECT_EQ(spread(shown->pixelAt(3, 3)) < 8, c.isGrey) << shown->pixelAt(3, 3).toString();
    }
    // A look with steps still has nothing to draw without a picture, so null in gives null out.
    EXPECT_FALSE(LMEffectLook(grey, {}, 1, {}).apply(nullptr));
}

} // namespace
