#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/RenderNode.h"

namespace gfx {
class GraphicsContext;
}

namespace ui {

class SlideCache;

// Draws a layer whose only animations move it (a screen pushed in, a panel rising): it lands on whole device pixels,
// and where it is opaque all over its subtree is painted once and the picture copied to each frame's place, mended
// in the rows a change within it reaches. One painter serves one renderer.
class SlidePainter {
public:
    // Paints a sliding layer's picture (background, content, sublayers, border) as the frame would, nothing left out
    // for what covers it in the frame.
    using PaintPicture
        = std::function<void(RenderNode&, gfx::GraphicsContext&, const gfx::AffineTransform& userToBase)>;
    SlidePainter(double time, PaintPicture paintPicture)
        : m_time(time)
        , m_paintPicture(std::move(paintPicture))
    {
    }

    // Whether the layer's only animations move it (its place, bounds or transform), nothing below it animating at
    // `time`.
    static bool slidesOnly(const RenderNode&, double time);
    bool slidesOnly(const RenderNode& node) const { return slidesOnly(node, m_time); }

    // Moves the context's user space by less than half a device pixel so that a sliding layer's origin lands on a
    // whole one: its kept picture then serves every frame of the slide exactly as painting it there would.
    static void landOnWholePixels(gfx::GraphicsContext&);
    // Where a sliding layer placed by `toDevice` is drawn: its origin on the nearest whole device pixel (when the
    // placement is axis-aligned).
    static gfx::AffineTransform landed(gfx::AffineTransform toDevice);

    // A sliding layer's kept picture, ready to be copied to the device pixels it covers now.
    struct Placed {
        const SlideCache& cache;
        gfx::IntRect pixels;
    };
    // The kept picture of a sliding layer opaque all over, made or mended for what it shows now, in the context
    // whose user space is the layer's bounds space; none (and nothing kept) when it cannot be drawn that way.
    // `plainly`: what is drawn lands as drawn, with no alpha, blend, shadow, mask or part-pixel clip on top.
    std::optional<Placed> place(
        RenderNode&, const gfx::GraphicsContext&, const gfx::AffineTransform& userToBase, bool plainly);

private:
    // Records each layer of a sliding subtree as its picture shows it; `toDevice` places the layer relative to
    // where the sliding layer's origin lands.
    static void recordParts(const RenderNode&, const gfx::AffineTransform& toDevice, SlideCache&);
    // Adds the pixels (relative to the origin) that changes since the parts were recorded can have touched.
    static void findChanges(
        const RenderNode&, const gfx::AffineTransform& toDevice, const SlideCache&, std::vector<gfx::IntRect>& changed);
    // Repaints the rows of the kept picture that `changed` reaches, as painting it whole would; false when too much
    // changed for that to pay.
    bool mend(RenderNode&, SlideCache&, const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser,
        const gfx::AffineTransform& userToBase, const std::vector<gfx::IntRect>& changed);

    double m_time;
    PaintPicture m_paintPicture;
};

} // namespace ui
