#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "bench/support/BenchPictures.h"
#include "bench/support/KernelPass.h"
#include "bench/table/TableSupport.h"
#include "gpu/kernels/ShaderLibrary.h"
#include "platform/base/ThreadPool.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/GaussianBlur.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/KernelDispatch.h"
#include "platform/metal/Library.h"
#include "platform/metal/SeparableConvolution.h"
#include "platform/metal/Texture.h"

namespace table {

namespace {

    using benchsupport::makeTexture;

    const Ref<metal::Texture>& photo()
    {
        static Ref<metal::Texture> texture = benchsupport::makePhotoTexture(kWidth, kHeight);
        return texture;
    }

    struct Pass {
        std::string kernel;
        std::vector<uint8_t> parameter;
        Ref<metal::Texture> input;
        Ref<metal::Texture> output;
    };

    // One pass as a filter runs it: its own command buffer, committed and waited for.
    void runPass(metal::CommandQueue& queue, const Pass& pass)
    {
        static std::map<std::string, Ref<metal::ComputePipelineState>> pipelines;
        auto& pipeline = pipelines[pass.kernel];
        if (!pipeline) {
            auto device = metal::Device::systemDefault();
            auto function = device->makeDefaultLibrary().value()->makeFunction(pass.kernel).value();
            pipeline = device->makeComputePipelineState(*function).value();
        }
        std::vector<std::vector<uint8_t>> buffers;
        if (!pass.parameter.empty())
            buffers.push_back(pass.parameter);
        benchsupport::runKernelPass(queue, pipeline, { pass.input }, buffers, pass.output);
    }

    // Best wall times of two ways to do the same work, run in turn so that both meet the same load on a shared
    // machine.
    std::pair<Timing, Timing> bestOfEach(
        int runs, const std::function<void()>& first, const std::function<void()>& second)
    {
        Timing firstBest { 1e300, 0 }, secondBest { 1e300, 0 };
        for (int i = 0; i < runs; ++i) {
            if (Timing timing = best(1, first); timing.wallMs < firstBest.wallMs)
                firstBest = timing;
            if (Timing timing = best(1, second); timing.wallMs < secondBest.wallMs)
                secondBest = timing;
        }
        return { firstBest, secondBest };
    }

