#pragma once

#include <filesystem>

namespace gfx {
struct Size;
}
namespace ui {
class Layer;
}

namespace benchsupport {

// Writes what a whole-window repaint of the tree under `root` draws, for the plain cairo peer
// (bench/peers/cairo-repaint-floor.c) to draw the same picture: "scene.txt" in `folder`, one operation a line
// in drawing order, and a PNG for every layer that shows something of its own (its contents or its own
// drawing, text included), made once at its size on screen. Fills (background colours with their corners)
// and clips stay fills and clips. Coordinates are the window's points; each line carries the layer's
// transform to the window.
//
//   size WIDTH HEIGHT SCALE
//   save | restore
//   clip A B C D TX TY X Y W H RADIUS
//   fill A B C D TX TY X Y W H RADIUS R G B ALPHA
//   image A B C D TX TY X Y W H ALPHA FILE
bool writeRepaintScene(
    ui::Layer& root, gfx::Size windowSize, double scale, double time, const std::filesystem::path& folder);

} // namespace benchsupport
