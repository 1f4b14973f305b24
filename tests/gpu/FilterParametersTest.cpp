/*
 * Checks which bytes and textures filters bind when they run, and which textures they deliver. The
 * parameter tests build a filter, send small textures through runOnce and compare the recorded
 * buffers by index; the indices are literals, so moving a parameter to another buffer fails here.
 * The later tests look at the flow instead: they wire sources, filters and a RecordingConsumer
 * together, or call filteredTexture directly, to see when a texture is forwarded, copied or
 * refused. They also pin down when a completion handler runs and how long a blur kernel is kept.
 */
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuBoxBlurFilter.h"
#include "gpu/filters/LMGpuEmbossFilter.h"
#include "gpu/filters/LMGpuFlipFilter.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/LMGpuHueFilter.h"
#include "gpu/filters/LMGpuLookupFilter.h"
#include "gpu/filters/LMGpuNormalBlendFilter.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "gpu/filters/LMGpuResizeFilter.h"
#include "gpu/filters/LMGpuRotateFilter.h"
#include "gpu/filters/LMGpuSepiaToneFilter.h"
#include "gpu/filters/LMGpuTransformFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "gpu/filters/LMGpuWhiteBalanceFilter.h"
#include "platform/metal/GaussianBlur.h"
#include "tests/gpu/FilterRun.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::floatAt;
using gpu::testing::makeTexture;
using gpu::testing::RecordingConsumer;
using gpu::testing::runOnce;

namespace {

// Copies the bytes instead of casting the pointer, because byte storage may not be read through a
// float pointer. The count rounds down, so up to three trailing bytes are dropped: 64 bytes give
// 16 floats, 10 bytes give 2.
std::vector<float> floatsOf(const std::vector<std::uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

// Looks at the first dispatch of the run and ignores later ones. If nothing was dispatched, or no
// buffer was bound at this index, it returns an empty vector, which floatAt then reads as 0.
// Otherwise the reference points into run, so it must not be used after run is reassigned or
// destroyed.
const std::vector<std::uint8_t>& buffer(const gpu::testing::FilterRun& run, std::size_t index)
{
    // Static, so that the reference handed out stays valid after the return.
    static const std::vector<std::uint8_t> none;
    if (run.records.empty() || !run.records[0].buffers.contains(index))
        return none;
    return run.records[0].buffers.at(index);
}

} // namespace

TEST(FilterParametersTest, HueIsSentAsRadiansOfTheRemainderOfFullTurns)
{
    struct Case {
        float hue;
        float expected;
    };
    // 450 leaves 90 degrees after one full turn, which is 1.5707963 radians, and 360 leaves 0. The
    // remainder keeps its sign: -90 is sent as -1.5707963 and is not shifted to 270 degrees.
    const Case cases[] = { { 0, 0 }, { 360, 0 }, { 450, 1.5707963f }, { -90, -1.5707963f }, { 180, 3.1415925f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hue);
        auto filter = std::make_shared<LMGpuHueFilter>(0.0f);
        filter->setHue(c.hue);
        // The getter must return the degrees exactly as given, 450 included; the reduction and the
        // conversion apply to the value sent, not to the one read back.
        EXPECT_EQ(filter->hue(), c.hue);
        auto run = runOnce(*filter, { makeTexture(2, 2) });
        EXPECT_NEAR(floatAt(buffer(run, 0)), c.expected, 1e-6);
    }
}

TEST(FilterParametersTest, WhiteBalanceIsSentAsOffsetsFromNeutral)
{
    struct Case {
        float temperature;
        float tint;
        float expectedTemperature;
        float expectedTint;
    };
    // Neutral is 5000 with tint 0. The expected values scale the distance by 0.0004 below neutral
    // and by 0.00006 above it: (4000 - 5000) x 0.0004 = -0.4, but (6000 - 5000) x 0.00006 = 0.06.
    // Tint is divided by 100, so 50 becomes 0.5 and -100 becomes -1.
    const Case cases[]
        = { { 5000, 0, 0, 0 }, { 4000, 0, -0.4f, 0 }, { 6000, 50, 0.06f, 0.5f }, { 2000, -100, -1.2f, -1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temperature);
        auto filter = std::make_shared<LMGpuWhiteBalanceFilter>(c.temperature, c.tint);
        auto run = runOnce(*filter, { makeTexture(2, 2) });
        EXPECT_NEAR(floatAt(buffer(run, 0)), c.expectedTemperature, 1e-6);
        EXPECT_NEAR(floatAt(buffer(run, 1)), c.expectedTint, 1e-6);
    }
}

TEST(FilterParametersTest, RotateKeepsDegreesThroughTheRadiansItSends)
{
    auto filter = std::make_shared<LMGpuRotateFilter>(0.0f, false);
    filter->setAngle(90);
    // Compared exactly: rounding in the conversion to radians must not show in the angle read
    // back.
    EXPECT_EQ(filter->angle(), 90.0f);
    auto run = runOnce(*filter, { makeTexture(4, 2) });
    float sent = floatAt(buffer(run, 0));
    std::uint32_t bits = 0;
    // Comparing bits names one exact float. A tolerance of 1e-6, as in the hue test, would also
    // accept its neighbours, which lie about 1.2e-7 apart here, and would miss a change in the
    // constant or the order of the operations.
    std::memcpy(&bits, &sent, sizeof(bits));
    // 90 x 3.1415925 / 180 in single precision: one step below the float nearest to pi / 2.
    EXPECT_EQ(bits, 0x3FC90FDAu);
}

TEST(FilterParametersTest, SepiaSendsItsMatrixWhateverTheIntensityUntilTheMatrixIsReplaced)
{
    const std::vector<float> sepia { 0.3588f, 0.7044f, 0.1368f, 0, 0.2990f, 0.5870f, 0.1140f, 0, 0.2392f, 0.4696f,
        0.0912f, 0, 0, 0, 0, 1 };
    // The intensity travels separately in buffer 0 and is not multiplied into the matrix, so even
    // at 0 the full sepia weights are expected in buffer 1.
    for (float intensity : { 0.0f, 0.5f, 1.0f }) {
        SCOPED_TRACE(intensity);
        auto filter = std::make_shared<LMGpuSepiaToneFilter>(intensity);
        auto run = runOnce(*filter, { makeTexture(2, 2) });
        EXPECT_EQ(floatAt(buffer(run, 0)), intensity);
        EXPECT_EQ(floatsOf(buffer(run, 1)), sepia);
    }
    auto filter = std::make_shared<LMGpuSepiaToneFilter>(1.0f);
    // The identity differs from the sepia weights in each of the first three groups of four, so
    // this check fails if the built-in matrix is still sent.
    gpu::Float4x4 identity { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } };
    filter->setColorMatrix(identity);
    auto run = runOnce(*filter, { makeTexture(2, 2) });
    EXPECT_EQ(floatsOf(buffer(run, 1)), (std::vector<float> { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }));
}

