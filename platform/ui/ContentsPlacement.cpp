/*
 * Turns a view's content mode into a layer gravity, and a gravity into the rectangle the contents
 * occupy. Both are pure functions with no shared state. The result may reach outside the bounds,
 * and nothing here clips it.
 */
#include "platform/ui/ContentsPlacement.h"

#include <algorithm>

namespace ui {

ContentsGravity contentsGravityFor(ContentMode mode)
{
    // Indexed by the numeric value of ContentMode, so the entries must stay in that enum's order.
    // Redraw shares Resize with ScaleToFill.
    static constexpr ContentsGravity gravities[] = {
        ContentsGravity::Resize,
        ContentsGravity::ResizeAspect,
        ContentsGravity::ResizeAspectFill,
        ContentsGravity::Resize,
        ContentsGravity::Center,
        ContentsGravity::Top,
        ContentsGravity::Bottom,
        ContentsGravity::Left,
        ContentsGravity::Right,
        ContentsGravity::TopLeft,
        ContentsGravity::TopRight,
        ContentsGravity::BottomLeft,
        ContentsGravity::BottomRight,
    };
    return gravities[static_cast<size_t>(mode)];
}

gfx::Rect placeContents(gfx::Rect bounds, gfx::Size natural, ContentsGravity gravity)
{
    // The fractions share out the leftover space: 0 puts it all after the contents, 1 all before.
    // A 40x30 size in 100x50 bounds at (1, 1) lands at (60, 20). Larger contents make the leftover
    // negative and overhang.
    auto placed = [&](gfx::Size size, double xFraction, double yFraction) {
        return gfx::Rect(bounds.minX() + (bounds.width() - size.width) * xFraction,
            bounds.minY() + (bounds.height() - size.height) * yFraction, size.width, size.height);
    };
    switch (gravity) {
    case ContentsGravity::Resize:
        return bounds;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
        // Both natural sides are divisors here and must be non-zero. For 200x50 in 100x100 the
        // ratios are 0.5 and 2: fitting gives 100x25 at y 37.5, filling gives 400x100 at x -150.
        double fitX = bounds.width() / natural.width;
        double fitY = bounds.height() / natural.height;
        double factor = gravity == ContentsGravity::ResizeAspect ? std::min(fitX, fitY) : std::max(fitX, fitY);
        return placed(natural * factor, 0.5, 0.5);
    }
    case ContentsGravity::Center:
        return placed(natural, 0.5, 0.5);
    case ContentsGravity::Top:
        return placed(natural, 0.5, 0);
    case ContentsGravity::Bottom:
        return placed(natural, 0.5, 1);
    case ContentsGravity::Left:
        return placed(natural, 0, 0.5);
    case ContentsGravity::Right:
        return placed(natural, 1, 0.5);
    case ContentsGravity::TopLeft:
        return placed(natural, 0, 0);
    case ContentsGravity::TopRight:
        return placed(natural, 1, 0);
    case ContentsGravity::BottomLeft:
        return placed(natural, 0, 1);
    case ContentsGravity::BottomRight:
        return placed(natural, 1, 1);
    }
    return bounds;
}

} // namespace ui
