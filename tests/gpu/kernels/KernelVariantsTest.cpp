/*
 * Checks that the optimised form of a kernel agrees with its reference form, and that a run
 * through a command buffer agrees with a serial one. A table pairs kernel names with parameter
 * bytes and an input count, and pattern textures are made to fit each row. The registered
 * functions are then either called directly over the whole output or, for the threaded side,
 * reached by name through the support code's runKernel. Reference and optimised forms may differ
 * by one level in a channel; serial and threaded runs may not differ at all.
 */
#include <gtest/gtest.h>

#include "KernelTestSupport.h"
#include "gpu/kernels/ShaderLibrary.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/Function.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/KernelDispatch.h"
#include "platform/metal/Library.h"

using namespace kernel_test;
using gpu::kernels::Affine;
using gpu::kernels::Matrix3x3;
using gpu::kernels::Matrix4x4;

namespace {

// Settings away from the neutral ones, so every branch of the arithmetic runs.
struct Setting {
    const char* kernel;
    // Entry i is bound to buffer index i, so the order here has to be the order of the kernel's
    // buffer indices.
    std::vector<Bytes> buffers;
    // Inputs are bound from texture 1 upwards because texture 0 is the output.
    size_t inputCount { 1 };
};

std::vector<Setting> settings()
{
    Matrix4x4 sepia {};
    sepia.columns[0] = { 0.3588f, 0.7044f, 0.1368f, 0 };
    sepia.columns[1] = { 0.2990f, 0.5870f, 0.1140f, 0 };
    sepia.columns[2] = { 0.2392f, 0.4696f, 0.0912f, 0 };
    sepia.columns[3] = { 0, 0, 0, 1 };
    // The nine weights add up to 1, so a flat area keeps its level while edges change. The fourth
    // entry of each column is not one of the weights.
    Matrix3x3 emboss {};
    emboss.columns[0] = { -2, -1, 0, 0 };
    emboss.columns[1] = { -1, 1, 1, 0 };
    emboss.columns[2] = { 0, 1, 2, 0 };
    // A row that gives no third value takes one input. The helper decides how many bytes a
    // parameter has, f() giving 4 and i64() giving 8, so a parameter's helper has to match the
    // type its kernel reads.
    std::vector<Setting> list = {
        { "resizeKernel", { f2(0.37f, 0.61f) } },
        { "rotateKernel", { f(0.4f) } },
        { "cropKernel", { f4(0.1f, 0.2f, 0.5f, 0.6f) } },
        { "transformKernel", { bytesOf(Affine { 0.8f, 0.3f, -0.2f, 1.1f, 3, -2 }), f2(0.5f, 0.5f) } },
        { "flipKernel", { b(true), b(false) } },
        { "brightnessKernel", { f(0.15f) } },
        { "contrastKernel", { f(1.6f) } },
        { "saturationKernel", { f(1.7f) } },
        { "exposureKernel", { f(-0.7f) } },
        { "hueKernel", { f(1.1f) } },
        { "whiteBalanceKernel", { f(0.12f), f(-0.3f) } },
        { "highlightShadowKernel", { f(0.6f), f(0.4f) } },
        { "rgbaKernel", { f(0.9f), f(1.2f), f(0.3f), f(0.8f) } },
        { "luminanceKernel", {} },
        { "colorMatrixKernel", { f(0.8f), bytesOf(sepia) } },
        { "posterizeKernel", { f(5) } },
        { "monochromeKernel", { f4(0.6f, 0.45f, 0.3f, 1), f(0.8f) } },
        { "levelsKernel",
            { f4(0.1f, 0.2f, 0, 0), f4(1.3f, 0.7f, 1, 1), f4(0.9f, 0.8f, 1, 1), f4(0, 0.1f, 0, 0),
                f4(1, 0.9f, 0.8f, 1) } },
        { "falseColorKernel", { f4(0, 0, 0.5f, 1), f4(1, 0, 0, 1) } },
        { "luminanceThresholdKernel", { f(0.45f) } },
        { "colorInversionKernel", {} },
        { "gammaKernel", { f(1.8f) } },
        { "hazeKernel", { f(0.2f), f(-0.1f) } },
        { "highlightShadowTintKernel", { f4(1, 0, 0, 1), f(0.5f), f4(0, 0, 1, 1), f(0.7f) } },
        { "vibranceKernel", { f(0.9f) } },
        { "chromaKeyKernel", { f(0.3f), f(0.1f), f4(0, 1, 0, 1) } },
        { "passThroughKernel", {} },
        { "toonKernel", { f(0.2f), f(10) } },
        { "vignetteKernel", { f2(0.5f, 0.5f), f4(0, 0, 0, 0), f(0.3f), f(0.75f) } },
        { "sharpenKernel", { f(0.8f) } },
        { "sobelEdgeDetectionKernel", { f(1) } },
        { "sketchKernel", { f(1) } },
        { "thresholdSketchKernel", { f(1), f(0.25f) } },
        { "crosshatchKernel", { f(0.03f), f(0.003f) } },
        { "halftoneKernel", { f(0.05f) } },
        { "pixellateKernel", { f(0.05f) } },
        { "polarPixellateKernel", { f2(0.05f, 0.1f), f2(0.5f, 0.5f) } },
        { "polkaDotKernel", { f(0.05f), f(0.9f) } },
        { "kuwaharaKernel", { i64(2) } },
        { "convolution3x3Kernel", { bytesOf(emboss) } },
        { "bulgeKernel", { f2(0.5f, 0.5f), f(0.3f), f(0.5f) } },
        { "pinchKernel", { f2(0.4f, 0.6f), f(0.3f), f(0.5f) } },
        { "swirlKernel", { f2(0.5f, 0.5f), f(0.4f), f(1.2f) } },
        { "zoomBlurKernel", { f(1.5f), f2(0.5f, 0.5f) } },
        { "motionBlurKernel", { f(3), f(30) } },
        { "bilateralBlurKernel", { f(4), f(2), f(0) } },
        { "erosionKernel", { i64(2), b(false) } },
        { "dilationKernel", { i64(2), b(true) } },
        { "rgbaErosionKernel", { i64(1), b(true) } },
        { "rgbaDilationKernel", { i64(3), b(false) } },
        { "unsharpMaskKernel", { f(1.5f) }, 2 },
        { "tiltShiftKernel", { f(0.4f), f(0.6f), f(0.2f) }, 2 },
        { "beautyCombinationKernel", { f(0.5f) }, 3 },
        { "alphaBlendKernel", { f(0.3f) }, 2 },
        { "dissolveBlendKernel", { f(0.6f) }, 2 },
        { "chromaKeyBlendKernel", { f(0.3f), f(0.1f), f4(0, 1, 0, 1) }, 2 },
    };
    // These blends take a base and an overlay and no parameters, so the name is all that varies.
    for (const char* blend : { "normalBlendKernel", "overlayBlendKernel", "darkenBlendKernel", "lightenBlendKernel",
             "screenBlendKernel", "multiplyBlendKernel", "colorDodgeBlendKernel", "hardLightBlendKernel",
             "addBlendKernel", "colorBlendKernel", "colorBurnBlendKernel", "differenceBlendKernel", "divideBlendKernel",
             "exclusionBlendKernel", "hueBlendKernel", "linearBurnBlendKernel", "luminosityBlendKernel",
             "maskBlendKernel", "saturationBlendKernel", "softLightBlendKernel", "sourceOverBlendKernel",
             "subtractBlendKernel" })
        list.push_back({ blend, {}, 2 });
    return list;
}

metal::KernelInfo infoOf(const std::string& name)
{
    // Built and filled on the first call, then shared by the later ones, so the kernels are
    // registered once in a library of this file's own.
    static auto library = [] {
        auto l = metal::Library::create();
        gpu::kernels::registerShaderLibrary(*l);
        return l;
    }();
    auto function = library->makeFunction(name);
    EXPECT_TRUE(function.hasValue()) << name;
    return function.value()->info();
}

// Runs one kernel function directly over the whole output.
Ref<metal::Texture> runFunction(metal::KernelFunction function, const std::vector<Ref<metal::Texture>>& inputs,
    const std::vector<Bytes>& buffers, size_t width, size_t height, metal::Threading threading)
{
    auto output = kernel_test::makeTexture(width, height);
    metal::KernelArgs args;
    // The arguments get raw pointers. The Refs held here and by the caller keep the textures alive
    // during the run.
    args.setTexture(0, output.get());
    for (size_t i = 0; i < inputs.size(); ++i)
        args.setTexture(i + 1, inputs[i].get());
    for (size_t i = 0; i < buffers.size(); ++i)
        args.setBytes(i, buffers[i].data(), buffers[i].size());
    // The metal:: qualifier picks the direct dispatch; kernel_test::runKernel would go by name
    // through a command buffer and could not be told which form to run.
    metal::runKernel(function, args, uint32_t(width), uint32_t(height), threading);
    return output;
}

std::vector<Ref<metal::Texture>> inputsOf(const Setting& setting, size_t width, size_t height, uint32_t seed)
{
    std::vector<Ref<metal::Texture>> inputs;
    // The step of 31 gives a three-input kernel the seeds 1, 32 and 63. The textures then differ
    // in noise and in their varied alpha, while the smooth gradient and the opaque and transparent
    // columns stay the same.
    for (size_t i = 0; i < setting.inputCount; ++i)
        inputs.push_back(patternTexture(width, height, seed + uint32_t(i) * 31));
    return inputs;
}

} // namespace

