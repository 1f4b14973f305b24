/*
 * Checks how each listed filter talks to its compute kernel, rather than how its picture looks. A
 * table gives the kernel name, a factory, the parameter buffer sizes, the textures and the
 * expected output size; one test walks it, makes the filter, runs it once on plain textures and
 * compares the recorded dispatch with the entry. The table's strings and sizes thus have to move
 * together with the shader's argument indices and the filter's parameters. A new filter needs only
 * a new entry, as the loop holds nothing particular to one filter.
 */
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuAddBlendFilter.h"
#include "gpu/filters/LMGpuAlphaBlendFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuBulgeFilter.h"
#include "gpu/filters/LMGpuChromaKeyBlendFilter.h"
#include "gpu/filters/LMGpuChromaKeyFilter.h"
#include "gpu/filters/LMGpuColorBlendFilter.h"
#include "gpu/filters/LMGpuColorBurnBlendFilter.h"
#include "gpu/filters/LMGpuColorDodgeBlendFilter.h"
#include "gpu/filters/LMGpuColorInversionFilter.h"
#include "gpu/filters/LMGpuColorMatrixFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuConvolution3x3Filter.h"
#include "gpu/filters/LMGpuCropFilter.h"
#include "gpu/filters/LMGpuCrosshatchFilter.h"
#include "gpu/filters/LMGpuDarkenBlendFilter.h"
#include "gpu/filters/LMGpuDifferenceBlendFilter.h"
#include "gpu/filters/LMGpuDissolveBlendFilter.h"
#include "gpu/filters/LMGpuDivideBlendFilter.h"
#include "gpu/filters/LMGpuEmbossFilter.h"
#include "gpu/filters/LMGpuExclusionBlendFilter.h"
#include "gpu/filters/LMGpuExposureFilter.h"
#include "gpu/filters/LMGpuFalseColorFilter.h"
#include "gpu/filters/LMGpuFlipFilter.h"
#include "gpu/filters/LMGpuGammaFilter.h"
#include "gpu/filters/LMGpuHalftoneFilter.h"
#include "gpu/filters/LMGpuHardLightBlendFilter.h"
#include "gpu/filters/LMGpuHazeFilter.h"
#include "gpu/filters/LMGpuHighlightShadowFilter.h"
#include "gpu/filters/LMGpuHighlightShadowTintFilter.h"
#include "gpu/filters/LMGpuHueBlendFilter.h"
#include "gpu/filters/LMGpuHueFilter.h"
#include "gpu/filters/LMGpuKuwaharaFilter.h"
#include "gpu/filters/LMGpuLevelsFilter.h"
#include "gpu/filters/LMGpuLightenBlendFilter.h"
#include "gpu/filters/LMGpuLinearBurnBlendFilter.h"
#include "gpu/filters/LMGpuLookupFilter.h"
#include "gpu/filters/LMGpuLuminanceFilter.h"
#include "gpu/filters/LMGpuLuminanceThresholdFilter.h"
#include "gpu/filters/LMGpuLuminosityBlendFilter.h"
#include "gpu/filters/LMGpuMaskBlendFilter.h"
#include "gpu/filters/LMGpuMonochromeFilter.h"
#include "gpu/filters/LMGpuMotionBlurFilter.h"
#include "gpu/filters/LMGpuMultiplyBlendFilter.h"
#include "gpu/filters/LMGpuNormalBlendFilter.h"
#include "gpu/filters/LMGpuOverlayBlendFilter.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "gpu/filters/LMGpuPinchFilter.h"
#include "gpu/filters/LMGpuPixellateFilter.h"
#include "gpu/filters/LMGpuPolarPixellateFilter.h"
#include "gpu/filters/LMGpuPolkaDotFilter.h"
#include "gpu/filters/LMGpuPosterizeFilter.h"
#include "gpu/filters/LMGpuRGBAFilter.h"
#include "gpu/filters/LMGpuResizeFilter.h"
#include "gpu/filters/LMGpuRotateFilter.h"
#include "gpu/filters/LMGpuSaturationBlendFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "gpu/filters/LMGpuScreenBlendFilter.h"
#include "gpu/filters/LMGpuSepiaToneFilter.h"
#include "gpu/filters/LMGpuSharpenFilter.h"
#include "gpu/filters/LMGpuSketchFilter.h"
#include "gpu/filters/LMGpuSobelEdgeDetectionFilter.h"
#include "gpu/filters/LMGpuSoftLightBlendFilter.h"
#include "gpu/filters/LMGpuSourceOverBlendFilter.h"
#include "gpu/filters/LMGpuSubtractBlendFilter.h"
#include "gpu/filters/LMGpuSwirlFilter.h"
#include "gpu/filters/LMGpuThresholdSketchFilter.h"
#include "gpu/filters/LMGpuToonFilter.h"
#include "gpu/filters/LMGpuTransformFilter.h"
#include "gpu/filters/LMGpuVibranceFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "gpu/filters/LMGpuWhiteBalanceFilter.h"
#include "gpu/filters/LMGpuZoomBlurFilter.h"
#include "gpu/filters/_LMGpuBeautyCombinationFilter.h"
#include "gpu/filters/_LMGpuBilateralBlurSinglePassFilter.h"
#include "gpu/filters/_LMGpuDilationSinglePassFilter.h"
#include "gpu/filters/_LMGpuErosionSinglePassFilter.h"
#include "gpu/filters/_LMGpuRGBADilationSinglePassFilter.h"
#include "gpu/filters/_LMGpuRGBAErosionSinglePassFilter.h"
#include "gpu/filters/_LMGpuTiltShiftFilter.h"
#include "gpu/filters/_LMGpuUnsharpMaskFilter.h"
#include "tests/gpu/FilterRun.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;

