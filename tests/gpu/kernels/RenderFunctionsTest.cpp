/*
 * Draws small four-vertex strips with the pass-through vertex and fragment functions and reads
 * single texels of the target back. The shared helper goes from library to pipeline to render
 * pass, binds positions at vertex buffer 0, texture coordinates at 1 and the picture at fragment
 * texture 0, then commits. One test tells placement and rotation by which colour lands where. The
 * other builds its own pass so that it can leave vertex data out, and expects the target to keep
 * its clear colour.
 */
#include <gtest/gtest.h>

#include "KernelTestSupport.h"
#include "gpu/kernels/ShaderLibrary.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"
#include "platform/metal/RenderCommandEncoder.h"
#include "platform/metal/RenderPipelineState.h"

using namespace kernel_test;
using Texel = metal::Texture::Texel;

namespace {

// Draws `picture` with the texture view's two render functions as a four-vertex strip (bottom left, bottom
// right, top left, top right) into a target of the given size.
Ref<metal::Texture> drawWithPassThrough(
    const Ref<metal::Texture>& picture, const float positions[8], const float texCoords[8], size_t width, size_t height)
{
    // Comes before the library is asked for, so that both functions can be found in it by name.
    gpu::kernels::installShaderLibrary();
    auto device = metal::Device::systemDefault();
    auto library = device->makeDefaultLibrary().value();
    metal::RenderPipelineDescriptor descriptor;
    descriptor.label = "TexturePipeline";
    descriptor.vertexFunction = library->makeFunction("vertexPassThrough").value();
    descriptor.fragmentFunction = library->makeFunction("fragmentPassThrough").value();
    descriptor.colorPixelFormat = metal::PixelFormat::RGBA8Unorm;
    auto pipeline = device->makeRenderPipelineState(descriptor);
    EXPECT_TRUE(pipeline.hasValue());
    auto target = makeTexture(width, height);
    metal::RenderPassDescriptor pass;
    pass.colorTexture = target;
    // Texels the strip does not cover stay all zero, which is how the tests tell outside from
    // inside.
    pass.clearColor = { 0, 0, 0, 0 };
    auto commandBuffer = device->makeCommandQueue()->makeCommandBuffer();
    auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
    encoder->setRenderPipelineState(pipeline.value());
    // 32 bytes are eight floats, an x and y for each of the four vertices. The [8] in the
    // parameter list is not enforced by the language, so callers must really pass eight.
    encoder->setVertexBuffer(device->makeBuffer(positions, 32), 0, 0);
    encoder->setVertexBuffer(device->makeBuffer(texCoords, 32), 0, 1);
    encoder->setFragmentTexture(picture, 0);
    encoder->drawPrimitives(metal::PrimitiveType::TriangleStrip, 0, 4);
    encoder->endEncoding();
    commandBuffer->commit();
    EXPECT_EQ(commandBuffer->status(), metal::CommandBufferStatus::Completed) << commandBuffer->failureDescription();
    return target;
}

} // namespace

TEST(RenderFunctionsTest, PassThroughDrawsTheViewsRotationsAndFits)
{
    // 2 x 1 picture: red left, blue right.
    auto picture = makeTexture(2, 1);
    picture->setTexel(0, 0, { 255, 0, 0, 255 });
    picture->setTexel(1, 0, { 0, 0, 255, 255 });
    const Texel red { 255, 0, 0, 255 }, blue { 0, 0, 255, 255 }, clear { 0, 0, 0, 0 };
    // Spans -1 to 1 on both axes, the whole target, with y pointing up.
    const float full[8] = { -1, -1, 1, -1, -1, 1, 1, 1 };
    // Half-extents (1, 0.5): the aspect-fit of a 2 x 1 picture in a square.
    const float fit[8] = { -1, -0.5f, 1, -0.5f, -1, 0.5f, 1, 0.5f };
    // The bottom left vertex gets (0, 1) and the top left (0, 0), so the second coordinate runs
    // down the picture, opposite to the positions' y.
    const float upright[8] = { 0, 1, 1, 1, 0, 0, 1, 0 };
    // The first coordinate is 0 at both top vertices and 1 at both bottom ones, so the picture's
    // width runs down the target.
    const float quarterTurn[8] = { 1, 1, 1, 0, 0, 1, 0, 0 };

    // Heights from -0.5 to 0.5 cover the middle half of four rows, so rows 1 and 2 hold the
    // picture and rows 0 and 3 stay clear. The coloured texels checked lie in the outermost
    // columns, away from the seam between red and blue.
    auto fitted = drawWithPassThrough(picture, fit, upright, 4, 4);
    EXPECT_EQ(fitted->texel(0, 0), clear);
    EXPECT_EQ(fitted->texel(0, 1), red);
    EXPECT_EQ(fitted->texel(3, 2), blue);
    EXPECT_EQ(fitted->texel(3, 3), clear);

    // A quarter turn shows the picture's left (red) at the top and its right (blue) at the bottom.
    auto turned = drawWithPassThrough(picture, full, quarterTurn, 2, 4);
    // The turned 2 x 1 picture has the shape of the 2 x 4 target and fills it. The first and last
    // rows are checked because they lie farthest from the colour change.
    EXPECT_EQ(turned->texel(0, 0), red);
    EXPECT_EQ(turned->texel(1, 3), blue);
}

TEST(RenderFunctionsTest, MissingVertexDataDrawsNothing)
{
    // Opaque and not black, so a texel drawn from it could not be mistaken for the clear colour.
    auto picture = solidTexture(2, 2, { 9, 9, 9, 255 });
    // Two floats hold a single position where the strip needs four, and vertex buffer 1 is never
    // bound at all.
    const float tooShort[2] = { 0, 0 };
    gpu::kernels::installShaderLibrary();
    auto device = metal::Device::systemDefault();
    auto library = device->makeDefaultLibrary().value();
    metal::RenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = library->makeFunction("vertexPassThrough").value();
    descriptor.fragmentFunction = library->makeFunction("fragmentPassThrough").value();
    descriptor.colorPixelFormat = metal::PixelFormat::RGBA8Unorm;
    auto target = makeTexture(4, 4);
    metal::RenderPassDescriptor pass;
    pass.colorTexture = target;
    pass.clearColor = { 0, 0, 0, 0 };
    auto commandBuffer = device->makeCommandQueue()->makeCommandBuffer();
    auto encoder = commandBuffer->makeRenderCommandEncoder(pass);
    encoder->setRenderPipelineState(device->makeRenderPipelineState(descriptor).value());
    encoder->setVertexBytes(tooShort, sizeof(tooShort), 0);
    encoder->setFragmentTexture(picture, 0);
    encoder->drawPrimitives(metal::PrimitiveType::TriangleStrip, 0, 4);
    encoder->endEncoding();
    commandBuffer->commit();
    // Missing vertex data must not turn into a failed command buffer; the pass still completes.
    EXPECT_EQ(commandBuffer->status(), metal::CommandBufferStatus::Completed);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_EQ(target->texel(2, 2), (Texel { 0, 0, 0, 0 }));
}
