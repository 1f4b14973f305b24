/*
 * Compares the Gaussian and box blurs with a plain double-precision convolution, and the faster
 * ways of running them with the plainer ones. Inputs are generated textures, some of them made
 * opaque or flat to reach particular cases. Results are compared texel by texel: exactly where the
 * two runs must agree, within one level where rounding may differ. Blurs are run directly with
 * apply, through the separable convolution beneath them, or encoded into a command buffer that
 * does the work when committed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "MetalTestSupport.h"
#include "platform/metal/BoxBlur.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Device.h"
#include "platform/metal/GaussianBlur.h"
#include "platform/metal/SeparableConvolution.h"

namespace {

// Straightforward 2-D convolution in double precision with clamped edges: the oracle for both blurs.
Ref<metal::Texture> naiveConvolution(
    const metal::Texture& input, const std::vector<double>& horizontal, const std::vector<double>& vertical)
{
    auto output = metal_test::makeTexture(input.width(), input.height());
    // Half the length is the radius, so both weight lists need an odd length with the centre in
    // the middle. Three weights give radius 1 and offsets -1 to 1.
    long rh = long(horizontal.size() / 2);
    long rv = long(vertical.size() / 2);
    long maxX = long(input.width()) - 1;
    long maxY = long(input.height()) - 1;
    for (long y = 0; y <= maxY; ++y) {
        for (long x = 0; x <= maxX; ++x) {
            double sum[4] = { 0, 0, 0, 0 };
            for (long j = -rv; j <= rv; ++j) {
                for (long i = -rh; i <= rh; ++i) {
                    // The two-dimensional weight is the product of the two one-dimensional ones,
                    // which is what lets a blur do rows and columns separately and still match
                    // this sum.
                    double w = horizontal[size_t(i + rh)] * vertical[size_t(j + rv)];
                    // Positions outside the picture read the nearest edge texel, so the weights
                    // always add up to the same total.
                    auto t = input.texel(size_t(std::clamp(x + i, 0L, maxX)), size_t(std::clamp(y + j, 0L, maxY)));
                    sum[0] += w * t.r;
                    sum[1] += w * t.g;
                    sum[2] += w * t.b;
                    sum[3] += w * t.a;
                }
            }
            // Rounds once, after the whole sum, so the reference carries no error from an
            // intermediate pass.
            auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); };
            output->setTexel(size_t(x), size_t(y), { byte(sum[0]), byte(sum[1]), byte(sum[2]), byte(sum[3]) });
        }
    }
    return output;
}

std::vector<double> gaussian(double sigma)
{
    // Reaches three sigma to each side, rounded up: sigma 1.5 gives radius 5 and 11 weights.
    long radius = long(std::ceil(3 * sigma));
    std::vector<double> weights;
    for (long k = -radius; k <= radius; ++k)
        weights.push_back(std::exp(-double(k * k) / (2 * sigma * sigma)));
    // Cutting off the tails leaves a sum that is not 1. Dividing by it keeps a flat area at its
    // own level.
    double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    for (auto& w : weights)
        w /= sum;
    return weights;
}

} // namespace

TEST(GaussianBlurTest, SigmaOfZeroOrLessCopies)
{
    auto device = metal::Device::systemDefault();
    auto input = metal_test::patternTexture(23, 17, 2);
    // NaN is in the list because each ordered comparison with it is false, so a plain test for
    // sigma <= 0 would let it through.
    for (float sigma : { 0.f, -2.f, std::nanf("") }) {
        SCOPED_TRACE(sigma);
        metal::GaussianBlur blur(device, sigma);
        EXPECT_EQ(blur.radius(), 0u);
        auto output = metal_test::makeTexture(23, 17);
        ASSERT_TRUE(blur.apply(*input, *output).hasValue());
        EXPECT_EQ(metal_test::maxDifference(*input, *output), 0);
    }
}

TEST(GaussianBlurTest, WeightsCoverThreeSigmaAndSumToOne)
{
    auto device = metal::Device::systemDefault();
    struct Case {
        float sigma;
        size_t radius;
    };
    // The radius is three sigma rounded up: 0.5 gives 1.5 and so 2, and 2.5 gives 7.5 and so 8.
    for (auto c : { Case { 0.5f, 2 }, Case { 1, 3 }, Case { 2.5f, 8 }, Case { 10, 30 } }) {
        SCOPED_TRACE(c.sigma);
        metal::GaussianBlur blur(device, c.sigma);
        ASSERT_EQ(blur.radius(), c.radius);
        const auto& w = blur.weights();
        // The weights hold the centre and one side only. Each one after the first stands for two
        // texels, left and right, and so counts twice.
        double sum = w[0];
        for (size_t k = 1; k < w.size(); ++k) {
            sum += 2 * w[k];
            EXPECT_LT(w[k], w[k - 1]);
        }
        EXPECT_NEAR(sum, 1.0, 1e-5);
    }
}

TEST(GaussianBlurTest, MatchesATwoDimensionalGaussianWithClampedEdges)
{
    auto device = metal::Device::systemDefault();
    // Wider than one strip, so strip borders are crossed too.
    auto input = metal_test::patternTexture(600, 40, 5);
    for (float sigma : { 0.8f, 1.5f, 4.f }) {
        SCOPED_TRACE(sigma);
        metal::GaussianBlur blur(device, sigma);
        auto output = metal_test::makeTexture(600, 40);
        ASSERT_TRUE(blur.apply(*input, *output).hasValue());
        auto oracle = naiveConvolution(*input, gaussian(sigma), gaussian(sigma));
        EXPECT_LE(metal_test::maxDifference(*output, *oracle), 1);
    }
}

TEST(GaussianBlurTest, KeepsFlatPicturesAndPremultipliedTexels)
{
    auto device = metal::Device::systemDefault();
    auto flat = metal_test::makeTexture(50, 40);
    flat->fill({ 30, 60, 90, 200 });
    // Sigma 10 reaches 30 texels to each side, 61 across, which is more than the 50 x 40 picture.
    // Every texel therefore draws on clamped edges, and the flat colour must still come out
    // exactly.
    metal::GaussianBlur blur(device, 10);
    auto output = metal_test::makeTexture(50, 40);
    ASSERT_TRUE(blur.apply(*flat, *output).hasValue());
    EXPECT_EQ(metal_test::maxDifference(*flat, *output), 0);

    // A red square on transparent: the halo is red with less alpha, never another colour.
    auto square = metal_test::makeTexture(30, 30);
    for (size_t y = 10; y < 20; ++y) {
        for (size_t x = 10; x < 20; ++x)
            square->setTexel(x, y, { 255, 0, 0, 255 });
    }
    auto halo = metal_test::makeTexture(30, 30);
    ASSERT_TRUE(blur.apply(*square, *halo).hasValue());
    for (size_t y = 0; y < 30; ++y) {
        for (size_t x = 0; x < 30; ++x) {
            auto t = halo->texel(x, y);
            ASSERT_EQ(t.g, 0);
            // Premultiplied full red has red equal to alpha, and a blur scales both alike. One
            // level is left for rounding.
            ASSERT_LE(std::abs(int(t.r) - int(t.a)), 1);
        }
    }
}

TEST(GaussianBlurTest, ThreadedAndSerialRunsAreIdentical)
{
    auto device = metal::Device::systemDefault();
    auto input = metal_test::patternTexture(1100, 500, 9);
    metal::GaussianBlur blur(device, 3);
    auto serial = metal_test::makeTexture(1100, 500);
    auto parallel = metal_test::makeTexture(1100, 500);
    ASSERT_TRUE(blur.apply(*input, *serial, metal::Threading::Serial).hasValue());
    ASSERT_TRUE(blur.apply(*input, *parallel, metal::Threading::Parallel).hasValue());
    // No tolerance here: how the picture is divided among threads must not show in a single texel.
    EXPECT_EQ(metal_test::maxDifference(*serial, *parallel), 0);
}

// Blurs run in 16-bit fixed point where the processor allows; the float arithmetic is the reference, and
// the two stay within one level, on opaque pictures (three channels) and translucent ones (four) alike.
TEST(GaussianBlurTest, FixedPointStaysWithinOneLevelOfFloat)
{
    auto translucent = metal_test::patternTexture(700, 90, 3);
    auto opaque = metal_test::patternTexture(700, 90, 4);
    for (size_t y = 0; y < 90; ++y) {
        for (size_t x = 0; x < 700; ++x) {
            auto t = opaque->texel(x, y);
            // Only alpha is changed. The colours stay valid as premultiplied ones, since none can
            // exceed 255.
            opaque->setTexel(x, y, { t.r, t.g, t.b, 255 });
        }
    }
    // Opaque but for one texel: the tiles that reach it take four channels.
    auto nearlyOpaque = metal_test::makeTexture(700, 90);
    for (size_t y = 0; y < 90; ++y) {
        for (size_t x = 0; x < 700; ++x)
            nearlyOpaque->setTexel(x, y, opaque->texel(x, y));
    }
    // The colours stay below the alpha of 40, so the premultiplied check at the end of the test
    // holds for this texel's input too.
    nearlyOpaque->setTexel(600, 45, { 10, 20, 30, 40 });
    struct Case {
        const char* name;
        const metal::Texture& input;
    };
    const Case cases[]
        = { { "translucent", *translucent }, { "opaque", *opaque }, { "one translucent texel", *nearlyOpaque } };
    auto device = metal::Device::systemDefault();
    for (const Case& c : cases) {
        for (float sigma : { 1.5f, 10.f }) {
            SCOPED_TRACE(testing::Message() << c.name << ", sigma " << sigma);
            metal::GaussianBlur blur(device, sigma);
            auto fixed = metal_test::makeTexture(700, 90);
            auto floats = metal_test::makeTexture(700, 90);
            // Leaves threading and arithmetic at their defaults, while the second call asks for
            // float by name. Both take the same weights, so any difference comes from the
            // arithmetic.
            ASSERT_TRUE(metal::convolveSeparable(c.input, *fixed, blur.weights(), blur.weights()).hasValue());
            ASSERT_TRUE(metal::convolveSeparable(
                c.input, *floats, blur.weights(), blur.weights(), metal::Threading::Parallel, metal::Arithmetic::Float)
                            .hasValue());
            EXPECT_LE(metal_test::maxDifference(*fixed, *floats), 1);
            for (size_t y = 0; y < 90; ++y) {
                for (size_t x = 0; x < 700; ++x) {
                    auto t = fixed->texel(x, y);
                    // A colour above its alpha would not be a valid premultiplied texel. Rounding
                    // the channels separately could cause that even where both results are within
                    // one level.
                    ASSERT_LE(std::max({ t.r, t.g, t.b }), t.a) << "premultiplied at " << x << "," << y;
                }
            }
        }
    }
}

TEST(GaussianBlurTest, EncodedBlurRunsAtCommitAndRefusesMismatchedTextures)
{
    auto device = metal::Device::systemDefault();
    auto queue = device->makeCommandQueue();
    metal::GaussianBlur blur(device, 2);
    auto input = metal_test::patternTexture(40, 30, 4);
    auto output = metal_test::makeTexture(40, 30);
    auto commandBuffer = queue->makeCommandBuffer();
    blur.encode(*commandBuffer, input, output);
    // Encoding only records the blur. The new texture is still transparent, and the work is done
    // at the commit.
    EXPECT_EQ(output->texel(5, 5).a, 0);
    commandBuffer->commit();
    // Checked straight after the commit with no wait in between, so the work has to be finished
    // when commit returns.
    ASSERT_EQ(commandBuffer->status(), metal::CommandBufferStatus::Completed);
    auto expected = metal_test::makeTexture(40, 30);
    ASSERT_TRUE(blur.apply(*input, *expected).hasValue());
    EXPECT_EQ(metal_test::maxDifference(*output, *expected), 0);

    auto mismatched = queue->makeCommandBuffer();
    // One column too wide. Encoding returns nothing to check, so the mismatch shows only after the
    // commit, as an error status with a description.
    blur.encode(*mismatched, input, metal_test::makeTexture(41, 30));
    mismatched->commit();
    EXPECT_EQ(mismatched->status(), metal::CommandBufferStatus::Error);
    EXPECT_NE(mismatched->failureDescription().find("sizes differ"), std::string::npos);
}

TEST(BoxBlurTest, AveragesTheCentredBox)
{
    auto device = metal::Device::systemDefault();
    auto row = metal_test::makeTexture(3, 1);
    row->setTexel(0, 0, { 10, 10, 10, 255 });
    row->setTexel(1, 0, { 40, 40, 40, 255 });
    row->setTexel(2, 0, { 70, 70, 70, 255 });
    auto output = metal_test::makeTexture(3, 1);
    // A box three wide and one high with clamped edges: (10 + 10 + 40) / 3 = 20, (10 + 40 + 70) /
    // 3 = 40 and (40 + 70 + 70) / 3 = 60.
    ASSERT_TRUE(metal::BoxBlur(device, 3, 1).apply(*row, *output).hasValue());
    EXPECT_EQ(output->texel(0, 0).r, 20);
    EXPECT_EQ(output->texel(1, 0).r, 40);
    EXPECT_EQ(output->texel(2, 0).r, 60);

    struct Case {
        size_t width;
        size_t height;
        size_t usedWidth;
        size_t usedHeight;
    };
    auto input = metal_test::patternTexture(45, 31, 8);
    // A box needs a centre texel, so even sizes go up to the next odd one, 4 x 2 to 5 x 3, and
    // zero becomes 1, which copies.
    for (auto c : { Case { 1, 1, 1, 1 }, Case { 0, 0, 1, 1 }, Case { 5, 3, 5, 3 }, Case { 4, 2, 5, 3 } }) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        metal::BoxBlur blur(device, c.width, c.height);
        EXPECT_EQ(blur.kernelWidth(), c.usedWidth);
        EXPECT_EQ(blur.kernelHeight(), c.usedHeight);
        auto out = metal_test::makeTexture(45, 31);
        ASSERT_TRUE(blur.apply(*input, *out).hasValue());
        // Equal weights of one over the used size, not the requested one: for a width of 4 that is
        // five weights of 0.2.
        auto oracle = naiveConvolution(*input, std::vector<double>(c.usedWidth, 1.0 / double(c.usedWidth)),
            std::vector<double>(c.usedHeight, 1.0 / double(c.usedHeight)));
        EXPECT_LE(metal_test::maxDifference(*out, *oracle), 1);
    }
}
