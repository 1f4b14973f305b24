/*
 * Pins down how a single filter collects textures, runs its pass and hands the result on. Each
 * attached source has a slot in the filter; a pass starts once the slots of the live sources are
 * filled, renders into the filter's own output texture, sends that to the consumers and reports to
 * the completion handlers. A pass that got through empties the slots, while one that the device
 * refused keeps them for the next delivery. The tests drive this by hand through small sources
 * that send on request, and use adding or summing kernels so that the red value proves which
 * inputs took part.
 */
#include "gpu/LMGpuBaseFilter.h"

#include <gtest/gtest.h>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuDevice.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;
using gpu::testing::RecordingConsumer;
using gpu::testing::redAt;
using gpu::testing::ScopedCapture;
using gpu::testing::TestFilter;

namespace {

// A source that sends whatever texture value a test hands it.
class ManualSource final : public LMGpuImageSource {
public:
    // The source registers itself through shared_from_this, so it has to be owned by a shared
    // pointer before a consumer is added; a source on the stack would throw here. The consumer is
    // told after it is in the list.
    Ref<LMGpuImageConsumer> addConsumer(Ref<LMGpuImageConsumer> consumer) override
    {
        consumers.push_back(consumer);
        consumer->addSource(shared_from_this());
        return consumer;
    }
    void insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index) override
    {
        consumers.insert(consumers.begin() + std::ptrdiff_t(index), consumer);
        consumer->addSource(shared_from_this());
    }
    void removeConsumer(const Ref<LMGpuImageConsumer>& consumer) override
    {
        std::erase(consumers, consumer);
        consumer->removeSource(*this);
    }
    void removeAllConsumers() override
    {
        for (auto& consumer : consumers)
            consumer->removeSource(*this);
        consumers.clear();
    }

    // Delivery is a direct call for each consumer in list order, so a filter's pass has already
    // been started when send returns. The loop walks the live list, so a consumer must not attach
    // or detach during it.
    void send(const LMGpuTexture& texture)
    {
        for (auto& consumer : consumers)
            consumer->newTextureAvailable(texture, *this);
    }
    // Wraps a bare texture with the details a test cares about. Time and position default to
    // absent, which the filter treats differently from a given value when it picks them for its
    // output.
    void send(Ref<metal::Texture> texture, std::optional<gpu::MediaTime> time = {},
        std::optional<gpu::CaptureDevicePosition> position = {}, bool photo = false)
    {
        send(LMGpuDefaultTexture(std::move(texture), time, position, photo));
    }

    std::vector<Ref<LMGpuImageConsumer>> consumers;
};

// One or two sources, a filter and a recording consumer, wired together. The order of attachment
// in the constructor fixes the slots: first fills slot 0 and second fills slot 1. With twoInputs
// off, second exists but is not attached, so the filter does not wait for it.
struct Chain {
    Ref<ManualSource> first = std::make_shared<ManualSource>();
    Ref<ManualSource> second = std::make_shared<ManualSource>();
    Ref<TestFilter> filter;
    Ref<RecordingConsumer> output = std::make_shared<RecordingConsumer>();

    explicit Chain(std::string kernel = "chainTestAddKernel", bool twoInputs = false)
        : filter(std::make_shared<TestFilter>(std::move(kernel)))
    {
        first->addConsumer(filter);
        if (twoInputs)
            second->addConsumer(filter);
        filter->addConsumer(output);
    }
};

gpu::MediaTime time(std::int64_t value)
{
    return gpu::MediaTime::make(value, 600);
}

} // namespace

