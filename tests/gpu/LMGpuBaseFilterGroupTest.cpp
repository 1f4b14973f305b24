/*
 * Checks that a group of filters behaves like one filter from outside: textures enter at the
 * initial filters, while consumers, completion handlers and the output belong to the terminal one.
 * The first tests use two adding kernels in a row, so the red value tells which members a picture
 * went through. The later ones run ready-made groups and read the captured dispatch records for
 * kernel names, textures and parameter buffers, because the output alone does not show the order
 * of passes or where a setter's value ended up.
 */
#include "gpu/LMGpuBaseFilterGroup.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuBeautyFilter.h"
#include "gpu/filters/LMGpuBilateralBlurFilter.h"
#include "gpu/filters/LMGpuDilationFilter.h"
#include "gpu/filters/LMGpuErosionFilter.h"
#include "gpu/filters/LMGpuRGBADilationFilter.h"
#include "gpu/filters/LMGpuRGBAErosionFilter.h"
#include "gpu/filters/LMGpuTiltShiftFilter.h"
#include "gpu/filters/LMGpuUnsharpMaskFilter.h"
#include "tests/gpu/FilterRun.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::floatAt;
using gpu::testing::makeTexture;
using gpu::testing::RecordingConsumer;
using gpu::testing::runOnce;
using gpu::testing::TestFilter;

namespace {

// Two test filters in a row, or a group without initial filters.
class TestGroup final : public LMGpuBaseFilterGroup {
public:
    // Each member adds its own step to red, 1 and 2 out of 255, so a picture that went through
    // both comes out 3 higher and one that missed a member gives itself away.
    explicit TestGroup(bool withInitialFilters = true)
        : first(std::make_shared<TestFilter>("chainTestAddKernel", 1 / 255.0f))
        , second(std::make_shared<TestFilter>("chainTestAddKernel", 2 / 255.0f))
    {
        first->addConsumer(second);
        setInitialFilters(
            withInitialFilters ? std::vector<Ref<LMGpuBaseFilter>> { first } : std::vector<Ref<LMGpuBaseFilter>> {});
        setTerminalFilter(second);
    }

    Ref<TestFilter> first;
    Ref<TestFilter> second;
};

// Reads each buffer as one float, in the iteration order of the record. The expected lists count
// on that matching the binding indices, and on the record holding no buffer of another type.
std::vector<float> floatsOf(const metal::DispatchRecord& record)
{
    std::vector<float> values;
    for (const auto& [index, bytes] : record.buffers)
        values.push_back(floatAt(bytes));
    return values;
}

// Copies at most eight bytes into a zeroed value, so a shorter buffer is not overread. Its size
// has to be checked separately where the width matters.
std::int64_t int64At(const std::vector<std::uint8_t>& bytes)
{
    std::int64_t value = 0;
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(value)));
    return value;
}

} // namespace

TEST(LMGpuBaseFilterGroupTest, ForwardsInputsToItsInitialFiltersAndOutputFromItsTerminalFilter)
{
    auto group = std::make_shared<TestGroup>();
    auto source = LMGpuStaticImageSource::create(makeTexture(4, 4, { 10, 0, 0, 255 }));
    auto output = std::make_shared<RecordingConsumer>();
    source->addConsumer(group);
    EXPECT_EQ(group->addConsumer(output), output);
    // The consumer is attached to the terminal member, so it is told of that filter as its source
    // and not of the group.
    EXPECT_EQ(output->addedSources, (std::vector<const LMGpuImageSource*> { group->second.get() }));
    EXPECT_EQ(group->consumers(), (std::vector<Ref<LMGpuImageConsumer>> { output }));
    ASSERT_EQ(group->sources().size(), 1u);
    EXPECT_EQ(group->sources()[0].source.lock(), source);
    // The group has no kernel of its own, hence the empty name and the null pipeline.
    EXPECT_EQ(group->name(), "");
    EXPECT_FALSE(group->computePipeline());

    int handlerRuns = 0;
    auto key = group->addCompletedHandler([&](const LMGpuFilterCompletionInfo& info) {
        ++handlerRuns;
        EXPECT_EQ(info.result.value(), group->second->outputTexture());
    });
    source->transmitTexture();
    ASSERT_EQ(output->deliveries.size(), 1u);
    EXPECT_EQ(output->deliveries[0].sender, group->second.get());
    // 10 from the source, plus 1 from the first member and 2 from the second, gives 13.
    EXPECT_EQ(gpu::testing::redAt(*output->last().metalTexture()), 13);
    EXPECT_EQ(group->outputTexture(), group->second->outputTexture());
    // Once per pass of the terminal filter, not once per member.
    EXPECT_EQ(handlerRuns, 1);

    group->removeCompletedHandler(key);
    source->transmitTexture();
    EXPECT_EQ(handlerRuns, 1);

    group->removeConsumer(output);
    source->transmitTexture();
    // The two deliveries come from the transmissions before the removal; the third must add none.
    EXPECT_EQ(output->deliveries.size(), 2u);
    EXPECT_EQ(output->removedSources, (std::vector<const LMGpuImageSource*> { group->second.get() }));

    // Detaching the group has to free the slot in its initial filter, where the attachment is
    // really held.
    source->removeConsumer(group);
    EXPECT_TRUE(group->first->sources().empty());
}

