/*
 * Pins the fixed data behind each touch-up kind through two independent tests. The first checks
 * the menu rows and the conversion between raw numbers and kinds. The second walks one table of
 * kinds to compare slider, brush and preview settings with the number of filters built, then casts
 * the filters to their concrete classes to read their start values. Expected numbers are written
 * out here, so changing a default means changing its row too.
 */
#include "photoedit/LMTouchupItem.h"

#include <gtest/gtest.h>

#include "gpu/filters/LMGpuBeautyFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "tests/support/TempHome.h"

namespace {

TEST(LMTouchupItemTest, MenuListsTheSixKindsWithIconsInOrder)
{
    // Has to run before defaultList() so the list is built with the test bundle path in place; the
    // final 1 replaces a value already in the environment.
    setenv("VANTOR_BUNDLE", testing_support::bundlePath().c_str(), 1);
    auto list = LMTouchupItem::defaultList();
    const std::pair<LM_TOUCHUP_TYPE, const char*> expected[]
        = { { LM_TOUCHUP_TYPE::_AUTO, "Auto Fix" }, { LM_TOUCHUP_TYPE::_BLEMISH, "Blemish Fix" },
              { LM_TOUCHUP_TYPE::_WRINKLE, "Wrinkle Fix" }, { LM_TOUCHUP_TYPE::_AIRBRUSH, "Airbrush" },
              { LM_TOUCHUP_TYPE::_TEETH, "Teeth Whiten" }, { LM_TOUCHUP_TYPE::_EYE, "Eye Brighten" } };
    // Stops the test on a mismatch, because the loop runs to list.size() and a longer list would
    // index past the end of expected.
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->type, expected[i].first);
        EXPECT_EQ(list[i]->title, expected[i].second);
        EXPECT_TRUE(list[i]->icon) << expected[i].second;
    }
    // The first list is still alive here, so a fresh item cannot turn up at the same address by
    // reuse.
    EXPECT_NE(LMTouchupItem::defaultList()[0], list[0]) << "new items on every call";
    // -1 and 7 sit just outside the accepted range of 0 to 6.
    for (int raw : { -1, 7, 100 })
        EXPECT_EQ(touchupTypeFromRawValueForTesting(raw), std::nullopt) << raw;
    // Seven raw values convert, one more than the six menu rows: _NONE is a kind without a row.
    for (int raw = 0; raw <= 6; ++raw)
        EXPECT_EQ(rawValue(*touchupTypeFromRawValueForTesting(raw)), raw);
}

TEST(LMTouchupItemTest, ProfilesAndStartFiltersPerKind)
{
    struct Case {
        std::optional<LM_TOUCHUP_TYPE> type;
        bool mask;
        double opacity;
        double brush;
        const char* slider;
        double maximum;
        size_t filters;
    } cases[] = {
        { LM_TOUCHUP_TYPE::_AUTO, false, 1.0, 10, "Strength", 1, 1 },
        { LM_TOUCHUP_TYPE::_BLEMISH, true, 1.0, 10, "Strength", 15, 1 },
        { LM_TOUCHUP_TYPE::_WRINKLE, true, 1.0, 10, "Strength", 1, 1 },
        { LM_TOUCHUP_TYPE::_AIRBRUSH, true, 1.0, 50, "Strength", 1, 1 },
        { LM_TOUCHUP_TYPE::_TEETH, true, 0.5, 10, "Fade Out Effect", 1, 2 },
        { LM_TOUCHUP_TYPE::_EYE, true, 0.5, 10, "Fade Out Effect", 1, 2 },
        { LM_TOUCHUP_TYPE::_NONE, true, 1.0, 10, "Strength", 1, 0 },
        { std::nullopt, true, 1.0, 10, "Strength", 1, 0 },
    };
    for (const auto& c : cases) {
        // Labels a failure with the row's raw value. -1 is free to mean "no type" since the
        // conversion rejects it.
        SCOPED_TRACE(c.type ? rawValue(*c.type) : -1);
        auto profile = LMTouchupProfile::forType(c.type);
        EXPECT_EQ(profile.usesBrushMask, c.mask);
        EXPECT_EQ(profile.previewOpacity, c.opacity);
        EXPECT_EQ(profile.brushSize, c.brush);
        EXPECT_EQ(profile.sliderTitle, c.slider);
        EXPECT_EQ(profile.sliderMinimum, 0);
        EXPECT_EQ(profile.sliderMaximum, c.maximum);
        EXPECT_EQ(makeTouchupFilters(c.type).size(), c.filters);
    }

    // The start values the sliders begin from.
    auto beauty = [](LM_TOUCHUP_TYPE type) {
        // The cast gives null when the first filter is of another class, which the ASSERT_TRUE in
        // the loop turns into a test failure.
        return std::dynamic_pointer_cast<LMGpuBeautyFilter>(makeTouchupFilters(type).front());
    };
    struct Beauty {
        LM_TOUCHUP_TYPE type;
        float edge;
        float smooth;
    } beauties[] = { { LM_TOUCHUP_TYPE::_AUTO, 2, 0.5f }, { LM_TOUCHUP_TYPE::_WRINKLE, 0, 1 },
        { LM_TOUCHUP_TYPE::_AIRBRUSH, 2, 1 } };
    for (const auto& b : beauties) {
        auto filter = beauty(b.type);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->distanceNormalizationFactor(), 0);
        EXPECT_EQ(filter->stepOffset(), 4);
        EXPECT_EQ(filter->edgeStrength(), b.edge);
        EXPECT_EQ(filter->smoothDegree(), b.smooth);
    }
    auto blur = std::dynamic_pointer_cast<LMGpuGaussianBlurFilter>(makeTouchupFilters(LM_TOUCHUP_TYPE::_BLEMISH)[0]);
    ASSERT_TRUE(blur);
    // Equals the slider maximum of 15 in the _BLEMISH row above.
    EXPECT_EQ(blur->sigma(), 15);
    auto teeth = makeTouchupFilters(LM_TOUCHUP_TYPE::_TEETH);
    // Position matters: brightness comes first for both teeth and eyes. The comparison is exact,
    // so the f suffix is needed, as 0.3f and the double 0.3 are different values.
    EXPECT_EQ(std::dynamic_pointer_cast<LMGpuBrightnessFilter>(teeth[0])->brightness(), 0.3f);
    EXPECT_EQ(std::dynamic_pointer_cast<LMGpuSaturationFilter>(teeth[1])->saturation(), 0.4f);
    auto eye = makeTouchupFilters(LM_TOUCHUP_TYPE::_EYE);
    EXPECT_EQ(std::dynamic_pointer_cast<LMGpuBrightnessFilter>(eye[0])->brightness(), 0.1f);
    EXPECT_EQ(std::dynamic_pointer_cast<LMGpuContrastFilter>(eye[1])->contrast(), 2.0f);
}

} // namespace
