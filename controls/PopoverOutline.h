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
    // The arrow point's x and the popover's left edge, in the container's coordinates. The top and bottom
    // arrows bend near the body's corners by comparing them, exactly, with the popover's edges.
    double pointX { 0 };
    double frameX { 0 };
    double arrowWidth { 16 };
    double arrowHeight { 10 };
    double cornerRadius { 6 };
    PopoverType side { PopoverType::down };
};

// The bubble of a popover: a rounded body of radius R and an arrow of base AW and depth AH on the side that
// faces the arrow point, its tip on the point. A top arrow near a corner leans away from the corner's arc; a
// point exactly on an edge, or past it, gives up that corner (the arrow runs along the edge and the view's
// bounds clip what lies outside). Starts at the tip; the fill closes the path back to it.
std::vector<PopoverOutlineSegment> popoverOutline(const PopoverOutlineInput&);
gfx::Path pathFromOutline(const std::vector<PopoverOutlineSegment>&, double radius);

} // namespace controls
