// Filter-pipeline throughput on a 12-megapixel photo-sized texture (4032 x 3024), in megapixels per second
// of input. bench/peers/gpu-peers.sh runs the same operations with libvips and ImageMagick.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/BenchPictures.h"
#include "bench/support/KernelPass.h"
#include "gpu/kernels/ShaderLibrary.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/GaussianBlur.h"
#include "platform/metal/Library.h"
#include "platform/metal/Texture.h"

namespace {

// Times kernels, alone and in chains, on one shared photo texture, next to two plain copies that
// show what moving the pixels costs by itself. Pipelines and output textures are made before the
// timed loop, so the loop holds only the work itself. Passes are linked through their textures:
// one pass's output is the next one's input, so they have to run in that order. Each benchmark
// ends with reportRate, which counts the photo's pixels once per iteration however many passes
// ran.
constexpr size_t kWidth = 4032;
constexpr size_t kHeight = 3024;
// 4032 * 3024 is 12,192,768 pixels, so about 12.19.
constexpr double kMegapixels = double(kWidth * kHeight) / 1e6;

using benchsupport::makeTexture;
using benchsupport::parameterBytes;

const Ref<metal::Texture>& photo()
{
    // Built on the first call and then shared, so the benchmarks read the same pixels and must not
    // write to them.
    static Ref<metal::Texture> texture = benchsupport::makePhotoTexture(kWidth, kHeight);
    return texture;
}

// What one kernel run needs. The textures are shared references, so naming the same texture as
// output here and as input in another Pass is what joins the two.
struct Pass {
    Ref<metal::ComputePipelineState> pipeline;
    std::vector<std::vector<uint8_t>> buffers;
    std::vector<Ref<metal::Texture>> inputs;
    Ref<metal::Texture> output;
};

Ref<metal::ComputePipelineState> pipeline(const std::string& name)
{
    // The shader library is installed before the default library is asked for, since the kernel is
    // looked up there by name.
    gpu::kernels::installShaderLibrary();
    auto device = metal::Device::systemDefault();
    auto function = device->makeDefaultLibrary().value()->makeFunction(name).value();
    return device->makeComputePipelineState(*function).value();
}

// One pass as a filter runs it: its own command buffer, committed and waited for.
void run(metal::CommandQueue& queue, const Pass& pass, const std::string& label)
{
    benchsupport::runKernelPass(queue, pass.pipeline, pass.inputs, pass.buffers, pass.output, label);
}

void reportRate(benchmark::State& state)
{
    // The library multiplies this value by the iteration count and divides by the elapsed time. At
    // 10 ms per iteration that is 12.19 / 0.01, or about 1219 MP/s.
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// Brightness, contrast and saturation as a chain of three passes.
static void BM_ColourChain(benchmark::State& state)
{
    auto queue = metal::Device::systemDefault()->makeCommandQueue();
    auto a = makeTexture(kWidth, kHeight);
    auto b = makeTexture(kWidth, kHeight);
    auto c = makeTexture(kWidth, kHeight);
    // The data goes photo, a, b, c. With a texture for each step, no pass writes to the one it is
    // reading, and the photo stays unchanged for the next iteration.
    Pass brightness { pipeline("brightnessKernel"), { parameterBytes(0.1f) }, { photo() }, a };
    Pass contrast { pipeline("contrastKernel"), { parameterBytes(1.2f) }, { a }, b };
    Pass saturation { pipeline("saturationKernel"), { parameterBytes(1.3f) }, { b }, c };
    for (auto _ : state) {
        run(*queue, brightness, "brightnessKernel");
        run(*queue, contrast, "contrastKernel");
        run(*queue, saturation, "saturationKernel");
    }
    reportRate(state);
}
BENCHMARK(BM_ColourChain)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_GaussianBlurSigma10(benchmark::State& state)
{
    auto device = metal::Device::systemDefault();
    auto queue = device->makeCommandQueue();
    auto output = makeTexture(kWidth, kHeight);
    // Made once for sigma 10, so the cost of setting up the blur stays out of the timing.
    metal::GaussianBlur blur(device, 10);
    for (auto _ : state) {
        auto commandBuffer = queue->makeCommandBuffer();
        blur.encode(*commandBuffer, photo(), output);
        commandBuffer->commit();
    }
    reportRate(state);
}
BENCHMARK(BM_GaussianBlurSigma10)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ResizeTo1080Wide(benchmark::State& state)
{
    auto queue = metal::Device::systemDefault()->makeCommandQueue();
    // 1080 / 4032 is about 0.268, and 3024 rows times that gives 810, so the picture keeps its 4:3
    // shape.
    float factor = 1080.f / float(kWidth);
    auto output = makeTexture(1080, size_t(float(kHeight) * factor));
    // Both factors go to the kernel as a single parameter, width first.
    struct {
        float width, height;
    } size { factor, factor };
    Pass resize { pipeline("resizeKernel"), { parameterBytes(size) }, { photo() }, output };
    for (auto _ : state)
        run(*queue, resize, "resizeKernel");
    // The rate still counts the 12.19 megapixels read, not the 1080 x 810 written.
    reportRate(state);
}
BENCHMARK(BM_ResizeTo1080Wide)->Unit(benchmark::kMillisecond)->UseRealTime();

// The touch-up beauty group as the app makes it: bilateral blur (4, 4) in two passes, Sobel edges of
// strength 1 and the combination at smooth degree 0.5.
static void BM_BeautyGroup(benchmark::State& state)
{
    auto queue = metal::Device::systemDefault()->makeCommandQueue();
    auto horizontal = makeTexture(kWidth, kHeight);
    auto smooth = makeTexture(kWidth, kHeight);
    auto edges = makeTexture(kWidth, kHeight);
    auto output = makeTexture(kWidth, kHeight);
    // The two blur passes differ in their last two parameters: 4 and 0 here, 0 and 4 in the
    // second, which reads this pass's output.
    Pass first { pipeline("bilateralBlurKernel"), { parameterBytes(4.f), parameterBytes(4.f), parameterBytes(0.f) },
        { photo() }, horizontal };
    Pass second { pipeline("bilateralBlurKernel"), { parameterBytes(4.f), parameterBytes(0.f), parameterBytes(4.f) },
        { horizontal }, smooth };
    // The edges come from the untouched photo, not from the blurred picture, so this pass depends
    // on neither blur pass.
    Pass sobel { pipeline("sobelEdgeDetectionKernel"), { parameterBytes(1.f) }, { photo() }, edges };
    // Takes the blurred picture, the edges and the photo, so it has to run after the other three.
    Pass combine { pipeline("beautyCombinationKernel"), { parameterBytes(0.5f) }, { smooth, edges, photo() }, output };
    for (auto _ : state) {
        run(*queue, first, "bilateralBlurKernel");
        run(*queue, second, "bilateralBlurKernel");
        run(*queue, sobel, "sobelEdgeDetectionKernel");
        run(*queue, combine, "beautyCombinationKernel");
    }
    reportRate(state);
}
BENCHMARK(BM_BeautyGroup)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes copied by the pass-through kernel: one read and one write spread over the thread pool, the
// fastest any pass over the texture can be.
static void BM_PassThroughCopy(benchmark::State& state)
{
    auto queue = metal::Device::systemDefault()->makeCommandQueue();
    Pass copy { pipeline("passThroughKernel"), {}, { photo() }, makeTexture(kWidth, kHeight) };
    for (auto _ : state)
        run(*queue, copy, "passThroughKernel");
    reportRate(state);
}
BENCHMARK(BM_PassThroughCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: one read and one write of the texture's bytes (memcpy on one thread).
static void BM_MemoryBandwidthFloor(benchmark::State& state)
{
    const auto& source = photo();
    auto destination = makeTexture(kWidth, kHeight);
    // Four bytes a pixel make 48,771,072 bytes.
    size_t length = kWidth * kHeight * 4;
    for (auto _ : state) {
        std::memcpy(destination->data(), source->data(), length);
        // Makes the compiler treat the copied bytes as used, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    // Doubled because each byte is read once and written once: 97,542,144 bytes per iteration. The
    // MP/s figure below still counts the picture once.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length) * 2);
    reportRate(state);
}
BENCHMARK(BM_MemoryBandwidthFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
