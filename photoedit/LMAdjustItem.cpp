/*
 * Defines the adjustment sliders, turns them into GPU filters and converts stored settings between
 * the native and the web scales. An item from defaultList takes its stored value through
 * setStoredValue; makeFilter then builds a filter with fixed starting values, and applyValue must
 * follow for the slider's value to reach it. The slider ranges are native, so web-encoded settings
 * have to pass through decodeWebImageSettings before setStoredValue clamps them. The conversions
 * go by the stored key, not by the enum.
 */
#include "photoedit/LMAdjustItem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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
#include "photoedit/BundleImages.h"
#include "photoedit/EffectRecord.h"
#include "shell/RawValues.h"

namespace {

// These texts are the keys of stored settings, so changing one would cut off the values already
// saved under it. The count in the type has to grow with the list.
constexpr shell::RawValueTable<LM_ADJUST_TYPE, 12> kAdjustNames { {
    { LM_ADJUST_TYPE::_BRIGHTNESS, "brightness" },
    { LM_ADJUST_TYPE::_CONTRAST, "contrast" },
    { LM_ADJUST_TYPE::_TEMPERATURE, "temperature" },
    { LM_ADJUST_TYPE::_SOFTEN, "soften" },
    { LM_ADJUST_TYPE::_SATURATION, "saturation" },
    { LM_ADJUST_TYPE::_HUE, "hue" },
    { LM_ADJUST_TYPE::_EXPOSURE, "exposure" },
    { LM_ADJUST_TYPE::_SHADOW, "shadow" },
    { LM_ADJUST_TYPE::_HIGHLIGHT, "highlight" },
    { LM_ADJUST_TYPE::_SHARPEN, "sharpen" },
    { LM_ADJUST_TYPE::_OPACITY, "opacity" },
    { LM_ADJUST_TYPE::_BLUR, "blur" },
} };

// The bilateral blur of Soften starts with this normalisation factor and keeps this stride.
constexpr float kSoftenDistanceNormalization = 8;
constexpr float kSoftenStepOffset = 4;

// Null when the filter is of another class, which is how applyValue comes to leave a foreign
// filter alone.
template<typename Filter> Filter* as(LMGpuBaseFilter& filter)
{
    return dynamic_cast<Filter*>(&filter);
}

} // namespace

std::string_view rawValue(LM_ADJUST_TYPE type)
{
    return shell::rawValueIn(kAdjustNames, type);
}

std::optional<LM_ADJUST_TYPE> adjustTypeFromRawValueForTesting(std::string_view raw)
{
    return shell::valueForRawIn(kAdjustNames, raw);
}

LMAdjustItem::LMAdjustItem(std::optional<LM_ADJUST_TYPE> type, std::string_view iconName, std::string title,
    double value, double minValue, double maxValue, double step)
    : type(type)
    , icon(photoedit::bundleImageNamed(iconName))
    , title(std::move(title))
    , value(value)
    , baseValue(value)
    , minValue(minValue)
    , maxValue(maxValue)
    , step(step)
{
}

void LMAdjustItem::setStoredValue(double stored)
{
    // The bounds are sorted first because std::clamp is undefined when the low one exceeds the
    // high one. With the Blur range of 0 to 20, a stored 500 becomes 20, while infinity or NaN
    // gives baseValue and not an end of the range.
    value = std::isfinite(stored) ? std::clamp(stored, std::min(minValue, maxValue), std::max(minValue, maxValue))
                                  : baseValue;
}

void LMAdjustItem::setStoredValue(const base::Json& stored)
{
    // NaN stands for "no number" here: the overload above turns it into baseValue, whereas a 0
    // would pass as a real setting.
    setStoredValue(storedNumber(&stored).value_or(std::numeric_limits<double>::quiet_NaN()));
}

