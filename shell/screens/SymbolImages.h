#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"

namespace gfx {
class Image;
}

namespace shell::screens {

// A bundled SVG icon ("images/<name>.svg") drawn `side` points square at the screen's scale, with its
// "currentColor" painted in `color`; null when the bundle has no such icon. Symbol names follow the
// platform's system symbols ("house.fill"). Cached per name, side and colour. Main thread only.
Ref<gfx::Image> symbolImage(std::string_view name, double side, gfx::Color color);
// An icon in its own colours, `side` points square.
Ref<gfx::Image> bundledImage(std::string_view name, double side);

} // namespace shell::screens