TEST(LMGpuBaseFilterGroupTest, SynchronousFlagAndSourcesForward)
{
    auto group = std::make_shared<TestGroup>();
    // The flag is stored in the terminal filter alone; the first member keeps its own value.
    group->setRunSynchronously(true);
    EXPECT_TRUE(group->runSynchronously());
    EXPECT_TRUE(group->second->runSynchronously());
    EXPECT_FALSE(group->first->runSynchronously());

    EXPECT_TRUE(std::make_shared<TestGroup>(false)->sources().empty());
}

TEST(LMGpuBaseFilterGroupTest, OneShotRunsGoThroughTheMembers)
{
    auto group = std::make_shared<TestGroup>();
    auto first = group->filteredTexture({ makeTexture(2, 2, { 1, 0, 0, 255 }) });
    ASSERT_TRUE(first);
    // 1 + 1 + 2 = 4. The next run starts from 5 and must give 8, which fails if a member reuses
    // its earlier picture.
    EXPECT_EQ(gpu::testing::redAt(*first), 4);
    // A one-shot run must take its temporary inputs off the first member again, or the next run
    // would find a leftover slot.
    EXPECT_TRUE(group->first->sources().empty());
    auto second = group->filteredTexture({ makeTexture(2, 2, { 5, 0, 0, 255 }) });
    EXPECT_EQ(gpu::testing::redAt(*second), 8);
}

TEST(LMGpuBaseFilterGroupTest, BilateralBlurSendsItsOffsetsToOnePassEach)
{
    auto filter = std::make_shared<LMGpuBilateralBlurFilter>(8.0f, 4.0f);
    auto run = runOnce(*filter, { makeTexture(8, 8) });
    ASSERT_EQ(run.records.size(), 2u);
    // The buffers hold the normalization factor, then the x and the y offset. One pass steps along
    // x and the other along y, so each has 0 for the other direction.
    EXPECT_EQ(floatsOf(run.records[0]), (std::vector<float> { 8, 4, 0 }));
    EXPECT_EQ(floatsOf(run.records[1]), (std::vector<float> { 8, 0, 4 }));

    filter->setStepOffset(2);
    run = runOnce(*filter, { makeTexture(8, 8) });
    EXPECT_EQ(floatsOf(run.records[0]), (std::vector<float> { 8, 2, 0 }));
    EXPECT_EQ(floatsOf(run.records[1]), (std::vector<float> { 8, 0, 2 }));

    // Zero goes to the kernel as given, with no clamping or default in its place, and the step
    // offset stays at 2.
    filter->setDistanceNormalizationFactor(0);
    EXPECT_EQ(filter->distanceNormalizationFactor(), 0);
    EXPECT_EQ(filter->stepOffset(), 2);
    run = runOnce(*filter, { makeTexture(8, 8) });
    EXPECT_EQ(floatsOf(run.records[0]), (std::vector<float> { 0, 2, 0 }));
    EXPECT_EQ(floatsOf(run.records[1]), (std::vector<float> { 0, 0, 2 }));
    EXPECT_EQ(filter->outputTexture()->width(), 8u);
}