std::vector<Ref<LMAdjustItem>> LMAdjustItem::defaultList()
{
    using T = LM_ADJUST_TYPE;
    auto item = [](T type, std::string_view icon, std::string title, double base, double min, double max, double step) {
        return std::make_shared<LMAdjustItem>(type, icon, std::move(title), base, min, max, step);
    };
    // The numbers are base, minimum, maximum and step. Titles and kinds differ in places: the
    // slider titled "Brightness" is the exposure kind and is stored under "exposure", and "Color"
    // is the hue. The brightness kind has no slider here, though makeFilter and applyValue still
    // handle it.
    return {
        item(T::_EXPOSURE, "adjust_brightness", "Brightness", 0, -2.5, 2.5, 0.25),
        item(T::_CONTRAST, "adjust_contrast", "Contrast", 1, 0.5, 3, 0.1),
        item(T::_OPACITY, "adjust_opacity", "Opacity", 1, 0, 1, 0.01),
        item(T::_HUE, "adjust_hue", "Color", 0, 0, 360, 10),
        item(T::_SATURATION, "adjust_saturation", "Saturation", 1, 0, 2, 0.05),
        item(T::_TEMPERATURE, "adjust_temperature", "Temperature", 5000, 1000, 9000, 500),
        item(T::_SHARPEN, "adjust_sharpen", "Sharpen", 0, -4, 4, 0.5),
        item(T::_SHADOW, "adjust_shadows", "Shadows", 0, 0, 1, 0.05),
        item(T::_HIGHLIGHT, "adjust_highlights", "Highlights", 1, 0, 1, 0.02),
        item(T::_SOFTEN, "adjust_soften", "Soften", 0, 0, 8, 0.5),
        item(T::_BLUR, "adjust_soften", "Blur", 0, 0, 20, 0.5),
    };
}

Ref<LMGpuBaseFilter> LMAdjustItem::makeFilter() const
{
    if (!type)
        return nullptr;
    switch (*type) {
    case LM_ADJUST_TYPE::_BRIGHTNESS:
        return std::make_shared<LMGpuBrightnessFilter>(0.0f);
    case LM_ADJUST_TYPE::_CONTRAST:
        return std::make_shared<LMGpuContrastFilter>(1.0f);
    case LM_ADJUST_TYPE::_TEMPERATURE:
        return std::make_shared<LMGpuWhiteBalanceFilter>(5000.0f, 0.0f);
    case LM_ADJUST_TYPE::_SOFTEN:
        return std::make_shared<LMGpuBilateralBlurFilter>(kSoftenDistanceNormalization, kSoftenStepOffset);
    case LM_ADJUST_TYPE::_SATURATION:
        return std::make_shared<LMGpuSaturationFilter>(1.0f);
    case LM_ADJUST_TYPE::_HUE:
        return std::make_shared<LMGpuHueFilter>(0.0f);
    case LM_ADJUST_TYPE::_EXPOSURE:
        return std::make_shared<LMGpuExposureFilter>(0.0f);
    case LM_ADJUST_TYPE::_SHADOW:
    case LM_ADJUST_TYPE::_HIGHLIGHT:
        // Both kinds use one filter class, starting at shadows 0 and highlights 1, the base values
        // of the two sliders. Each item later sets only its own half, so the other half stays
        // neutral in a filter of its own.
        return std::make_shared<LMGpuHighlightShadowFilter>(0.0f, 1.0f);
    case LM_ADJUST_TYPE::_SHARPEN:
        return std::make_shared<LMGpuSharpenFilter>(0.0f);
    case LM_ADJUST_TYPE::_BLUR:
        return std::make_shared<LMGpuGaussianBlurFilter>(0.0f);
    case LM_ADJUST_TYPE::_OPACITY:
        // Opacity has no filter, so callers must expect null for a valid kind.
        return nullptr;
    }
    return nullptr;
}

