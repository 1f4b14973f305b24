#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// The handle pictures of canvas objects ("object_resize", "object_rotate", ...), drawn from the bundle's SVGs
// at the handle size and the screen scale, kept once made. None when the bundle lacks the picture. Main thread.
Ref<gfx::Image> objectHandleImage(std::string_view name);
