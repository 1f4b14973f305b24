/*
 * Checks that two threads asking for the shared holder get one object, that its device is the
 * system default, and that the default library contains the named shader functions.
 */
#include "gpu/LMGpuDevice.h"

#include <gtest/gtest.h>
#include <thread>

#include "platform/metal/Device.h"
#include "platform/metal/Library.h"

TEST(LMGpuDeviceTest, OneHolderForEveryThreadWithTheShaderLibraryInstalled)
{
    // Each thread writes its own slot and both are joined before the slots are read, so no lock is
    // needed.
    LMGpuDevice* seen[2] = {};
    std::thread first([&] { seen[0] = &LMGpuDevice::shared(); });
    std::thread second([&] { seen[1] = &LMGpuDevice::shared(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(LMGpuDevice::sharedDevice(), metal::Device::systemDefault());
    ASSERT_TRUE(LMGpuDevice::sharedCommandQueue());
    auto library = LMGpuDevice::sharedDevice()->makeDefaultLibrary();
    ASSERT_TRUE(library.hasValue());
    EXPECT_TRUE(library.value()->hasFunction("passThroughKernel"));
    EXPECT_TRUE(library.value()->hasFunction("vertexPassThrough"));
    // Pictures go into textures and come back out in the device's RGB space.
    EXPECT_EQ(LMGpuDevice::sharedColorSpace(), gfx::ColorSpace::RGB);
}
