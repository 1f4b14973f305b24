#include "gpu/LMGpuDevice.h"

#include "gpu/kernels/ShaderLibrary.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/Device.h"

LMGpuDevice::LMGpuDevice()
    : device(metal::Device::systemDefault())
    , commandQueue(device->makeCommandQueue())
{
    // The shader library is the app's own resource: it is there whenever the device is.
    gpu::kernels::installShaderLibrary();
}

LMGpuDevice& LMGpuDevice::shared()
{
    // A function-local static is made once even when several threads ask at the same time.
    static LMGpuDevice* instance = new LMGpuDevice;
    return *instance;
}