TEST(LMGpuBaseFilterTest, ConsumerOperationsKeepOrderAndTellTheConsumer)
{
    auto filter = std::make_shared<TestFilter>();
    auto a = std::make_shared<RecordingConsumer>();
    auto b = std::make_shared<RecordingConsumer>();
    auto c = std::make_shared<RecordingConsumer>();

    EXPECT_EQ(filter->addConsumer(a), a);
    filter->addConsumer(b);
    filter->insertConsumer(c, 0);
    filter->addConsumer(a);
    // The insert at index 0 put c in front, and a appears twice because a repeated add is not
    // merged. Each of its entries brought its own addSource call.
    EXPECT_EQ(filter->consumers(), (std::vector<Ref<LMGpuImageConsumer>> { c, a, b, a }));
    EXPECT_EQ(a->addedSources, (std::vector<const LMGpuImageSource*> { filter.get(), filter.get() }));

    filter->removeConsumer(a);
    // Just the earliest entry of a goes, from c, a, b, a to c, b, a, and a is told once. The later
    // removeAllConsumers finds the other entry and brings its count to 2.
    EXPECT_EQ(filter->consumers(), (std::vector<Ref<LMGpuImageConsumer>> { c, b, a }));
    EXPECT_EQ(a->removedSources.size(), 1u);

    // A consumer that is not in the list must not be told of a removal, since it was never given
    // this filter as a source.
    auto stranger = std::make_shared<RecordingConsumer>();
    filter->removeConsumer(stranger);
    EXPECT_TRUE(stranger->removedSources.empty());

    filter->removeAllConsumers();
    EXPECT_TRUE(filter->consumers().empty());
    EXPECT_EQ(a->removedSources.size(), 2u);
    EXPECT_EQ(b->removedSources.size(), 1u);
    EXPECT_EQ(c->removedSources.size(), 1u);
}

TEST(LMGpuBaseFilterTest, SourcesMakeOneSlotPerAttachmentAndRemoveOnlyTheFirstLiveOne)
{
    auto filter = std::make_shared<TestFilter>();
    auto source = std::make_shared<ManualSource>();
    filter->addSource(source);
    filter->addSource(source);
    // The same source added twice takes two slots, and removing it once frees one of them. Slots
    // start without a texture, so attaching alone cannot start a pass.
    ASSERT_EQ(filter->sources().size(), 2u);
    EXPECT_EQ(filter->sources()[0].source.lock(), source);
    EXPECT_FALSE(filter->sources()[0].texture);

    filter->removeSource(*source);
    EXPECT_EQ(filter->sources().size(), 1u);

    // A slot whose source is gone cannot be removed any more; it stays.
    auto gone = std::make_shared<ManualSource>();
    filter->addSource(gone);
    const LMGpuImageSource* goneAddress = gone.get();
    gone.reset();
    filter->removeSource(*reinterpret_cast<const ManualSource*>(goneAddress));
    EXPECT_EQ(filter->sources().size(), 2u);
    EXPECT_TRUE(filter->sources()[1].source.expired());
}

