/*
 * Defines what each kind of touch-up needs: its brush and slider profile, its GPU filters and its
 * entry in the tool list. forType and makeTouchupFilters each switch over the same type, so a new
 * kind needs a case in both as well as an entry in defaultList. A missing type gives the default
 * profile and no filters.
 */
#include "photoedit/LMTouchupItem.h"

#include "gpu/filters/LMGpuBeautyFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "photoedit/BundleImages.h"

int rawValue(LM_TOUCHUP_TYPE type)
{
    return static_cast<int>(type);
}

std::optional<LM_TOUCHUP_TYPE> touchupTypeFromRawValueForTesting(int raw)
{
    // _NONE is taken as the highest value and is itself accepted; a kind numbered after it would
    // be refused here.
    if (raw < 0 || raw > rawValue(LM_TOUCHUP_TYPE::_NONE))
        return std::nullopt;
    return static_cast<LM_TOUCHUP_TYPE>(raw);
}

LMTouchupProfile LMTouchupProfile::forType(std::optional<LM_TOUCHUP_TYPE> type)
{
    // Starts from the defaults and changes only what differs, so _WRINKLE and _NONE get the same
    // profile as no type.
    LMTouchupProfile profile;
    if (!type)
        return profile;
    switch (*type) {
    case LM_TOUCHUP_TYPE::_AUTO:
        profile.usesBrushMask = false;
        break;
    case LM_TOUCHUP_TYPE::_BLEMISH:
        profile.sliderMaximum = 15;
        break;
    case LM_TOUCHUP_TYPE::_AIRBRUSH:
        profile.brushSize = 50;
        break;
    case LM_TOUCHUP_TYPE::_TEETH:
    case LM_TOUCHUP_TYPE::_EYE:
        profile.previewOpacity = 0.5;
        profile.sliderTitle = "Fade Out Effect";
        break;
    case LM_TOUCHUP_TYPE::_WRINKLE:
    case LM_TOUCHUP_TYPE::_NONE:
        break;
    }
    return profile;
}

namespace {

// The beauty filter as every smoothing kind makes it, then tuned per kind.
Ref<LMGpuBeautyFilter> beautyFilter(float edgeStrength, float smoothDegree)
{
    // Made anew on each call, so tuning one kind's filter cannot change another's.
    auto filter = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
    filter->setDistanceNormalizationFactor(0);
    filter->setEdgeStrength(edgeStrength);
    filter->setSmoothDegree(smoothDegree);
    return filter;
}

} // namespace

std::vector<Ref<LMGpuBaseFilter>> makeTouchupFilters(std::optional<LM_TOUCHUP_TYPE> type)
{
    if (!type)
        return {};
    switch (*type) {
    case LM_TOUCHUP_TYPE::_AUTO:
        return { beautyFilter(2, 0.5f) };
    case LM_TOUCHUP_TYPE::_BLEMISH:
        // The same 15 that forType sets as this kind's slider maximum.
        return { std::make_shared<LMGpuGaussianBlurFilter>(15.0f) };
    case LM_TOUCHUP_TYPE::_WRINKLE:
        return { beautyFilter(0, 1.0f) };
    case LM_TOUCHUP_TYPE::_AIRBRUSH:
        return { beautyFilter(2, 1.0f) };
    case LM_TOUCHUP_TYPE::_TEETH: {
        auto brightness = std::make_shared<LMGpuBrightnessFilter>(0.3f);
        auto saturation = std::make_shared<LMGpuSaturationFilter>(0.4f);
        // Filters of a pair come already linked, in list order: the caller feeds the first and
        // takes the result from the last. Linking them again would add a second connection.
        brightness->addConsumer(saturation);
        return { brightness, saturation };
    }
    case LM_TOUCHUP_TYPE::_EYE: {
        auto brightness = std::make_shared<LMGpuBrightnessFilter>(0.1f);
        auto contrast = std::make_shared<LMGpuContrastFilter>(2.0f);
        brightness->addConsumer(contrast);
        return { brightness, contrast };
    }
    // No filters, as for a missing type, so callers have to cope with an empty list before taking
    // its first or last element.
    case LM_TOUCHUP_TYPE::_NONE:
        return {};
    }
    return {};
}

LMTouchupItem::LMTouchupItem(LM_TOUCHUP_TYPE type, std::string_view iconName, std::string title)
    : type(type)
    , icon(photoedit::bundleImageNamed(iconName))
    , title(std::move(title))
{
}

std::vector<Ref<LMTouchupItem>> LMTouchupItem::defaultList()
{
    using T = LM_TOUCHUP_TYPE;
    auto item = [](T type, const char* icon, const char* title) {
        return std::make_shared<LMTouchupItem>(type, icon, title);
    };
    // Each call makes new items and looks their icons up again, so changes to one list do not
    // reach another. _NONE has no entry.
    return { item(T::_AUTO, "touchup_auto", "Auto Fix"), item(T::_BLEMISH, "touchup_blemish", "Blemish Fix"),
        item(T::_WRINKLE, "touchup_wrinkle", "Wrinkle Fix"), item(T::_AIRBRUSH, "touchup_airbrush", "Airbrush"),
        item(T::_TEETH, "touchup_teeth", "Teeth Whiten"), item(T::_EYE, "touchup_eye", "Eye Brighten") };
}
