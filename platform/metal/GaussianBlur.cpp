/*
 * Computes normalised weights once at construction, then blurs by giving the same weights to both
 * directions of a separable convolution. The encode method queues the work that apply does
 * directly.
 */
#include "platform/metal/GaussianBlur.h"

#include <cmath>

#include "platform/metal/ImageKernelSupport.h"
#include "platform/metal/SeparableConvolution.h"
#include "platform/metal/Texture.h"

namespace metal {

// Beyond this many texels a kernel of a huge sigma gains nothing visible and only costs time.
constexpr size_t kMaxRadius = 4096;

static std::vector<float> gaussianHalfKernel(float sigma)
{
    // Written as a negation so that a NaN sigma also gives the single weight that means copy.
    if (!(sigma > 0))
        return { 1.f };
    double radius = std::ceil(3.0 * double(sigma));
    // Limited while still a double, because casting a value too large for size_t is undefined.
    size_t taps = size_t(std::min<double>(radius, double(kMaxRadius)));
    std::vector<double> weights(taps + 1);
    double sum = 0;
    for (size_t k = 0; k <= taps; ++k) {
        weights[k] = std::exp(-double(k * k) / (2.0 * double(sigma) * double(sigma)));
        // Weights off the centre serve both sides, so they count twice. Sigma 1 gives radius 3 and
        // a sum of about 2.506, making the centre weight about 0.399.
        sum += k == 0 ? weights[k] : 2 * weights[k];
    }
    std::vector<float> half(taps + 1);
    for (size_t k = 0; k <= taps; ++k)
        half[k] = float(weights[k] / sum);
    return half;
}

GaussianBlur::GaussianBlur(Ref<Device> device, float sigma)
    : m_device(std::move(device))
    , m_sigma(sigma)
    , m_weights(gaussianHalfKernel(sigma))
{
}

base::Expected<void> GaussianBlur::apply(const Texture& source, Texture& destination, Threading threading) const
{
    if (m_weights.size() == 1)
        return copyTexture(source, destination);
    return convolveSeparable(source, destination, m_weights, m_weights, threading);
}

void GaussianBlur::encode(CommandBuffer& commandBuffer, Ref<Texture> source, Ref<Texture> destination) const
{
    // The closure holds a copy of the blur, so the original may be destroyed before the commit.
    encodeImageKernel(commandBuffer, std::move(source), std::move(destination), "GaussianBlur",
        [blur = *this](const Texture& in, Texture& out) { return blur.apply(in, out); });
}

} // namespace metal