void LMAdjustItem::applyValue(LMGpuBaseFilter& filter) const
{
    if (!type)
        return;
    auto v = static_cast<float>(value);
    switch (*type) {
    case LM_ADJUST_TYPE::_BRIGHTNESS:
        if (auto* f = as<LMGpuBrightnessFilter>(filter))
            f->setBrightness(v);
        break;
    case LM_ADJUST_TYPE::_CONTRAST:
        if (auto* f = as<LMGpuContrastFilter>(filter))
            f->setContrast(v);
        break;
    case LM_ADJUST_TYPE::_TEMPERATURE:
        if (auto* f = as<LMGpuWhiteBalanceFilter>(filter))
            f->setTemperature(v);
        break;
    case LM_ADJUST_TYPE::_SOFTEN:
        if (auto* f = as<LMGpuBilateralBlurFilter>(filter)) {
            // The blur is made of two inner filters, and both need the same factor to stay in
            // step.
            f->filter()->setDistanceNormalizationFactor(v);
            f->filter2()->setDistanceNormalizationFactor(v);
        }
        break;
    case LM_ADJUST_TYPE::_SATURATION:
        if (auto* f = as<LMGpuSaturationFilter>(filter))
            f->setSaturation(v);
        break;
    case LM_ADJUST_TYPE::_HUE:
        if (auto* f = as<LMGpuHueFilter>(filter))
            f->setHue(v);
        break;
    case LM_ADJUST_TYPE::_EXPOSURE:
        if (auto* f = as<LMGpuExposureFilter>(filter))
            f->setExposure(v);
        break;
    case LM_ADJUST_TYPE::_SHADOW:
        // The class check cannot tell a Shadows filter from a Highlights one, so pairing each item
        // with its own filter is up to the caller.
        if (auto* f = as<LMGpuHighlightShadowFilter>(filter))
            f->setShadows(v);
        break;
    case LM_ADJUST_TYPE::_HIGHLIGHT:
        if (auto* f = as<LMGpuHighlightShadowFilter>(filter))
            f->setHighlights(v);
        break;
    case LM_ADJUST_TYPE::_SHARPEN:
        if (auto* f = as<LMGpuSharpenFilter>(filter))
            f->setSharpeness(v);
        break;
    case LM_ADJUST_TYPE::_BLUR:
        // The setter drops the cached blur kernel, so the next pass makes one for this sigma.
        if (auto* f = as<LMGpuGaussianBlurFilter>(filter))
            f->setSigma(v);
        break;
    case LM_ADJUST_TYPE::_OPACITY:
        break;
    }
}

// Maps a native slider value to the web scale, on which the neutral temperature, saturation and
// hue are 0. Temperature 5000 gives 5000 * 200 / 10000 - 100 = 0 and 9000 gives 80; contrast 1
// gives 0.8; soften 8 gives 50; hue 270 gives -90. Other keys pass unchanged, and nothing is
// clamped.
double webEncodedAdjustValue(std::string_view key, double v)
{
    if (key == "contrast")
        return v * 1.6 * 0.5;
    if (key == "temperature")
        return v * 200 / 10000 - 100;
    if (key == "soften")
        return v * 50 * 0.125;
    if (key == "saturation")
        return v - 1;
    if (key == "hue")
        return v > 180 ? v - 360 : v;
    return v;
}

// Undoes webEncodedAdjustValue, so a change to one formula needs its match in the other:
// temperature 80 gives 180 * 10000 / 200 = 9000, contrast 0.8 gives 1 and soften 50 gives 8. Hue
// -90 returns to 270, but a native 360 encodes to 0 and comes back as 0, the same angle.
double nativeAdjustValue(std::string_view key, double v)
{
    if (key == "contrast")
        return 2 * v / 1.6;
    if (key == "temperature")
        return (v + 100) * 10000 / 200;
    if (key == "saturation")
        return v + 1;
    if (key == "hue")
        return v < 0 ? v + 360 : v;
    if (key == "soften")
        return v * 8 / 50;
    return v;
}

base::Json decodeWebImageSettings(const base::Json& settings)
{
    base::Json native = base::Json::object();
    if (!settings.is_object())
        return native;
    for (auto& [key, stored] : settings.items()) {
        auto v = storedNumber(&stored);
        // A text such as "0" under "temperature" turns into the number 5000, while a null is
        // copied as it is, so that setStoredValue later falls back to the base value. Ranges are
        // not checked at this point.
        native[key] = v ? base::Json(nativeAdjustValue(key, *v)) : stored;
    }
    return native;
}
