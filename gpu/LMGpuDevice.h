#pragma once

#include "gpu/Forward.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"

// The one GPU device of the process with its single command queue, so all GPU work of the app reaches the
// device in commit order. Made on first use, from any thread, exactly once; never released. The app's
// shader library is installed when it is made.
class LMGpuDevice {
public:
    static LMGpuDevice& shared();
    static const Ref<metal::Device>& sharedDevice() { return shared().device; }
    static const Ref<metal::CommandQueue>& sharedCommandQueue() { return shared().commandQueue; }
    static gfx::ColorSpace sharedColorSpace() { return shared().colorSpace; }

    const Ref<metal::Device> device;
    const Ref<metal::CommandQueue> commandQueue;
    // The space of the pictures the sources turn into textures and the textures turned back into pictures: the
    // device's RGB, the texels taken as they stand.
    const gfx::ColorSpace colorSpace { gfx::ColorSpace::RGB };

    LMGpuDevice(const LMGpuDevice&) = delete;
    LMGpuDevice& operator=(const LMGpuDevice&) = delete;

private:
    LMGpuDevice();
};
