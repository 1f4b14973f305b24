#include "platform/ui/screens/PopoverPresentationController.h"

#include <algorithm>

namespace ui {

namespace {

    bool allows(PopoverArrowDirection set, PopoverArrowDirection direction)
    {
        return (unsigned(set) & unsigned(direction)) != 0;
    }

} // namespace

gfx::Rect PopoverPresentationController::frameInWindow(
    gfx::Rect source, gfx::Size contentSize, gfx::Size windowSize, PopoverArrowDirection permitted)
{
    double width = std::min(contentSize.width, std::max(0.0, windowSize.width - 2 * kMargin));
    double height = std::min(contentSize.height, std::max(0.0, windowSize.height - 2 * kMargin));
    double roomBelow = windowSize.height - kMargin - source.maxY();
    double roomAbove = source.minY() - kMargin;
    double x = source.midX() - width / 2;
    double y;
    // "Up" means the arrow points up: the popover hangs below the source.
    bool below = allows(permitted, PopoverArrowDirection::Up)
        && (roomBelow >= height || !allows(permitted, PopoverArrowDirection::Down) || roomBelow >= roomAbove);
    if (below) {
        y = source.maxY();
        height = std::min(height, std::max(roomBelow, 0.0));
    } else {
        height = std::min(height, std::max(roomAbove, 0.0));
        y = source.minY() - height;
    }
    x = std::clamp(x, kMargin, std::max(kMargin, windowSize.width - kMargin - width));
    y = std::clamp(y, kMargin, std::max(kMargin, windowSize.height - kMargin - height));
    return { x, y, width, height };
}

} // namespace ui
