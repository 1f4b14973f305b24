/*
 * Holds a shader library to one table of kernels, which gives each kernel its input count,
 * parameter sizes and the settings at which it must hand one of its inputs back. The table is
 * built afresh on each call, and most tests here walk it to check names, signatures, neutral
 * results and valid premultiplied output. Two tests name their kernels directly instead, one for
 * BGRA inputs and one for bad parameter buffers. A generated pattern goes through an input maker
 * into runKernel, and the output is read back texel by texel. Adding a kernel means adding a row
 * and raising the total in the name test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "KernelTestSupport.h"
#include "gpu/kernels/ShaderLibrary.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"

using namespace kernel_test;
using gpu::kernels::Affine;
using gpu::kernels::Matrix3x3;
using gpu::kernels::Matrix4x4;

namespace {

// The sides are unequal and odd, so a result with x and y exchanged cannot match the input by
// symmetry.
constexpr size_t kWidth = 37;
constexpr size_t kHeight = 29;

// Six floats, 24 bytes, ordered so that x' = 1x + 0y + 0 and y' = 0x + 1y + 0, which leaves each
// point where it is.
Bytes identityAffine()
{
    return bytesOf(Affine { 1, 0, 0, 1, 0, 0 });
}

// The convolution that keeps only the centre texel (what an emboss of intensity 0 sends).
Bytes centreOnly3x3()
{
    // The braces zero the outer weights. Each column is four floats wide although a 3 x 3 matrix
    // uses three, so the buffer takes 3 x 16 = 48 bytes, the size the catalogue lists.
    Matrix3x3 m {};
    m.columns[1] = { 0, 1, 0, 0 };
    return bytesOf(m);
}

// Four columns of four floats make the 64 bytes that colorMatrixKernel lists. With ones only on
// the diagonal each channel maps to itself, so even intensity 1 must change nothing.
Bytes identity4x4()
{
    Matrix4x4 m {};
    m.columns[0] = { 1, 0, 0, 0 };
    m.columns[1] = { 0, 1, 0, 0 };
    m.columns[2] = { 0, 0, 1, 0 };
    m.columns[3] = { 0, 0, 0, 1 };
    return bytesOf(m);
}

// 512 x 512 identity lookup table: 64 levels in 8 x 8 tiles.
Ref<metal::Texture> identityLookupTable()
{
    auto table = kernel_test::makeTexture(512, 512);
    for (size_t blue = 0; blue < 64; ++blue) {
        // Blue picks the tile, counted along rows of eight: blue 10 starts at x = (10 % 8) * 64 =
        // 128 and y = (10 / 8) * 64 = 64.
        size_t tileX = (blue % 8) * 64;
        size_t tileY = (blue / 8) * 64;
        for (size_t green = 0; green < 64; ++green) {
            for (size_t red = 0; red < 64; ++red) {
                // Spreads levels 0 to 63 over 0 to 255. Adding 31, about half the divisor, rounds
                // to the nearest value: level 32 gives 8191 / 63 = 130, where plain division would
                // give 129.
                auto level = [](size_t v) { return uint8_t((v * 255 + 31) / 63); };
                table->setTexel(tileX + red, tileY + green, { level(red), level(green), level(blue), 255 });
            }
        }
    }
    return table;
}

// No texel is written here, so the neutral blend cases depend on makeTexture handing out texels of
// alpha 0.
Ref<metal::Texture> transparentOverlay()
{
    return kernel_test::makeTexture(kWidth, kHeight);
}

// How a kernel is bound, and the setting at which it must give one of its inputs back.
using InputMaker = std::function<std::vector<Ref<metal::Texture>>(const Ref<metal::Texture>& pattern)>;

struct Neutral {
    // The defaults let a table row stop after its buffers: it then runs on the usual pattern
    // inputs and must reproduce the first of them.
    Neutral(std::string label, std::vector<Bytes> buffers, InputMaker inputs = {}, size_t expected = 1)
        : label(std::move(label))
        , buffers(std::move(buffers))
        , inputs(std::move(inputs))
        , expected(expected)
    {
    }
    std::string label;
    // One entry for each parameter, placed by buffer index. The list stays empty for a kernel
    // without parameters, since an extra buffer makes the run fail.
    std::vector<Bytes> buffers;
    // Inputs for the run: by default the pattern at texture 1 and more patterns after it.
    InputMaker inputs;
    // Which input (1-based) the output must equal.
    size_t expected;
};

struct KernelCase {
    KernelCase(std::string name, size_t inputCount, std::vector<size_t> bufferSizes, std::vector<Neutral> neutrals,
        std::vector<Bytes> anyBuffers = {})
        : name(std::move(name))
        , inputCount(inputCount)
        , bufferSizes(std::move(bufferSizes))
        , neutrals(std::move(neutrals))
        , anyBuffers(std::move(anyBuffers))
    {
    }
    std::string name;
    // Inputs are bound at texture indices 1 to inputCount, without gaps; the signature test relies
    // on that.
    size_t inputCount;
    // Sizes in bytes by buffer index: 4 for a float, 8 for a pair or a 64-bit integer, 16 for four
    // floats and 1 for a bool.
    std::vector<size_t> bufferSizes;
    // Each entry is a separate run in the neutral test; the first one also supplies the buffers
    // and inputs for the validity test.
    std::vector<Neutral> neutrals;
    // Buffers for a plain run when the kernel has no neutral setting.
    std::vector<Bytes> anyBuffers;
};

// Puts the pattern in front, at texture 1, which is what the default expected value of 1 refers
// to.
std::vector<Ref<metal::Texture>> patternWith(
    const Ref<metal::Texture>& pattern, std::vector<Ref<metal::Texture>> more = {})
{
    more.insert(more.begin(), pattern);
    return more;
}

// The input makers create their extra textures only when a test calls them, so building the table
// costs no picture work. Rows without a neutral setting carry buffers for a plain run instead,
// except where the kernel takes no parameters at all.
std::vector<KernelCase> kernelCatalogue()
{
    // A second picture for kernels whose result must not depend on it. The makers below capture
    // this lambda by copy because they are called after this function has returned, when a
    // reference to it would dangle.
    auto other = [] { return patternTexture(kWidth, kHeight, 99); };
    auto blend = [&](const std::string& name) {
        // These blends take no parameters. An overlay of alpha 0 contributes nothing, so the base
        // at texture 1 must come back.
        return KernelCase { name, 2, {},
            { { "transparent overlay", {}, [](auto& p) { return patternWith(p, { transparentOverlay() }); }, 1 } } };
    };
    // Each row gives name, input count, buffer sizes, neutral settings and, where needed, buffers
    // for a plain run. Parameters are what the shader receives, not what a user would type: the
    // 5000 K setting is sent as 0.
    std::vector<KernelCase> cases = {
        // Geometry.
        { "resizeKernel", 1, { 8 }, { { "size 1 x 1", { f2(1, 1) } } } },
        { "rotateKernel", 1, { 4 }, { { "angle 0", { f(0) } } } },
        { "cropKernel", 1, { 16 }, { { "whole rect", { f4(0, 0, 1, 1) } } } },
        { "transformKernel", 1, { 24, 8 }, { { "identity", { identityAffine(), f2(0, 0) } } } },
        { "flipKernel", 1, { 1, 1 }, { { "no flip", { b(false), b(false) } } } },
        // Colour and tone.
        { "brightnessKernel", 1, { 4 }, { { "0", { f(0) } } } },
        { "contrastKernel", 1, { 4 }, { { "1", { f(1) } } } },
        { "saturationKernel", 1, { 4 }, { { "1", { f(1) } } } },
        { "exposureKernel", 1, { 4 }, { { "0", { f(0) } } } },
        { "hueKernel", 1, { 4 }, { { "0", { f(0) } } } },
        { "whiteBalanceKernel", 1, { 4, 4 }, { { "5000 K, tint 0", { f(0), f(0) } } } },
        { "highlightShadowKernel", 1, { 4, 4 }, { { "shadows 0, highlights 1", { f(0), f(1) } } } },
        { "rgbaKernel", 1, { 4, 4, 4, 4 }, { { "1, 1, 1, 1", { f(1), f(1), f(1), f(1) } } } },
        { "luminanceKernel", 1, {}, {} },
        { "colorMatrixKernel", 1, { 4, 64 },
            { { "sepia at intensity 0", { f(0), sepiaMatrix() } }, { "identity matrix", { f(1), identity4x4() } } } },
        { "posterizeKernel", 1, { 4 }, {}, { f(10) } },
        { "monochromeKernel", 1, { 16, 4 }, { { "intensity 0", { f4(1, 0, 0, 1), f(0) } } } },
        { "levelsKernel", 1, { 16, 16, 16, 16, 16 },
            { { "0, 1, 1, 0, 1",
                { f4(0, 0, 0, 0), f4(1, 1, 1, 1), f4(1, 1, 1, 1), f4(0, 0, 0, 0), f4(1, 1, 1, 1) } } } },
        { "falseColorKernel", 1, { 16, 16 }, {}, { f4(0, 0, 0.5f, 1), f4(1, 0, 0, 1) } },
        { "luminanceThresholdKernel", 1, { 4 }, {}, { f(0.5f) } },
        { "colorInversionKernel", 1, {}, {} },
        { "gammaKernel", 1, { 4 }, { { "1", { f(1) } } } },
        { "hazeKernel", 1, { 4, 4 }, { { "0, 0", { f(0), f(0) } } } },
        { "highlightShadowTintKernel", 1, { 16, 4, 16, 4 },
            { { "intensities 0", { f4(1, 0, 0, 1), f(0), f4(0, 0, 1, 1), f(0) } } } },
        { "vibranceKernel", 1, { 4 }, { { "0", { f(0) } } } },
        { "lookupKernel", 2, { 4 },
            { { "intensity 0", { f(0) }, [](auto& p) { return patternWith(p, { identityLookupTable() }); } },
                { "identity table", { f(1) }, [](auto& p) { return patternWith(p, { identityLookupTable() }); } } } },
        { "chromaKeyKernel", 1, { 4, 4, 16 }, { { "threshold 0", { f(0), f(0), f4(0, 1, 0, 1) } } } },
        { "passThroughKernel", 1, {}, { { "copy", {} } } },
        // Stylise, sharpen and distortion.
        { "toonKernel", 1, { 4, 4 }, {}, { f(0.2f), f(10) } },
        { "vignetteKernel", 1, { 8, 16, 4, 4 }, {}, { f2(0.5f, 0.5f), f4(0, 0, 0, 0), f(0.3f), f(0.75f) } },
        { "sharpenKernel", 1, { 4 }, { { "0", { f(0) } } } },
        { "sobelEdgeDetectionKernel", 1, { 4 }, {}, { f(1) } },
        { "sketchKernel", 1, { 4 }, {}, { f(1) } },
        { "thresholdSketchKernel", 1, { 4, 4 }, {}, { f(1), f(0.25f) } },
        { "crosshatchKernel", 1, { 4, 4 }, {}, { f(0.03f), f(0.003f) } },
        { "halftoneKernel", 1, { 4 }, {}, { f(0.1f) } },
        { "pixellateKernel", 1, { 4 }, { { "one texel", { f(1.f / kWidth) } } } },
        { "polarPixellateKernel", 1, { 8, 8 }, { { "size 0", { f2(0, 0), f2(0.5f, 0.5f) } } } },
        { "polkaDotKernel", 1, { 4, 4 }, {}, { f(0.1f), f(0.9f) } },
        { "kuwaharaKernel", 1, { 8 }, { { "radius 0", { i64(0) } } } },
        { "convolution3x3Kernel", 1, { 48 }, { { "centre only", { centreOnly3x3() } } } },
        { "bulgeKernel", 1, { 8, 4, 4 }, { { "scale 0", { f2(0.5f, 0.5f), f(0.25f), f(0) } } } },
        { "pinchKernel", 1, { 8, 4, 4 }, { { "scale 0", { f2(0.5f, 0.5f), f(0.25f), f(0) } } } },
        { "swirlKernel", 1, { 8, 4, 4 }, { { "angle 0", { f2(0.5f, 0.5f), f(0.25f), f(0) } } } },
        { "zoomBlurKernel", 1, { 4, 8 }, { { "size 0", { f(0), f2(0.5f, 0.5f) } } } },
        { "motionBlurKernel", 1, { 4, 4 }, { { "size 0", { f(0), f(0) } } } },
        // Passes of the multi-pass filters.
        { "bilateralBlurKernel", 1, { 4, 4, 4 }, { { "offsets 0", { f(8), f(0), f(0) } } } },
        { "erosionKernel", 1, { 8, 1 }, { { "radius 0", { i64(0), b(false) } } } },
        { "dilationKernel", 1, { 8, 1 }, { { "radius 0", { i64(0), b(true) } } } },
        { "rgbaErosionKernel", 1, { 8, 1 }, { { "radius 0", { i64(0), b(false) } } } },
        { "rgbaDilationKernel", 1, { 8, 1 }, { { "radius 0", { i64(0), b(true) } } } },
        { "unsharpMaskKernel", 2, { 4 },
            { { "intensity 1", { f(1) },
                [other](auto& p) {
                    // Texture 1 is the blurred picture and texture 2 the sharp one. Intensity 1
                    // gives sharp + 0 x (sharp - blurred), so the second input must return,
                    // whatever the first holds.
                    return std::vector { other(), p };
                },
                2 } } },
        { "tiltShiftKernel", 2, { 4, 4, 4 },
            { { "all in focus", { f(-1), f(2), f(0) },
                [other](auto& p) {
                    // The focus band runs from -1 to 2 while positions in the picture lie between
                    // 0 and 1, so each row is in focus and the sharp picture at texture 2 must
                    // return.
                    return std::vector { other(), p };
                },
                2 } } },
        { "beautyCombinationKernel", 3, { 4 },
            { { "smoothDegree 0", { f(0) },
                [other](auto& p) {
                    // The sharp picture is bound last, at texture 3; with smoothDegree 0 neither
                    // of the two textures before it may show.
                    return std::vector { other(), other(), p };
                },
                3 } } },
        // Blends.
        blend("normalBlendKernel"),
        { "alphaBlendKernel", 2, { 4 },
            { { "mixturePercent 0, transparent overlay", { f(0) },
                  [](auto& p) { return patternWith(p, { transparentOverlay() }); } },
                { "mixturePercent 1", { f(1) }, [other](auto& p) { return patternWith(p, { other() }); } } } },
        blend("overlayBlendKernel"),
        blend("darkenBlendKernel"),
        blend("lightenBlendKernel"),
        blend("screenBlendKernel"),
        blend("multiplyBlendKernel"),
        blend("colorDodgeBlendKernel"),
        blend("hardLightBlendKernel"),
        blend("addBlendKernel"),
        blend("colorBlendKernel"),
        blend("colorBurnBlendKernel"),
        blend("differenceBlendKernel"),
        { "dissolveBlendKernel", 2, { 4 },
            { { "mixturePercent 0", { f(0) }, [other](auto& p) { return patternWith(p, { other() }); } } } },
        blend("divideBlendKernel"),
        blend("exclusionBlendKernel"),
        blend("hueBlendKernel"),
        blend("linearBurnBlendKernel"),
        blend("luminosityBlendKernel"),
        { "maskBlendKernel", 2, {},
            { { "white opaque mask", {},
                [](auto& p) {
                    // White at full alpha lets the whole base through. The mask has to be opaque
                    // as well as white, unlike the transparent overlay that is neutral for the
                    // plain blends.
                    return patternWith(p, { solidTexture(kWidth, kHeight, { 255, 255, 255, 255 }) });
                } } } },
        blend("saturationBlendKernel"),
        blend("softLightBlendKernel"),
        blend("sourceOverBlendKernel"),
        blend("subtractBlendKernel"),
        { "chromaKeyBlendKernel", 2, { 4, 4, 16 },
            { { "threshold 0", { f(0), f(0), f4(0, 1, 0, 1) },
                [other](auto& p) { return patternWith(p, { other() }); } } } },
    };
    return cases;
}

// Picks the textures for one run, in binding order from texture 1. The neutral pointer may be
// null, for kernels that have no neutral setting.
std::vector<Ref<metal::Texture>> inputsFor(
    const KernelCase& c, const Neutral* neutral, const Ref<metal::Texture>& pattern)
{
    // An empty std::function tests as false, so a setting without its own maker falls through to
    // the patterns below.
    if (neutral && neutral->inputs)
        return neutral->inputs(pattern);
    std::vector<Ref<metal::Texture>> inputs { pattern };
    // Starts at 1 because the pattern already fills the first slot; the added pictures use 8, 9
    // and so on as their last argument, apart from the 1 and 3 used by the callers.
    for (size_t i = 1; i < c.inputCount; ++i)
        inputs.push_back(patternTexture(kWidth, kHeight, uint32_t(7 + i)));
    return inputs;
}

} // namespace

// Comparing whole sets makes the test fail both for a function the table lacks and for a row
// without a function.
TEST(KernelCatalogueTest, LibraryHoldsExactlyTheCataloguedFunctions)
{
    auto library = metal::Library::create();
    gpu::kernels::registerShaderLibrary(*library);
    // These two are the functions of the library that are not kernels, so they have no row in the
    // table.
    std::set<std::string> expected { "vertexPassThrough", "fragmentPassThrough" };
    for (const auto& c : kernelCatalogue())
        expected.insert(c.name);
    auto names = library->functionNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // 79 kernels and the 2 functions above. The set silently merges rows with the same name, so
    // this count is what exposes a duplicated row, or a kernel dropped from the table and the
    // library together.
    EXPECT_EQ(expected.size(), 81u);
}

// Compares what each function reports about itself with its row, so a parameter that changes size
// or moves to another index is caught before any kernel runs.
TEST(KernelCatalogueTest, SignaturesMatchTheFilterTables)
{
    auto library = metal::Library::create();
    gpu::kernels::registerShaderLibrary(*library);
    for (const auto& c : kernelCatalogue()) {
        SCOPED_TRACE(c.name);
        auto function = library->makeFunction(c.name);
        // Must be fatal, because the next line reads the value; the kernels after a failing one
        // are then not checked.
        ASSERT_TRUE(function.hasValue());
        const auto& info = function.value()->info();
        EXPECT_EQ(info.type, metal::FunctionType::Kernel);
        EXPECT_EQ(info.bufferSizes, c.bufferSizes);
        // Builds the list 1 to inputCount; a kernel with three inputs must report exactly 1, 2, 3
        // in this order.
        std::vector<size_t> inputs;
        for (size_t i = 1; i <= c.inputCount; ++i)
            inputs.push_back(i);
        EXPECT_EQ(info.inputTextures, inputs);
    }
}

TEST(KernelCatalogueTest, NeutralSettingsGiveTheInputBack)
{
    auto pattern = patternTexture(kWidth, kHeight, 1);
    for (const auto& c : kernelCatalogue()) {
        for (const auto& neutral : c.neutrals) {
            SCOPED_TRACE(c.name + " at " + neutral.label);
            auto inputs = inputsFor(c, &neutral, pattern);
            auto result = runKernel(c.name, inputs, neutral.buffers);
            // Stops before the output is dereferenced, since a failed run need not have one.
            ASSERT_EQ(result.status, metal::CommandBufferStatus::Completed) << result.error;
            // One level of difference is allowed for rounding on the way through floating point.
            // The expected index counts from 1, hence the subtraction, and at() throws if a row
            // names an input that does not exist.
            EXPECT_LE(maxDifference(*result.output, *inputs.at(neutral.expected - 1)), 1);
        }
    }
}

TEST(KernelCatalogueTest, NeutralSettingsKeepBgraInputs)
{
    // Video frames arrive as BGRA textures; the channels must come out in the output's RGBA order.
    auto bgra = patternTexture(kWidth, kHeight, 5, metal::PixelFormat::BGRA8Unorm);
    // The reference picture is copied by channel, not by raw bytes, so it shows the same colours
    // as the BGRA one. A kernel that mixed up red and blue would differ from it by far more than
    // the allowed 1.
    auto rgba = kernel_test::makeTexture(kWidth, kHeight);
    for (size_t y = 0; y < kHeight; ++y) {
        for (size_t x = 0; x < kWidth; ++x)
            rgba->setTexel(x, y, bgra->texel(x, y));
    }
    for (const char* name : { "passThroughKernel", "brightnessKernel", "flipKernel", "resizeKernel" }) {
        SCOPED_TRACE(name);
        // Stays empty for passThroughKernel, which takes no parameters.
        std::vector<Bytes> buffers;
        // The name is a C string, so it is wrapped in std::string to compare characters and not
        // addresses.
        if (std::string(name) == "brightnessKernel")
            buffers = { f(0) };
        if (std::string(name) == "flipKernel")
            buffers = { b(false), b(false) };
        if (std::string(name) == "resizeKernel")
            buffers = { f2(1, 1) };
        auto result = runKernel(name, { bgra }, buffers);
        ASSERT_EQ(result.status, metal::CommandBufferStatus::Completed) << result.error;
        EXPECT_LE(maxDifference(*result.output, *rgba), 1);
    }
}

TEST(KernelCatalogueTest, EveryKernelRunsAndKeepsPremultipliedTexelsValid)
{
    auto pattern = patternTexture(kWidth, kHeight, 3);
    for (const auto& c : kernelCatalogue()) {
        SCOPED_TRACE(c.name);
        // The pointer refers into the table, which the range-for keeps alive until the loop ends.
        const Neutral* neutral = c.neutrals.empty() ? nullptr : &c.neutrals.front();
        auto buffers = neutral ? neutral->buffers : c.anyBuffers;
        auto result = runKernel(c.name, inputsFor(c, neutral, pattern), buffers);
        ASSERT_EQ(result.status, metal::CommandBufferStatus::Completed) << result.error;
        for (size_t y = 0; y < kHeight; ++y) {
            for (size_t x = 0; x < kWidth; ++x) {
                auto t = result.output->texel(x, y);
                // Premultiplied colour is colour times alpha, so no channel may exceed alpha: (64,
                // 64, 64, 128) is valid, (200, 0, 0, 128) is not. There is no tolerance, and the
                // assertion is fatal so that one bad kernel does not report up to 37 x 29 = 1073
                // texels.
                ASSERT_TRUE(t.r <= t.a && t.g <= t.a && t.b <= t.a) << "at " << x << "," << y;
            }
        }
    }
}

// Bad buffers must end in an error status with a readable message, not in a picture computed from
// wrong bytes.
TEST(KernelCatalogueTest, WrongParameterSizeFailsTheCommandBufferNamingTheKernel)
{
    auto pattern = patternTexture(kWidth, kHeight, 1);
    struct Mistake {
        const char* label;
        std::vector<Bytes> buffers;
        const char* message;
    };
    // The kernel takes a single 4-byte float at index 0. The literal 0.0 is a double and so fills
    // 8 bytes, an easy slip when binding a setting.
    const Mistake mistakes[] = {
        { "double instead of float", { bytesOf(0.0) }, "parameter buffer 0 has 8 bytes, expected 4" },
        { "missing buffer", {}, "no parameter buffer at index 0" },
        { "extra buffer", { f(0), f(0) }, "unexpected parameter buffer at index 1" },
    };
    for (const auto& mistake : mistakes) {
        SCOPED_TRACE(mistake.label);
        auto result = runKernel("brightnessKernel", { pattern }, mistake.buffers);
        EXPECT_EQ(result.status, metal::CommandBufferStatus::Error);
        // Only fragments are searched for, so the wording around the kernel name and the reason
        // may change freely.
        EXPECT_NE(result.error.find("brightnessKernel"), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(mistake.message), std::string::npos) << result.error;
    }
}
