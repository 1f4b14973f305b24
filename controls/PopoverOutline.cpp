#include "controls/PopoverOutline.h"

#include <algorithm>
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
        void arc(double cx, double cy, double startDegrees, double endDegrees, bool clockwise = true)
        {
            segments.push_back({ PopoverOutlineSegment::Kind::Arc, {}, { cx, cy }, startDegrees * kPi / 180,
                endDegrees * kPi / 180, clockwise });
        }
    };

    double clampTo(double value, double low, double high)
    {
        if (high < low)
            return (low + high) / 2;
        return std::clamp(value, low, high);
    }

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
    Builder b;
    switch (in.side) {
    case PopoverType::up: {
        double qx = clampTo(in.arrowX, R, W - R);
        double base = H - AH;
        b.move(qx, H);
        b.line(clampTo(qx - AW / 2, R, W - R), base);
        b.line(R, base);
        b.arc(R, base - R, 90, 180);
        b.line(0, R);
        b.arc(R, R, 180, 270);
        b.line(W - R, 0);
        b.arc(W - R, R, 270, 360);
        b.line(W, base - R);
        b.arc(W - R, base - R, 0, 90);
        b.line(clampTo(qx + AW / 2, R, W - R), base);
        break;
    }
    case PopoverType::down:
    case PopoverType::automatic: {
        double qx = clampTo(in.arrowX, R, W - R);
        b.move(qx, 0);
        b.line(clampTo(qx + AW / 2, R, W - R), AH);
        b.line(W - R, AH);
        b.arc(W - R, AH + R, 270, 360);
        b.line(W, H - R);
        b.arc(W - R, H - R, 0, 90);
        b.line(R, H);
        b.arc(R, H - R, 90, 180);
        b.line(0, AH + R);
        b.arc(R, AH + R, 180, 270);
        b.line(clampTo(qx - AW / 2, R, W - R), AH);
        break;
    }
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
        // The tip sits on the left edge once the frame is placed on the arrow point.
        double q = 0;
        b.move(q, H / 2);
        b.line(q + AH, H / 2 + AW / 2);
        b.line(q + AH, H - R);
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
