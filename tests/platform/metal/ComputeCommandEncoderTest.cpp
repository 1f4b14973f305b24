/*
 * Runs small test kernels through a compute encoder and checks the texels they write, the errors
 * that wrong bindings produce and the records a capture keeps. Most tests go through the fixture's
 * dispatch helper, which makes a buffer and an encoder, lets the test bind its arguments,
 * dispatches, ends the encoder and commits. Results are then read from the output texture or from
 * the returned command buffer. By convention texture 0 is the output and higher indexes are
 * inputs.
 */
#include <functional>
#include <gtest/gtest.h>

#include "MetalTestSupport.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"

using metal::CommandBufferStatus;
using metal::GridSize;

namespace {

class ComputeCommandEncoderTest : public testing::Test {
protected:
    // Both results are unwrapped without a check, so the name must be one that testLibrary()
    // registers as a kernel.
    Ref<metal::ComputePipelineState> pipeline(const std::string& name)
    {
        return device->makeComputePipelineState(*library->makeFunction(name).value()).value();
    }

    // One dispatch of 16 x 16 threadgroups through the kernel of that name (none when null), with what `bind`
    // binds, committed.
    auto dispatch(
        const char* kernel, GridSize threadgroups, const std::function<void(metal::ComputeCommandEncoder&)>& bind)
    {
        // The order matters: pipeline and bindings are set before the dispatch that uses them, and
        // the encoder is ended before the commit, because an open encoder fails the buffer.
        auto commandBuffer = queue->makeCommandBuffer();
        auto encoder = commandBuffer->makeComputeCommandEncoder();
        if (kernel)
            encoder->setComputePipelineState(pipeline(kernel));
        bind(*encoder);
        encoder->dispatchThreadgroups(threadgroups, { 16, 16, 1 });
        encoder->endEncoding();
        commandBuffer->commit();
        // The commit has already finished, so callers can read the status and the output at once.
        return commandBuffer;
    }

    Ref<metal::Device> device = metal::Device::systemDefault();
    Ref<metal::CommandQueue> queue = device->makeCommandQueue();
    Ref<metal::Library> library = metal_test::testLibrary();
};

} // namespace

TEST_F(ComputeCommandEncoderTest, DispatchWritesWhatTheThreadgroupsCoverInsideTheOutput)
{
    // The covered size is the smaller of the texture size and 16 times the number of threadgroups,
    // taken for each axis.
    struct Case {
        const char* label;
        size_t width;
        size_t height;
        GridSize threadgroups;
        size_t coveredWidth;
        size_t coveredHeight;
    };
    // A width of 37 needs three groups (48 columns) and a height of 20 needs two (32 rows), with
    // the excess cut off at the edge. For 40 x 40, groups of 1 x 2 reach only 16 columns and 32
    // rows.
    const Case cases[] = {
        { "exact cover", 32, 16, { 2, 1, 1 }, 32, 16 },
        { "partial groups at the edges", 37, 20, { 3, 2, 1 }, 37, 20 },
        { "too few groups", 40, 40, { 1, 2, 1 }, 16, 32 },
        { "too many groups", 5, 5, { 4, 4, 1 }, 5, 5 },
    };
    uint8_t marker = 9;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto output = metal_test::makeTexture(c.width, c.height);
        // The kernel reads the first byte of this four-byte value, which is the marker 9 on a
        // little-endian machine.
        uint32_t bytes = marker;
        auto commandBuffer = dispatch("coordinatesKernel", c.threadgroups, [&](auto& encoder) {
            encoder.setTexture(output, 0);
            encoder.setBytes(&bytes, 4, 0);
        });
        ASSERT_EQ(commandBuffer->status(), CommandBufferStatus::Completed) << commandBuffer->failureDescription();
        for (size_t y = 0; y < c.height; ++y) {
            for (size_t x = 0; x < c.width; ++x) {
                // The kernel writes alpha 255, so an alpha of 0 shows that a texel was left as it
                // was created.
                bool covered = x < c.coveredWidth && y < c.coveredHeight;
                auto texel = output->texel(x, y);
                ASSERT_EQ(texel.a, covered ? 255 : 0) << x << "," << y;
                if (covered) {
                    // The sizes stay below 256, so the casts lose nothing and each texel has its
                    // own expected coordinates.
                    ASSERT_EQ(texel, (metal::Texture::Texel { uint8_t(x), uint8_t(y), marker, 255 }));
                }
            }
        }
    }
}

TEST_F(ComputeCommandEncoderTest, BandsCoverEveryTexelExactlyOnce)
{
    // Big enough for the dispatch to split into many bands on the pool.
    auto output = metal_test::makeTexture(300, 900);
    // 19 groups reach 304 columns and 57 reach 912 rows, just enough to cover 300 x 900.
    auto commandBuffer = dispatch("countKernel", { 19, 57, 1 }, [&](auto& encoder) { encoder.setTexture(output, 0); });
    ASSERT_EQ(commandBuffer->status(), CommandBufferStatus::Completed);
    for (size_t y = 0; y < 900; ++y) {
        // The kernel increments the byte rather than setting it, so a texel missed between bands
        // reads 0 and one shared by two bands reads 2.
        for (size_t x = 0; x < 300; ++x)
            ASSERT_EQ(output->row(y)[x * 4], 1) << x << "," << y;
    }
}

