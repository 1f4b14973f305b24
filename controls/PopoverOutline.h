#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Path.h"
#include "platform/gfx/Point.h"

namespace controls {

enum class PopoverType {
    up = 0,
    down = 1,
    left = 2,
    right = 3,
    automatic = 4,
};

// One step of the bubble outline: a move, a straight line, or a circular arc (angles in radians, y down,
// clockwise = growing angles).
struct PopoverOutlineSegment {
    enum class Kind {
        Move,
        Line,
        Arc,
    };
    Kind kind { Kind::Line };
    gfx::Point point;
    gfx::Point center;
    double startAngle { 0 };
    double endAngle { 0 };
    bool clockwise { true };

    bool operator==(const PopoverOutlineSegment&) const = default;
    std::string toString() const;
};

// What the outline depends on, read from the popover when it draws.
struct PopoverOutlineInput {
    double width { 0 };
    double height { 0 };
    // Where the arrow tip lies along the arrow's edge, in the popover's own coordinates.
    double arrowX { 0 };
    double arrowWidth { 16 };
    double arrowHeight { 10 };
    double cornerRadius { 6 };
    PopoverType side { PopoverType::down };
};

// The bubble of a popover: a rounded body of radius R and an arrow of base AW and depth AH on the side that
// faces the arrow point. The tip is kept within [R, W - R] along the edge and the arrow's base always lies
// on the straight part of the body's edge, so the body stays an exact rounded rectangle wherever the arrow
// point lies. Starts at the tip; the fill closes the path back to it.
std::vector<PopoverOutlineSegment> popoverOutline(const PopoverOutlineInput&);
gfx::Path pathFromOutline(const std::vector<PopoverOutlineSegment>&, double radius);

} // namespace controls