TEST(FilterParametersTest, EmbossBuildsItsMatrixFromTheIntensity)
{
    // Both matrices expected below fit the columns (-2i, -i, 0), (-i, 1, i), (0, i, 2i) for an
    // intensity i. With i = 1 the outer corners are -2 and 2; with i = 0 nothing is left but the
    // centre weight of 1, a convolution that returns its input unchanged.
    auto filter = std::make_shared<LMGpuEmbossFilter>(1.0f);
    auto run = runOnce(*filter, { makeTexture(2, 2) });
    // Three columns, each padded to four floats.
    EXPECT_EQ(floatsOf(buffer(run, 0)), (std::vector<float> { -2, -1, 0, 0, -1, 1, 1, 0, 0, 1, 2, 0 }));

    filter->setIntensity(0);
    run = runOnce(*filter, { makeTexture(2, 2) });
    EXPECT_EQ(floatsOf(buffer(run, 0)), (std::vector<float> { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 }));

    // A matrix set directly is kept as given, but the next setIntensity rebuilds the matrix and
    // discards it. A caller who wants a custom convolution has to set it after the intensity.
    filter->setConvolution(LMGpuEmbossFilter::embossMatrix(2));
    EXPECT_EQ(filter->convolution(), LMGpuEmbossFilter::embossMatrix(2));
    filter->setIntensity(0.5f);
    EXPECT_EQ(filter->convolution(), LMGpuEmbossFilter::embossMatrix(0.5f));
}

