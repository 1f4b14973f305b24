#pragma once

#include <functional>

#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/text/detail/PangoSupport.h"

namespace text::detail {

// Runs `draw` on the context's Cairo target with its state saved. The context's alpha, shadow and blend
// mode apply to Cairo drawing only through a transparency layer, so one is opened when any is set.
void drawWithContextState(gfx::GraphicsContext&, const std::function<void(cairo_t*)>& draw);

void setSourceColor(cairo_t*, gfx::Color);
// Colour (bitmap or layered) glyphs have no outline worth stroking.
bool hasColorGlyphs(PangoFont*);
// A copy of glyphs [start, start + count) of a glyph string.
PangoGlyphString* copyGlyphs(const PangoGlyphString*, int start, int count);
// Outlines are stroked centred on the glyph edges with round joins.
void strokeCurrentPath(cairo_t*, gfx::Color, double lineWidth);

} // namespace text::detail
