#pragma once

#include <cstdint>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"

namespace gfx {
class Image;
}

namespace ui {

// A shadow-casting layer's picture as last drawn, in device pixels: its subtree composited without the
// shadow, and the blurred alpha the shadow is cast from. Both are kept while nothing in the subtree, the
// blur radius and how the layer lands on the device change except a move by whole pixels, so a static or
// scrolling screen blurs each shadow once, and a change of the shadow's colour, opacity or offset only
// composites again. One per shadow-casting layer.
struct ShadowCache {
    struct Key {
        std::uint64_t treeVersion { 0 };
        // The linear part of the map to device pixels, and where within a pixel the picture starts.
        double a { 0 }, b { 0 }, c { 0 }, d { 0 };
        double fractionX { 0 }, fractionY { 0 };
        double radius { 0 };

        bool operator==(const Key&) const = default;
    };

    Key key;
    Ref<gfx::Image> picture;
    // Where the picture goes, in device pixels.
    gfx::IntRect deviceRect;
    // The picture's alpha blurred by the radius, on a rectangle grown by the blur's reach; not yet offset.
    Ref<gfx::Image> shadowMask;
    gfx::IntRect maskRect;
};

} // namespace ui