TEST(FilterParametersTest, VignetteSendsItsColourAsSixteenBytes)
{
    auto filter = std::make_shared<LMGpuVignetteFilter>(
        LMGpuPosition { 0.5f, 0.5f }, gpu::Float3 { 0.1f, 0.2f, 0.3f }, 0.3f, 0.75f);
    auto run = runOnce(*filter, { makeTexture(2, 2) });
    EXPECT_EQ(floatsOf(buffer(run, 0)), (std::vector<float> { 0.5f, 0.5f }));
    auto colour = floatsOf(buffer(run, 1));
    // A three-float vector occupies 16 bytes in Metal's layout, so four floats arrive. The fourth
    // is padding and is left out of the comparison; the assertion also keeps begin() + 3 within
    // the vector.
    ASSERT_EQ(colour.size(), 4u);
    EXPECT_EQ(std::vector<float>(colour.begin(), colour.begin() + 3), (std::vector<float> { 0.1f, 0.2f, 0.3f }));
    EXPECT_EQ(floatAt(buffer(run, 2)), 0.3f);
    EXPECT_EQ(floatAt(buffer(run, 3)), 0.75f);
}

TEST(FilterParametersTest, FlipWithBothFlagsOffSendsZeroBytesAndCopies)
{
    auto filter = std::make_shared<LMGpuFlipFilter>(false, false);
    auto input = makeTexture(3, 2, { 10, 20, 30, 255 });
    // The one texel that differs sits in the far corner of the 3 x 2 image. A horizontal flip
    // would move it to (0, 1), a vertical one to (2, 0) and both together to (0, 0), so any flip
    // would show at (2, 1).
    input->setTexel(2, 1, { 200, 0, 0, 255 });
    auto run = runOnce(*filter, { input });
    // Comparing whole vectors also fixes the size: each flag goes out as a single byte, not as a
    // four-byte integer.
    EXPECT_EQ(buffer(run, 0), (std::vector<std::uint8_t> { 0 }));
    EXPECT_EQ(buffer(run, 1), (std::vector<std::uint8_t> { 0 }));
    EXPECT_EQ(filter->outputTexture()->texel(2, 1), input->texel(2, 1));
    EXPECT_EQ(filter->outputTexture()->texel(0, 0), input->texel(0, 0));

    filter->setHorizontal(true);
    run = runOnce(*filter, { input });
    EXPECT_EQ(buffer(run, 0), (std::vector<std::uint8_t> { 1 }));
}

TEST(FilterParametersTest, ParameterChangesReachOnlyTheNextPass)
{
    auto filter = std::make_shared<LMGpuWhiteBalanceFilter>(5000.0f, 0.0f);
    auto first = runOnce(*filter, { makeTexture(2, 2) });
    // The first run has already been captured here, so its record must hold the value at encoding
    // time. The new tint, 100 / 100 = 1, may appear in the second run alone.
    filter->setTint(100);
    EXPECT_EQ(floatAt(buffer(first, 1)), 0.0f);
    auto second = runOnce(*filter, { makeTexture(2, 2) });
    EXPECT_EQ(floatAt(buffer(second, 1)), 1.0f);
}

TEST(FilterParametersTest, LookupBindsItsTableAtTextureTwoEvenAtIntensityZero)
{
    auto table = makeTexture(512, 512);
    auto filter = std::make_shared<LMGpuLookupFilter>(table, 0.0f);
    auto run = runOnce(*filter, { makeTexture(2, 2) });
    ASSERT_EQ(run.records.size(), 1u);
    // Compared by address: the filter must bind the very table it was given. An intensity of 0
    // neither skips the dispatch nor leaves the table unbound.
    EXPECT_EQ(run.records[0].textures.at(2).texture, table.get());
}

