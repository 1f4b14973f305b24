#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Rect.h"

namespace gfx {
class Image;
}

namespace ui {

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

    // Blurs made by every cache so far, for tests and benchmarks that check a blur was kept.
    static inline std::atomic<std::uint64_t> blurCount { 0 };
};

} // namespace ui
