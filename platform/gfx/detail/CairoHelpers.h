#pragma once

#include <optional>

#include <cairo.h>

#include "platform/gfx/BlendMode.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/IntRect.h"

namespace gfx::detail {

cairo_operator_t cairoOperator(BlendMode);
// Cairo applies these outside the drawn shape too (within the clip); drawing must clip to the shape to
// leave the rest untouched.
bool isUnboundedOperator(cairo_operator_t);
void setSourceColor(cairo_t*, Color, double alpha);
// Copies line settings, antialiasing, tolerance and fill rule.
void copyDrawingSettings(cairo_t* to, cairo_t* from);
// The clip of `cr` in device pixels, cut to its target surface, grown by `margin` on every side; none when
// it cannot be a bitmap (too large), an empty rectangle when nothing can be drawn.
std::optional<IntRect> deviceClipRegion(cairo_t*, double margin);

} // namespace gfx::detail
