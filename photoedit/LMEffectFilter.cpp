/*
 * Turns the JSON steps of an effect and the selected adjustments into linked GPU filters and tunes
 * them to a strength. Building and tuning are separate: makeEffectStep creates a filter at start
 * values and copies the step's numbers into its record, makeChain links the filters, and render
 * derives the real parameters from those numbers. Because render leaves the numbers untouched, it
 * can run again at another strength without a rebuild. A chain is built, rendered record by
 * record, fed a picture by its owner and finally torn down, after which its records have no filter
 * left.
 */
#include "photoedit/LMEffectFilter.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuIntermediateTextures.h"
#include "gpu/LMGpuPosition.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/Simd.h"
#include "gpu/filters/LMGpuAlphaBlendFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuColorDodgeBlendFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuDarkenBlendFilter.h"
#include "gpu/filters/LMGpuExposureFilter.h"
#include "gpu/filters/LMGpuHardLightBlendFilter.h"
#include "gpu/filters/LMGpuHueFilter.h"
#include "gpu/filters/LMGpuLightenBlendFilter.h"
#include "gpu/filters/LMGpuLuminanceFilter.h"
#include "gpu/filters/LMGpuMonochromeFilter.h"
#include "gpu/filters/LMGpuMultiplyBlendFilter.h"
#include "gpu/filters/LMGpuNormalBlendFilter.h"
#include "gpu/filters/LMGpuOverlayBlendFilter.h"
#include "gpu/filters/LMGpuPosterizeFilter.h"
#include "gpu/filters/LMGpuRGBAFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "gpu/filters/LMGpuScreenBlendFilter.h"
#include "gpu/filters/LMGpuSepiaToneFilter.h"
#include "gpu/filters/LMGpuToonFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/base/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "shell/AppUtils.h"

namespace {

struct BlendStep {
    std::string_view name;
    std::function<Ref<LMGpuBaseFilter>()> make;
};

// The table is built on the first call. Each entry holds a maker rather than a filter, so two
// blend steps with the same name still get a filter each. The array size has to match the list: a
// missing entry would be filled with a blank one whose name equals an empty step name.
const std::array<BlendStep, 9>& blendSteps()
{
    static const std::array<BlendStep, 9> steps { {
        { "blend", [] { return std::make_shared<LMGpuNormalBlendFilter>(); } },
        { "alphaBlend", [] { return std::make_shared<LMGpuAlphaBlendFilter>(0.0f); } },
        { "overlayBlend", [] { return std::make_shared<LMGpuOverlayBlendFilter>(); } },
        { "darkenBlend", [] { return std::make_shared<LMGpuDarkenBlendFilter>(); } },
        { "lightenBlend", [] { return std::make_shared<LMGpuLightenBlendFilter>(); } },
        { "screenBlend", [] { return std::make_shared<LMGpuScreenBlendFilter>(); } },
        { "multiplyBlend", [] { return std::make_shared<LMGpuMultiplyBlendFilter>(); } },
        { "colorDodgeBlend", [] { return std::make_shared<LMGpuColorDodgeBlendFilter>(); } },
        { "hardLightBlend", [] { return std::make_shared<LMGpuHardLightBlendFilter>(); } },
    } };
    return steps;
}

// Only the name check reads this list; makeEffectStep compares the names itself, so a new plain
// step has to be added in both places.
constexpr std::array<std::string_view, 11> kPlainStepNames { "brightness", "contrast", "saturation", "hue", "grayscale",
    "rgb", "sepia", "posterize", "toon", "monochrome", "vignette" };

// The member pointer goes on unchecked, so floatValue decides what a missing key yields. A step
// that needs its own default has to test for the key first, as monochrome does with "value0".
float number(const base::Json& step, std::string_view key)
{
    return shell::AppUtils::floatValue(base::member(step, key));
}

// The parameter that is `target` at strength 1 and `neutral` at strength 0.
float towards(float neutral, float target, float strength)
{
    // With neutral 1, target 1.5 and strength 0.5 this is 1 - (1 - 1.5) * 0.5 = 1.25. Strength is
    // not clamped here: 2 would give 2, past the target.
    return neutral - (neutral - target) * strength;
}

// Gives null for a missing filter as well as for one of another class, so a record whose type and
// filter disagree is passed over in render instead of being miscast.
template<typename Filter> Filter* as(const Ref<LMGpuBaseFilter>& filter)
{
    return dynamic_cast<Filter*>(filter.get());
}

// The record's numbers stay 0 unless the caller sets them, so each kind of step has to fill in the
// ones render will read for it.
Ref<LMEffectFilter> record(Ref<LMGpuBaseFilter> filter, LM_FILTER_TYPE type)
{
    auto made = std::make_shared<LMEffectFilter>();
    made->filter = std::move(filter);
    made->type = type;
    return made;
}

} // namespace

