#pragma once

#include <functional>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"

namespace metal {

// Adds an image kernel's run to a command buffer: checks the two textures exist, then runs `body` on the
// source in the destination's byte order (a copy when the source's differs).
void encodeImageKernel(CommandBuffer&, Ref<Texture> source, Ref<Texture> destination, const char* name,
    std::function<base::Expected<void>(const Texture&, Texture&)> body);

// Copies `source` into `destination` (same size and format).
base::Expected<void> copyTexture(const Texture& source, Texture& destination);

} // namespace metal
