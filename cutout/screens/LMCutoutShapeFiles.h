#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

// Where the shapes of the shape cut-out live and how one is drawn. Shape n (1 to 63) is "cutout shapes_" + n
// + ".svg" in a folder; this build ships them in the app bundle's "cutout_shapes", so the folder is a file
// address. Main thread, except the drawing.
namespace cutoutshapes {

constexpr size_t kItemCount = 63;

// The bundle folder's file address, ending in "/".
std::string basePath();
// The address of the shape shown by list item `item` (counted from 0), percent-encoded for a URL query; the
// chosen shape's address asks for the full drawing.
std::string shapeAddress(const std::string& basePath, size_t item, bool full);
// Draws the SVG behind a file address at `size` points (at scale 1) off the main thread and hands the image,
// or none, to `done` on the main queue.
void loadShape(const std::string& address, gfx::Size size, std::function<void(Ref<gfx::Image>)> done);

} // namespace cutoutshapes