// The upper bound is the last enumerator and the cast relies on values without gaps: 19 gives
// _BILATERAL, while -1 and 20 give nothing. A kind added after _BILATERAL needs the bound moved.
std::optional<LM_FILTER_TYPE> filterTypeFromRawValueForTesting(std::int64_t raw)
{
    if (raw < 0 || raw > static_cast<std::int64_t>(LM_FILTER_TYPE::_BILATERAL))
        return std::nullopt;
    return static_cast<LM_FILTER_TYPE>(raw);
}

bool LMEffectFilter::isBlendStepName(std::string_view name)
{
    return std::any_of(
        blendSteps().begin(), blendSteps().end(), [&](const BlendStep& step) { return step.name == name; });
}

bool LMEffectFilter::isEffectStepNameForTesting(std::string_view name)
{
    return name == "exposure" || isBlendStepName(name)
        || std::find(kPlainStepNames.begin(), kPlainStepNames.end(), name) != kPlainStepNames.end();
}

Ref<LMEffectFilter> LMEffectFilter::makeEffectStep(const base::Json& step, const TextureLookup& lookup)
{
    // A step whose name is absent or not a string is skipped like an unknown one, so one malformed
    // entry does not stop the rest of the effect.
    auto* nameValue = base::member(step, "filter");
    if (!nameValue || !nameValue->is_string())
        return nullptr;
    const auto& name = nameValue->get_ref<const std::string&>();
    using T = LM_FILTER_TYPE;

    if (name == "brightness") {
        auto made = record(std::make_shared<LMGpuBrightnessFilter>(0.0f), T::_BRIGHTNESS);
        made->value = number(step, "value");
        return made;
    }
    if (name == "contrast") {
        auto made = record(std::make_shared<LMGpuContrastFilter>(1.0f), T::_CONTRAST);
        made->value = number(step, "value");
        return made;
    }
    if (name == "saturation") {
        auto made = record(std::make_shared<LMGpuSaturationFilter>(1.0f), T::_SATURATION);
        made->value = number(step, "value");
        return made;
    }
    if (name == "hue") {
        auto made = record(std::make_shared<LMGpuHueFilter>(0.0f), T::_HUE);
        made->value = number(step, "value");
        return made;
    }
    if (name == "grayscale")
        return record(std::make_shared<LMGpuLuminanceFilter>(), T::_GRAYSCALE);
    if (name == "rgb") {
        auto made = record(std::make_shared<LMGpuRGBAFilter>(1.0f, 1.0f, 1.0f, 1.0f), T::_RGB);
        // Red comes from "value"; a "value1" key is never read.
        made->value1 = number(step, "value");
        made->value2 = number(step, "value2");
        made->value3 = number(step, "value3");
        return made;
    }
    if (name == "sepia")
        return record(std::make_shared<LMGpuSepiaToneFilter>(1.0f), T::_SPEIA);
    if (name == "posterize")
        return record(std::make_shared<LMGpuPosterizeFilter>(10.0f), T::_POSTERIZE);
    if (name == "toon") {
        auto made = record(std::make_shared<LMGpuToonFilter>(0.2f, 10.0f), T::_TOON);
        made->value = number(step, "value");
        return made;
    }
    if (name == "monochrome") {
        auto made = record(std::make_shared<LMGpuMonochromeFilter>(LMGpuColor { 1, 0, 0, 1 }, 0.0f), T::_MONOCHROME);
        made->value1 = number(step, "value1");
        made->value2 = number(step, "value2");
        made->value3 = number(step, "value3");
        made->value4 = number(step, "value4");
        // Without "value0" the intensity is 1, so the tint then follows the effect strength alone.
        made->value = base::member(step, "value0") ? number(step, "value0") : 1.0f;
        return made;
    }
    if (name == "vignette") {
        auto made = record(
            std::make_shared<LMGpuVignetteFilter>(LMGpuPosition { 0.5f, 0.5f }, gpu::Float3(0, 0, 0), 0.3f, 0.75f),
            T::_VIGNETTE);
        made->value = number(step, "value");
        return made;
    }
    if (name == "exposure") {
        auto made = record(std::make_shared<LMGpuExposureFilter>(0.0f), T::_EXPOSURE);
        made->value = number(step, "value");
        return made;
    }
    for (auto& blend : blendSteps()) {
        if (blend.name != name)
            continue;
        // The texture is settled before the blend filter is made, so a step that cannot be shown
        // creates no GPU filter. The lookup is tested too, because calling an empty std::function
        // throws.
        auto* texture = base::member(step, "value");
        if (!texture || !texture->is_string() || texture->get_ref<const std::string&>().empty() || !lookup)
            return nullptr;
        // A texture that is not there yet drops the step from this chain for good; the chain has
        // to be built again once the texture has arrived.
        auto overlay = lookup(*texture);
        if (!overlay)
            return nullptr;
        auto made = record(blend.make(), T::_BLEND);
        // Blend steps carry no amount of their own. With 1 here, the overlay's alpha in render
        // equals the effect strength.
        made->value = 1;
        made->overlayImage = std::move(overlay);
        return made;
    }
    return nullptr;
}

