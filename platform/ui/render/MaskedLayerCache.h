#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Tally.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/render/KeptPicture.h"

namespace gfx {
class Image;
}

namespace ui {

// A masked layer's subtree as last composited through its mask in the window's frame, with the mask's coverage:
// while neither changes nor moves but by whole device pixels (stickers under a panel sliding in, drawn into one
// piece of the frame or another), each frame composites these again instead of drawing the mask and the subtree.
// One for each of two placements (a layer drawn in the frame and in a shadow's outline), the one used longest ago
// replaced. Kept while frame after frame paints the layer.
class MaskedLayerCache final : public KeptPicture {
public:
    // What the pictures were drawn for, but where they landed.
    struct Key {
        std::uint64_t treeVersion { 0 };
        std::uint64_t maskVersion { 0 };
        // Their translations apart.
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        int interpolation { 0 };
        gfx::Rect maskRect;
        // The mask's kept picture, held by its own cache only (placements tell it is still that one).
        const gfx::Image* maskPicture { nullptr };
        // Animations running that leave the layer as it is: the pictures serve while the same ones are there.
        std::vector<const void*> animations;

        bool operator==(const Key&) const = default;
    };
    // What the layer is drawn for now and where it lands, to find its pictures by: where its origin lands on the
    // device, and on the target the frame draws into (offscreen layers shift the target's pixels from the
    // device's).
    struct Place {
        Key key;
        gfx::Point device;
        gfx::Point target;
        std::weak_ptr<const gfx::Image> maskPicture;
    };
    // Pictures drawn for one place.
    struct Placement {
        std::optional<Key> key;
        // Asked for once and drawn straight: kept the second time, when what it draws has settled (a picture in it
        // resampled once for where it lands draws from its copy from then on).
        bool wanted { false };
        std::shared_ptr<const gfx::GraphicsContext::KeptLayer> layer;
        std::weak_ptr<const gfx::Image> maskPicture;
        gfx::Point device;
        gfx::Point target;
        std::uint64_t lastUse { 0 };
        // What the pictures take.
        std::size_t bytes { 0 };
    };

    MaskedLayerCache() = default;
    ~MaskedLayerCache() override;
    MaskedLayerCache(const MaskedLayerCache&) = delete;
    MaskedLayerCache& operator=(const MaskedLayerCache&) = delete;

    // A window frame paints the layer: the pictures stay while frame after frame does.
    void markPainted();
    // Keeps the pictures when the last frame painted the layer.
    void markSeenIfPaintedLately();

    // Clips to the mask's coverage kept with the pictures for `place`, drawn over `pictureRect`; false when none
    // is kept.
    bool clipToKeptMask(gfx::GraphicsContext&, const Place&, gfx::Rect pictureRect);
    // Composites the pictures kept for `place`; false when none are, or they cannot be drawn.
    bool drawKept(gfx::GraphicsContext&, const Place&);
    // The placement to draw the layer into and keep for `place`: a kept one that could not serve, or one asked for
    // before. Null when the layer is to be drawn straight this time (asked for the first time, perhaps a single
    // change, or past the memory the pictures may take), which is noted as asked for.
    Placement* startKeeping(Place&);
    // Keeps the pictures drawn into the placement for `key`; none were when `layer` is null.
    void keep(Placement&, Key&&, std::shared_ptr<const gfx::GraphicsContext::KeptLayer> layer);

    void release() override;

    // Bytes every cache's pictures hold, and the most they may: a layer that finds them past it is drawn afresh each
    // frame. Enough for the stickers a drag on a crowded canvas repaints around it (a few hundred), which are
    // kept only while frame after frame paints them.
    static inline std::atomic<std::size_t> keptBytes { 0 };
    static constexpr std::size_t kBudgetBytes = 64u << 20;
    // Layers composited from kept pixels by every cache, for tests and benchmarks that watch them.
    static inline base::Tally reuseCount;

private:
    struct Found {
        Placement* placement;
        // How far the layer lands from where the placement was drawn, in whole pixels.
        gfx::IntPoint shift;
    };
    // The placement kept (or, with `wanted`, asked for) for `key` landing at `device` and `target`, if any.
    std::optional<Found> find(const Place&, bool wanted = false);
    // The placement to draw anew: the one used longest ago.
    Placement& oldest();
    // Lets go of the placement's pictures.
    static void clear(Placement&);

    std::array<Placement, 2> m_placements;
    std::uint64_t m_uses { 0 };
    // The last window frame that painted the layer.
    std::uint64_t m_paintedFrame { 0 };
};

} // namespace ui
