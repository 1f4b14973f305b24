#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace kit {

enum class DrawingTool {
    // Round strokes in the colour as given.
    Pen,
    // See-through strokes (kMarkerOpacity of the colour); one stroke never darkens where it crosses itself.
    Marker,
    // Clears to transparent whatever lies under it, the loaded picture included.
    Eraser,
};

// One finished or growing stroke of a drawing view, kept as data so a drawing renders the same at any time
// and any size: the tool, colour and width it was drawn with and the pointer samples in board points.
// The line through the samples is smoothed with quadratic curves between their midpoints.
struct DrawingStroke {
    static constexpr double kMarkerOpacity = 0.5;

    DrawingTool tool { DrawingTool::Pen };
    gfx::Color color { gfx::Color::black() };
    double width { 5 };
    std::vector<gfx::Point> points;

    bool operator==(const DrawingStroke&) const = default;

    // What the stroke can cover, in board points.
    gfx::Rect bounds() const;
    // Smoothed pieces: one per sample, and the tail to the last sample once the stroke is finished.
    size_t pieceCount(bool finished) const { return points.size() + (finished && points.size() > 1 ? 1 : 0); }
    gfx::Rect pieceBounds(size_t piece) const;
    // Adds piece `piece` to the current path of `cr` (in its user space).
    void addPiece(cairo_t*, size_t piece) const;
};

// Draws strokes with Cairo; the drawing view and its renders share it so that live drawing and replay
// give the same pixels. Pen and marker strokes are drawn as coverage into an A8 mask of the target's size
// and then composited once; eraser pieces clear the target directly.
namespace DrawingRenderer {

    // The user space of `cr` is board points (any scale set on it); `mask` matches the target's pixels.
    void strokePiece(cairo_t* maskOrTarget, const DrawingStroke&, size_t piece);
    // Composites the coverage in `mask` onto the target within `rectInPoints` with the stroke's colour, then
    // clears that part of the mask.
    void compositeMask(cairo_t* target, cairo_surface_t* mask, const DrawingStroke&, gfx::Rect rectInPoints);
    // The whole stroke, finished, onto `target` (via `mask` for pen and marker).
    void renderStroke(cairo_t* target, cairo_surface_t* mask, const DrawingStroke&);
    // Everything the strokes cover, filled onto `target` in one pass (cut away from it with `erase`): the
    // coverage of their union, so where two strokes meet there is no seam of two antialiased edges laid over
    // each other. Their colours play no part.
    void fillCoverage(cairo_t* target, const std::vector<const DrawingStroke*>&, bool erase);
    gfx::Color paintColor(const DrawingStroke&);

} // namespace DrawingRenderer

} // namespace kit
