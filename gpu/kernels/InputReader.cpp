// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include "gpu/kernels/InputReader.h"

namespace gpu::kernels {

InputReader::InputReader(const Texture& input, const Texture& output)
    : m_input(&input)
    , m_layout(layoutOf(input))
    , m_sameSize(input.width() == output.width() && input.height() == output.height())
    , m_scaleX(float(input.width()) / float(output.width()))
    , m_scaleY(float(input.height()) / float(output.height()))
{
}

Rgba InputReader::straightAt(uint32_t x, uint32_t y) const
{
    if (m_sameSize)
        return loadStraight(m_input->row(y) + size_t(x) * 4, m_layout);
    Rgba p = samplePremultiplied(
        *m_input, (float(x) + 0.5f) * m_scaleX, (float(y) + 0.5f) * m_scaleY, Edge::Clamp, m_layout);
    return straight(p);
}

} // namespace gpu::kernels