TEST(FilterParametersTest, TransformHoldingTheIdentityHandsOnTheReceivedTexture)
{
    // The source serves as the registered sender. The test calls newTextureAvailable itself, which
    // lets it choose both the texture and the sample time.
    auto source = LMGpuStaticImageSource::create(makeTexture(4, 2));
    auto filter = std::make_shared<LMGpuTransformFilter>(gfx::AffineTransform::identity(), gfx::Point {}, true);
    auto output = std::make_shared<RecordingConsumer>();
    source->addConsumer(filter);
    filter->addConsumer(output);
    int handlerRuns = 0;
    filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo&) { ++handlerRuns; });

    auto texture = makeTexture(4, 2);
    filter->newTextureAvailable(LMGpuDefaultTexture(texture, gpu::MediaTime::make(5, 30)), *source);
    ASSERT_EQ(output->deliveries.size(), 1u);
    // Handing on means doing no work of its own: the same texture object and sample time go out,
    // with the filter as sender. No completion handler runs, no output texture is created, and the
    // input slot is emptied again so that the texture is not held.
    EXPECT_EQ(output->last().metalTexture(), texture);
    EXPECT_EQ(output->last().sampleTime(), gpu::MediaTime::make(5, 30));
    EXPECT_EQ(output->deliveries[0].sender, filter.get());
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_FALSE(filter->outputTexture());
    EXPECT_FALSE(filter->sources()[0].texture);

    // Any other transform brings back a real pass, with a new texture and one handler call. As the
    // output is fitted to the transformed image, the vertical factor of 2 turns the height of 2
    // into 4.
    filter->setTransform(gfx::AffineTransform::makeScale(1, 2));
    EXPECT_EQ(filter->transform(), gfx::AffineTransform::makeScale(1, 2));
    filter->newTextureAvailable(LMGpuDefaultTexture(texture, gpu::MediaTime::make(6, 30)), *source);
    ASSERT_EQ(output->deliveries.size(), 2u);
    EXPECT_NE(output->last().metalTexture(), texture);
    EXPECT_EQ(output->last().metalTexture()->height(), 4u);
    EXPECT_EQ(handlerRuns, 1);
}

TEST(FilterParametersTest, PassThroughForwardsOrCopiesByItsFlag)
{
    auto source = LMGpuStaticImageSource::create(makeTexture(5, 3, { 1, 2, 3, 255 }));
    auto forwarding = std::make_shared<LMGpuPassThroughFilter>(false);
    auto copying = std::make_shared<LMGpuPassThroughFilter>(true);
    auto forwarded = std::make_shared<RecordingConsumer>();
    auto copied = std::make_shared<RecordingConsumer>();
    // Registers the source a second time on top of addConsumer. One delivery is still expected
    // below, so the repeated registration must not open another input that the filter would wait
    // for.
    source->addConsumer(forwarding)->addSource(source);
    forwarding->addConsumer(forwarded);
    source->addConsumer(copying);
    copying->addConsumer(copied);
    int handlerRuns = 0;
    forwarding->addCompletedHandler([&](const LMGpuFilterCompletionInfo&) { ++handlerRuns; });

    // One capture spans both filters. The single record expected at the end therefore belongs to
    // the copying filter and shows that the forwarding one encoded no dispatch.
    gpu::testing::ScopedCapture capture;
    source->transmitTexture();
    auto records = capture.finish();
    ASSERT_EQ(forwarded->deliveries.size(), 1u);
    EXPECT_EQ(forwarded->last().metalTexture(), source->texture());
    EXPECT_EQ(handlerRuns, 0);
    ASSERT_EQ(copied->deliveries.size(), 1u);
    EXPECT_NE(copied->last().metalTexture(), source->texture());
    EXPECT_EQ(copied->last().metalTexture()->width(), 5u);
    // The last texel of the odd-sized 5 x 3 image shows that the copy reaches the right and bottom
    // edges.
    EXPECT_EQ(copied->last().metalTexture()->texel(4, 2), (metal::Texture::Texel { 1, 2, 3, 255 }));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].functionName, "passThroughKernel");
    EXPECT_TRUE(records[0].buffers.empty());
}

TEST(FilterParametersTest, GaussianBlurKeepsItsKernelUntilSigmaChanges)
{
    auto filter = std::make_shared<LMGpuGaussianBlurFilter>(2.0f);
    EXPECT_EQ(filter->name(), "");
    // The blur runs through a Metal Performance Shaders kernel rather than a compute function,
    // which is why it has no compute pipeline.
    EXPECT_TRUE(filter->useMPSKernel());
    EXPECT_FALSE(filter->computePipeline());

    // Averaging a uniform image gives back the same colour, so the result can be checked without
    // knowing the weights.
    auto input = makeTexture(12, 7, { 90, 90, 90, 255 });
    auto blurred = filter->filteredTexture({ input });
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->width(), 12u);
    EXPECT_EQ(blurred->height(), 7u);
    EXPECT_EQ(blurred->texel(6, 3), (metal::Texture::Texel { 90, 90, 90, 255 }));
    auto kernel = filter->kernel();
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->sigma(), 2.0f);

    filter->filteredTexture({ input });
    // Compares the objects, not their settings: with an unchanged sigma the second pass has to
    // reuse the kernel, not build an equal one.
    EXPECT_EQ(filter->kernel(), kernel);

    // The setter drops the kernel at once and the next pass builds a new one, so kernel() is null
    // in between and callers must allow for that.
    filter->setSigma(3);
    EXPECT_FALSE(filter->kernel());
    filter->filteredTexture({ input });
    ASSERT_TRUE(filter->kernel());
    EXPECT_EQ(filter->kernel()->sigma(), 3.0f);
}

