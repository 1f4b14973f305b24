#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"

namespace gfx {
class Image;
}

namespace controls {

// A bundled SVG icon ("images/<name>.svg") drawn `side` points square at the screen's scale, with its
// "currentColor" painted in `color`; null when the bundle has no such icon. Symbol names follow the
// platform's system symbols ("house.fill"). Cached per name, side and colour. Main thread only.
Ref<gfx::Image> symbolImage(std::string_view name, double side, gfx::Color color);
// A bundle image in its own colours: "images/<name>.svg" drawn `side` points square at the screen's scale, or
// else "images/<name>.png"; null for an empty name or when the bundle has neither.
Ref<gfx::Image> bundledImage(std::string_view name, double side = 30);

} // namespace controls
