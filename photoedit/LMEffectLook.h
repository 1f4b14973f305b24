#pragma once

#include <vector>

#include "photoedit/Forward.h"
#include "photoedit/LMEffectFilter.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"

// How a picture is shown where it is kept: the steps of its effect at a strength and its opened adjustments,
// as a recipe that builds chains of its own. The canvas photo's chain and the effect-bearing objects hand
// theirs to the touch-up tool, which previews the picture the way it will be kept. A value; main thread.
class LMEffectLook {
public:
    LMEffectLook() = default;
    LMEffectLook(std::vector<base::Json> effectSteps, std::vector<Ref<LMAdjustItem>> adjustments, double strength,
        LMEffectFilter::TextureLookup);

    // True when no step of the look makes a filter: pictures show as they are.
    bool isEmpty() const;
    // A new chain of the look's steps, each filter feeding the next, set to the look's strength; empty when no
    // step makes a filter. The caller feeds the first and takes the last's output, and tears the records
    // down when done.
    std::vector<Ref<LMEffectFilter>> makeChain() const;
    // The picture through the look at its own pixel size; the picture itself for an empty look, and when the
    // chain gives nothing.
    Ref<gfx::Image> apply(const Ref<gfx::Image>& picture) const;

private:
    std::vector<base::Json> m_effectSteps;
    std::vector<Ref<LMAdjustItem>> m_adjustments;
    double m_strength { 1 };
    LMEffectFilter::TextureLookup m_lookup;
};
