#pragma once

#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"
#include "platform/metal/Parallel.h"

namespace metal {

// An image kernel that averages each texel's kernelWidth x kernelHeight neighbourhood, edges clamped. The box
// is centred, so an even size grows to the next odd one; sizes below 1 count as 1 (a copy). Immutable.
class BoxBlur {
public:
    BoxBlur(Ref<Device>, size_t kernelWidth, size_t kernelHeight);

    size_t kernelWidth() const { return m_kernelWidth; }
    size_t kernelHeight() const { return m_kernelHeight; }

    void encode(CommandBuffer&, Ref<Texture> source, Ref<Texture> destination) const;
    base::Expected<void> apply(
        const Texture& source, Texture& destination, Threading threading = Threading::Parallel) const;

private:
    Ref<Device> m_device;
    size_t m_kernelWidth { 1 };
    size_t m_kernelHeight { 1 };
};

} // namespace metal
