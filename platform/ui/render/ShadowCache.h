#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <cairo.h>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/render/KeptPicture.h"

namespace gfx {
class Image;
}

namespace ui {

// What a layer draws below its first animating sublayer (its background, content and the still sublayers
// before that one), in device pixels: while a sublayer fades or moves over a still screen, each frame draws
// this picture instead of everything below. Made on the second frame in a row that asks for the same picture,
// so a single change pays nothing for it; kept while the layer's tree, the still sublayers, where the picture
// lands and what the clip lets through stay the same.
struct BackdropCache final : KeptPicture {
    struct Key {
        std::uint64_t treeVersion { 0 };
        std::vector<const void*> sublayers;
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        gfx::IntRect deviceRect;

        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key;
    // The picture last asked for, drawn directly that frame.
    std::optional<Key> wanted;

    void release() override
    {
        key.reset();
        wanted.reset();
        KeptPicture::release();
    }
    // Pictures made by every cache so far, for tests and benchmarks.
    static inline std::atomic<std::uint64_t> drawCount { 0 };
    // Device pixels kept pictures were drawn over, plainly and not blended with a fade, so far: for tests.
    static inline std::atomic<std::uint64_t> drawnPixels { 0 };
};

// A fading layer's subtree as drawn at full opacity, in device pixels: while the layer's opacity animates,
// each frame composites this picture with one alpha instead of painting the subtree again. Sublayers that
// animate or are drawn anew meanwhile (a spinner, a live preview) are left out, and the subtree is drawn afresh where
// they can draw. Kept while the layer's tree, the animating sublayers, where the picture lands and what the clip lets
// through stay the same; let go when the fade ends or the layer stops drawing.
struct FadeCache final : KeptPicture {
    struct Key {
        // The layer's tree version, less its movers' versions.
        std::uint64_t treeVersion { 0 };
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        gfx::IntRect deviceRect;
        // The animating or changing sublayers left out of the picture.
        std::vector<const void*> movers;

        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key;
    // Each sublayer's tree version as last seen, and the last two frames it changed in (0: none).
    struct Versions {
        std::uint64_t version { 0 };
        std::uint64_t changed { 0 };
        std::uint64_t changedBefore { 0 };
    };
    std::unordered_map<const void*, Versions> sublayerVersions;
    // The picture's pixels seen as having no alpha, when it is opaque all over: they composite faster so.
    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    std::unique_ptr<cairo_surface_t, SurfaceRelease> opaquePixels;
    // Rows of the picture that came out all one colour and were left unwritten (their memory never touched): the
    // picture's flat spans give them, so a fade blending it reads nothing there; anything else drawing the picture
    // fills them first.
    struct Unwritten {
        std::vector<bool> rows;
        std::uint32_t colour { 0 };
    };
    std::optional<Unwritten> unwritten;

    void release() override
    {
        key.reset();
        sublayerVersions.clear();
        opaquePixels.reset();
        unwritten.reset();
        KeptPicture::release();
    }
    // Pictures made by every cache so far, and frames that blended one over the kept picture below it in one
    // pass, for tests and benchmarks.
    static inline std::atomic<std::uint64_t> drawCount { 0 };
    static inline std::atomic<std::uint64_t> blendCount { 0 };
};

// A sliding layer's subtree (one whose only animations move it, such as a screen pushed in or a panel rising),
// in device pixels, drawn where it is opaque all over: each frame copies this picture to where the layer is
// now, at whole device pixels, instead of painting the subtree again. Kept while the layer's tree, its bounds
// and its scale and turn on the device stay the same; let go when the layer stops sliding. A change within a few
// of its layers (a cell's animated picture turning) repaints only the rows of the picture those layers touch.
struct SlideCache final : KeptPicture {
    SlideCache() { ++alive; }
    ~SlideCache() { --alive; }
    SlideCache(const SlideCache&) = delete;
    SlideCache& operator=(const SlideCache&) = delete;

    struct Key {
        std::uint64_t treeVersion { 0 };
        // The device transform without its translation, and the layer's bounds as drawn.
        double a { 1 }, b { 0 }, c { 0 }, d { 1 };
        gfx::Rect bounds;
        // The picture's pixels relative to where the layer's origin lands.
        gfx::IntRect relativeRect;

        bool operator==(const Key&) const = default;
    };

    // Each layer of the subtree as the picture shows it: its tree version, the pixels it can touch (relative to
    // where the sliding layer's origin lands) and its sublayers as drawn.
    struct Part {
        std::weak_ptr<const void> layer;
        std::uint64_t treeVersion { 0 };
        gfx::IntRect pixels;
        std::vector<const void*> sublayers;
    };