TEST(LMGpuBaseFilterTest, PassRendersTheKernelAndSendsTheOutputOn)
{
    Chain chain;
    // The kernel adds this value to red, so an input of 100 comes out as 110.
    chain.filter->value = 10 / 255.0f;
    auto input = makeTexture(20, 10, { 100, 50, 25, 255 });
    ScopedCapture capture;
    chain.first->send(input, time(3), gpu::CaptureDevicePosition::Back, false);
    auto records = capture.finish();

    ASSERT_EQ(chain.output->deliveries.size(), 1u);
    const auto& delivered = chain.output->last();
    EXPECT_EQ(delivered.metalTexture(), chain.filter->outputTexture());
    EXPECT_NE(delivered.metalTexture(), input);
    EXPECT_EQ(chain.output->deliveries[0].sender, chain.filter.get());
    EXPECT_EQ(delivered.sampleTime(), time(3));
    EXPECT_EQ(delivered.cameraPosition(), gpu::CaptureDevicePosition::Back);
    // Pixel 19, 9 is the last one of a 20 by 10 picture. Reading it shows that the partly filled
    // threadgroup at the right edge was dispatched too.
    EXPECT_EQ(redAt(*delivered.metalTexture(), 19, 9), 110);
    EXPECT_EQ(delivered.metalTexture()->width(), 20u);
    EXPECT_EQ(delivered.metalTexture()->height(), 10u);

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].commandBufferLabel, "chainTestAddKernelCommand");
    EXPECT_EQ(records[0].encoderLabel, "chainTestAddKernelEncoder");
    EXPECT_EQ(records[0].functionName, "chainTestAddKernel");
    // Groups are 16 by 16 and the count is rounded up: 20 / 16 gives 2 across and 10 / 16 gives 1
    // down. Rounding down would leave the edge of the picture unrendered.
    EXPECT_EQ(records[0].threadgroups, (metal::GridSize { 2, 1, 1 }));
    EXPECT_EQ(records[0].threadsPerThreadgroup, (metal::GridSize { 16, 16, 1 }));
    // The output is bound at index 0 and the inputs follow from index 1, an order the kernels have
    // to share.
    EXPECT_EQ(records[0].textures.at(0).texture, chain.filter->outputTexture().get());
    EXPECT_EQ(records[0].textures.at(1).texture, input.get());
    EXPECT_EQ(chain.filter->threadgroupCount(), (metal::GridSize { 2, 1, 1 }));

    // The slots are empty again: each pass needs a fresh texture from every source.
    EXPECT_FALSE(chain.filter->sources()[0].texture);
}

TEST(LMGpuBaseFilterTest, AFramesCacheEntryTravelsWithTheOutput)
{
    // A video frame's pixels stay alive for as long as any texture value downstream carries its entry.
    Chain chain;
    // The filter passes the entry on without looking into it, so a shared pointer to any type can
    // stand for a real cache entry here.
    auto entry = std::make_shared<int>(7);
    LMGpuDefaultTexture frame(makeTexture(4, 4), time(1));
    EXPECT_FALSE(frame.cvMetalTexture());
    frame.setCvMetalTexture(entry);
    chain.first->send(frame);
    ASSERT_EQ(chain.output->deliveries.size(), 1u);
    auto* delivered = dynamic_cast<const LMGpuDefaultTexture*>(chain.output->deliveries[0].texture.get());
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->cvMetalTexture(), entry);
    EXPECT_EQ(delivered->metalTexture(), chain.filter->outputTexture());
}

TEST(LMGpuBaseFilterTest, OutputTextureIsReusedWhileTheSizeStaysTheSame)
{
    Chain chain;
    chain.first->send(makeTexture(40, 20));
    auto firstOutput = chain.filter->outputTexture();
    chain.first->send(makeTexture(40, 20));
    EXPECT_EQ(chain.filter->outputTexture(), firstOutput);
    // 40 by 20 needs 3 by 2 groups of 16. The later 33 by 17 also gives 3 by 2 but must still get
    // a new texture, so the choice to reuse depends on the size in pixels and not on the group
    // count. 48 by 49 tests the boundary: 48 is exactly 3 groups, while 49 needs a fourth.
    EXPECT_EQ(chain.filter->threadgroupCount(), (metal::GridSize { 3, 2, 1 }));

    chain.first->send(makeTexture(33, 17));
    EXPECT_NE(chain.filter->outputTexture(), firstOutput);
    EXPECT_EQ(chain.filter->outputTexture()->width(), 33u);
    EXPECT_EQ(chain.filter->threadgroupCount(), (metal::GridSize { 3, 2, 1 }));
    chain.first->send(makeTexture(48, 49));
    EXPECT_EQ(chain.filter->threadgroupCount(), (metal::GridSize { 3, 4, 1 }));
}

