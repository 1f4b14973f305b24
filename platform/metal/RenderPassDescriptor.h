#pragma once

#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"

namespace metal {

enum class LoadAction {
    DontCare,
    Load,
    Clear,
};

// Straight (not premultiplied) colour, components 0..1.
struct ClearColor {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };
};

// Where a render pass draws: colour attachment 0 and what happens to it first.
struct RenderPassDescriptor {
    Ref<Texture> colorTexture;
    LoadAction loadAction { LoadAction::Clear };
    ClearColor clearColor {};
};

} // namespace metal
