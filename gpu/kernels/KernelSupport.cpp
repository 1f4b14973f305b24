// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include "gpu/kernels/KernelSupport.h"

namespace gpu::kernels {

Rgba samplePremultiplied(const Texture& texture, float x, float y, Edge edge, Layout layout)
{
    float fx = x - 0.5f;
    float fy = y - 0.5f;
    if (!(std::isfinite(fx) && std::isfinite(fy)))
        return { 0, 0, 0, 0 };
    long width = long(texture.width());
    long height = long(texture.height());
    if (edge == Edge::Transparent && (x < 0.f || y < 0.f || x > float(width) || y > float(height)))
        return { 0, 0, 0, 0 };
    float floorX = std::floor(fx);
    float floorY = std::floor(fy);
    long x0 = long(floorX);
    long y0 = long(floorY);
    float tx = fx - floorX;
    float ty = fy - floorY;
    auto fetch = [&](long sx, long sy) { return loadPremultipliedClamped(texture, sx, sy, layout); };
    Rgba c00 = fetch(x0, y0);
    Rgba c10 = fetch(x0 + 1, y0);
    Rgba c01 = fetch(x0, y0 + 1);
    Rgba c11 = fetch(x0 + 1, y0 + 1);
    Rgba top = mix(c00, c10, tx);
    Rgba bottom = mix(c01, c11, tx);
    return mix(top, bottom, ty);
}

} // namespace gpu::kernels
