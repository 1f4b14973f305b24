#pragma once

#include <cstdint>

#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/Size.h"

namespace gfx {
class Image;
}

namespace ui {

// A shadow-casting layer's picture as last drawn (its subtree composited, with the blurred shadow under it),
// in device pixels. It is kept while nothing in the subtree and nothing about how it lands on the device
// changes except a move by whole pixels, so a static or scrolling screen blurs each shadow once. One per
// shadow-casting layer.
struct ShadowCache {
    struct Key {
        std::uint64_t treeVersion { 0 };
        // The linear part of the map to device pixels, and where within a pixel the picture starts.
        double a { 0 }, b { 0 }, c { 0 }, d { 0 };
        double fractionX { 0 }, fractionY { 0 };
        double radius { 0 };
        double opacity { 0 };
        gfx::Size offset;
        gfx::Color color;

        bool operator==(const Key&) const = default;
    };

    Key key;
    Ref<gfx::Image> picture;
    // Where the picture goes, in device pixels.
    gfx::IntRect deviceRect;
};

} // namespace ui
