#pragma once

#include <optional>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"

namespace gfx {
class Image;
}

namespace ui {

// The app bundle's icons, by the names of the platform's system symbols ("trash", "house.fill"): the SVG
// "images/<name>.svg" drawn `side` points square at the screen's scale, with its "currentColor" painted in
// `color` (black without one, for an image view to tint); else, with no colour, "images/<name>.png" as it is.
// Null for an empty name or when the bundle has neither. Cached per name, side and colour. Main thread only.
Ref<gfx::Image> bundleSymbolImage(std::string_view name, double side, std::optional<gfx::Color> color = std::nullopt);

} // namespace ui
