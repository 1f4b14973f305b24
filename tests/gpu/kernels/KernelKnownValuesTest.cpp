/*
 * Runs single kernels on tiny pictures and compares the texels with results worked out by hand.
 * Small helpers build the textures, run a kernel and hand back one texel, which is then compared
 * channel by channel, usually with a tolerance of one level. Texels are premultiplied with
 * channels from 0 to 255, while most parameters are floats on a 0 to 1 scale, so expected values
 * come from converting between the two. The tests go from colour and blends through geometry and
 * neighbourhoods to combining passes and lookup tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "KernelTestSupport.h"

using namespace kernel_test;
using gpu::kernels::Affine;
using gpu::kernels::Matrix3x3;
using gpu::kernels::Matrix4x4;
using Texel = metal::Texture::Texel;

namespace {

// std::to_string prints digits even for a byte-sized channel, which a stream would write as a
// character.
std::string describe(Texel t)
{
    return "(" + std::to_string(t.r) + ", " + std::to_string(t.g) + ", " + std::to_string(t.b) + ", "
        + std::to_string(t.a) + ")";
}

// The tolerance is in levels of 255 and applies to each channel on its own. One check covers all
// four, so a failure prints both texels whole, and it is not fatal, so the remaining cases still
// run.
void expectNear(Texel actual, Texel expected, int tolerance = 1)
{
    EXPECT_TRUE(std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
        && std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance)
        << "got " << describe(actual) << ", expected " << describe(expected);
}

// A texture of texels given row by row.
Ref<metal::Texture> texture(size_t width, size_t height, std::vector<Texel> texels)
{
    auto t = kernel_test::makeTexture(width, height);
    // Index i lands at column i % width, row i / width: in a picture 3 wide, texel 4 goes to (1,
    // 1). The list must not be longer than width x height.
    for (size_t i = 0; i < texels.size(); ++i)
        t->setTexel(i % width, i / width, texels[i]);
    return t;
}

Texel runOnTexel(const std::string& name, Texel input, const std::vector<Bytes>& buffers)
{
    auto result = runKernel(name, { solidTexture(2, 2, input) }, buffers);
    // ASSERT macros return without a value and so cannot be used in a function that returns a
    // texel. A failed run is recorded here, and an empty texel stands in if there is no output.
    EXPECT_EQ(result.status, metal::CommandBufferStatus::Completed) << result.error;
    return result.output ? result.output->texel(1, 1) : Texel {};
}

// The order of binding matters: the base is texture 1 and the overlay texture 2, and the two are
// not interchangeable in blends such as subtract or hard light.
Texel blendPair(const std::string& name, Texel base, Texel overlay, const std::vector<Bytes>& buffers = {})
{
    auto result = runKernel(name, { solidTexture(2, 2, base), solidTexture(2, 2, overlay) }, buffers);
    EXPECT_EQ(result.status, metal::CommandBufferStatus::Completed) << result.error;
    return result.output ? result.output->texel(0, 0) : Texel {};
}

} // namespace

TEST(KernelKnownValuesTest, ColourKernels)
{
    constexpr float kPi = 3.1415925f;
    // Inputs and expected values are premultiplied. For the channel multipliers, (200, 100, 50)
    // becomes (100, 200, 50), alpha 255 becomes 128, and multiplying by that half alpha gives (50,
    // 100, 25, 128). Inversion is taken against alpha: 128 - 50 = 78.
    struct Case {
        const char* label;
        const char* kernel;
        Texel input;
        // White balance gets an offset from 5000 K, not kelvin: 6000 K is sent as 0.06 and 4000 K
        // as -0.4, so the scale differs on the two sides. For grey 128 the red channel becomes 128
        // x 1.06 = 136 or 128 x 0.6 = 77.
        std::vector<Bytes> buffers;
        Texel expected;
    };
    // Brightness adds 0.2 x 255 = 51. Contrast 2 stretches around the middle, 2 x 160 - 127.5 =
    // 192.5, and clamps at both ends. The hue half turn mirrors red through its grey of 0.299 x
    // 255 = 76: 0 becomes 152 and 255 falls below 0. Posterizing with 2 rounds to halves, so three
    // values are possible: 0, 128 and 255.
    const Case cases[] = {
        { "brightness +0.2", "brightnessKernel", { 100, 150, 200, 255 }, { f(0.2f) }, { 151, 201, 251, 255 } },
        { "contrast 2", "contrastKernel", { 64, 160, 230, 255 }, { f(2) }, { 0, 193, 255, 255 } },
        { "saturation 0 is luminance", "saturationKernel", { 255, 0, 0, 255 }, { f(0) }, { 54, 54, 54, 255 } },
        { "exposure +1 doubles", "exposureKernel", { 50, 100, 200, 255 }, { f(1) }, { 100, 200, 255, 255 } },
        { "hue half turn mirrors red through grey", "hueKernel", { 255, 0, 0, 255 }, { f(kPi) }, { 0, 152, 152, 255 } },
        { "hue full turn", "hueKernel", { 30, 140, 220, 255 }, { f(2 * kPi) }, { 30, 140, 220, 255 } },
        { "hue keeps grey", "hueKernel", { 90, 90, 90, 255 }, { f(1.3f) }, { 90, 90, 90, 255 } },
        { "white balance 6000 K warms grey", "whiteBalanceKernel", { 128, 128, 128, 255 }, { f(0.06f), f(0) },
            { 136, 128, 120, 255 } },
        { "white balance 4000 K cools grey", "whiteBalanceKernel", { 128, 128, 128, 255 }, { f(-0.4f), f(0) },
            { 77, 128, 179, 255 } },
        { "white balance tint 50 turns magenta", "whiteBalanceKernel", { 128, 128, 128, 255 }, { f(0), f(0.5f) },
            { 144, 96, 144, 255 } },
        { "sepia of grey", "colorMatrixKernel", { 128, 128, 128, 255 }, { f(1), sepiaMatrix() },
            { 154, 128, 102, 255 } },
        { "sepia of red", "colorMatrixKernel", { 255, 0, 0, 255 }, { f(1), sepiaMatrix() }, { 91, 76, 61, 255 } },
        { "half sepia of red", "colorMatrixKernel", { 255, 0, 0, 255 }, { f(0.5f), sepiaMatrix() },
            { 173, 38, 30, 255 } },
        { "channel multipliers", "rgbaKernel", { 200, 100, 50, 255 }, { f(0.5f), f(2), f(1), f(0.5f) },
            { 50, 100, 25, 128 } },
        { "grayscale", "luminanceKernel", { 0, 255, 0, 255 }, {}, { 182, 182, 182, 255 } },
        { "inversion keeps alpha", "colorInversionKernel", { 50, 0, 100, 128 }, {}, { 78, 128, 28, 128 } },
        { "posterize 2 levels", "posterizeKernel", { 60, 140, 250, 255 }, { f(2) }, { 0, 128, 255, 255 } },
        { "threshold", "luminanceThresholdKernel", { 200, 200, 200, 255 }, { f(0.5f) }, { 255, 255, 255, 255 } },
        { "gamma 2", "gammaKernel", { 128, 255, 0, 255 }, { f(2) }, { 64, 255, 0, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expectNear(runOnTexel(c.kernel, c.input, c.buffers), c.expected);
    }
}

TEST(KernelKnownValuesTest, BlendsOverAKnownPair)
{
    // Straight values 0.8, 0.4 and 0.2 fall on both sides of one half, where overlay blending
    // changes its formula.
    const Texel base { 204, 102, 51, 255 };
    const Texel grey { 128, 128, 128, 255 };
    // Grey of straight value 0.5 at alpha 128, premultiplied.
    const Texel halfGrey { 64, 64, 64, 128 };
    struct Case {
        const char* kernel;
        Texel overlay;
        std::vector<Bytes> buffers;
        Texel expected;
    };
    // Normal blending with half grey gives 64 + 204 x (1 - 128 / 255) = 166. Subtract gives 204 -
    // 128 = 76, but linear burn 204 + 128 - 255 = 77. The two mix parameters run in opposite
    // directions: alphaBlendKernel at 1 shows only the base, and at 0.5 lies midway between 166
    // and 204, at 185; dissolveBlendKernel takes the overlay's share, 0.75 x 204 + 0.25 x 128 =
    // 185.
    const Case cases[] = {
        { "normalBlendKernel", grey, {}, grey },
        { "normalBlendKernel", halfGrey, {}, { 166, 115, 89, 255 } },
        { "sourceOverBlendKernel", halfGrey, {}, { 166, 115, 89, 255 } },
        { "multiplyBlendKernel", grey, {}, { 102, 51, 26, 255 } },
        { "screenBlendKernel", grey, {}, { 230, 179, 153, 255 } },
        { "overlayBlendKernel", grey, {}, { 204, 102, 51, 255 } },
        { "darkenBlendKernel", grey, {}, { 128, 102, 51, 255 } },
        { "lightenBlendKernel", grey, {}, { 204, 128, 128, 255 } },
        { "differenceBlendKernel", grey, {}, { 76, 26, 77, 255 } },
        { "exclusionBlendKernel", grey, {}, { 128, 128, 128, 255 } },
        { "addBlendKernel", grey, {}, { 255, 230, 179, 255 } },
        { "subtractBlendKernel", grey, {}, { 76, 0, 0, 255 } },
        { "linearBurnBlendKernel", grey, {}, { 77, 0, 0, 255 } },
        { "hardLightBlendKernel", grey, {}, { 204, 102, 51, 255 } },
        { "multiplyBlendKernel", halfGrey, {}, { 153, 77, 38, 255 } },
        // The app's alpha blend shows its (already faded) overlay by the overlay's own alpha.
        { "alphaBlendKernel", halfGrey, { f(0) }, { 166, 115, 89, 255 } },
        { "alphaBlendKernel", halfGrey, { f(0.5f) }, { 185, 108, 70, 255 } },
        { "alphaBlendKernel", grey, { f(1) }, base },
        { "dissolveBlendKernel", grey, { f(0.25f) }, { 185, 109, 70, 255 } },
        { "maskBlendKernel", { 0, 0, 0, 255 }, {}, { 0, 0, 0, 0 } },
        { "maskBlendKernel", { 255, 255, 255, 255 }, {}, base },
    };
    for (const auto& c : cases) {
        // The kernel name alone would not identify a case, because several kernels appear with
        // more than one overlay.
        SCOPED_TRACE(std::string(c.kernel) + " with overlay " + describe(c.overlay));
        expectNear(blendPair(c.kernel, base, c.overlay, c.buffers), c.expected);
    }
}

// Where the base has alpha 0 its straight colour would be 0 / 0, so the blend formula must carry
// no weight there. The overlay has to come through with its premultiplied values and its alpha of
// 128 unchanged.
TEST(KernelKnownValuesTest, BlendsOverATransparentBaseShowTheOverlay)
{
    const Texel overlay { 100, 50, 25, 128 };
    for (const char* kernel : { "normalBlendKernel", "multiplyBlendKernel", "screenBlendKernel", "hueBlendKernel" }) {
        SCOPED_TRACE(kernel);
        expectNear(blendPair(kernel, { 0, 0, 0, 0 }, overlay), overlay);
    }
}

// These blends weigh red by 0.3, so pure red has a luminosity of 0.3 x 255 = 77. That differs from
// saturationKernel, which turns the same red into 54.
TEST(KernelKnownValuesTest, NonSeparableBlendsKeepTheBaseLuminosityOrTakeTheOverlays)
{
    const Texel red { 255, 0, 0, 255 };
    const Texel grey { 128, 128, 128, 255 };
    // Colour of grey over red: no saturation, so the result is the base's luminosity as grey.
    expectNear(blendPair("colorBlendKernel", red, grey), { 77, 77, 77, 255 });
    // Grey has no saturation to give, so red loses its own and only its luminosity remains, the
    // same 77 as above. Red is then raised to grey's luminosity: it would become (1.2, 0.2, 0.2),
    // and pulling that back into range around 0.5 yields (255, 74, 74).
    expectNear(blendPair("saturationBlendKernel", red, grey), { 77, 77, 77, 255 });
    // Luminosity of grey with the colour of red.
    expectNear(blendPair("luminosityBlendKernel", red, grey), { 255, 74, 74, 255 });
    // Hue of red over grey: grey has no saturation to carry the hue.
    expectNear(blendPair("hueBlendKernel", grey, red), grey);
}

// The left base texel equals the key, at distance 0 and so under the threshold of 0.4, and gives
// way to the overlay; red is far from green and stays.
TEST(KernelKnownValuesTest, ChromaKeyBlendShowsTheOverlayWhereTheBaseHasTheKeyColour)
{
    auto base = texture(2, 1, { { 0, 255, 0, 255 }, { 255, 0, 0, 255 } });
    auto overlay = solidTexture(2, 1, { 0, 0, 255, 255 });
    auto result = runKernel("chromaKeyBlendKernel", { base, overlay }, { f(0.4f), f(0.1f), f4(0, 1, 0, 1) });
    ASSERT_EQ(result.status, metal::CommandBufferStatus::Completed);
    expectNear(result.output->texel(0, 0), { 0, 0, 255, 255 });
    expectNear(result.output->texel(1, 0), { 255, 0, 0, 255 });
}

TEST(KernelKnownValuesTest, BlendOutputHasTheBaseSizeAndStretchesTheOverlay)
{
    auto base = solidTexture(4, 4, { 0, 0, 0, 255 });
    // The overlay has half the base's width and a quarter of its height. Output columns 0 and 3
    // fall at 0.25 and 1.75 in overlay texels, outside the texel centres at 0.5 and 1.5, so they
    // hold pure colours even with linear sampling.
    auto overlay = texture(2, 1, { { 255, 0, 0, 255 }, { 0, 0, 255, 255 } });
    auto result = runKernel("normalBlendKernel", { base, overlay }, {});
    ASSERT_EQ(result.status, metal::CommandBufferStatus::Completed);
    // Checked before column 3 is read, which exists only if the output takes the base's size and
    // not the overlay's.
    ASSERT_EQ(result.output->width(), 4u);
    expectNear(result.output->texel(0, 3), { 255, 0, 0, 255 });
    expectNear(result.output->texel(3, 0), { 0, 0, 255, 255 });
}

// Six distinct colours in a 3 x 2 picture make the origin of each output texel recognisable. The
// comparisons are exact, because these moves carry texel centres onto texel centres and nothing is
// blended.
TEST(KernelKnownValuesTest, GeometryKernels)
{
    const Texel t0 { 255, 0, 0, 255 }, t1 { 0, 255, 0, 255 }, t2 { 0, 0, 255, 255 };
    const Texel t3 { 255, 255, 0, 255 }, t4 { 0, 255, 255, 255 }, t5 { 255, 0, 255, 255 };
    // The rows are t0 t1 t2 above t3 t4 t5.
    auto input = texture(3, 2, { t0, t1, t2, t3, t4, t5 });

    // A quarter turn clockwise: the output's top row is the input's left column read bottom to top.
    auto rotated = runKernel("rotateKernel", { input }, { f(float(std::numbers::pi / 2)) }, 2, 3);
    // The run asks for a 2 x 3 output, since a quarter turn exchanges the sides.
    ASSERT_EQ(rotated.status, metal::CommandBufferStatus::Completed);
    EXPECT_EQ(rotated.output->texel(0, 0), t3);
    EXPECT_EQ(rotated.output->texel(1, 0), t0);
    EXPECT_EQ(rotated.output->texel(0, 2), t5);
    EXPECT_EQ(rotated.output->texel(1, 2), t2);

    // The same quarter turn as the affine transform a video track carries (x' = H - y, y' = x).
    auto transformed
        = runKernel("transformKernel", { input }, { bytesOf(Affine { 0, 1, -1, 0, 2, 0 }), f2(0, 0) }, 2, 3);
    // Here H is 2, the input height. The centre of t0 at (0.5, 0.5) goes to x' = 2 - 0.5 = 1.5 and
    // y' = 0.5, which is output texel (1, 0), just as in the rotation above.
    ASSERT_EQ(transformed.status, metal::CommandBufferStatus::Completed);
    EXPECT_LE(maxDifference(*transformed.output, *rotated.output), 0);

    // Turning about the centre (anchor 0.5, 0.5) with an output of the transformed size gives it again.
    auto aboutCentre
        = runKernel("transformKernel", { input }, { bytesOf(Affine { 0, 1, -1, 0, 0, 0 }), f2(0.5f, 0.5f) }, 2, 3);
    // The anchor replaces the translation. The centre of t0 lies (-1, -0.5) from the input's
    // centre, turns to (0.5, -1) and is added to the output's centre (1, 1.5), giving (1.5, 0.5),
    // again texel (1, 0).
    EXPECT_LE(maxDifference(*aboutCentre.output, *rotated.output), 0);

    // Mirroring along both axes is a half turn, so opposite corners change places.
    auto flipped = runKernel("flipKernel", { input }, { b(true), b(true) });
    EXPECT_EQ(flipped.output->texel(0, 0), t5);
    EXPECT_EQ(flipped.output->texel(2, 1), t0);

    // The rectangle is x, y, width, height as fractions of the picture: column 1/3 x 3 = 1 and row
    // 0.5 x 2 = 1, then 2 x 1 texels, which are t4 and t5.
    auto cropped = runKernel("cropKernel", { input }, { f4(1.f / 3, 0.5f, 2.f / 3, 0.5f) }, 2, 1);
    EXPECT_EQ(cropped.output->texel(0, 0), t4);
    EXPECT_EQ(cropped.output->texel(1, 0), t5);

    // Translation moves the picture; what comes in from outside is transparent.
    auto shifted = runKernel("transformKernel", { input }, { bytesOf(Affine { 1, 0, 0, 1, 1, 0 }), f2(0, 0) });
    // Output column 0 would come from input column -1. The edge texel must not be repeated there,
    // unlike the neighbourhood kernels, which clamp.
    EXPECT_EQ(shifted.output->texel(0, 0), (Texel { 0, 0, 0, 0 }));
    EXPECT_EQ(shifted.output->texel(1, 0), t0);
}

TEST(KernelKnownValuesTest, ResizeAveragesWhenShrinkingAndInterpolatesWhenEnlarging)
{
    const Texel black { 0, 0, 0, 255 }, white { 255, 255, 255, 255 };
    // Each 2 x 2 block holds two black and two white texels, average 127.5. Reading just one texel
    // per block would give 0 or 255 and fail.
    auto checker = texture(4, 2, { black, white, white, white, white, black, black, black });
    auto half = runKernel("resizeKernel", { checker }, { f2(0.5f, 0.5f) }, 2, 1);
    ASSERT_EQ(half.status, metal::CommandBufferStatus::Completed);
    expectNear(half.output->texel(0, 0), { 128, 128, 128, 255 });
    expectNear(half.output->texel(1, 0), { 128, 128, 128, 255 });

    auto pair = texture(2, 1, { black, white });
    // Output centres fall at 0.25, 0.75, 1.25 and 1.75 in input texels, whose own centres are at
    // 0.5 and 1.5. The second is a quarter of the way to white, 64, the third three quarters, 191,
    // and the outer two clamp to the end colours.
    auto doubled = runKernel("resizeKernel", { pair }, { f2(2, 1) }, 4, 1);
    expectNear(doubled.output->texel(0, 0), black);
    expectNear(doubled.output->texel(1, 0), { 64, 64, 64, 255 });
    expectNear(doubled.output->texel(2, 0), { 191, 191, 191, 255 });
    expectNear(doubled.output->texel(3, 0), white);
}

TEST(KernelKnownValuesTest, NeighbourhoodKernels)
{
    const Texel dark { 10, 10, 10, 255 }, mid { 100, 100, 100, 255 }, bright { 200, 200, 200, 255 };
    auto row = texture(3, 1, { dark, bright, mid });

    // The second parameter chooses the direction, false for along the row. Around the middle the
    // least of 10, 200 and 100 is 10; at the right end the clamped neighbour repeats 100, so 100
    // remains.
    auto eroded = runKernel("erosionKernel", { row }, { i64(1), b(false) });
    EXPECT_EQ(eroded.output->texel(1, 0), dark);
    EXPECT_EQ(eroded.output->texel(2, 0), mid);
    auto dilated = runKernel("dilationKernel", { row }, { i64(1), b(false) });
    EXPECT_EQ(dilated.output->texel(0, 0), bright);
    // Vertical steps see only the clamped column of a one-row picture.
    auto vertical = runKernel("dilationKernel", { row }, { i64(1), b(true) });
    EXPECT_EQ(vertical.output->texel(0, 0), dark);

    // A convolution whose only weight sits in column 0, row 1 reads the left neighbour.
    Matrix3x3 left {};
    // Columns of the matrix count the horizontal offset and components within a column the
    // vertical one, so exchanging the two would read the texel above instead.
    left.columns[0] = { 0, 1, 0, 0 };
    auto shifted = runKernel("convolution3x3Kernel", { row }, { bytesOf(left) });
    EXPECT_EQ(shifted.output->texel(1, 0), dark);
    EXPECT_EQ(shifted.output->texel(2, 0), bright);

    // Emboss at intensity 1 leaves a flat picture unchanged (its weights sum to 1).
    Matrix3x3 emboss {};
    emboss.columns[0] = { -2, -1, 0, 0 };
    emboss.columns[1] = { -1, 1, 1, 0 };
    emboss.columns[2] = { 0, 1, 2, 0 };
    // The column sums are -3, 1 and 3, together 1, so a flat 100 stays 100. Texel (2, 2) has all
    // its neighbours inside the picture, which keeps the edges out of this check.
    auto flat = runKernel("convolution3x3Kernel", { solidTexture(4, 4, mid) }, { bytesOf(emboss) });
    expectNear(flat.output->texel(2, 2), mid);

    // Sharpening a flat picture changes nothing; sharpening a bright dot makes it brighter than before.
    auto sharpFlat = runKernel("sharpenKernel", { solidTexture(4, 4, mid) }, { f(2) });
    expectNear(sharpFlat.output->texel(1, 1), mid);
    auto sharpRow = runKernel("sharpenKernel", { row }, { f(0.5f) });
    EXPECT_GT(sharpRow.output->texel(1, 0).r, bright.r);

    // Sobel of a flat picture is black; across a step it is bright.
    auto edges = runKernel("sobelEdgeDetectionKernel", { texture(2, 1, { dark, bright }) }, { f(1) });
    // With Sobel weights 1, 2, 1 the step of 190 counts four times, 760 in all, so the result is
    // expected well above 200 without fixing its exact value.
    EXPECT_GT(edges.output->texel(0, 0).r, 200);
    auto none = runKernel("sobelEdgeDetectionKernel", { solidTexture(3, 3, mid) }, { f(1) });
    EXPECT_EQ(none.output->texel(1, 1).r, 0);
}

TEST(KernelKnownValuesTest, MultiPassCombinations)
{
    const Texel sharp { 200, 100, 50, 255 }, blurred { 100, 100, 100, 255 }, edge { 255, 255, 255, 255 };
    auto run = [](const char* name, std::vector<Ref<metal::Texture>> inputs, std::vector<Bytes> buffers) {
        auto result = runKernel(name, inputs, buffers);
        EXPECT_EQ(result.status, metal::CommandBufferStatus::Completed) << result.error;
        return result.output->texel(0, 0);
    };
    auto s = solidTexture(1, 1, sharp);
    // The blurred picture is bound before the sharp one. With intensity 1.5, red is 200 + 0.5 x
    // (200 - 100) = 250 and blue is 50 + 0.5 x (50 - 100) = 25, while green has no difference and
    // stays.
    auto bl = solidTexture(1, 1, blurred);
    // Unsharp: input + (intensity - 1) (input - blurred).
    expectNear(run("unsharpMaskKernel", { bl, s }, { f(1.5f) }), { 250, 100, 25, 255 });
    // Beauty: full smoothing where there is no edge, none on an edge.
    expectNear(run("beautyCombinationKernel", { bl, solidTexture(1, 1, { 0, 0, 0, 255 }), s }, { f(1) }), blurred);
    // The order is blurred, edge, sharp. Only the edge picture changes between the two runs, from
    // black to white, so it alone decides which of the others shows.
    expectNear(run("beautyCombinationKernel", { bl, solidTexture(1, 1, edge), s }, { f(1) }), sharp);
    // Tilt shift: a band in focus with blurred rows above and below it.
    auto tall = [](Texel t) { return solidTexture(1, 10, t); };
    // The band from 0.4 to 0.6 is a share of the height. In ten rows, row 5 has its centre at 0.55
    // and is in focus; rows 0 and 9, at 0.05 and 0.95, are not.
    auto tilt = runKernel("tiltShiftKernel", { tall(blurred), tall(sharp) }, { f(0.4f), f(0.6f), f(0) });
    expectNear(tilt.output->texel(0, 0), blurred);
    expectNear(tilt.output->texel(0, 5), sharp);
    expectNear(tilt.output->texel(0, 9), blurred);
}

TEST(KernelKnownValuesTest, LookupTableMapsColours)
{
    // A 2-level table (4 x 2 texels: two 2 x 2 tiles, blue choosing the tile, red across, green down) that
    // inverts every colour.
    auto lut = kernel_test::makeTexture(4, 2);
    // The kernel receives no table size, only the intensity, so it has to take the layout from the
    // texture itself: two tiles of 2 x 2 here, against 64 levels in a 512 x 512 table.
    for (size_t blue = 0; blue < 2; ++blue) {
        for (size_t green = 0; green < 2; ++green) {
            for (size_t red = 0; red < 2; ++red) {
                // Levels are only 0 and 1, giving 255 and 0; a larger unsigned level would wrap
                // round in the subtraction.
                auto inverted = [](size_t level) { return uint8_t(255 * (1 - level)); };
                lut->setTexel(blue * 2 + red, green, { inverted(red), inverted(green), inverted(blue), 255 });
            }
        }
    }
    // Red is level 1 in red and 0 in green and blue, so it reads table texel (1, 0), which holds
    // (0, 255, 255).
    expectNear(runKernel("lookupKernel", { solidTexture(1, 1, { 255, 0, 0, 255 }), lut }, { f(1) }).output->texel(0, 0),
        { 0, 255, 255, 255 });
    // Blue maps to (255, 255, 0); half intensity averages that with (0, 0, 255), giving 127.5 in
    // each channel.
    expectNear(
        runKernel("lookupKernel", { solidTexture(1, 1, { 0, 0, 255, 255 }), lut }, { f(0.5f) }).output->texel(0, 0),
        { 128, 128, 128, 255 });
}
