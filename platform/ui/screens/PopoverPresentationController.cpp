/*
 * Works out where a popover goes in a window: its frame, its arrow's direction and the arrow's
 * tip. It takes the first permitted side where the content fits whole, then the roomiest usable
 * side with the content shrunk, and at last a frame over the source without an arrow. The result
 * depends on the arguments and the class's constants alone.
 */
#include "platform/ui/screens/PopoverPresentationController.h"

#include <algorithm>
#include <array>

namespace ui {

namespace {

    bool allows(PopoverArrowDirection set, PopoverArrowDirection direction)
    {
        // Directions are bits, so one value can permit several sides.
        return (unsigned(set) & unsigned(direction)) != 0;
    }

    bool isVertical(PopoverArrowDirection arrow)
    {
        return arrow == PopoverArrowDirection::Up || arrow == PopoverArrowDirection::Down;
    }

    // Clamps without asserting low <= high: a popover wider than the room keeps to the low edge.
    double clampTo(double value, double low, double high)
    {
        return std::max(low, std::min(value, high));
    }

} // namespace

PopoverPresentationController::Placement PopoverPresentationController::placementInWindow(
    gfx::Rect source, gfx::Size contentSize, gfx::Size windowSize, PopoverArrowDirection permitted)
{
    const double depth = kArrowDepth;
    // The outer max keeps the size from going negative in a window narrower than its two margins.
    double width = std::min(contentSize.width, std::max(0.0, windowSize.width - 2 * kMargin));
    double height = std::min(contentSize.height, std::max(0.0, windowSize.height - 2 * kMargin));
    // "Up" means the arrow points up: the popover hangs below the source. The order is the preference.
    struct Side {
        PopoverArrowDirection arrow;
        double room;
    };
    const std::array<Side, 4> sides { {
        { PopoverArrowDirection::Up, windowSize.height - kMargin - source.maxY() - depth },
        { PopoverArrowDirection::Down, source.minY() - kMargin - depth },
        { PopoverArrowDirection::Left, windowSize.width - kMargin - source.maxX() - depth },
        { PopoverArrowDirection::Right, source.minX() - kMargin - depth },
    } };
    const Side* chosen = nullptr;
    for (const auto& side : sides) {
        // Room is compared with the height for sides above and below, and with the width for left
        // and right. Taking a margin of 10 and a depth of 12, a source from y 500 to 540 in a
        // window 700 high has 138 below and 478 above, so content 400 high goes above, with its
        // arrow down.
        if (allows(permitted, side.arrow) && side.room >= (isVertical(side.arrow) ? height : width)) {
            chosen = &side;
            break;
        }
    }
    // Nowhere it fits whole: the side with the most room, shrunk to it.
    if (!chosen) {
        for (const auto& side : sides) {
            // The strict comparison lets the earlier side win a tie.
            if (allows(permitted, side.arrow) && side.room >= kMinimumSide && (!chosen || side.room > chosen->room))
                chosen = &side;
        }
    }
    // Reached when no direction is permitted or every permitted side is below kMinimumSide. The
    // popover is centred on the source as far as the margins allow, covering it if need be.
    if (!chosen) {
        gfx::Rect frame { clampTo(source.midX() - width / 2, kMargin, windowSize.width - kMargin - width),
            clampTo(source.midY() - height / 2, kMargin, windowSize.height - kMargin - height), width, height };
        return { frame, std::nullopt, frame.center() };
    }
    // The arrow keeps clear of the rounded corners.
    const double inset = kCornerRadius + depth;
    Placement placement;
    placement.arrow = chosen->arrow;
    if (isVertical(chosen->arrow)) {
        // Only the size along the arrow shrinks to the room; the other was already limited to the
        // window.
        height = std::min(height, chosen->room);
        double x = clampTo(source.midX() - width / 2, kMargin, windowSize.width - kMargin - width);
        bool below = chosen->arrow == PopoverArrowDirection::Up;
        double y = below ? source.maxY() + depth : source.minY() - depth - height;
        placement.frame = { x, y, width, height };
        // The tip touches the source's edge and follows its middle, even when the margins have
        // pushed the frame sideways.
        placement.arrowTip
            = { clampTo(source.midX(), x + inset, x + width - inset), below ? source.maxY() : source.minY() };
    } else {
        width = std::min(width, chosen->room);
        // The same steps with the axes exchanged: the width shrinks and the frame slides
        // vertically.
        double y = clampTo(source.midY() - height / 2, kMargin, windowSize.height - kMargin - height);
        bool right = chosen->arrow == PopoverArrowDirection::Left;
        double x = right ? source.maxX() + depth : source.minX() - depth - width;
        placement.frame = { x, y, width, height };
        placement.arrowTip
            = { right ? source.maxX() : source.minX(), clampTo(source.midY(), y + inset, y + height - inset) };
    }
    return placement;
}

} // namespace ui
