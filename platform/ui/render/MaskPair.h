#pragma once

#include <memory>

#include "platform/base/Ref.h"
#include "platform/ui/render/MaskCache.h"

namespace ui {

// A mask layer's coverage kept at two densities: the layer drawn in the frame and its shadow's outline on a coarse
// grid each find theirs. Another drawing at the same density replaces the one of that density; a piece of a mask
// kept whole (a thin strip of damage through the layer) is kept beside the whole one instead, so the frames that
// show all of the layer again take the whole mask, and the layer's pictures drawn through it.
class MaskPair {
public:
    // The kept mask that serves `key`, drawn for it exactly so unless `copies` (a window frame, which may draw from
    // resampled copies); or, with `copies`, a whole mask of the same drawing holding the piece `key` asks for (both
    // lie on one grid, and outside the piece the clip lets nothing through). Null when none serves. The coverage
    // lies over the found mask's key's maskRect.
    const MaskCache* find(const MaskCache::Key&, bool copies);
    void keep(const MaskCache::Key&, Ref<gfx::Image> picture, bool exact);
    void clear();

private:
    std::unique_ptr<MaskCache> m_mask;
    // The mask as drawn at another density, or the piece beside a whole mask.
    std::unique_ptr<MaskCache> m_other;
};

} // namespace ui
