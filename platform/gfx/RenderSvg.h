#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

namespace gfx {

// Draws an SVG document with librsvg into a new image at scale 1, any thread.
// `targetSize` is in pixels: with both sides the drawing fills that size (keeping its own aspect ratio
// inside it, as its preserveAspectRatio says); with one side zero that side follows from the document's
// aspect ratio; with both zero the document's natural size is used. A result that would hold more than
// `pixelLimit` pixels, or be wider or taller than the image limit, is scaled down to fit, keeping its
// aspect ratio. Nothing outside the bytes is loaded (no files, no network), so a downloaded SVG cannot
// reach either. Fails on bytes that are not SVG and on documents without a size when one is needed, and
// refuses documents that expand to more elements than detail::kMaxSvgExpandedElements.
base::Expected<Ref<Image>> renderSvg(std::span<const uint8_t> bytes, Size targetSize, int64_t pixelLimit);

// Fonts were added to the process: SVG text drawn from now on may use them.
void svgFontsChanged();

} // namespace gfx
