#pragma once

#include <string>

#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"
#include "platform/metal/PixelFormat.h"

namespace metal {

// What Device::makeRenderPipelineState makes: a vertex and a fragment function drawing into colour
// attachment 0 of the given pixel format.
struct RenderPipelineDescriptor {
    std::string label;
    Ref<Function> vertexFunction;
    Ref<Function> fragmentFunction;
    PixelFormat colorPixelFormat { PixelFormat::BGRA8Unorm };
};

} // namespace metal