TEST(LMGpuBaseFilterTest, TwoInputFilterWaitsForBothAndUsesTheLatestDelivery)
{
    Chain chain("chainTestSumKernel", true);
    // The second delivery replaces the first in slot 0 instead of moving on to slot 1, so no pass
    // runs yet. When the other source sends 5, the sum is 20 + 5 = 25; with the older texture it
    // would be 15.
    chain.first->send(makeTexture(4, 4, { 10, 0, 0, 255 }));
    chain.first->send(makeTexture(4, 4, { 20, 0, 0, 255 }));
    EXPECT_TRUE(chain.output->deliveries.empty());

    // A texture from a source that is not attached is ignored, and the filled slot stays filled.
    auto stranger = std::make_shared<ManualSource>();
    stranger->addConsumer(std::make_shared<RecordingConsumer>());
    chain.filter->newTextureAvailable(LMGpuDefaultTexture(makeTexture(4, 4)), *stranger);
    EXPECT_TRUE(chain.output->deliveries.empty());
    EXPECT_TRUE(chain.filter->sources()[0].texture);

    chain.second->send(makeTexture(4, 4, { 5, 0, 0, 255 }));
    ASSERT_EQ(chain.output->deliveries.size(), 1u);
    EXPECT_EQ(redAt(*chain.output->last().metalTexture()), 25);
}

TEST(LMGpuBaseFilterTest, FilterWithoutSlotsIgnoresTextures)
{
    auto filter = std::make_shared<TestFilter>();
    auto output = std::make_shared<RecordingConsumer>();
    filter->addConsumer(output);
    auto source = std::make_shared<ManualSource>();
    // With no slots, "each slot is filled" would hold trivially, so the filter has to turn the
    // texture away before it allocates an output.
    filter->newTextureAvailable(LMGpuDefaultTexture(makeTexture(2, 2)), *source);
    EXPECT_TRUE(output->deliveries.empty());
    EXPECT_FALSE(filter->outputTexture());
}

// The index names the slot whose sample time the output should carry. If it is negative, out of
// range or points at a slot without a time, the first slot that has one is used, and if none has,
// the output has none either.
TEST(LMGpuBaseFilterTest, OutputCarriesTheChosenSampleTimeCameraAndPhotoFlag)
{
    struct Case {
        const char* name;
        std::int64_t index;
        std::optional<gpu::MediaTime> firstTime;
        std::optional<gpu::MediaTime> secondTime;
        std::optional<gpu::MediaTime> expected;
    };
    const Case cases[] = {
        { "negative index takes the first slot with a time", -1, time(1), time(2), time(1) },
        { "negative index skips a slot without a time", -1, std::nullopt, time(2), time(2) },
        { "index 1 takes the second slot", 1, time(1), time(2), time(2) },
        { "index 1 without a time there falls back to the first", 1, time(1), std::nullopt, time(1) },
        { "index out of range behaves as negative", 5, time(1), time(2), time(1) },
        { "no slot has a time", 0, std::nullopt, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain("chainTestSumKernel", true);
        chain.filter->setSourceSampleTimeIndex(c.index);
        // This slot gets neither a camera position nor the photo flag, so the values expected
        // below must be picked up from the second slot, whatever the time index says.
        chain.first->send(makeTexture(2, 2), c.firstTime, std::nullopt, false);
        chain.second->send(makeTexture(2, 2), c.secondTime, gpu::CaptureDevicePosition::Front, true);
        ASSERT_EQ(chain.output->deliveries.size(), 1u);
        EXPECT_EQ(chain.output->last().sampleTime(), c.expected);
        EXPECT_EQ(chain.output->last().cameraPosition(), gpu::CaptureDevicePosition::Front);
        EXPECT_TRUE(chain.output->last().isCameraPhoto());
    }
}

TEST(LMGpuBaseFilterTest, CompletionHandlersReportEachPassWithItsOutput)
{
    Chain chain;
    std::vector<LMGpuFilterCompletionInfo> first;
    std::vector<LMGpuFilterCompletionInfo> second;
    // Both handlers are called in each pass, and the key is the means to remove one without
    // touching the other: after the removal, first stays at 1 report while second goes to 2.
    auto firstKey
        = chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo& info) { first.push_back(info); });
    auto secondKey = chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo& info) {
        second.push_back(info);
        // Handlers may call back into their filter.
        EXPECT_TRUE(chain.filter->outputTexture());
    });
    EXPECT_NE(firstKey, secondKey);
    EXPECT_EQ(firstKey.size(), 36u);

    chain.first->send(makeTexture(3, 3), time(7), std::nullopt, true);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0].result.hasValue());
    EXPECT_EQ(first[0].result.value(), chain.filter->outputTexture());
    EXPECT_EQ(first[0].sampleTime, time(7));
    EXPECT_TRUE(first[0].isCameraPhoto);
    EXPECT_EQ(second.size(), 1u);

    chain.filter->removeCompletedHandler(firstKey);
    chain.first->send(makeTexture(3, 3));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 2u);

    chain.filter->removeAllCompletedHandlers();
    chain.first->send(makeTexture(3, 3));
    EXPECT_EQ(second.size(), 2u);
}

