#pragma once

#include "gpu/Forward.h"
#include "platform/base/Ref.h"

// The one GPU device of the process with its single command queue, so all GPU work of the app reaches the
// device in commit order. Made on first use, from any thread, exactly once; never released. The app's
// shader library is installed when it is made.
class LMGpuDevice {
public:
    static LMGpuDevice& shared();
    static const Ref<metal::Device>& sharedDevice() { return shared().device; }
    static const Ref<metal::CommandQueue>& sharedCommandQueue() { return shared().commandQueue; }

    const Ref<metal::Device> device;
    const Ref<metal::CommandQueue> commandQueue;

    LMGpuDevice(const LMGpuDevice&) = delete;
    LMGpuDevice& operator=(const LMGpuDevice&) = delete;

private:
    LMGpuDevice();
};
