/*
 * Provides two small kernels whose results can be worked out by hand, a filter that runs them and
 * a scoped recording of dispatches. Building the filter registers the kernels before their name
 * reaches the base class, and its parameter hook later supplies the float the add kernel reads.
 * The recording works on the shared device's capture manager and fault switches, so it affects
 * whatever else uses that device meanwhile.
 */
#include "tests/gpu/support/GpuTestSupport.h"

#include <algorithm>
#include <mutex>

#include "gpu/LMGpuDevice.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/Device.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/Library.h"

namespace gpu::testing {

namespace {

    void addKernel(const metal::KernelArgs& args, metal::GridRegion region)
    {
        float value = args.value<float>(0);
        // Clamps, then rounds to the nearest level: 0.5 gives 127.5 + 0.5 = 128. Added to a red of
        // 200, that stops at 255 below instead of wrapping.
        auto add = std::uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        const metal::Texture& input = args.input(1);
        metal::Texture& output = args.output();
        for (auto y = region.y0; y < region.y1; ++y) {
            for (auto x = region.x0; x < region.x1; ++x) {
                // The region counts output texels, so an input smaller than the output repeats its
                // last column and row: with a width of 2, x = 5 reads column 1.
                auto texel = input.texel(
                    std::min<std::size_t>(x, input.width() - 1), std::min<std::size_t>(y, input.height() - 1));
                texel.r = std::uint8_t(std::min(255, texel.r + add));
                output.setTexel(x, y, texel);
            }
        }
    }

    void sumKernel(const metal::KernelArgs& args, metal::GridRegion region)
    {
        const metal::Texture& first = args.input(1);
        const metal::Texture& second = args.input(2);
        metal::Texture& output = args.output();
        for (auto y = region.y0; y < region.y1; ++y) {
            for (auto x = region.x0; x < region.x1; ++x) {
                // Read without clamping, so the first texture has to cover the region; only the
                // second may be smaller.
                auto texel = first.texel(x, y);
                auto other = second.texel(
                    std::min<std::size_t>(x, second.width() - 1), std::min<std::size_t>(y, second.height() - 1));
                texel.r = std::uint8_t(std::min(255, texel.r + other.r));
                output.setTexel(x, y, texel);
            }
        }
    }

} // namespace

Ref<metal::Texture> makeTexture(std::size_t width, std::size_t height, metal::Texture::Texel fill)
{
    auto texture = metal::Texture::create(metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm, width,
        height, metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite));
    texture->fill(fill);
    return texture;
}

void installTestKernels()
{
    static std::once_flag once;
    // Later calls do nothing, and a call that races with the first one waits until the
    // registration is done.
    std::call_once(once, [] {
        LMGpuDevice::shared();
        auto library = metal::Library::shared();
        library->registerFunction({ "chainTestAddKernel", metal::FunctionType::Kernel, { 1 }, { 4 }, &addKernel });
        library->registerFunction({ "chainTestSumKernel", metal::FunctionType::Kernel, { 1, 2 }, {}, &sumKernel });
    });
}

TestFilter::TestFilter(std::string kernelName, float value)
    : LMGpuBaseFilter((installTestKernels(), std::move(kernelName)), false, false)
    , value(value)
{
}

void TestFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Counts calls for either kernel, though only the add kernel has a buffer to fill.
    ++parameterUpdates;
    if (name() == "chainTestAddKernel")
        encoder.setBytes(&value, sizeof(value), 0);
}

ScopedCapture::ScopedCapture()
{
    // Clears faults left over from earlier code before recording starts.
    LMGpuDevice::sharedDevice()->faults().reset();
    LMGpuDevice::sharedDevice()->captureManager().beginCapture();
}

ScopedCapture::~ScopedCapture()
{
    // Ends the recording even when a test returns early; the records are dropped then.
    finish();
}

std::vector<metal::DispatchRecord> ScopedCapture::finish()
{
    // Makes endCapture run once. After an explicit finish, a second call, the destructor's
    // included, returns an empty list.
    if (m_finished)
        return {};
    m_finished = true;
    LMGpuDevice::sharedDevice()->faults().reset();
    return LMGpuDevice::sharedDevice()->captureManager().endCapture();
}

std::uint8_t redAt(const metal::Texture& texture, std::size_t x, std::size_t y)
{
    return texture.texel(x, y).r;
}

} // namespace gpu::testing
