#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "photoedit/Forward.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"

// The kind of one built step of an effect chain. The sepia step is _SPEIA; _ADJUST marks a step made for an
// adjustment item. Effect steps produce 1 to 4 and 8 to 16 only.
enum class LM_FILTER_TYPE {
    _ADJUST = 0,
    _BRIGHTNESS = 1,
    _CONTRAST = 2,
    _SATURATION = 3,
    _HUE = 4,
    _SHADOWS = 5,
    _HIGHLIGHTS = 6,
    _SHARPEN = 7,
    _GRAYSCALE = 8,
    _RGB = 9,
    _SPEIA = 10,
    _POSTERIZE = 11,
    _TOON = 12,
    _MONOCHROME = 13,
    _VIGNETTE = 14,
    _EXPOSURE = 15,
    _BLEND = 16,
    _OPACITY = 17,
    _TEMPERATURE = 18,
    _BILATERAL = 19,
};

// 0 to 19 only.
std::optional<LM_FILTER_TYPE> filterTypeFromRawValueForTesting(std::int64_t);

// One built step of an effect chain (canvas photo or image object): its GPU filter, the overlay texture of a
// blend step with the faded copy that feeds the filter's second input, the kind, the adjustment item of an
// adjustment step and the step's numbers. The chain owns its records; a record owns its filter and overlay
// source. Main thread.
class LMEffectFilter {
public:
    Ref<LMGpuBaseFilter> filter;
    Ref<LMGpuStaticImageSource> overlayGPUPicture;
    Ref<gfx::Image> overlayImage;
    std::optional<LM_FILTER_TYPE> type;
    Ref<LMAdjustItem> adjustItem;
    // The working textures the middle steps of the record's chain share; null for the last step, which keeps its
    // output for whatever shows it.
    Ref<LMGpuIntermediateTextures> intermediateTextures;
    float value { 0 };
    float value1 { 0 };
    float value2 { 0 };
    float value3 { 0 };
    float value4 { 0 };

    // The texture a blend step names by its "value", or null when it is not to be had (yet).
    using TextureLookup = std::function<Ref<gfx::Image>(const base::Json& value)>;

    // The step names the vocabulary knows, "border" aside (the canvas handles that one itself).
    static bool isBlendStepName(std::string_view);
    static bool isEffectStepNameForTesting(std::string_view);

    // The record one effect step builds, with its filter at its start values; null when the step is skipped
    // (unknown or missing name, "border", a blend step without a texture). The filter is not chained.
    static Ref<LMEffectFilter> makeEffectStep(const base::Json& step, const TextureLookup&);
    // The record of a selected adjustment item; null when its kind makes no filter.
    static Ref<LMEffectFilter> makeAdjustStep(const Ref<LMAdjustItem>&);
    // The records of an effect's first kMaxEffectSteps steps, then of the selected adjustment items, each filter
    // feeding the next; steps and items that make no filter are left out. All but the last write two working
    // textures in turn, so the chain holds three pictures at most, however long. Not rendered yet.
    static std::vector<Ref<LMEffectFilter>> makeChain(const std::vector<base::Json>& effectSteps,
        const std::vector<Ref<LMAdjustItem>>& adjustments, const TextureLookup&);
    // The pictures a chain's records hold (outputs and shared working textures), each counted once; a blend's
    // overlay aside.
    static std::size_t picturesHeld(const std::vector<Ref<LMEffectFilter>>& chain);

    // Sets the filter's parameters for effect strength s (1 the effect as described, 0 the neutral look);
    // an adjustment step takes its item's value unscaled. A blend step fades its texture by s and attaches the
    // faded copy as the filter's last input, sending it at once. The filter is set to run synchronously.
    void render(float strength);

    // Detaches the filter and the overlay source from all their consumers and drops them.
    void tearDown();

private:
    // The alpha the current overlay source was faded with, so an unchanged strength reuses it.
    std::optional<double> m_overlayAlpha;
};