TEST(LMGpuBaseFilterGroupTest, MorphologyGroupsRunAHorizontalThenAVerticalPass)
{
    struct Case {
        const char* kernel;
        std::function<Ref<LMGpuBaseFilter>(std::int64_t)> make;
    };
    const Case cases[] = {
        { "erosionKernel", [](std::int64_t r) { return std::make_shared<LMGpuErosionFilter>(r); } },
        { "dilationKernel", [](std::int64_t r) { return std::make_shared<LMGpuDilationFilter>(r); } },
        { "rgbaErosionKernel", [](std::int64_t r) { return std::make_shared<LMGpuRGBAErosionFilter>(r); } },
        { "rgbaDilationKernel", [](std::int64_t r) { return std::make_shared<LMGpuRGBADilationFilter>(r); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kernel);
        auto filter = c.make(3);
        auto run = runOnce(*filter, { makeTexture(6, 5) });
        ASSERT_EQ(run.records.size(), 2u);
        // Both passes use the same kernel and radius and differ in buffer 1, a single byte that is
        // 0 for the horizontal pass and 1 for the vertical one. The radius must be a full 64-bit
        // integer, which int64At alone would not notice.
        for (std::size_t pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(run.records[pass].functionName, c.kernel);
            EXPECT_EQ(run.records[pass].buffers.at(0).size(), 8u);
            EXPECT_EQ(int64At(run.records[pass].buffers.at(0)), 3);
            EXPECT_EQ(run.records[pass].buffers.at(1), (std::vector<std::uint8_t> { std::uint8_t(pass) }));
        }
        EXPECT_EQ(filter->outputTexture()->width(), 6u);
        EXPECT_EQ(filter->outputTexture()->height(), 5u);
    }
    auto erosion = std::make_shared<LMGpuErosionFilter>(3);
    erosion->setPixelRadius(1);
    EXPECT_EQ(erosion->filter()->pixelRadius(), 1);
    EXPECT_EQ(erosion->filter2()->pixelRadius(), 1);
}

TEST(LMGpuBaseFilterGroupTest, UnsharpMaskAndTiltShiftCombineTheBlurWithTheInput)
{
    auto input = makeTexture(10, 6, { 100, 100, 100, 255 });
    auto unsharp = std::make_shared<LMGpuUnsharpMaskFilter>(2.0f, 1.5f);
    auto run = runOnce(*unsharp, { input });
    // The blur leaves no dispatch record, so the one record is the mask pass. It binds the blurred
    // picture at 1 and the untouched input at 2, which has to reach it by a path around the blur.
    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(run.records[0].functionName, "unsharpMaskKernel");
    EXPECT_EQ(run.records[0].textures.at(1).texture, unsharp->blurFilter()->outputTexture().get());
    EXPECT_EQ(run.records[0].textures.at(2).texture, input.get());
    EXPECT_EQ(floatAt(run.records[0].buffers.at(0)), 1.5f);
    unsharp->setIntensity(0.5f);
    EXPECT_EQ(unsharp->maskFilter()->intensity(), 0.5f);
    EXPECT_EQ(unsharp->sigma(), 2.0f);

    auto tilt = std::make_shared<LMGpuTiltShiftFilter>(3.0f);
    run = runOnce(*tilt, { input });
    ASSERT_EQ(run.records.size(), 1u);
    // With just a sigma given, these are the defaults for top focus level, bottom focus level and
    // fall-off rate, in buffer order.
    EXPECT_EQ(floatsOf(run.records[0]), (std::vector<float> { 0.4f, 0.6f, 0.2f }));
    EXPECT_EQ(run.records[0].textures.at(2).texture, input.get());
    tilt->setTopFocusLevel(0.1f);
    tilt->setBottomFocusLevel(0.9f);
    tilt->setFocusFallOffRate(0.3f);
    run = runOnce(*tilt, { input });
    EXPECT_EQ(floatsOf(run.records[0]), (std::vector<float> { 0.1f, 0.9f, 0.3f }));
    EXPECT_EQ(tilt->sigma(), 3.0f);
    EXPECT_EQ(tilt->outputTexture()->width(), 10u);
}

TEST(LMGpuBaseFilterGroupTest, BeautyDeliversOnceAfterAllItsPassesRanOnTheSameInput)
{
    auto beauty = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
    auto source = LMGpuStaticImageSource::create(makeTexture(9, 7, { 120, 110, 100, 255 }));
    auto output = std::make_shared<RecordingConsumer>();
    source->addConsumer(beauty);
    beauty->addConsumer(output);

    gpu::testing::ScopedCapture capture;
    source->transmitTexture();
    auto records = capture.finish();
    // The combination is the terminal filter and needs the blurred picture, the edges and the
    // original. One transmission therefore makes four dispatches but a single delivery.
    ASSERT_EQ(output->deliveries.size(), 1u);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].functionName, "bilateralBlurKernel");
    EXPECT_EQ(floatsOf(records[0]), (std::vector<float> { 4, 4, 0 }));
    EXPECT_EQ(records[1].functionName, "bilateralBlurKernel");
    EXPECT_EQ(floatsOf(records[1]), (std::vector<float> { 4, 0, 4 }));
    EXPECT_EQ(records[2].functionName, "sobelEdgeDetectionKernel");
    EXPECT_EQ(floatsOf(records[2]), (std::vector<float> { 1 }));
    EXPECT_EQ(records[3].functionName, "beautyCombinationKernel");
    EXPECT_EQ(floatsOf(records[3]), (std::vector<float> { 0.5f }));
    EXPECT_EQ(records[3].textures.at(1).texture, beauty->blurFilter()->outputTexture().get());
    EXPECT_EQ(records[3].textures.at(2).texture, beauty->edgeDetectionFilter()->outputTexture().get());
    EXPECT_EQ(records[3].textures.at(3).texture, source->texture().get());
    EXPECT_EQ(output->last().metalTexture()->width(), 9u);

    // Each setter hands its value to the member that uses it. The blur is itself a group, so
    // reading its second pass shows that the values got through both levels.
    beauty->setSmoothDegree(0.8f);
    beauty->setEdgeStrength(2);
    beauty->setDistanceNormalizationFactor(6);
    beauty->setStepOffset(1);
    EXPECT_EQ(beauty->combinationFilter()->smoothDegree(), 0.8f);
    EXPECT_EQ(beauty->edgeDetectionFilter()->edgeStrength(), 2.0f);
    EXPECT_EQ(beauty->blurFilter()->filter2()->distanceNormalizationFactor(), 6.0f);
    EXPECT_EQ(beauty->blurFilter()->filter2()->stepOffsetY(), 1.0f);
}
