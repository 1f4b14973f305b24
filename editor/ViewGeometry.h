#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Point.h"

namespace gfx {
class GraphicsContext;
}
namespace ui {
class Layer;
class View;
}

// Stateless view operations the canvas and its objects share. Main thread.

// A plain view with that frame, found by UI scripts and tests under the identifier.
Ref<ui::View> makeIdentifiedView(gfx::Rect frame, std::string identifier);

// Centres of the delete handle and the move handle, in the superview's coordinates: above and below the
// view, or both on one side near the superview's top or bottom edge (side by side when the view has a
// delete handle), turned with the view's transform.
std::pair<gfx::Point, gfx::Point> handlePointsAboveBelow(const ui::View&, bool hasDeleteHandle);
// The same on the other axis; the second point is the rotate handle's centre.
std::pair<gfx::Point, gfx::Point> handlePointsBeside(const ui::View&, bool hasDeleteHandle);
// The object views' names for the same two: the delete and move handles' centres, and (with no delete handle) the
// rotate handle's centre as the second point.
inline std::pair<gfx::Point, gfx::Point> verticalHandleCenters(const ui::View& view, bool hasDeleteHandle)
{
    return handlePointsAboveBelow(view, hasDeleteHandle);
}
inline std::pair<gfx::Point, gfx::Point> horizontalHandleCenters(const ui::View& view, bool hasDeleteHandle)
{
    return handlePointsBeside(view, hasDeleteHandle);
}

// Moves the anchor point (unit coordinates) without moving what the view or layer shows.
void setAnchorPointKeepingPosition(ui::View&, gfx::Point anchorPoint);
void setAnchorPointKeepingPosition(ui::Layer&, gfx::Point anchorPoint);

// The view laid out and drawn with its whole hierarchy at the screen's scale, transparent where it is clear.
Ref<gfx::Image> snapshotImage(ui::View&);
// The view's whole hierarchy drawn into its bounds in the context.
void drawWholeHierarchy(ui::View&, gfx::GraphicsContext&);
// The layer drawn as renderInContext draws it, for a picture that is kept (an export, a thumbnail): the same
// pixels whatever the window or an earlier picture drew before, and without the layer's own shadow, which only
// sets it off on the screen.
void renderKeptPicture(ui::Layer&, gfx::GraphicsContext&);

// What a path string of a project document refers to.
enum class LMImagePathKind {
    none = 0,
    web = 1,
    dataFile = 2,
    inlineSvg = 3,
};
// By case-sensitive prefix: "https://" or "http://" web, "data:image/svg+xml" inline SVG, "data/" file.
LMImagePathKind imagePathKind(std::optional<std::string_view>);