TEST(FilterParametersTest, BoxBlurKeepsItsKernelUntilASizeChanges)
{
    auto filter = std::make_shared<LMGpuBoxBlurFilter>(3, 3);
    auto input = makeTexture(8, 8, { 10, 20, 30, 255 });
    input->setTexel(4, 4, { 100, 20, 30, 255 });
    auto blurred = filter->filteredTexture({ input });
    ASSERT_TRUE(blurred);
    // The box covers the bright texel and eight neighbours of 10: (100 + 8 x 10) / 9 = 20.
    EXPECT_EQ(blurred->texel(4, 4).r, 20);
    auto kernel = filter->kernel();
    filter->filteredTexture({ input });
    EXPECT_EQ(filter->kernel(), kernel);
    // Changing one dimension is enough to drop the kernel. The width is then set while no kernel
    // exists, and a single pass afterwards builds one for both new sizes.
    filter->setKernelHeight(5);
    EXPECT_FALSE(filter->kernel());
    filter->setKernelWidth(1);
    filter->filteredTexture({ input });
    EXPECT_NE(filter->kernel(), kernel);
}

TEST(FilterParametersTest, BlendWaitsForBothInputsAndKeepsTheSizeOfTheFirst)
{
    // The two sizes differ in width and height, so the output shows which input decided it. The
    // order of the addConsumer calls below fixes the slots: photo first, overlay second.
    auto photo = LMGpuStaticImageSource::create(makeTexture(6, 4, { 200, 0, 0, 255 }));
    auto overlay = LMGpuStaticImageSource::create(makeTexture(3, 9, { 0, 0, 255, 255 }));
    auto blend = std::make_shared<LMGpuNormalBlendFilter>();
    auto output = std::make_shared<RecordingConsumer>();
    photo->addConsumer(blend);
    overlay->addConsumer(blend);
    blend->addConsumer(output);
    int handlerRuns = 0;
    blend->addCompletedHandler([&](const LMGpuFilterCompletionInfo&) { ++handlerRuns; });

    // With one of two slots filled the filter must stay idle: no delivery and no completion. The
    // overlay then triggers exactly one pass.
    photo->transmitTexture();
    EXPECT_TRUE(output->deliveries.empty());
    EXPECT_EQ(handlerRuns, 0);
    overlay->transmitTexture();
    ASSERT_EQ(output->deliveries.size(), 1u);
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(output->last().metalTexture()->width(), 6u);
    EXPECT_EQ(output->last().metalTexture()->height(), 4u);
    // An opaque overlay covers the photo.
    EXPECT_EQ(output->last().metalTexture()->texel(0, 0), (metal::Texture::Texel { 0, 0, 255, 255 }));

    // Detaching the overlay removes its slot; the next attachment takes the last place again.
    overlay->removeConsumer(blend);
    EXPECT_EQ(blend->sources().size(), 1u);
}

TEST(FilterParametersTest, OutputsWithoutAreaAreRefused)
{
    struct Case {
        const char* name;
        LMGpuSize size;
    };
    // The factors apply to a 2 x 2 input: 0.4 x 2 = 0.8 truncates to 0, and -1 x 2 is negative.
    // 2e30 fits no 64-bit integer, and converting it would be undefined in C++, so the range has
    // to be tested while the value is still a float.
    const Case cases[] = {
        { "zero factors", { 0, 0 } },
        { "a factor that truncates to nothing", { 0.4f, 1 } },
        { "a negative factor", { -1, 1 } },
        { "a factor that does not fit", { 1e30f, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = std::make_shared<LMGpuResizeFilter>(c.size);
        auto output = std::make_shared<RecordingConsumer>();
        filter->addConsumer(output);
        // A refused size gives a null texture, and the attached consumer hears nothing.
        EXPECT_FALSE(filter->filteredTexture({ makeTexture(2, 2) }));
        EXPECT_TRUE(output->deliveries.empty());
    }
}