TEST_F(ComputeCommandEncoderTest, BindingMistakesFailTheCommandBufferNamingTheKernel)
{
    struct Case {
        const char* label;
        std::function<void(metal::ComputeCommandEncoder&)> bind;
        const char* message;
    };
    auto output = metal_test::makeTexture(4, 4);
    auto readOnly = metal_test::makeTexture(4, 4, metal::TextureUsage::ShaderRead);
    // Named for their sizes in bytes; the values play no part in these cases.
    uint32_t four = 0;
    uint64_t eight = 0;
    // coordinatesKernel takes an output at texture 0 and one four-byte buffer at index 0. Each
    // case departs from that in one way, and the cases with an extra binding first bind the valid
    // set, so the extra one is the only possible cause of the error.
    const Case cases[] = {
        { "no output", [&](auto& e) { e.setBytes(&four, 4, 0); }, "no output texture at index 0" },
        { "read-only output",
            [&](auto& e) {
                e.setTexture(readOnly, 0);
                e.setBytes(&four, 4, 0);
            },
            "not writable" },
        { "wrong size",
            [&](auto& e) {
                e.setTexture(output, 0);
                e.setBytes(&eight, 8, 0);
            },
            "parameter buffer 0 has 8 bytes, expected 4" },
        { "missing buffer", [&](auto& e) { e.setTexture(output, 0); }, "no parameter buffer at index 0" },
        { "unexpected buffer",
            [&](auto& e) {
                e.setTexture(output, 0);
                e.setBytes(&four, 4, 0);
                e.setBytes(&four, 4, 2);
            },
            "unexpected parameter buffer at index 2" },
        { "texture index out of range",
            [&](auto& e) {
                e.setTexture(output, 0);
                e.setBytes(&four, 4, 0);
                e.setTexture(output, 4);
            },
            "texture index 4 out of range" },
        { "buffer index out of range",
            [&](auto& e) {
                e.setTexture(output, 0);
                e.setBytes(&four, 4, 0);
                e.setBytes(&four, 4, 8);
            },
            "buffer index 8 out of range" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto commandBuffer = dispatch("coordinatesKernel", { 1, 1, 1 }, [&](auto& encoder) {
            encoder.setLabel("coordinatesKernelEncoder");
            c.bind(encoder);
        });
        // The setters and the dispatch report nothing to the caller here; a mistake shows up as
        // the status and description of the committed buffer.
        EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::Error);
        EXPECT_NE(commandBuffer->failureDescription().find(c.message), std::string::npos)
            << commandBuffer->failureDescription();
        EXPECT_NE(commandBuffer->failureDescription().find("coordinatesKernel"), std::string::npos);
    }

    // A kernel that reads texture 1 needs it bound.
    auto commandBuffer = dispatch("copyKernel", { 1, 1, 1 }, [&](auto& encoder) { encoder.setTexture(output, 0); });
    // The output is bound, so the complaint can only be about the input that copyKernel declares
    // at index 1.
    EXPECT_NE(commandBuffer->failureDescription().find("no input texture at index 1"), std::string::npos);
}

TEST_F(ComputeCommandEncoderTest, DispatchWithoutPipelineFails)
{
    // The output texture is bound all the same, which leaves the pipeline as the missing piece.
    auto commandBuffer
        = dispatch(nullptr, { 1, 1, 1 }, [](auto& encoder) { encoder.setTexture(metal_test::makeTexture(4, 4), 0); });
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::Error);
    EXPECT_NE(commandBuffer->failureDescription().find("without a compute pipeline"), std::string::npos);
}

TEST_F(ComputeCommandEncoderTest, CaptureRecordsEachDispatchWithItsExactBytes)
{
    auto input = metal_test::patternTexture(20, 10, 1);
    auto output = metal_test::makeTexture(20, 10);
    // Started before anything is encoded and ended after the commit, so the whole life of the
    // buffer falls inside the capture.
    device->captureManager().beginCapture();
    auto commandBuffer = queue->makeCommandBuffer();
    commandBuffer->setLabel("copyKernelCommand");
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    encoder->setLabel("copyKernelEncoder");
    encoder->setComputePipelineState(pipeline("copyKernel"));
    encoder->setTexture(output, 0);
    encoder->setTexture(input, 1);
    // Two groups across and one down span 32 x 16, enough for all of the 20 x 10 output.
    encoder->dispatchThreadgroups({ 2, 1, 1 }, { 16, 16, 1 });
    encoder->endEncoding();
    commandBuffer->commit();
    auto records = device->captureManager().endCapture();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].commandBufferLabel, "copyKernelCommand");
    EXPECT_EQ(records[0].encoderLabel, "copyKernelEncoder");
    EXPECT_EQ(records[0].functionName, "copyKernel");
    // Compared by address: the record refers to the very texture that was bound. Textures are
    // looked up by their binding index.
    EXPECT_EQ(records[0].textures.at(0).texture, output.get());
    EXPECT_EQ(records[0].textures.at(1).width, 20u);
    EXPECT_TRUE(records[0].buffers.empty());
    EXPECT_EQ(records[0].threadgroups, (GridSize { 2, 1, 1 }));
    // Capturing does not replace the run: the kernel still copied each texel unchanged.
    EXPECT_EQ(metal_test::maxDifference(*input, *output), 0);

    // Nothing is recorded outside a capture.
    auto later = queue->makeCommandBuffer();
    later->commit();
    // The first endCapture already handed over its record, so this call has nothing left to
    // return.
    EXPECT_TRUE(device->captureManager().endCapture().empty());
}
