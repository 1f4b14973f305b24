#pragma once

#include <vector>

#include "platform/base/Expected.h"
#include "platform/metal/Forward.h"
#include "platform/metal/Parallel.h"

namespace metal {

// Convolves `source` into `destination` (same size) with a symmetric horizontal and a symmetric vertical
// kernel, each given as its half from the centre outwards (weights[0] is the centre tap). Edges are clamped:
// texels beyond the border repeat the border texel. Works on the stored premultiplied values, so colours of
// transparent texels never bleed. The result does not depend on threading.
//
// Kernels whose weights sum to one (blurs) run in 16-bit fixed point by default, within one level of the
// float arithmetic and about twice as fast; other kernels, and Arithmetic::Float, use floats.
enum class Arithmetic {
    FixedPoint,
    Float,
};
base::Expected<void> convolveSeparable(const Texture& source, Texture& destination,
    const std::vector<float>& horizontalHalf, const std::vector<float>& verticalHalf,
    Threading threading = Threading::Parallel, Arithmetic = Arithmetic::FixedPoint);

} // namespace metal
