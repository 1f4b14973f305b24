#pragma once

#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"
#include "platform/metal/Parallel.h"

namespace metal {

// An image kernel that blurs a texture with a Gaussian of standard deviation `sigma` texels: a true separable
// Gaussian over a radius of ceil(3 sigma), edges clamped. A sigma of 0 or less copies. The weights are made
// once, with the kernel; a filter keeps the kernel until its sigma changes. Immutable after creation.
class GaussianBlur {
public:
    GaussianBlur(Ref<Device>, float sigma);

    float sigma() const { return m_sigma; }
    // Texels on each side of the centre that contribute.
    size_t radius() const { return m_weights.size() - 1; }
    // The centre weight first, then the weight at distance 1, 2, ...; the full kernel sums to 1.
    const std::vector<float>& weights() const { return m_weights; }

    // Adds the blur of `source` into `destination` (same size and format) to the command buffer's work.
    void encode(CommandBuffer&, Ref<Texture> source, Ref<Texture> destination) const;
    // Blurs now, on the calling thread and the pool.
    base::Expected<void> apply(
        const Texture& source, Texture& destination, Threading threading = Threading::Parallel) const;

private:
    Ref<Device> m_device;
    float m_sigma { 0 };
    std::vector<float> m_weights;
};

} // namespace metal
