#pragma once

#include "platform/metal/Forward.h"

namespace gpu::kernels {

// The app's shader library: every compute kernel of the filters and the texture view's two render
// functions, registered by function name. installShaderLibrary() fills metal::Library::shared() (what
// Device::makeDefaultLibrary returns) once; calling it again does nothing. Thread-safe.
void installShaderLibrary();

// Registers the whole library into `library` (tests use a library of their own).
void registerShaderLibrary(metal::Library&);

} // namespace gpu::kernels