    // The floor: one read and one write of the texture's bytes, spread over the pool as a pass is, and on the
    // calling thread alone.
    std::pair<double, double> copyMs()
    {
        auto destination = makeTexture(kWidth, kHeight);
        const auto& source = photo();
        size_t rowBytes = kWidth * 4;
        auto copyRows = [&](size_t begin, size_t end) {
            std::memcpy(destination->row(begin), source->row(begin), (end - begin) * rowBytes);
        };
        copyRows(0, kHeight);
        auto [parallel, oneThread] = bestOfEach(
            25, [&] { base::parallelFor(kHeight, 16, copyRows); }, [&] { copyRows(0, kHeight); });
        return { parallel.wallMs, oneThread.wallMs };
    }

} // namespace

void filterRows()
{
    size_t threads = base::parallelForThreadCount();
    auto [floorMs, oneThreadCopyMs] = copyMs();
    printRow("copy floor: one read + write of 12 MP, all threads", format("%.2f ms", floorMs), "", NAN, "", true);
    // Memory bandwidth bounds the passes: the copy itself gains this much from the threads.
    printRow("copy floor: speed-up over one thread", format("%.2fx", oneThreadCopyMs / floorMs),
        format("%.2f ms, 1 thread", oneThreadCopyMs), oneThreadCopyMs / floorMs / double(threads), "information", true);
    gpu::kernels::installShaderLibrary();
    auto queue = metal::Device::systemDefault()->makeCommandQueue();
    auto a = makeTexture(kWidth, kHeight);
    auto b = makeTexture(kWidth, kHeight);
    auto c = makeTexture(kWidth, kHeight);
    std::vector<Pass> chain { { "brightnessKernel", benchsupport::parameterBytes(0.1f), photo(), a },
        { "contrastKernel", benchsupport::parameterBytes(1.2f), a, b },
        { "saturationKernel", benchsupport::parameterBytes(1.3f), b, c } };
    std::string floorText = format("%.2f ms", floorMs) + " copy";
    // Each pass as a filter runs it, in turn with the same pass on one thread for the scaling.
    double chainMs = 0;
    double chainCpuMs = 0;
    double serialMs = 0;
    for (const Pass& pass : chain) {
        auto device = metal::Device::systemDefault();
        auto function = device->makeDefaultLibrary().value()->makeFunction(pass.kernel).value();
        metal::KernelArgs args;
        args.setTexture(0, pass.output.get());
        args.setTexture(1, pass.input.get());
        args.setBytes(0, pass.parameter.data(), pass.parameter.size());
        runPass(*queue, pass);
        auto [timing, oneThread] = bestOfEach(
            25, [&] { runPass(*queue, pass); },
            [&] {
                metal::runKernel(
                    function->info().function(), args, uint32_t(kWidth), uint32_t(kHeight), metal::Threading::Serial);
            });
        double ms = timing.wallMs;
        chainMs += ms;
        chainCpuMs += timing.cpuMs;
        serialMs += oneThread.wallMs;
        printRow("colour chain 12 MP: " + pass.kernel, format("%.2f ms", ms), floorText, ms / floorMs,
            "each pass <= 2x the copy floor", ms / floorMs <= 2.0);
    }
    double speedUp = serialMs / chainMs;
    printRow("colour chain: speed-up over one thread", format("%.2fx", speedUp),
        format("%.0f threads", double(threads)), speedUp / double(threads), "near-linear (>= 0.75 of the threads)",
        speedUp / double(threads) >= 0.75);
    // Against what the memory allows: a pass that runs at the copy floor (the per-pass rows near 1x) gains from
    // the threads no more than the copy itself; below the goal there, memory bandwidth is the limit.
    double copySpeedUp = oneThreadCopyMs / floorMs;
    printRow("colour chain: speed-up against the copy's", format("%.2fx", speedUp), format("%.2fx copy", copySpeedUp),
        speedUp / copySpeedUp, "information: memory bandwidth", true);
    // CPU time over wall time while the passes ran: the CPUs its threads really had. On a shared machine other
    // processes take some, and no pool can scale past what it is given.
    double cpusBusy = chainCpuMs / chainMs;
    printRow("colour chain: CPUs busy while it ran", format("%.1f", cpusBusy), format("%.0f threads", double(threads)),
        cpusBusy / double(threads), "information: CPUs given", true);
    // vips in-process on as many threads as ours.
    std::string vipsThreads = "VIPS_CONCURRENCY=" + std::to_string(threads);
    if (auto peer = vipsPeer({ "chain" }, { vipsThreads })) {
        double vipsMs = *field(peer->output, "wall_ms");
        printRow("colour chain (3 passes) vs libvips in-process", format("%.2f ms", chainMs),
            format("%.2f ms vips", vipsMs), chainMs / vipsMs, "information", true);
    }

    // Gaussian sigma 10.
    auto device = metal::Device::systemDefault();
    metal::GaussianBlur blur(device, 10);
    auto blurred = makeTexture(kWidth, kHeight);
    (void)blur.apply(*photo(), *blurred);
    double blurMs = best(5, [&] { (void)blur.apply(*photo(), *blurred); }).wallMs;
    printRow("Gaussian sigma 10, 12 MP", format("%.2f ms", blurMs), floorText, blurMs / floorMs,
        "<= 10x the copy floor", blurMs / floorMs <= 10.0);
    // The same work: vips' integer gaussblur with its mask widened to our 2 * ceil(3 sigma) + 1 taps (its default
    // mask stops at 35 taps), on as many threads.
    if (auto peer = vipsPeer({ "gauss-equal" }, { vipsThreads })) {
        double vipsMs = *field(peer->output, "wall_ms");
        double taps = field(peer->output, "taps").value_or(NAN);
        printRow(format("Gaussian sigma 10 vs vips, both %.0f-tap integer", taps), format("%.2f ms", blurMs),
            format("%.2f ms vips", vipsMs), blurMs / vipsMs, "no slower than vips",
            blurMs <= vipsMs && taps == double(2 * blur.weights().size() - 1));
    }
    // The float arithmetic as reference: the fixed-point result must stay within one level of it.
    auto reference = makeTexture(kWidth, kHeight);
    (void)metal::convolveSeparable(
        *photo(), *reference, blur.weights(), blur.weights(), metal::Threading::Parallel, metal::Arithmetic::Float);
    int difference = 0;
    for (size_t y = 0; y < kHeight; ++y) {
        const uint8_t* p = blurred->row(y);
        const uint8_t* q = reference->row(y);
        for (size_t i = 0; i < kWidth * 4; ++i)
            difference = std::max(difference, std::abs(int(p[i]) - int(q[i])));
    }
    printRow("Gaussian: largest difference from float", format("%.0f levels", difference), "1 level",
        double(difference), "within 1/255", difference <= 1);

    auto small = makeTexture(1080, size_t(double(kHeight) * 1080 / kWidth));
    float factor = 1080.f / float(kWidth);
    struct {
        float width, height;
    } size { factor, factor };
    std::vector<uint8_t> sizeBytes(sizeof(size));
    std::memcpy(sizeBytes.data(), &size, sizeof(size));
    Pass resize { "resizeKernel", sizeBytes, photo(), small };
    runPass(*queue, resize);
    double resizeMs = best(5, [&] { runPass(*queue, resize); }).wallMs;
    // Not the same work: ours averages each output texel's box (about 4 x 4 float taps), vips' resize filters
    // with lanczos3 (about 22 taps an axis); vips has no box of a fractional width to compare with.
    if (auto peer = vipsPeer({ "resize" }, { vipsThreads })) {
        double vipsMs = *field(peer->output, "wall_ms");
        printRow("resize to 1080 wide: our box vs vips lanczos3", format("%.2f ms", resizeMs),
            format("%.2f ms vips", vipsMs), resizeMs / vipsMs, "information: different filters", true);
    }
}

} // namespace table