Ref<LMEffectFilter> LMEffectFilter::makeAdjustStep(const Ref<LMAdjustItem>& item)
{
    if (!item)
        return nullptr;
    auto filter = item->makeFilter();
    if (!filter)
        return nullptr;
    auto made = record(std::move(filter), LM_FILTER_TYPE::_ADJUST);
    // The record shares the item instead of copying its value, so each render asks the item
    // afresh.
    made->adjustItem = item;
    return made;
}

std::vector<Ref<LMEffectFilter>> LMEffectFilter::makeChain(const std::vector<base::Json>& effectSteps,
    const std::vector<Ref<LMAdjustItem>>& adjustments, const TextureLookup& lookup)
{
    std::vector<Ref<LMEffectFilter>> chain;
    auto append = [&](Ref<LMEffectFilter> made) {
        if (!made)
            return;
        // The new filter is linked to the last one that was really made, so a skipped step leaves
        // no gap: if the second of three steps yields nothing, the first feeds the third. Linking
        // here, ahead of render, also puts the chain input of a later blend step before its
        // overlay.
        if (!chain.empty())
            chain.back()->filter->addConsumer(made->filter);
        chain.push_back(std::move(made));
    };
    // The limit counts steps read, not filters made, so a skipped step still uses up a place.
    // Adjustments come on top and are not limited by it.
    auto steps = std::min(effectSteps.size(), kMaxEffectSteps);
    for (std::size_t i = 0; i < steps; ++i)
        append(makeEffectStep(effectSteps[i], lookup));
    for (const auto& item : adjustments) {
        if (item && item->selected)
            append(makeAdjustStep(item));
    }
    // In a chain of four, the first three records share the working textures and the fourth gets
    // none. The shared ones are overwritten as the chain runs, so only the last filter's output
    // can be read afterwards. A single record has nothing to share.
    if (chain.size() > 1) {
        auto shared = std::make_shared<LMGpuIntermediateTextures>();
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            chain[i]->intermediateTextures = shared;
            chain[i]->filter->setIntermediateTextures(shared);
        }
    }
    return chain;
}

std::size_t LMEffectFilter::picturesHeld(const std::vector<Ref<LMEffectFilter>>& chain)
{
    // The set compares addresses, so the shared textures count once although every middle record
    // leads to them, and so does an output that is itself one of them. Five records with two
    // working textures and one final output give 3.
    std::set<const metal::Texture*> held;
    for (const auto& record : chain) {
        if (record->filter) {
            if (auto output = record->filter->outputTexture())
                held.insert(output.get());
        }
        if (record->intermediateTextures) {
            for (const auto& texture : record->intermediateTextures->textures())
                held.insert(texture.get());
        }
    }
    return held.size();
}

