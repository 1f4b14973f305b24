/*
 * Draws a small picture as a textured quad and compares target texels with the expected colours,
 * then checks refused draws and the presenting of drawables. The fixture builds a pipeline from a
 * vertex function that reads positions and texture coordinates from two buffers and a fragment
 * function that picks the nearest texel. Its draw helper encodes one pass with them, commits it
 * and returns the finished buffer, so the tests can read the status and the target right away.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MetalTestSupport.h"
#include "platform/metal/Buffer.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Device.h"
#include "platform/metal/Drawable.h"
#include "platform/metal/Function.h"
#include "platform/metal/RenderCommandEncoder.h"
#include "platform/metal/RenderPipelineState.h"

namespace {

// A vertex is two floats, 8 bytes, in each buffer, so vertex 3 reads bytes 24 to 31. Any part of
// the position beyond x and y stays zero.
metal::VertexOut vertexFromBuffers(const metal::KernelArgs& args, size_t id)
{
    metal::VertexOut out {};
    std::memcpy(out.position, args.bytes(0).data() + id * 8, 8);
    std::memcpy(out.texCoord, args.bytes(1).data() + id * 8, 8);
    return out;
}

// Nearest texel of texture 0.
void nearestFragment(const metal::KernelArgs& args, const float* u, const float* v, size_t count, uint8_t* out)
{
    const auto& texture = *args.texture(0);
    for (size_t i = 0; i < count; ++i) {
        // The clamp keeps a coordinate of 1 inside the texture: with a width of 2, u = 1 gives 2
        // and is pulled back to column 1, while u = 0.25 gives 0.5 and is cut to column 0.
        auto x = size_t(std::clamp(u[i] * float(texture.width()), 0.f, float(texture.width() - 1)));
        auto y = size_t(std::clamp(v[i] * float(texture.height()), 0.f, float(texture.height() - 1)));
        auto t = texture.texel(x, y);
        // Each fragment fills four bytes of the output, in red, green, blue, alpha order.
        out[i * 4] = t.r;
        out[i * 4 + 1] = t.g;
        out[i * 4 + 2] = t.b;
        out[i * 4 + 3] = t.a;
    }
}

class RenderCommandEncoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto library = metal::Library::create();
        // The two sizes are those of the position and texture coordinate buffers: four vertices of
        // 8 bytes each.
        library->registerFunction(
            { "testVertex", metal::FunctionType::Vertex, {}, { 32, 32 }, nullptr, nullptr, &vertexFromBuffers });
        library->registerFunction(
            { "testFragment", metal::FunctionType::Fragment, { 0 }, {}, nullptr, nullptr, nullptr, &nearestFragment });
        metal::RenderPipelineDescriptor descriptor;
        descriptor.label = "TexturePipeline";
        descriptor.vertexFunction = library->makeFunction("testVertex").value();
        descriptor.fragmentFunction = library->makeFunction("testFragment").value();
        // Must match the format of the texture drawn into; a BGRA target with this pipeline fails
        // the command buffer.
        descriptor.colorPixelFormat = metal::PixelFormat::RGBA8Unorm;
        pipeline = device->makeRenderPipelineState(descriptor).value();
        // 2 x 2 picture: red, green / blue, white.
        picture = metal_test::makeTexture(2, 2);
        picture->setTexel(0, 0, { 255, 0, 0, 255 });
        picture->setTexel(1, 0, { 0, 255, 0, 255 });
        picture->setTexel(0, 1, { 0, 0, 255, 255 });
        picture->setTexel(1, 1, { 255, 255, 255, 255 });
    }

    // Draws the picture as a strip (bottom left, bottom right, top left, top right) into a 4 x 4 target.
    Ref<metal::CommandBuffer> draw(
        const float positions[8], const float texCoords[8], Ref<metal::Texture> target, size_t vertexCount = 4)
    {
        auto commandBuffer = queue->makeCommandBuffer();
        metal::RenderPassDescriptor pass;
        pass.colorTexture = target;
        pass.clearColor = { 0, 0, 0, 0 };
        auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
        encoder->setRenderPipelineState(pipeline);
        // The last argument is the buffer index, and it must agree with vertexFromBuffers, which
        // reads positions from 0 and texture coordinates from 1.
        encoder->setVertexBuffer(device->makeBuffer(positions, 32), 0, 0);
        encoder->setVertexBuffer(device->makeBuffer(texCoords, 32), 0, 1);
        encoder->setFragmentTexture(picture, 0);
        encoder->drawPrimitives(metal::PrimitiveType::TriangleStrip, 0, vertexCount);
        // The encoder has to be closed before the commit, or the buffer ends in an error.
        encoder->endEncoding();
        commandBuffer->commit();
        return commandBuffer;
    }

    Ref<metal::Device> device = metal::Device::systemDefault();
    Ref<metal::CommandQueue> queue = device->makeCommandQueue();
    Ref<metal::RenderPipelineState> pipeline;
    Ref<metal::Texture> picture;
};

// Corners in Metal's clip space, where y points up, so the first two vertices are the bottom edge.
constexpr float kFull[8] = { -1, -1, 1, -1, -1, 1, 1, 1 };
// Texture rows count downwards, so the bottom vertices take v = 1 and the top ones v = 0, which
// keeps the picture upright.
constexpr float kUpright[8] = { 0, 1, 1, 1, 0, 0, 1, 0 };

} // namespace

TEST_F(RenderCommandEncoderTest, QuadsMapTextureCoordinatesOntoTheTarget)
{
    using Texel = metal::Texture::Texel;
    const Texel red { 255, 0, 0, 255 }, green { 0, 255, 0, 255 }, blue { 0, 0, 255, 255 }, clear { 0, 0, 0, 0 };
    const float half[8] = { -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f };
    // The x of each corner is negated while the texture coordinates stay the same, so the left
    // half of the target shows the right column of the picture.
    const float mirrored[8] = { 1, -1, -1, -1, 1, 1, -1, 1 };
    // A quarter turn: bottom left (1, 1), bottom right (1, 0), top left (0, 1), top right (0, 0).
    const float quarter[8] = { 1, 1, 1, 0, 0, 1, 0, 0 };
    struct Case {
        const char* label;
        const float* positions;
        const float* texCoords;
        Texel topLeft;
        Texel topRight;
        Texel bottomLeft;
    };
    // In the quarter turn the top left corner samples (0, 1), which is blue, the top right (0, 0),
    // red, and the bottom left (1, 1), white.
    const Case cases[] = {
        { "upright", kFull, kUpright, red, green, blue },
        { "mirrored", mirrored, kUpright, green, red, { 255, 255, 255, 255 } },
        { "quarter turn clockwise", kFull, quarter, blue, red, { 255, 255, 255, 255 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto target = metal_test::makeTexture(4, 4);
        auto commandBuffer = draw(c.positions, c.texCoords, target);
        ASSERT_EQ(commandBuffer->status(), metal::CommandBufferStatus::Completed)
            << commandBuffer->failureDescription();
        // Each picture texel spreads over a 2 x 2 block of the target, so a corner texel lies well
        // inside one colour. Sampled at its centre, column 3 has u = 0.875, which gives 1.75 and
        // so picture column 1.
        EXPECT_EQ(target->texel(0, 0), c.topLeft);
        EXPECT_EQ(target->texel(3, 0), c.topRight);
        EXPECT_EQ(target->texel(0, 3), c.bottomLeft);
    }

    // A smaller quad leaves the cleared border around it.
    auto target = metal_test::makeTexture(4, 4);
    // Filled with a colour that is neither the clear colour nor in the picture, so a border that
    // was never cleared would show.
    target->fill({ 9, 9, 9, 9 });
    draw(half, kUpright, target);
    EXPECT_EQ(target->texel(0, 0), clear);
    // Positions of -0.5 and 0.5 land on target coordinates 1 and 3, so the quad fills columns and
    // rows 1 and 2 and leaves the outer ring alone.
    EXPECT_EQ(target->texel(1, 1), red);
    EXPECT_EQ(target->texel(2, 2), (Texel { 255, 255, 255, 255 }));
    EXPECT_EQ(target->texel(3, 3), clear);
}

TEST_F(RenderCommandEncoderTest, UnsupportedDrawsFailTheCommandBuffer)
{
    auto target = metal_test::makeTexture(4, 4);
    // The same strip that completes with four vertices is refused with three.
    EXPECT_EQ(draw(kFull, kUpright, target, 3)->status(), metal::CommandBufferStatus::Error);

    // The size and the quad match the working case; the pixel format is what the pipeline does not
    // accept.
    auto bgra = metal::Texture::create(
        metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm, 4, 4, metal::TextureUsage::RenderTarget));
    auto mismatched = draw(kFull, kUpright, bgra);
    EXPECT_EQ(mismatched->status(), metal::CommandBufferStatus::Error);
    EXPECT_NE(mismatched->failureDescription().find("pixel format"), std::string::npos);
}

TEST_F(RenderCommandEncoderTest, DrawablesArePresentedOnlyAfterSuccessfulWork)
{
    Ref<metal::Texture> shown;
    auto drawable = std::make_shared<metal::Drawable>(
        metal_test::makeTexture(4, 4), [&](const Ref<metal::Texture>& texture) { shown = texture; });
    auto commandBuffer = queue->makeCommandBuffer();
    // This only queues the drawable; it is shown during the commit, once the buffer has succeeded.
    commandBuffer->present(drawable);
    EXPECT_FALSE(drawable->isPresented());
    commandBuffer->commit();
    EXPECT_TRUE(drawable->isPresented());
    EXPECT_EQ(shown, drawable->texture());

    auto failing = std::make_shared<metal::Drawable>(metal_test::makeTexture(4, 4), nullptr);
    // Armed after the successful commit above, so the single failure falls on the next buffer.
    device->faults().failCommitsForTesting(1);
    auto failed = queue->makeCommandBuffer();
    // The drawable has no callback to call, so isPresented() is what tells whether it was shown.
    failed->present(failing);
    failed->commit();
    EXPECT_FALSE(failing->isPresented());
}
