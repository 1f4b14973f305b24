#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/gfx/IntRect.h"

namespace gfx {
class GraphicsContext;
}

// Sets of device pixels the renderer reasons with: what opaque rectangles cover or leave showing, and whether the
// clip lets whole pixels through.
namespace ui::render {

// How far from a whole pixel an edge may lie and still be drawn as one by cairo (its fixed point has 8
// fraction bits).
constexpr double kWholePixel = 1.0 / 1024;

// Opaque areas checked for each part, the largest kept; as many again from layers above its parent.
constexpr size_t kMaxOccluders = 8;

// What of `target` the rectangles leave uncovered, as rectangles that do not overlap; none when that rest
// breaks into too many pieces.
std::optional<std::vector<gfx::IntRect>> uncoveredPieces(const std::vector<gfx::IntRect>& rects, gfx::IntRect target);

// Whether the rectangles together cover every pixel of `target` (tiled bars and panels cover what no one of
// them does). Gives up, saying no, when the uncovered rest breaks into too many pieces.
bool coveredByUnion(const std::vector<gfx::IntRect>& rects, gfx::IntRect target);

// Keeps the `count` largest rectangles.
void keepLargest(std::vector<gfx::IntRect>& rects, size_t count);

// Drawing that lands as drawn: no alpha, blend mode, shadow or antialiased clip applies on top, so a later
// opaque fill replaces what was below it, and drawing a group as one picture gives the same pixels.
bool clipsWholePixels(const gfx::GraphicsContext&);

} // namespace ui::render