TEST(KernelVariantsTest, OptimisedFormsMatchTheReferenceWithinOneLevel)
{
    size_t checked = 0;
    for (const auto& setting : settings()) {
        auto info = infoOf(setting.kernel);
        // A kernel without an optimised form has nothing to compare and is skipped.
        if (!info.optimised)
            continue;
        ++checked;
        SCOPED_TRACE(setting.kernel);
        for (uint32_t seed : { 1u, 2u, 3u }) {
            // Odd sizes put partial chunks at the end of every row.
            auto inputs = inputsOf(setting, 53 + seed, 19, seed);
            // Wrapping the literal in std::string compares text, not pointers. The resize output
            // follows the factors in the table: 0.37 x 54 is about 20, and 0.61 x 19 is 11.59, cut
            // to 11. Other kernels keep the input's size.
            size_t width = setting.kernel == std::string("resizeKernel") ? 20 : 53 + seed;
            size_t height = setting.kernel == std::string("resizeKernel") ? 11 : 19;
            auto reference
                = runFunction(info.reference, inputs, setting.buffers, width, height, metal::Threading::Serial);
            auto optimised
                = runFunction(info.optimised, inputs, setting.buffers, width, height, metal::Threading::Serial);
            // A channel of 100 against 101 passes, 100 against 102 fails. This leaves room for
            // different rounding in the two forms.
            EXPECT_LE(maxDifference(*reference, *optimised), 1) << "seed " << seed;
        }
    }
    // Without this the test would pass having compared nothing if no kernel had an optimised form.
    EXPECT_GT(checked, 0u);
}

