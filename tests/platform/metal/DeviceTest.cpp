/*
 * Checks what the device hands out: one shared instance, textures, pipelines and the default
 * library. Refusals come back as a null texture or as an empty result for a pipeline, so the tests
 * look at the return value. The device and the shared library outlive each test, and whatever is
 * armed or registered on them stays until it is used up, reset or replaced.
 */
#include <gtest/gtest.h>

#include <thread>

#include "MetalTestSupport.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"
#include "platform/metal/RenderPipelineDescriptor.h"

TEST(DeviceTest, SystemDefaultIsOneDeviceForEveryThread)
{
    // Each thread writes its own variable and both are joined before the reads, so the test itself
    // has no data race.
    Ref<metal::Device> first, second;
    std::thread a([&] { first = metal::Device::systemDefault(); });
    std::thread b([&] { second = metal::Device::systemDefault(); });
    a.join();
    b.join();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, metal::Device::systemDefault());
}

TEST(DeviceTest, TextureAllocationsCanBeMadeToFail)
{
    auto device = metal::Device::systemDefault();
    auto descriptor = metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm, 4, 4);
    device->faults().failTextureAllocationsForTesting(1);
    EXPECT_EQ(device->makeTexture(descriptor), nullptr);
    EXPECT_NE(device->makeTexture(descriptor), nullptr);
    // Three failures are armed and none is used; the reset must drop them all for the next
    // allocation to succeed.
    device->faults().failTextureAllocationsForTesting(3);
    device->faults().reset();
    EXPECT_NE(device->makeTexture(descriptor), nullptr);
}

TEST(DeviceTest, PipelinesNeedFunctionsOfTheRightKind)
{
    auto device = metal::Device::systemDefault();
    auto library = metal_test::testLibrary();
    // The two null entries are callback slots a vertex function does not use; its own callback
    // comes after them.
    library->registerFunction({ "aVertex", metal::FunctionType::Vertex, {}, {}, nullptr, nullptr,
        [](const metal::KernelArgs&, size_t) { return metal::VertexOut {}; } });

    auto kernel = library->makeFunction("copyKernel");
    ASSERT_TRUE(kernel.hasValue());
    EXPECT_TRUE(device->makeComputePipelineState(*kernel.value()).hasValue());

    auto vertex = library->makeFunction("aVertex");
    ASSERT_TRUE(vertex.hasValue());
    EXPECT_FALSE(device->makeComputePipelineState(*vertex.value()).hasValue());

    metal::RenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = vertex.value();
    // The vertex slot holds a proper vertex function, so the wrong kind sits in the fragment slot
    // alone.
    descriptor.fragmentFunction = kernel.value();
    EXPECT_FALSE(device->makeRenderPipelineState(descriptor).hasValue());
}

TEST(DeviceTest, DefaultLibraryIsTheSharedRegistry)
{
    // This registration lasts for the rest of the process, hence a name that belongs to this test.
    metal::Library::shared()->registerFunction(
        { "deviceTestKernel", metal::FunctionType::Kernel, {}, {}, &metal_test::countKernel });
    auto library = metal::Device::systemDefault()->makeDefaultLibrary();
    ASSERT_TRUE(library.hasValue());
    EXPECT_EQ(library.value(), metal::Library::shared());
    EXPECT_TRUE(library.value()->hasFunction("deviceTestKernel"));
}
