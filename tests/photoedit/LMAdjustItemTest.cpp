/*
 * Pins down how an adjustment item ties together a kind, its raw string, a slider range and an
 * image filter. A value travels from the item through makeFilter, which builds a filter at fixed
 * starting parameters, and then applyValue, which writes the item's current value into that
 * filter. The later tests follow the same values between the native scale and the web scale, first
 * as single numbers and then through decodeWebImageSettings on a whole JSON object. Most tests
 * walk a local table of cases, with SCOPED_TRACE naming the row that failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gpu/filters/LMGpuBilateralBlurFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuExposureFilter.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/LMGpuHighlightShadowFilter.h"
#include "gpu/filters/LMGpuHueFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "gpu/filters/LMGpuSharpenFilter.h"
#include "gpu/filters/LMGpuWhiteBalanceFilter.h"
#include "photoedit/LMAdjustItem.h"

namespace {

using T = LM_ADJUST_TYPE;

// A filter of another class throws, which the test reports as a failure.
template<typename Filter> Filter& filterAs(LMGpuBaseFilter& filter)
{
    return dynamic_cast<Filter&>(filter);
}

// The check of a highlight/shadow filter's two parameters, both exact.
std::function<void(LMGpuBaseFilter&)> highlightShadowIs(float shadows, float highlights)
{
    // Captures by value because the returned function runs long after the two parameters are gone;
    // a reference capture would dangle.
    return [=](LMGpuBaseFilter& f) {
        auto& h = filterAs<LMGpuHighlightShadowFilter>(f);
        EXPECT_EQ(shadows, h.shadows());
        EXPECT_EQ(highlights, h.highlights());
    };
}

TEST(LMAdjustItemTest, RawValuesRoundTripAndOnlyExactStringsMakeAKind)
{
    struct Case {
        T type;
        const char* raw;
    };
    const Case cases[] = { { T::_BRIGHTNESS, "brightness" }, { T::_CONTRAST, "contrast" },
        { T::_TEMPERATURE, "temperature" }, { T::_SOFTEN, "soften" }, { T::_SATURATION, "saturation" },
        { T::_HUE, "hue" }, { T::_EXPOSURE, "exposure" }, { T::_SHADOW, "shadow" }, { T::_HIGHLIGHT, "highlight" },
        { T::_SHARPEN, "sharpen" }, { T::_OPACITY, "opacity" }, { T::_BLUR, "blur" } };
    // Both directions are checked for each row, so a kind whose string was changed on one side
    // only fails here.
    for (auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(c.raw, rawValue(c.type));
        EXPECT_EQ(c.type, adjustTypeFromRawValueForTesting(c.raw));
    }
    // Near misses: a plural, a capital letter, the empty string and a trailing space. Matching
    // neither trims nor folds case.
    for (auto* other : { "shadows", "highlights", "Brightness", "", "blur " })
        EXPECT_FALSE(adjustTypeFromRawValueForTesting(other)) << other;
}

TEST(LMAdjustItemTest, PlainItemHasNothing)
{
    LMAdjustItem item;
    EXPECT_FALSE(item.type);
    EXPECT_FALSE(item.icon);
    EXPECT_FALSE(item.title);
    EXPECT_EQ(0, item.value);
    EXPECT_EQ(0, item.baseValue);
    EXPECT_FALSE(item.selected);
    // With no type there is nothing to choose a filter by, so the result is empty and callers have
    // to test it before use.
    EXPECT_FALSE(item.makeFilter());
}

TEST(LMAdjustItemTest, DefaultListIsTheElevenPanelItemsInOrder)
{
    struct Case {
        T type;
        const char* title;
        double base, min, max, step;
    };
    // Titles don't follow the kinds: _EXPOSURE is shown as "Brightness" and _HUE as "Color", while
    // _BRIGHTNESS is not in the list at all. The base need not be the middle of the range:
    // highlights start at their maximum of 1, shadows at their minimum of 0.
    const Case cases[] = {
        { T::_EXPOSURE, "Brightness", 0, -2.5, 2.5, 0.25 },
        { T::_CONTRAST, "Contrast", 1, 0.5, 3, 0.1 },
        { T::_OPACITY, "Opacity", 1, 0, 1, 0.01 },
        { T::_HUE, "Color", 0, 0, 360, 10 },
        { T::_SATURATION, "Saturation", 1, 0, 2, 0.05 },
        { T::_TEMPERATURE, "Temperature", 5000, 1000, 9000, 500 },
        { T::_SHARPEN, "Sharpen", 0, -4, 4, 0.5 },
        { T::_SHADOW, "Shadows", 0, 0, 1, 0.05 },
        { T::_HIGHLIGHT, "Highlights", 1, 0, 1, 0.02 },
        { T::_SOFTEN, "Soften", 0, 0, 8, 0.5 },
        { T::_BLUR, "Blur", 0, 0, 20, 0.5 },
    };
    auto list = LMAdjustItem::defaultList();
    // Has to stop the test on a mismatch, since the loop below indexes the table by the list's
    // length and a longer list would read past its end.
    ASSERT_EQ(std::size(cases), list.size());
    for (size_t index = 0; index < list.size(); ++index) {
        auto& c = cases[index];
        auto& item = *list[index];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.type, item.type);
        EXPECT_EQ(c.title, item.title);
        // A fresh item counts as unedited, so its value and its base are the same number.
        EXPECT_EQ(c.base, item.value);
        EXPECT_EQ(c.base, item.baseValue);
        EXPECT_EQ(c.min, item.minValue);
        EXPECT_EQ(c.max, item.maxValue);
        EXPECT_EQ(c.step, item.step);
        EXPECT_FALSE(item.selected);
    }

    // Every call makes its own items.
    auto other = LMAdjustItem::defaultList();
    // Index 1 is the contrast item, which starts at 1. Changing it to 2.5 in the second list must
    // leave the first at 1, or two editing sessions would share slider positions.
    other[1]->value = 2.5;
    other[1]->selected = true;
    EXPECT_NE(list[1], other[1]);
    EXPECT_EQ(1, list[1]->value);
    EXPECT_FALSE(list[1]->selected);
}

// Each kind makes its filter at neutral values, and the item's value lands in the one parameter of its kind,
// unscaled.
TEST(LMAdjustItemTest, FiltersAndTheParameterEachValueSets)
{
    struct Case {
        T type;
        double value;
        // Run on the filter straight from makeFilter, before any value has been applied.
        std::function<void(LMGpuBaseFilter&)> neutral;
        // Run on the same filter after applyValue, so it also shows that the kind's other
        // parameters kept their starting values.
        std::function<void(LMGpuBaseFilter&)> applied;
    };
    const Case cases[] = {
        { T::_BRIGHTNESS, 0.4,
            [](LMGpuBaseFilter& f) { EXPECT_EQ(0, filterAs<LMGpuBrightnessFilter>(f).brightness()); },
            [](LMGpuBaseFilter& f) { EXPECT_FLOAT_EQ(0.4f, filterAs<LMGpuBrightnessFilter>(f).brightness()); } },
        { T::_CONTRAST, 1.7, [](LMGpuBaseFilter& f) { EXPECT_EQ(1, filterAs<LMGpuContrastFilter>(f).contrast()); },
            [](LMGpuBaseFilter& f) { EXPECT_FLOAT_EQ(1.7f, filterAs<LMGpuContrastFilter>(f).contrast()); } },
        { T::_TEMPERATURE, 6500,
            [](LMGpuBaseFilter& f) {
                auto& w = filterAs<LMGpuWhiteBalanceFilter>(f);
                EXPECT_EQ(5000, w.temperature());
                EXPECT_EQ(0, w.tint());
            },
            [](LMGpuBaseFilter& f) {
                auto& w = filterAs<LMGpuWhiteBalanceFilter>(f);
                EXPECT_EQ(6500, w.temperature());
                EXPECT_EQ(0, w.tint());
            } },
        { T::_SOFTEN, 3,
            [](LMGpuBaseFilter& f) {
                auto& b = filterAs<LMGpuBilateralBlurFilter>(f);
                // The starting factor is 8, although the default soften item starts at 0. Until
                // applyValue has run, the filter therefore doesn't reflect the slider.
                EXPECT_EQ(8, b.filter()->distanceNormalizationFactor());
                EXPECT_EQ(4, b.filter()->stepOffsetX());
                EXPECT_EQ(4, b.filter2()->stepOffsetY());
            },
            [](LMGpuBaseFilter& f) {
                auto& b = filterAs<LMGpuBilateralBlurFilter>(f);
                // The blur works in two passes, one stepping along x and one along y. The value
                // must reach both, or the softening would differ between the directions; the step
                // offsets stay at 4.
                EXPECT_EQ(3, b.filter()->distanceNormalizationFactor());
                EXPECT_EQ(3, b.filter2()->distanceNormalizationFactor());
                EXPECT_EQ(4, b.filter()->stepOffsetX());
                EXPECT_EQ(4, b.filter2()->stepOffsetY());
            } },
        { T::_SATURATION, 0.3,
            [](LMGpuBaseFilter& f) { EXPECT_EQ(1, filterAs<LMGpuSaturationFilter>(f).saturation()); },
            [](LMGpuBaseFilter& f) { EXPECT_FLOAT_EQ(0.3f, filterAs<LMGpuSaturationFilter>(f).saturation()); } },
        { T::_HUE, 270, [](LMGpuBaseFilter& f) { EXPECT_EQ(0, filterAs<LMGpuHueFilter>(f).hue()); },
            [](LMGpuBaseFilter& f) { EXPECT_EQ(270, filterAs<LMGpuHueFilter>(f).hue()); } },
        { T::_EXPOSURE, -1.25, [](LMGpuBaseFilter& f) { EXPECT_EQ(0, filterAs<LMGpuExposureFilter>(f).exposure()); },
            [](LMGpuBaseFilter& f) { EXPECT_EQ(-1.25f, filterAs<LMGpuExposureFilter>(f).exposure()); } },
        { T::_SHADOW, 0.35, highlightShadowIs(0, 1), highlightShadowIs(0.35f, 1) },
        { T::_HIGHLIGHT, 0.6, highlightShadowIs(0, 1), highlightShadowIs(0, 0.6f) },
        { T::_SHARPEN, -2, [](LMGpuBaseFilter& f) { EXPECT_EQ(0, filterAs<LMGpuSharpenFilter>(f).sharpeness()); },
            [](LMGpuBaseFilter& f) { EXPECT_EQ(-2, filterAs<LMGpuSharpenFilter>(f).sharpeness()); } },
        { T::_BLUR, 6.5, [](LMGpuBaseFilter& f) { EXPECT_EQ(0, filterAs<LMGpuGaussianBlurFilter>(f).sigma()); },
            [](LMGpuBaseFilter& f) {
                auto& g = filterAs<LMGpuGaussianBlurFilter>(f);
                EXPECT_EQ(6.5f, g.sigma());
                // Applying a value sets sigma alone and leaves the kernel empty.
                EXPECT_FALSE(g.kernel());
            } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.type)));
        // Value, minimum, maximum and step are all 0 here. The neutral checks still find a
        // contrast of 1 and a temperature of 5000, so makeFilter doesn't take the item's value.
        // Applying 6500 later also gets through whole, so applyValue doesn't clamp to the item's
        // range.
        LMAdjustItem item(c.type, "", "item", 0, 0, 0, 0);
        auto filter = item.makeFilter();
        ASSERT_TRUE(filter);
        // Must come before applyValue, which changes this same filter object.
        c.neutral(*filter);
        item.value = c.value;
        item.applyValue(*filter);
        c.applied(*filter);
    }

    // Opacity is the one kind with a type but no filter, which is why it has no row in the table
    // above.
    LMAdjustItem opacity(T::_OPACITY, "", "Opacity", 1, 0, 1, 0.01);
    EXPECT_FALSE(opacity.makeFilter());
    // A filter of another class is left alone.
    LMAdjustItem contrast(T::_CONTRAST, "", "Contrast", 2, 0.5, 3, 0.1);
    LMGpuBrightnessFilter brightness(0.25f);
    contrast.applyValue(brightness);
    EXPECT_EQ(0.25f, brightness.brightness());
}

TEST(LMAdjustItemTest, WebEncodingBothWays)
{
    struct Case {
        const char* key;
        double native;
        double web;
    };
    // Hue moves from a 0 to 360 scale to one centred on 0: 270 becomes 270 - 360 = -90, while 180
    // stays 180 and doesn't turn into -180. Exposure, brightness, opacity and sharpen are the same
    // number on both sides.
    const Case cases[] = {
        { "contrast", 1.5, 1.2 },
        { "temperature", 6500, 30 },
        { "soften", 4, 25 },
        { "saturation", 1.25, 0.25 },
        { "hue", 270, -90 },
        { "hue", 90, 90 },
        { "hue", 180, 180 },
        { "exposure", -1.5, -1.5 },
        { "brightness", 0.3, 0.3 },
        { "opacity", 0.5, 0.5 },
        { "sharpen", 2, 2 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.native));
        // The two conversions are checked against the table separately, not against each other, so
        // an error that cancels out in a round trip still shows.
        EXPECT_NEAR(c.web, webEncodedAdjustValue(c.key, c.native), 1e-9);
        EXPECT_NEAR(c.native, nativeAdjustValue(c.key, c.web), 1e-9);
        auto decoded = decodeWebImageSettings(base::Json { { c.key, c.web } });
        ASSERT_TRUE(decoded[c.key].is_number());
        // The stored text is read as a 32-bit float.
        EXPECT_NEAR(c.native, decoded[c.key].get<double>(), 1e-3);
    }
}

// An entry that is no number stays as it is: turned into 0 and then native, it read as a contrast of 0 (the slider's
// lowest) or a temperature that only happened to be the start.
TEST(LMAdjustItemTest, DecodingReadsNumbersFromTheirTextAndKeepsOtherValues)
{
    // Mixes entries that can't be read as numbers with two numbers written as text. The text "-90"
    // is read and then converted, giving -90 + 360 = 270.
    auto decoded = decodeWebImageSettings(base::Json { { "contrast", "x" }, { "temperature", nullptr },
        { "saturation", base::Json::array() }, { "soften", "nope" }, { "hue", "-90" }, { "exposure", "0.5" } });
    EXPECT_EQ("x", decoded["contrast"]);
    EXPECT_TRUE(decoded["temperature"].is_null());
    EXPECT_EQ(base::Json::array(), decoded["saturation"]);
    EXPECT_EQ("nope", decoded["soften"]);
    EXPECT_EQ(270, decoded["hue"]);
    // Arrives as text and leaves as a number. The exact comparison holds because 0.5 has no
    // rounding error as a float.
    EXPECT_EQ(0.5, decoded["exposure"]);
    EXPECT_EQ(6u, decoded.size());
    // Settings that aren't a JSON object decode to an empty result instead of failing.
    EXPECT_TRUE(decodeWebImageSettings(base::Json::array()).empty());
}

} // namespace
