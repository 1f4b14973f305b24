// Kernels never run with floating-point traps enabled. Saying so lets the compiler turn the clamps
// (selects) of the texel loops into vector min/max instead of branches. First in the file, so that every
// function here, inline ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math")

#include "gpu/kernels/ShaderLibrary.h"

#include <mutex>

#include "gpu/kernels/KernelRegistration.h"
#include "platform/metal/Library.h"

namespace gpu::kernels {

void registerShaderLibrary(metal::Library& library)
{
    registerToneKernels(library);
    registerColorKernels(library);
    registerGeometryKernels(library);
    registerStyliseKernels(library);
    registerDistortionKernels(library);
    registerMultiPassKernels(library);
    registerBlendKernels(library);
    registerRenderFunctions(library);
}

void installShaderLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { registerShaderLibrary(*metal::Library::shared()); });
}

} // namespace gpu::kernels