// A pass works through the handlers that were registered when it took its list, so a removal from
// inside a handler counts from the next pass on.
TEST(LMGpuBaseFilterTest, HandlerRemovedDuringAPassStillRunsForThatPass)
{
    Chain chain;
    int laterRuns = 0;
    // Captured by reference, because the first handler is registered before this key exists. It
    // reads the key when the pass runs, by which time it has been filled in. In the second pass
    // the key is already gone, and removing it again changes nothing.
    std::string laterKey;
    chain.filter->addCompletedHandler(
        [&](const LMGpuFilterCompletionInfo&) { chain.filter->removeCompletedHandler(laterKey); });
    laterKey = chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo&) { ++laterRuns; });
    chain.first->send(makeTexture(2, 2));
    EXPECT_EQ(laterRuns, 1);
    chain.first->send(makeTexture(2, 2));
    EXPECT_EQ(laterRuns, 1);
}

TEST(LMGpuBaseFilterTest, FailedCommandBufferReportsItsStatusToEveryHandler)
{
    struct Case {
        const char* name;
        std::optional<base::Error> error;
        std::string expected;
    };
    // The buffer's own error is reported as it is. Without one, the filter makes a message from
    // the numeric status, which is 5 for a command buffer that ended in error.
    const Case cases[] = {
        { "no error object", std::nullopt, "Metal command buffer unknown error. Status 5" },
        { "the buffer's own error", base::makeError(base::ErrorCode::Unknown, "GPU hang"), "GPU hang" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        std::vector<LMGpuFilterCompletionInfo> reports;
        chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo& info) { reports.push_back(info); });
        chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo& info) { reports.push_back(info); });
        ScopedCapture capture;
        // Armed just before the send, so the single failure falls on the commit of this pass.
        LMGpuDevice::sharedDevice()->faults().failCommitsForTesting(1, metal::CommandBufferStatus::Error, c.error);
        chain.first->send(makeTexture(2, 2), time(9));
        ASSERT_EQ(reports.size(), 2u);
        for (const auto& report : reports) {
            ASSERT_FALSE(report.result.hasValue());
            EXPECT_EQ(report.result.error().message, c.expected);
            EXPECT_EQ(report.sampleTime, time(9));
        }
        // The pass has handed its output on all the same.
        EXPECT_EQ(chain.output->deliveries.size(), 1u);
    }
}

TEST(LMGpuBaseFilterTest, UnknownStatusNamesTheDomain)
{
    Chain chain;
    std::optional<LMGpuFilterCompletionInfo> report;
    chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo& info) { report = info; });
    ScopedCapture capture;
    LMGpuDevice::sharedDevice()->faults().failCommitsForTesting(1, metal::CommandBufferStatus::Error);
    chain.first->send(makeTexture(2, 2));
    ASSERT_TRUE(report);
    // The context is checked for the error that the filter makes itself, as no error object was
    // given to the injected failure.
    EXPECT_EQ(report->result.error().context, "LMGpuBaseFilterErrorDomain");
}