    std::optional<Key> key;
    std::unordered_map<const void*, Part> parts;
    // How far the widest stroke in the subtree reaches past its path, in device pixels.
    double widestStroke { 0 };
    // Layers drawn otherwise when rows drawn cut them (masks, shadows blurred from what is drawn): rows are
    // painted again only whole across each of them, or away from it.
    std::vector<gfx::IntRect> uncut;

    void release() override
    {
        key.reset();
        parts.clear();
        uncut.clear();
        KeptPicture::release();
    }
    // Pictures made by every cache so far, those mended in the rows that changed, and the caches that hold one
    // now, for tests and benchmarks.
    static inline std::atomic<std::uint64_t> drawCount { 0 };
    static inline std::atomic<std::uint64_t> mendCount { 0 };
    // Device pixels kept pictures were drawn over so far: for tests.
    static inline std::atomic<std::uint64_t> drawnPixels { 0 };
    static inline std::atomic<int> alive { 0 };
};

// A mask layer's coverage as last drawn for its owner, kept while the mask's tree and where it lands stay the
// same (masks with running animations are drawn every frame).
struct MaskCache {
    struct Key {
        std::uint64_t treeVersion { 0 };
        gfx::AffineTransform maskToOwner;
        // Without their translations: the mask is drawn in the owner's space, and only sizes and scales reach it
        // from where the owner lands.
        gfx::AffineTransform deviceFromUser;
        gfx::AffineTransform userToBase;
        gfx::Rect maskRect;
        double density { 0 };

        bool operator==(const Key&) const = default;
    };

    Key key;
    Ref<gfx::Image> picture;
    // Drawn with no resampled copies (kept for frames): only such serve pictures made once, which must not depend
    // on what was drawn before.
    bool exact { false };

    // Masks drawn by every cache so far, for tests and benchmarks.
    static inline std::atomic<std::uint64_t> drawCount { 0 };
};

// A masked layer's subtree as last composited through its mask in the window's frame, with the mask's coverage:
// while neither changes nor moves but by whole device pixels (stickers under a panel sliding in, drawn into one
// piece of the frame or another), each frame composites these again instead of drawing the mask and the subtree.
// One for each of two placements (a layer drawn in the frame and in a shadow's outline), the one used longest ago
// replaced. Kept while frame after frame paints the layer.
struct MaskedLayerCache final : KeptPicture {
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

        bool operator==(const Key&) const = default;
    };
    struct Placement {
        std::optional<Key> key;
        // Asked for once and drawn straight: kept the second time, when what it draws has settled (a picture in it
        // resampled once for where it lands draws from its copy from then on).
        bool wanted { false };
        std::shared_ptr<const gfx::GraphicsContext::KeptLayer> layer;
        std::weak_ptr<const gfx::Image> maskPicture;
        // Where the layer's origin landed on the device, and on the target the frame drew into (offscreen layers
        // shift the target's pixels from the device's).
        gfx::Point device;
        gfx::Point target;
        std::uint64_t lastUse { 0 };
        // What the pictures take.
        std::size_t bytes { 0 };
    };
    std::array<Placement, 2> placements;
    std::uint64_t uses { 0 };
    // The last window frame that painted the layer.
    std::uint64_t paintedFrame { 0 };

    struct Found {
        Placement* placement;
        // How far the layer lands from where the placement was drawn, in whole pixels.
        gfx::IntPoint shift;
    };
    // The placement kept (or, with `wanted`, asked for) for `key` landing at `device` and `target`, if any.
    std::optional<Found> find(const Key& key, gfx::Point device, gfx::Point target, bool wanted = false)
    {
        auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-9; };
        for (auto& placement : placements) {
            if ((wanted ? !placement.wanted : !placement.layer) || placement.key != key
                || placement.maskPicture.lock().get() != key.maskPicture)
                continue;
            double dx = target.x - placement.target.x, dy = target.y - placement.target.y;
            // The device and the target moved alike, by whole pixels.
            if (!whole(dx) || !whole(dy) || std::abs(device.x - placement.device.x - dx) > 1e-9
                || std::abs(device.y - placement.device.y - dy) > 1e-9)
                continue;
            return Found { &placement, { int(std::round(dx)), int(std::round(dy)) } };
        }
        return std::nullopt;
    }
    // The placement to draw anew: the one used longest ago.
    Placement& oldest() { return placements[0].lastUse <= placements[1].lastUse ? placements[0] : placements[1]; }

    ~MaskedLayerCache() override
    {
        for (auto& placement : placements)
            clear(placement);
    }
    MaskedLayerCache() = default;
    MaskedLayerCache(const MaskedLayerCache&) = delete;
    MaskedLayerCache& operator=(const MaskedLayerCache&) = delete;