// Covers two cases the table does not reach. Its resize row only shrinks, so here 17 x 9 grows by
// 2.5 and 3 to 42 x 27. Its blend inputs share one size, so here the overlay is narrower and
// taller than the base, and neither dimension matches.
TEST(KernelVariantsTest, ResizeFormsAgreeEnlargingAndWithOverlayOfAnotherSize)
{
    auto info = infoOf("resizeKernel");
    auto input = patternTexture(17, 9, 4);
    auto reference = runFunction(info.reference, { input }, { f2(2.5f, 3) }, 42, 27, metal::Threading::Serial);
    auto optimised = runFunction(info.optimised, { input }, { f2(2.5f, 3) }, 42, 27, metal::Threading::Serial);
    EXPECT_LE(maxDifference(*reference, *optimised), 1);

    auto blend = infoOf("screenBlendKernel");
    auto base = patternTexture(40, 12, 6);
    auto overlay = patternTexture(13, 30, 7);
    auto blendReference = runFunction(blend.reference, { base, overlay }, {}, 40, 12, metal::Threading::Serial);
    auto blendOptimised = runFunction(blend.optimised, { base, overlay }, {}, 40, 12, metal::Threading::Serial);
    EXPECT_LE(maxDifference(*blendReference, *blendOptimised), 1);
}

TEST(KernelVariantsTest, ThreadedRunsMatchSingleThreadedRunsExactly)
{
    // Large enough that the dispatch splits into several bands of threadgroup rows.
    constexpr size_t kWidth = 256;
    // 1040 rows make 65 threadgroup rows of 16. The resized output has 634 rows, which is 39 full
    // threadgroup rows and a partial one of 10.
    constexpr size_t kHeight = 1040;
    for (const auto& setting : settings()) {
        SCOPED_TRACE(setting.kernel);
        auto info = infoOf(setting.kernel);
        auto inputs = inputsOf(setting, kWidth, kHeight, 11);
        // The table's factors again: 0.37 x 256 is about 95 and 0.61 x 1040 is about 634.
        size_t width = setting.kernel == std::string("resizeKernel") ? 95 : kWidth;
        size_t height = setting.kernel == std::string("resizeKernel") ? 634 : kHeight;
        // Uses the form that info.function() selects. With no tolerance below, it has to be the
        // form the command buffer runs as well, since two forms may differ by a level.
        auto single = runFunction(info.function(), inputs, setting.buffers, width, height, metal::Threading::Serial);
        auto threaded = runKernel(setting.kernel, inputs, setting.buffers, width, height);
        // Has to be an ASSERT: a run that fails during setup has a null output, which the next
        // line would dereference. It also ends the loop, so later kernels are not tried.
        ASSERT_EQ(threaded.status, metal::CommandBufferStatus::Completed) << threaded.error;
        EXPECT_EQ(maxDifference(*single, *threaded.output), 0);
    }
}