namespace {

// One row of the table, filled in by position, so the order of the fields matters and a new one
// belongs at the end with a default. Rows leave off trailing fields whose defaults fit: a filter
// with one input, no texture of its own and an output as large as its input stops after the buffer
// sizes. A row that needs sizes must also spell out the inputs and the own textures before them.
struct Case {
    const char* kernel;
    // Called once the row's turn comes, so the filter itself isn't built while the table is being
    // filled.
    std::function<Ref<LMGpuBaseFilter>()> make;
    // Parameter buffer sizes at indices 0, 1, 2, ...
    std::vector<std::size_t> buffers;
    // Pictures attached, each feeding the next texture index from 1.
    std::size_t inputs { 1 };
    // Texture indices bound beyond 0 and the inputs.
    std::vector<std::size_t> ownTextures {};
    // Size of the first input; the test derives the sizes of further inputs from it.
    LMGpuBaseFilter::Size inputSize { 20, 10 };
    // Doesn't follow inputSize: a row that changes the input size has to give the output size too,
    // even when both are equal, as the second rotateKernel row does.
    LMGpuBaseFilter::Size outputSize { 20, 10 };
};

// Packs a filter's constructor arguments into a factory, so that filters with different
// constructors fit one field type. T is named by the caller and the argument types are deduced.
template<typename T, typename... Args> std::function<Ref<LMGpuBaseFilter>()> make(Args... args)
{
    // Arguments are captured by value because the factory outlives this call; references to the
    // parameters would dangle. Every call makes a new filter, but shared arguments stay shared:
    // the lookup filter's 512 by 512 texture is made while the table is filled and reused by each
    // filter from that factory.
    return [=] { return std::static_pointer_cast<LMGpuBaseFilter>(std::make_shared<T>(args...)); };
}

const LMGpuColor kRed = LMGpuColor::kRed;
const LMGpuPosition kCentre { 0.5f, 0.5f };

// Buffer sizes are in bytes and listed by buffer index, so swapping two parameters of different
// sizes is caught while swapping two of equal size isn't. A single float takes 4 bytes, a pair of
// floats 8, a colour 16 and a 4 by 4 float matrix 64. A 3 by 3 float matrix takes 48 rather than
// 36, since Metal pads each column of three floats to 16 bytes. An empty list means that the
// kernel takes no parameters.
std::vector<Case> catalogue()
{
    // The geometry rows are the ones whose output may differ in size from the input. Halving 101
    // by 51 gives 50.5 by 25.5, cut down to 50 by 25. A quarter turn swaps 1920 by 1080 only when
    // its second argument is true, and a scale of 2 by 1 widens 20 to 40 only when its last
    // argument is true; both rows with false keep the input's size. Some kernels appear twice
    // because two filter types share them, such as colorMatrixKernel for the colour matrix and
    // sepia filters.
    return {
        // Geometry.
        { "resizeKernel", make<LMGpuResizeFilter>(LMGpuSize { 0.5f, 0.5f }), { 8 }, 1, {}, { 101, 51 }, { 50, 25 } },
        { "rotateKernel", make<LMGpuRotateFilter>(90.0f, true), { 4 }, 1, {}, { 1920, 1080 }, { 1080, 1920 } },
        { "rotateKernel", make<LMGpuRotateFilter>(90.0f, false), { 4 }, 1, {}, { 1920, 1080 }, { 1920, 1080 } },
        { "cropKernel", make<LMGpuCropFilter>(LMGpuRect { 0.25f, 0.25f, 0.5f, 0.5f }), { 16 }, 1, {}, { 100, 80 },
            { 50, 40 } },
        { "transformKernel", make<LMGpuTransformFilter>(gfx::AffineTransform::makeScale(2, 1), gfx::Point {}, true),
            { 24, 8 }, 1, {}, { 20, 10 }, { 40, 10 } },
        { "transformKernel", make<LMGpuTransformFilter>(gfx::AffineTransform::makeScale(2, 1), gfx::Point {}, false),
            { 24, 8 } },
        { "flipKernel", make<LMGpuFlipFilter>(false, false), { 1, 1 } },
        // Colour and tone.
        { "brightnessKernel", make<LMGpuBrightnessFilter>(0.0f), { 4 } },
        { "contrastKernel", make<LMGpuContrastFilter>(1.0f), { 4 } },
        { "saturationKernel", make<LMGpuSaturationFilter>(1.0f), { 4 } },
        { "exposureKernel", make<LMGpuExposureFilter>(0.0f), { 4 } },
        { "hueKernel", make<LMGpuHueFilter>(0.0f), { 4 } },
        { "whiteBalanceKernel", make<LMGpuWhiteBalanceFilter>(5000.0f, 0.0f), { 4, 4 } },
        { "highlightShadowKernel", make<LMGpuHighlightShadowFilter>(0.0f, 1.0f), { 4, 4 } },
        { "rgbaKernel", make<LMGpuRGBAFilter>(1.0f, 1.0f, 1.0f, 1.0f), { 4, 4, 4, 4 } },
        { "luminanceKernel", make<LMGpuLuminanceFilter>(), {} },
        { "colorMatrixKernel", make<LMGpuColorMatrixFilter>(LMGpuSepiaToneFilter::sepiaMatrix(), 0.5f), { 4, 64 } },
        { "colorMatrixKernel", make<LMGpuSepiaToneFilter>(1.0f), { 4, 64 } },
        { "posterizeKernel", make<LMGpuPosterizeFilter>(10.0f), { 4 } },
        { "monochromeKernel", make<LMGpuMonochromeFilter>(kRed, 0.0f), { 16, 4 } },
        { "levelsKernel",
            make<LMGpuLevelsFilter>(
                LMGpuColor::kBlack, LMGpuColor::kWhite, LMGpuColor::kWhite, LMGpuColor::kBlack, LMGpuColor::kWhite),
            { 16, 16, 16, 16, 16 } },
        { "falseColorKernel", make<LMGpuFalseColorFilter>(LMGpuColor::kBlack, LMGpuColor::kWhite), { 16, 16 } },
        { "luminanceThresholdKernel", make<LMGpuLuminanceThresholdFilter>(0.5f), { 4 } },
        { "colorInversionKernel", make<LMGpuColorInversionFilter>(), {} },
        { "gammaKernel", make<LMGpuGammaFilter>(1.0f), { 4 } },
        { "hazeKernel", make<LMGpuHazeFilter>(0.0f, 0.0f), { 4, 4 } },
        { "highlightShadowTintKernel", make<LMGpuHighlightShadowTintFilter>(kRed, 0.0f, kRed, 0.0f), { 16, 4, 16, 4 } },
        { "vibranceKernel", make<LMGpuVibranceFilter>(0.0f), { 4 } },
        { "lookupKernel", make<LMGpuLookupFilter>(makeTexture(512, 512), 0.0f), { 4 }, 1, { 2 } },
        { "chromaKeyKernel", make<LMGpuChromaKeyFilter>(0.4f, 0.1f, LMGpuColor::kGreen), { 4, 4, 16 } },
        { "passThroughKernel", make<LMGpuPassThroughFilter>(true), {} },
        // Stylise, sharpen and distortion.
        { "toonKernel", make<LMGpuToonFilter>(0.2f, 10.0f), { 4, 4 } },
        { "vignetteKernel", make<LMGpuVignetteFilter>(kCentre, gpu::colors3::kBlack, 0.3f, 0.75f), { 8, 16, 4, 4 } },
        { "sharpenKernel", make<LMGpuSharpenFilter>(0.0f), { 4 } },
        { "sobelEdgeDetectionKernel", make<LMGpuSobelEdgeDetectionFilter>(1.0f), { 4 } },
        { "sketchKernel", make<LMGpuSketchFilter>(1.0f), { 4 } },
        { "thresholdSketchKernel", make<LMGpuThresholdSketchFilter>(1.0f, 0.25f), { 4, 4 } },
        { "crosshatchKernel", make<LMGpuCrosshatchFilter>(0.03f, 0.003f), { 4, 4 } },
        { "halftoneKernel", make<LMGpuHalftoneFilter>(0.01f), { 4 } },
        { "pixellateKernel", make<LMGpuPixellateFilter>(0.05f), { 4 } },
        { "polarPixellateKernel", make<LMGpuPolarPixellateFilter>(LMGpuSize { 0.05f, 0.05f }, kCentre), { 8, 8 } },
        { "polkaDotKernel", make<LMGpuPolkaDotFilter>(0.05f, 0.9f), { 4, 4 } },
        { "kuwaharaKernel", make<LMGpuKuwaharaFilter>(std::int64_t(3)), { 8 } },
        { "convolution3x3Kernel", make<LMGpuConvolution3x3Filter>(LMGpuEmbossFilter::embossMatrix(0)), { 48 } },
        { "convolution3x3Kernel", make<LMGpuEmbossFilter>(1.0f), { 48 } },
        { "bulgeKernel", make<LMGpuBulgeFilter>(kCentre, 0.25f, 0.5f), { 8, 4, 4 } },
        { "pinchKernel", make<LMGpuPinchFilter>(kCentre, 1.0f, 0.5f), { 8, 4, 4 } },
        { "swirlKernel", make<LMGpuSwirlFilter>(kCentre, 0.5f, 1.0f), { 8, 4, 4 } },
        { "zoomBlurKernel", make<LMGpuZoomBlurFilter>(1.0f, kCentre), { 4, 8 } },
        { "motionBlurKernel", make<LMGpuMotionBlurFilter>(1.0f, 0.0f), { 4, 4 } },
        // The inner passes of the compound filters.
        { "bilateralBlurKernel", make<_LMGpuBilateralBlurSinglePassFilter>(8.0f, 4.0f, 0.0f), { 4, 4, 4 } },
        { "erosionKernel", make<_LMGpuErosionSinglePassFilter>(std::int64_t(3), false), { 8, 1 } },
        { "dilationKernel", make<_LMGpuDilationSinglePassFilter>(std::int64_t(3), true), { 8, 1 } },
        { "rgbaErosionKernel", make<_LMGpuRGBAErosionSinglePassFilter>(std::int64_t(3), false), { 8, 1 } },
        { "rgbaDilationKernel", make<_LMGpuRGBADilationSinglePassFilter>(std::int64_t(3), true), { 8, 1 } },
        { "unsharpMaskKernel", make<_LMGpuUnsharpMaskFilter>(1.0f), { 4 }, 2 },
        { "tiltShiftKernel", make<_LMGpuTiltShiftFilter>(0.4f, 0.6f, 0.2f), { 4, 4, 4 }, 2 },
        { "beautyCombinationKernel", make<_LMGpuBeautyCombinationFilter>(0.5f), { 4 }, 3 },
        // Two-input blends: the output has the size of texture 1.
        { "normalBlendKernel", make<LMGpuNormalBlendFilter>(), {}, 2 },
        { "alphaBlendKernel", make<LMGpuAlphaBlendFilter>(0.0f), { 4 }, 2 },
        { "overlayBlendKernel", make<LMGpuOverlayBlendFilter>(), {}, 2 },
        { "darkenBlendKernel", make<LMGpuDarkenBlendFilter>(), {}, 2 },
        { "lightenBlendKernel", make<LMGpuLightenBlendFilter>(), {}, 2 },
        { "screenBlendKernel", make<LMGpuScreenBlendFilter>(), {}, 2 },
        { "multiplyBlendKernel", make<LMGpuMultiplyBlendFilter>(), {}, 2 },
        { "colorDodgeBlendKernel", make<LMGpuColorDodgeBlendFilter>(), {}, 2 },
        { "hardLightBlendKernel", make<LMGpuHardLightBlendFilter>(), {}, 2 },
        { "addBlendKernel", make<LMGpuAddBlendFilter>(), {}, 2 },
        { "chromaKeyBlendKernel", make<LMGpuChromaKeyBlendFilter>(0.4f, 0.1f, LMGpuColor::kGreen), { 4, 4, 16 }, 2 },
        { "colorBlendKernel", make<LMGpuColorBlendFilter>(), {}, 2 },
        { "colorBurnBlendKernel", make<LMGpuColorBurnBlendFilter>(), {}, 2 },
        { "differenceBlendKernel", make<LMGpuDifferenceBlendFilter>(), {}, 2 },
        { "dissolveBlendKernel", make<LMGpuDissolveBlendFilter>(0.0f), { 4 }, 2 },
        { "divideBlendKernel", make<LMGpuDivideBlendFilter>(), {}, 2 },
        { "exclusionBlendKernel", make<LMGpuExclusionBlendFilter>(), {}, 2 },
        { "hueBlendKernel", make<LMGpuHueBlendFilter>(), {}, 2 },
        { "linearBurnBlendKernel", make<LMGpuLinearBurnBlendFilter>(), {}, 2 },
        { "luminosityBlendKernel", make<LMGpuLuminosityBlendFilter>(), {}, 2 },
        { "maskBlendKernel", make<LMGpuMaskBlendFilter>(), {}, 2 },
        { "saturationBlendKernel", make<LMGpuSaturationBlendFilter>(), {}, 2 },
        { "softLightBlendKernel", make<LMGpuSoftLightBlendFilter>(), {}, 2 },
        { "sourceOverBlendKernel", make<LMGpuSourceOverBlendFilter>(), {}, 2 },
        { "subtractBlendKernel", make<LMGpuSubtractBlendFilter>(), {}, 2 },
    };
}

} // namespace