    // Lets go of the placement's pictures.
    static void clear(Placement& placement)
    {
        keptBytes -= placement.bytes;
        placement = {};
    }
    void release() override
    {
        for (auto& placement : placements)
            clear(placement);
        KeptPicture::release();
    }
    // Bytes every cache's pictures hold, and the most they may: a layer that finds them past it is drawn afresh each
    // frame.
    static inline std::atomic<std::size_t> keptBytes { 0 };
    static constexpr std::size_t kBudgetBytes = 8u << 20;
    // Layers composited from kept pixels by every cache so far, for tests and benchmarks.
    static inline std::atomic<std::uint64_t> reuseCount { 0 };
};

// A shadow-casting layer's picture as last drawn, in device pixels: its subtree composited without the
// shadow, and the blurred alpha the shadow is cast from. Both are kept while nothing in the subtree, the
// blur radius and how the layer lands on the device change except a move by whole pixels, so a static or
// scrolling screen blurs each shadow once, and a change of the shadow's colour, opacity or offset only
// composites again. A change below the layer draws the picture again but keeps the blur while the picture's
// alpha stays the same (a photo moved inside a clipping view). One per shadow-casting layer.
struct ShadowCache {
    struct Key {
        std::uint64_t treeVersion { 0 };
        // The linear part of the map to device pixels, and where within a pixel the picture starts.
        double a { 0 }, b { 0 }, c { 0 }, d { 0 };
        double fractionX { 0 }, fractionY { 0 };
        double radius { 0 };

        bool operator==(const Key&) const = default;
        // The same placement and radius, whatever changed below the layer.
        bool samePlacement(const Key& other) const
        {
            Key mine = *this;
            mine.treeVersion = other.treeVersion;
            return mine == other;
        }
    };

    Key key;
    Ref<gfx::Image> picture;
    // Where the picture goes, in device pixels.
    gfx::IntRect deviceRect;
    // The picture's alpha blurred by the radius, on a rectangle grown by the blur's reach (maskRect, not yet
    // offset, in device pixels); wide blurs are kept on a coarser grid of `maskSize` and stretched over maskRect
    // when drawn.
    std::vector<std::uint8_t> shadowAlpha;
    gfx::IntSize maskSize;
    gfx::Rect maskRect;
    // The picture's alpha before the blur, row after row: the blur is kept while a new picture matches it.
    std::vector<std::uint8_t> casterAlpha;
    // The blurred alpha in the shadow's colour (opacity included), made again only when the colour changes.
    Ref<gfx::Image> shadowPicture;
    gfx::Color shadowPictureColor;

    // Blurs made by every cache so far, and stretched shadows drawn in pieces, for tests and benchmarks that check a
    // blur or pieces were kept.
    static inline std::atomic<std::uint64_t> blurCount { 0 };
    static inline std::atomic<std::uint64_t> stretchCount { 0 };

    // The layer's other kept pictures ride in its one slot for them; a slot made only for them holds no shadow
    // (its key matches no drawing).
    std::unique_ptr<BackdropCache> backdrop;
    std::unique_ptr<MaskCache> mask;
    // The mask as drawn at another density (a shadow's outline on its coarse grid, the layer in the frame).
    std::unique_ptr<MaskCache> otherMask;
    std::unique_ptr<FadeCache> fade;
    std::unique_ptr<SlideCache> slide;

    // Drawn while something below the layer animated: the picture shows one moment and is not drawn again.
    bool moment { false };

    std::unique_ptr<MaskedLayerCache> masked;
    // Though no picture is kept (the layer was drawn straight into a frame while what changed below it lay where
    // it is opaque), the blur is of what the layer draws as the key says.
    bool blurOfKey { false };
    // The picture and the blur were drawn with no resampled copies (kept for frames): pictures made once, which
    // must not depend on what was drawn before, take only such.
    bool exact { false };

    // The shadow picture stretched over its place in frames, where a copy of it whole would take too much memory:
    // whole device pixels from the first one it reaches, in pieces. Away from the caster's corners every column
    // (row) of a stretch along an edge is the same, so a tile of a few is kept and repeated across; the corners are
    // kept whole.
    // Made the second time the picture is drawn at one place within a pixel, and kept while it is.
    struct StretchedPiece {
        gfx::IntRect pixels;
        // The piece's pixels, or a tile of its first ones repeated across it.
        Ref<gfx::Image> picture;
    };
    struct Stretched {
        Ref<gfx::Image> shadow;
        gfx::Rect device;
        std::vector<StretchedPiece> pieces;
        // Pieces were made, or found to take too much memory, for this picture and place.
        bool tried { false };
    };
    std::optional<Stretched> stretched {};
};

} // namespace ui
