#pragma once

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"

namespace av::detail {

// The pixel size of a frame of `naturalSize` as the transform shows it (its bounding box).
gfx::IntSize displaySize(gfx::IntSize naturalSize, const gfx::AffineTransform&);
// The frame as the transform shows it, moved so the result starts at the origin, and scaled down to fit in
// `fitWithin` (keeping its proportions) when that is not empty. The frame itself when nothing changes.
base::Expected<Ref<gfx::Image>> renderTransformed(
    const Ref<gfx::Image>& frame, const gfx::AffineTransform&, gfx::IntSize fitWithin = {});

} // namespace av::detail
