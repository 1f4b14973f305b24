// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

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
