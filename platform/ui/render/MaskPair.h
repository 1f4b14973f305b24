#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/Ref.h"
#include "platform/ui/render/MaskCache.h"

namespace ui {

// A mask layer's coverage kept for the few settings a layer is drawn at in turn: a drag draws it in the frame,
// whole or as a thin strip of damage through it, and its shadow's outline on a coarse grid, each finding theirs.
// Another drawing at the same density replaces those of that density; a piece of a mask kept whole is kept beside
// the whole one instead, so the frames that show all of the layer again take the whole mask, and the layer's
// pictures drawn through it. Past the slots, the mask used longest ago goes.
class MaskPair {
public:
    // The kept mask that serves `key`, drawn for it exactly so unless `copies` (a window frame, which may draw from
    // resampled copies); or, with `copies`, a whole mask of the same drawing holding the piece `key` asks for (both
    // lie on one grid, and outside the piece the clip lets nothing through). Null when none serves. The coverage
    // lies over the found mask's key's maskRect.
    const MaskCache* find(const MaskCache::Key&, bool copies);
    void keep(const MaskCache::Key&, Ref<gfx::Image> picture, bool exact);
    void clear();

    // The layer in the frame, a piece of it, and its shadow's outline.
    static constexpr std::size_t kSlots = 3;

private:
    struct Slot {
        std::unique_ptr<MaskCache> mask;
        std::uint64_t lastUse { 0 };
    };
    const MaskCache* use(Slot&);

    std::array<Slot, kSlots> m_slots;
    std::uint64_t m_uses { 0 };
};

} // namespace ui