// Each row makes a different step of the pass fail before anything is committed. No command buffer
// ever completes, so the handlers stay silent, unlike after a failed commit, where they get an
// error.
TEST(LMGpuBaseFilterTest, DeviceRefusalsEndThePassAndKeepTheSlots)
{
    struct Case {
        const char* name;
        void (*fail)(metal::FaultInjector&);
    };
    const Case cases[] = {
        { "output texture", [](metal::FaultInjector& f) { f.failTextureAllocationsForTesting(1); } },
        { "command buffer", [](metal::FaultInjector& f) { f.failCommandBufferCreationForTesting(1); } },
        { "compute encoder", [](metal::FaultInjector& f) { f.failEncoderCreationForTesting(1); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain("chainTestSumKernel", true);
        int handlerRuns = 0;
        chain.filter->addCompletedHandler([&](const LMGpuFilterCompletionInfo&) { ++handlerRuns; });
        // Slot 0 is filled before the fault is armed, so the next texture for slot 1 is what
        // starts the failing pass.
        chain.first->send(makeTexture(2, 2, { 1, 0, 0, 255 }));
        ScopedCapture capture;
        c.fail(LMGpuDevice::sharedDevice()->faults());
        chain.second->send(makeTexture(2, 2, { 2, 0, 0, 255 }));
        capture.finish();
        EXPECT_TRUE(chain.output->deliveries.empty());
        EXPECT_EQ(handlerRuns, 0);
        EXPECT_TRUE(chain.filter->sources()[0].texture);
        EXPECT_TRUE(chain.filter->sources()[1].texture);

        // The next delivery completes the pass with what the slots kept.
        chain.second->send(makeTexture(2, 2, { 4, 0, 0, 255 }));
        // The 4 replaces the refused 2 in slot 1, while slot 0 still holds its 1 without being
        // sent again: 1 + 4 = 5.
        ASSERT_EQ(chain.output->deliveries.size(), 1u);
        EXPECT_EQ(redAt(*chain.output->last().metalTexture()), 5);
        EXPECT_EQ(handlerRuns, 1);
    }
}

TEST(LMGpuBaseFilterTest, FilterWithoutItsKernelSendsNothing)
{
    Chain chain("noSuchKernel");
    // A missing kernel shows up as a null pipeline and not as a failed construction. The filter
    // keeps the name it was asked for, and a pass stops before an output texture is made.
    EXPECT_FALSE(chain.filter->computePipeline());
    EXPECT_EQ(chain.filter->name(), "noSuchKernel");
    chain.first->send(makeTexture(2, 2));
    EXPECT_TRUE(chain.output->deliveries.empty());
    EXPECT_FALSE(chain.filter->outputTexture());
}

TEST(LMGpuBaseFilterTest, SlotOfASourceThatWentAwayKeepsWhatItDelivered)
{
    Chain chain("chainTestSumKernel", true);
    chain.first->send(makeTexture(2, 2, { 3, 0, 0, 255 }), time(4));
    // The chain holds the last strong reference, since slots refer to their sources weakly. The
    // source is destroyed here, yet the slot keeps the texture and the time it was given.
    chain.first.reset();
    auto slots = chain.filter->sources();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_TRUE(slots[0].source.expired());
    EXPECT_TRUE(slots[0].texture);
    EXPECT_EQ(slots[0].sampleTime, time(4));

    // The delivered texture still takes part in the pass.
    chain.second->send(makeTexture(2, 2, { 4, 0, 0, 255 }));
    ASSERT_EQ(chain.output->deliveries.size(), 1u);
    // 3 from the source that is gone plus 4 from the live one makes 7, and the time still comes
    // from slot 0.
    EXPECT_EQ(redAt(*chain.output->last().metalTexture()), 7);
    EXPECT_EQ(chain.output->last().sampleTime(), time(4));
}

TEST(LMGpuBaseFilterTest, SourceThatWentAwayDoesNotStopTheFilter)
{
    Chain chain("chainTestAddKernel", true);
    // This source goes away before it has sent anything. Its empty slot can never be filled, so
    // the filter must not wait for it and runs on the first input alone.
    chain.second.reset();
    chain.first->send(makeTexture(2, 2, { 7, 0, 0, 255 }));
    ASSERT_EQ(chain.output->deliveries.size(), 1u);
    EXPECT_EQ(redAt(*chain.output->last().metalTexture()), 7);
}

TEST(LMGpuBaseFilterTest, OneShotRunsLeaveNoSlotsAndRenderEachNewPicture)
{
    auto filter = std::make_shared<TestFilter>("chainTestAddKernel", 1 / 255.0f);
    auto first = filter->filteredTexture({ makeTexture(3, 2, { 10, 0, 0, 255 }) });
    ASSERT_TRUE(first);
    EXPECT_EQ(redAt(*first), 11);
    // A one-shot run has to return a finished texture, so it switches the filter to synchronous
    // running, and the flag stays on afterwards.
    EXPECT_TRUE(filter->runSynchronously());
    EXPECT_TRUE(filter->sources().empty());

    auto second = filter->filteredTexture({ makeTexture(3, 2, { 20, 0, 0, 255 }) });
    ASSERT_TRUE(second);
    // 20 + 1 = 21 shows that the second picture was rendered. The size is unchanged, so a stale
    // result of 11 would not show in the dimensions.
    EXPECT_EQ(redAt(*second), 21);

    auto sum = std::make_shared<TestFilter>("chainTestSumKernel");
    auto summed = sum->filteredTexture({ makeTexture(2, 2, { 1, 0, 0, 255 }), makeTexture(2, 2, { 2, 0, 0, 255 }) });
    ASSERT_TRUE(summed);
    EXPECT_EQ(redAt(*summed), 3);
    summed = sum->filteredTexture({ makeTexture(2, 2, { 5, 0, 0, 255 }), makeTexture(2, 2, { 2, 0, 0, 255 }) });
    EXPECT_EQ(redAt(*summed), 7);
}

TEST(LMGpuBaseFilterTest, OneShotImageRunReturnsAnImageOfTheOutput)
{
    // A step of 0 leaves the pixels as they are, so the picture can be compared with its input
    // through the conversion to a texture and back.
    auto filter = std::make_shared<TestFilter>("chainTestAddKernel", 0);
    auto texture = makeTexture(3, 2, { 30, 60, 90, 255 });
    auto picture = LMGpuStaticImageSource::imageFromTexture(*texture);
    ASSERT_TRUE(picture);

    auto result = filter->filteredImage({ picture });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), 3);
    EXPECT_EQ(result->pixelHeight(), 2);
    EXPECT_EQ(result->pixelAt(2, 1), (gfx::Pixel { 30, 60, 90, 255 }));

    // Without inputs no pass runs and the current output is returned: null for this new filter,
    // but the texture of the earlier run for the one below.
    EXPECT_FALSE(std::make_shared<TestFilter>()->filteredImage({}));
    EXPECT_EQ(filter->filteredTexture({}), filter->outputTexture());
}

TEST(LMGpuBaseFilterTest, HooksThatASubclassMustProvideStopTheProgram)
{
    // The threadsafe style runs the death test in a freshly started process instead of a plain
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected text is a regular expression, so the parentheses of the message are escaped,
    // with the backslash doubled for the string literal.
    EXPECT_DEATH(std::make_shared<gpu::testing::FilterWithoutParameters>()->filteredTexture({ makeTexture(1, 1) }),
        "updateParameters\\(forComputeCommandEncoder:\\) must be overridden by subclass");
    EXPECT_DEATH(std::make_shared<gpu::testing::FilterWithoutImageKernel>()->filteredTexture({ makeTexture(1, 1) }),
        "encodeMPSKernel\\(into:\\) must be overridden by subclass");
}
