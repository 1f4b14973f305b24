/*
 * Computes a popover's bubble and arrow as a list of moves, lines and arcs, then turns such a list
 * into a drawable path. popoverOutline starts at the arrow tip and walks around the body, with
 * each arc beginning where the line before it ends. No closing segment is added; a fill joins the
 * last point to the tip. Coordinates are local to the popover with y growing downwards, while
 * pointX and frameX share another space and serve for edge tests.
 */
#include "controls/PopoverOutline.h"

#include <numbers>

namespace controls {

namespace {

    constexpr double kPi = std::numbers::pi;

    struct Builder {
        std::vector<PopoverOutlineSegment> segments;
        void move(double x, double y)
        {
            segments.push_back({ PopoverOutlineSegment::Kind::Move, { x, y }, {}, 0, 0, true });
        }
        void line(double x, double y)
        {
            segments.push_back({ PopoverOutlineSegment::Kind::Line, { x, y }, {}, 0, 0, true });
        }
        // Takes degrees and stores radians; 0 points right and 90 points down.
        void arc(double cx, double cy, double startDegrees, double endDegrees, bool clockwise = true)
        {
            segments.push_back({ PopoverOutlineSegment::Kind::Arc, {}, { cx, cy }, startDegrees * kPi / 180,
                endDegrees * kPi / 180, clockwise });
        }
    };

} // namespace

std::string PopoverOutlineSegment::toString() const
{
    switch (kind) {
    case Kind::Move:
        return "move " + point.toString();
    case Kind::Line:
        return "line " + point.toString();
    case Kind::Arc:
        return "arc " + center.toString() + " " + std::to_string(startAngle) + ".." + std::to_string(endAngle)
            + (clockwise ? " cw" : " ccw");
    }
    return {};
}

std::vector<PopoverOutlineSegment> popoverOutline(const PopoverOutlineInput& in)
{
    double W = in.width;
    double H = in.height;
    double AW = in.arrowWidth;
    double AH = in.arrowHeight;
    double R = in.cornerRadius;
    // Compared exactly: only a point on the popover's very edge counts as on it.
    double P = in.pointX;
    double FX = in.frameX;
    double E = FX + W;
    Builder b;
    switch (in.side) {
    // The height includes the arrow, which hangs below the body: with height 110 and arrow height
    // 10, the body ends at 100 and the tip sits at 110.
    case PopoverType::up: {
        double qx = in.arrowX;
        double base = H - AH;
        b.move(qx, H);
        b.line(qx - AW / 2, P == FX ? AH : base);
        b.line(R, base);
        b.arc(R, base - R, 90, 180);
        b.line(0, R);
        b.arc(R, R, 180, 270);
        b.line(W - R, 0);
        b.arc(W - R, R, 270, 360);
        b.line(W, base - R);
        b.arc(W - R, base - R, 0, 90);
        b.line(qx + AW / 2, P == E ? AH : base);
        break;
    }
    case PopoverType::down:
    case PopoverType::automatic: {
        double qx = in.arrowX;
        // This close to the right edge, half the arrow's base no longer fits before the rounded
        // corner, so the tip connects straight to the corner. With right edge 200, arrow width 16
        // and radius 6, that begins past 186.
        bool nearRightCorner = P > E - AW / 2 - R && P != E;
        b.move(qx, 0);
        if (nearRightCorner && P <= E) {
            b.line(W - R, AH);
            b.arc(W - R, AH + R, 270, 360);
        } else if (nearRightCorner) {
            // The point lies past the right edge: that corner is given up.
            b.line(W, AH + R);
            b.line(W, AH);
        } else {
            // Past the left edge the base starts at the popover's inset from the container's edge.
            b.line(P >= FX ? qx + AW / 2 : FX - AW / 2, P == E ? AH + H : AH);
            b.line(W - R, AH);
            b.arc(W - R, AH + R, 270, 360);
        }
        b.line(W, H - R);
        b.arc(W - R, H - R, 0, 90);
        b.line(R, H);
        b.arc(R, H - R, 90, 180);
        b.line(0, AH + R);
        // A point left of the frame gives up the top left corner: the outline ends at (0, AH + R)
        // and the fill runs from there to the tip.
        if (P >= FX)
            b.arc(R, AH + R, 180, 270);
        double y = P == FX ? AH + H : AH;
        if (P > E)
            b.line(W - AW / 2, y);
        else if (P >= FX + AW / 2 + R || P == FX)
            b.line(qx - AW / 2, y);
        // Otherwise the point lies within the left corner: the fill closes straight back to the tip.
        break;
    }
    // The arrow takes its height out of the width here, and its tip sits at mid-height. At 110 by
    // 60 with a 16 by 10 arrow, the base runs from (100, 38) to (100, 22).
    case PopoverType::left:
        b.move(W, H / 2);
        b.line(W - AH, H / 2 + AW / 2);
        b.line(W - AH, H - R);
        b.arc(W - AH - R, H - R, 0, 90);
        b.line(R, H);
        b.arc(R, H - R, 90, 180);
        b.line(0, R);
        b.arc(R, R, 180, 270);
        b.line(W - AH - R, 0);
        b.arc(W - AH - R, R, 270, 360);
        b.line(W - AH, H / 2 - AW / 2);
        break;
    case PopoverType::right: {
        // The tip is on the left edge (0) once the frame is placed on the arrow point.
        double q = in.arrowX;
        b.move(q, H / 2);
        b.line(q + AH, H / 2 + AW / 2);
        b.line(q + AH, H - R);
        // From a tip on the left, going along the bottom first means travelling counterclockwise,
        // so the angles fall through 0 to -180 and each corner still sweeps 90 degrees.
        b.arc(q + AH + R, H - R, 180, 90, false);
        b.line(q + W - R, H);
        b.arc(q + W - R, H - R, 90, 0, false);
        b.line(q + W, R);
        b.arc(q + W - R, R, 0, -90, false);
        b.line(q + AH + R, 0);
        b.arc(q + AH + R, R, -90, -180, false);
        b.line(q + AH, H / 2 - AW / 2);
        break;
    }
    }
    return b.segments;
}

// Arc segments carry no radius, so the caller must pass the corner radius the outline was computed
// with, or lines and arcs will not meet.
gfx::Path pathFromOutline(const std::vector<PopoverOutlineSegment>& segments, double radius)
{
    gfx::Path path;
    for (auto& segment : segments) {
        switch (segment.kind) {
        case PopoverOutlineSegment::Kind::Move:
            path.moveTo(segment.point);
            break;
        case PopoverOutlineSegment::Kind::Line:
            path.lineTo(segment.point);
            break;
        case PopoverOutlineSegment::Kind::Arc:
            path.addArc(segment.center, radius, segment.startAngle, segment.endAngle,
                segment.clockwise ? gfx::ArcDirection::Clockwise : gfx::ArcDirection::CounterClockwise);
            break;
        }
    }
    return path;
}

} // namespace controls