TEST(FilterCatalogueTest, EveryFilterBindsItsKernelTexturesAndParameterBuffers)
{
    for (const auto& c : catalogue()) {
        // Names the row in every failure below, since the checks are the same lines for all of
        // them.
        SCOPED_TRACE(c.kernel);
        auto filter = c.make();
        EXPECT_EQ(filter->name(), c.kernel);
        // The checks below read a compute dispatch and its pipeline, so a filter that runs a Metal
        // Performance Shaders kernel doesn't belong in this table.
        EXPECT_FALSE(filter->useMPSKernel());
        // A failed ASSERT leaves the whole test, so later rows go unchecked; a failed EXPECT lets
        // the loop go on. ASSERT is kept for what the following lines can't do without.
        ASSERT_TRUE(filter->computePipeline()) << "the shader library has no " << c.kernel;

        // Holds the textures until the end of the row, as the binding check further down compares
        // their addresses.
        std::vector<Ref<metal::Texture>> inputs;
        // With three inputs of a 20 by 10 row the sizes are 20 by 10, 10 by 5 and 6 by 3, by
        // integer division. No row may have so many inputs that a side reaches 0.
        for (std::size_t i = 0; i < c.inputs; ++i) {
            // Later inputs are smaller: the output follows texture 1 whatever the others' sizes.
            inputs.push_back(makeTexture(std::size_t(c.inputSize.width) / (i + 1),
                std::size_t(c.inputSize.height) / (i + 1), { 100, 150, 200, 255 }));
        }
        auto run = gpu::testing::runOnce(*filter, inputs);
        // One record means one dispatch. A compound filter would leave several, which is why its
        // inner passes have rows of their own.
        ASSERT_EQ(run.records.size(), 1u);
        const auto& record = run.records[0];
        EXPECT_EQ(record.functionName, c.kernel);
        EXPECT_EQ(record.commandBufferLabel, std::string(c.kernel) + "Command");
        EXPECT_EQ(record.encoderLabel, std::string(c.kernel) + "Encoder");
        // The message is read only if the check fails, that is, when there is a failure to
        // dereference.
        EXPECT_FALSE(run.commandBufferFailure) << *run.commandBufferFailure;

        std::vector<std::size_t> boundTextures;
        for (const auto& [index, binding] : record.textures)
            boundTextures.push_back(index);
        // Index 0 is the output, the inputs follow from 1, then come the filter's own textures.
        // The lookup row gives 0, 1, 2 with one input, the beauty combination row 0, 1, 2, 3 with
        // three.
        std::vector<std::size_t> expectedTextures { 0 };
        for (std::size_t i = 1; i <= c.inputs; ++i)
            expectedTextures.push_back(i);
        expectedTextures.insert(expectedTextures.end(), c.ownTextures.begin(), c.ownTextures.end());
        // Lets a row list its own textures in any order. The recorded indices aren't sorted here,
        // so the comparison relies on the record yielding them in ascending order.
        std::sort(expectedTextures.begin(), expectedTextures.end());
        EXPECT_EQ(boundTextures, expectedTextures);
        // Equal indices don't show which picture went where, so each input is also matched by
        // address: input 0 belongs at texture 1, input 1 at texture 2.
        for (std::size_t i = 1; i <= c.inputs; ++i)
            EXPECT_EQ(record.textures.at(i).texture, inputs[i - 1].get()) << "texture " << i;

        std::vector<std::size_t> bufferSizes;
        for (const auto& [index, bytes] : record.buffers) {
            // The count so far is the index expected next, so indices must start at 0 and leave no
            // gap. Buffers at 0 and 2 would fail on the second, where 2 meets 1; the sizes alone
            // wouldn't show that.
            EXPECT_EQ(index, bufferSizes.size());
            bufferSizes.push_back(bytes.size());
        }
        EXPECT_EQ(bufferSizes, c.buffers);

        // Guards the size checks below, which dereference the output.
        ASSERT_TRUE(filter->outputTexture());
        EXPECT_EQ(std::int64_t(filter->outputTexture()->width()), c.outputSize.width);
        EXPECT_EQ(std::int64_t(filter->outputTexture()->height()), c.outputSize.height);
        // Groups cover 16 by 16 pixels and are counted rounding up, so that a partly filled group
        // still runs. An output of 20 by 10 needs 35 / 16 = 2 by 25 / 16 = 1 groups; rounding down
        // would give 1 by 0 and render nothing. The turned 1080 by 1920 picture needs 68 by 120.
        // The count follows the output's size, not the input's.
        EXPECT_EQ(record.threadgroups,
            (metal::GridSize {
                std::size_t(c.outputSize.width + 15) / 16, std::size_t(c.outputSize.height + 15) / 16, 1 }));
    }
}
