/*
 * Drives command buffers through commit and checks the order of work and handlers, the final
 * status, the error and the failure text. Each test takes a buffer from the fixture's queue, loads
 * it with work, handlers or an encoder, commits it and reads the outcome back. The outcome is
 * settled by the time commit returns, so most tests read it straight away, and locals captured by
 * reference are enough to watch the callbacks. Failures are armed as counted switches on the
 * device, before the call they should hit.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MetalTestSupport.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/Device.h"

using metal::CommandBufferStatus;

namespace {

class CommandBufferTest : public testing::Test {
protected:
    // The system device is one object shared by the whole process, so a switch left armed here
    // would fail calls in later tests.
    void TearDown() override { device->faults().reset(); }

    // Declared before the queue because members are initialised in order and the queue is made
    // from the device.
    Ref<metal::Device> device = metal::Device::systemDefault();
    Ref<metal::CommandQueue> queue = device->makeCommandQueue();
};

} // namespace

TEST_F(CommandBufferTest, CommitRunsTheWorkThenTheHandlersInOrderOnTheCallingThread)
{
    auto commandBuffer = queue->makeCommandBuffer();
    std::vector<std::string> events;
    commandBuffer->addWork([&]() -> base::Expected<void> {
        events.push_back("work 1");
        return {};
    });
    commandBuffer->addWork([&]() -> base::Expected<void> {
        events.push_back("work 2");
        return {};
    });
    auto thread = std::this_thread::get_id();
    commandBuffer->addCompletedHandler([&](metal::CommandBuffer& finished) {
        events.push_back("handler 1");
        EXPECT_EQ(finished.status(), CommandBufferStatus::Completed);
        EXPECT_EQ(std::this_thread::get_id(), thread);
    });
    commandBuffer->addCompletedHandler([&](metal::CommandBuffer&) { events.push_back("handler 2"); });
    // Adding work and handlers runs nothing and leaves the status alone; commit is what starts
    // them.
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::NotEnqueued);
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(events, (std::vector<std::string> { "work 1", "work 2", "handler 1", "handler 2" }));
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::Completed);
    EXPECT_FALSE(commandBuffer->error().has_value());
    EXPECT_EQ(commandBuffer->failureDescription(), "");

    // A committed buffer takes no second commit and no new encoder.
    commandBuffer->commit();
    // Had the second commit run the callbacks again, the list would have grown past its four
    // entries.
    EXPECT_EQ(events.size(), 4u);
    EXPECT_EQ(commandBuffer->makeComputeCommandEncoder(), nullptr);
}

TEST_F(CommandBufferTest, InjectedFailuresReportTheirStatusAndSkipTheWork)
{
    struct Case {
        const char* label;
        CommandBufferStatus status;
        std::optional<base::Error> error;
        std::string description;
    };
    // Without an error object the description is built from the numeric status, 5 for Error and 3
    // for Scheduled. With one, the error's own message is used instead.
    const Case cases[] = {
        { "error without an error object", CommandBufferStatus::Error, std::nullopt,
            "Metal command buffer unknown error. Status 5" },
        { "unfinished status", CommandBufferStatus::Scheduled, std::nullopt,
            "Metal command buffer unknown error. Status 3" },
        { "error object", CommandBufferStatus::Error, base::makeError(base::ErrorCode::TooLarge, "out of memory"),
            "out of memory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Armed for a single commit, which this round's buffer uses up, so nothing carries over to
        // the next case.
        device->faults().failCommitsForTesting(1, c.status, c.error);
        auto commandBuffer = queue->makeCommandBuffer();
        bool ran = false;
        int handlers = 0;
        commandBuffer->addWork([&]() -> base::Expected<void> {
            ran = true;
            return {};
        });
        commandBuffer->addCompletedHandler([&](metal::CommandBuffer& finished) {
            ++handlers;
            EXPECT_EQ(finished.status(), c.status);
        });
        commandBuffer->commit();
        EXPECT_FALSE(ran);
        // The work is skipped but the handler still runs, exactly once, so code that waits for its
        // handler also hears of a failure.
        EXPECT_EQ(handlers, 1);
        EXPECT_EQ(commandBuffer->status(), c.status);
        EXPECT_EQ(commandBuffer->failureDescription(), c.description);
        EXPECT_EQ(commandBuffer->error().has_value(), c.error.has_value());
    }
    // The switch turned itself off.
    auto next = queue->makeCommandBuffer();
    next->commit();
    EXPECT_EQ(next->status(), CommandBufferStatus::Completed);
}

TEST_F(CommandBufferTest, FailingWorkStopsTheBufferWithItsError)
{
    auto commandBuffer = queue->makeCommandBuffer();
    bool laterRan = false;
    // The error returned by a work item becomes the buffer's error, its message becomes the
    // failure description, and the items queued after it are dropped.
    commandBuffer->addWork(
        []() -> base::Expected<void> { return base::makeError(base::ErrorCode::InvalidArgument, "bad binding"); });
    commandBuffer->addWork([&]() -> base::Expected<void> {
        laterRan = true;
        return {};
    });
    commandBuffer->commit();
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::Error);
    EXPECT_EQ(commandBuffer->failureDescription(), "bad binding");
    EXPECT_FALSE(laterRan);
}

TEST_F(CommandBufferTest, RefusedObjectsAreNull)
{
    // The count of one covers the first call alone, so the second call gets a real buffer.
    device->faults().failCommandBufferCreationForTesting(1);
    EXPECT_EQ(queue->makeCommandBuffer(), nullptr);
    auto commandBuffer = queue->makeCommandBuffer();
    ASSERT_NE(commandBuffer, nullptr);
    // A refused encoder does not count as open; otherwise the next request would be null too.
    device->faults().failEncoderCreationForTesting(1);
    EXPECT_EQ(commandBuffer->makeComputeCommandEncoder(), nullptr);
    EXPECT_NE(commandBuffer->makeComputeCommandEncoder(), nullptr);
}

TEST_F(CommandBufferTest, AnEncoderLeftOpenFailsTheCommit)
{
    auto commandBuffer = queue->makeCommandBuffer();
    // Held to the end of the test without endEncoding, so it is still open when the buffer is
    // committed.
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    // Only one encoder may be open at a time.
    EXPECT_EQ(commandBuffer->makeComputeCommandEncoder(), nullptr);
    commandBuffer->commit();
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::Error);
    EXPECT_NE(commandBuffer->failureDescription().find("encoder"), std::string::npos);
}
