#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace photoedit {

// The bundle image of that name: images/<name>.png (or @2x/@3x), else images/<name>.svg drawn at its own
// size. Null when the bundle has no such image.
Ref<gfx::Image> bundleImageNamed(std::string_view name);

} // namespace photoedit