void LMEffectFilter::render(float s)
{
    // Set before any parameter or overlay is sent, since the blend case below already passes a
    // texture to the filter.
    if (filter)
        filter->setRunSynchronously(true);
    // An adjustment is finished here: its item sets the filter and the strength s plays no part.
    if (adjustItem) {
        if (filter)
            adjustItem->applyValue(*filter);
        return;
    }
    if (!type) {
        base::log("Default filter");
        return;
    }
    switch (*type) {
    case LM_FILTER_TYPE::_BRIGHTNESS:
        // Brightness is neutral at 0, so scaling is enough: 0.2 at strength 0.5 gives 0.1. Hue and
        // exposure work the same way, whereas parameters with another neutral value go through
        // towards.
        if (auto* f = as<LMGpuBrightnessFilter>(filter))
            f->setBrightness(value * s);
        break;
    case LM_FILTER_TYPE::_CONTRAST:
        if (auto* f = as<LMGpuContrastFilter>(filter))
            f->setContrast(towards(1, value, s));
        break;
    case LM_FILTER_TYPE::_SATURATION:
        if (auto* f = as<LMGpuSaturationFilter>(filter))
            f->setSaturation(towards(1, value, s));
        break;
    case LM_FILTER_TYPE::_HUE:
        if (auto* f = as<LMGpuHueFilter>(filter))
            f->setHue(value * s);
        break;
    case LM_FILTER_TYPE::_RGB:
        if (auto* f = as<LMGpuRGBAFilter>(filter)) {
            f->setRed(towards(1, value1, s));
            f->setGreen(towards(1, value2, s));
            f->setBlue(towards(1, value3, s));
        }
        break;
    case LM_FILTER_TYPE::_TOON:
        if (auto* f = as<LMGpuToonFilter>(filter))
            f->setQuantizationLevels(towards(2, value, s));
        break;
    case LM_FILTER_TYPE::_MONOCHROME:
        if (auto* f = as<LMGpuMonochromeFilter>(filter)) {
            // The tint starts from white and its intensity from 0, and both move with the
            // strength. A red of 0.2 at strength 0.5 becomes 0.6.
            f->setColor(LMGpuColor {
                towards(1, value1, s), towards(1, value2, s), towards(1, value3, s), towards(1, value4, s) });
            f->setIntensity(value * s);
        }
        break;
    case LM_FILTER_TYPE::_VIGNETTE:
        if (auto* f = as<LMGpuVignetteFilter>(filter))
            f->setEnd(towards(0.75f, value, s));
        break;
    case LM_FILTER_TYPE::_EXPOSURE:
        if (auto* f = as<LMGpuExposureFilter>(filter))
            f->setExposure(value * s);
        break;
    case LM_FILTER_TYPE::_BLEND: {
        if (!overlayImage || !filter)
            break;
        // Strengths outside 0 to 1 are clamped for drawing, so 1.3 and 1 give the same alpha and
        // reuse the same faded copy.
        double alpha = std::min(std::max(static_cast<double>(value) * s, 0.0), 1.0);
        Ref<LMGpuStaticImageSource> faded;
        // The same strength gives the same faded copy; keep its texture instead of redrawing the overlay.
        if (overlayGPUPicture && m_overlayAlpha == alpha) {
            faded = overlayGPUPicture;
        } else {
            // The copy keeps the overlay's size and scale, so fading changes nothing but its
            // alpha. If no bitmap can be made, the case ends before the current overlay source and
            // its alpha are touched, and both stay as they were.
            auto context = gfx::BitmapContext::create(overlayImage->size(), overlayImage->scale());
            if (!context.hasValue())
                break;
            auto& bitmap = *context.value();
            bitmap.context().drawImage(
                *overlayImage, gfx::Rect { { 0, 0 }, overlayImage->size() }, gfx::BlendMode::Normal, alpha);
            faded = LMGpuStaticImageSource::create(bitmap.makeImage());
        }
        // Re-attaching keeps the overlay the filter's last input after its chain input changed.
        if (overlayGPUPicture)
            overlayGPUPicture->removeAllConsumers();
        overlayGPUPicture = faded;
        m_overlayAlpha = alpha;
        overlayGPUPicture->addConsumer(filter);
        overlayGPUPicture->transmitTexture();
        break;
    }
    case LM_FILTER_TYPE::_OPACITY:
        base::log("Filter Type Opacity");
        break;
    // No parameter is set for these kinds; their filters run with the values they were built with.
    case LM_FILTER_TYPE::_GRAYSCALE:
    case LM_FILTER_TYPE::_SPEIA:
    case LM_FILTER_TYPE::_POSTERIZE:
    case LM_FILTER_TYPE::_ADJUST:
    case LM_FILTER_TYPE::_SHADOWS:
    case LM_FILTER_TYPE::_HIGHLIGHTS:
    case LM_FILTER_TYPE::_SHARPEN:
    case LM_FILTER_TYPE::_TEMPERATURE:
    case LM_FILTER_TYPE::_BILATERAL:
        base::log("Default filter");
        break;
    }
}

// Each pointer is checked and then cleared, so a second call does nothing. The links are cut
// before the references are dropped, because another owner could keep a filter alive with its
// consumers still attached. The item, overlay image and numbers remain, but a later render finds
// no filter to set.
void LMEffectFilter::tearDown()
{
    if (filter) {
        filter->removeAllConsumers();
        filter = nullptr;
    }
    intermediateTextures = nullptr;
    if (overlayGPUPicture) {
        overlayGPUPicture->removeAllConsumers();
        overlayGPUPicture = nullptr;
    }
    // Cleared along with the overlay source, as the alpha describes only that source.
    m_overlayAlpha.reset();
}
