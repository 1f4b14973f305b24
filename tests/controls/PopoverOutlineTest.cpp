#include "controls/PopoverOutline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace controls {
namespace {

    using Kind = PopoverOutlineSegment::Kind;
    constexpr double kPi = std::numbers::pi;

    std::vector<gfx::Point> lineEnds(const std::vector<PopoverOutlineSegment>& segments)
    {
        std::vector<gfx::Point> points;
        for (auto& segment : segments) {
            if (segment.kind != Kind::Arc)
                points.push_back(segment.point);
        }
        return points;
    }

    std::vector<gfx::Point> arcCentres(const std::vector<PopoverOutlineSegment>& segments)
    {
        std::vector<gfx::Point> centres;
        for (auto& segment : segments) {
            if (segment.kind == Kind::Arc)
                centres.push_back(segment.center);
        }
        return centres;
    }

    // A popover whose left edge lies 20 points into its container (as one held off the container's edge is),
    // with the arrow point `arrowX` points along its own edge.
    PopoverOutlineInput input(PopoverType side, double arrowX, double width = 200, double height = 110)
    {
        PopoverOutlineInput in;
        in.width = width;
        in.height = height;
        in.arrowX = arrowX;
        in.frameX = 20;
        in.pointX = 20 + arrowX;
        in.side = side;
        return in;
    }

    TEST(PopoverOutlineTest, ArrowAndBodyPerSide)
    {
        const std::vector<gfx::Point> downCorners { { 194, 16 }, { 194, 104 }, { 6, 104 }, { 6, 16 } };
        const std::vector<gfx::Point> upCorners { { 6, 94 }, { 6, 6 }, { 194, 6 }, { 194, 94 } };
        struct Case {
            const char* name;
            PopoverOutlineInput in;
            std::vector<gfx::Point> points;
            std::vector<gfx::Point> corners;
        } cases[] = {
            { "down, arrow mid-edge", input(PopoverType::down, 100),
                { { 100, 0 }, { 108, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 92, 10 } },
                downCorners },
            { "up, arrow mid-edge", input(PopoverType::up, 100),
                { { 100, 110 }, { 92, 100 }, { 6, 100 }, { 0, 6 }, { 194, 0 }, { 200, 94 }, { 108, 100 } }, upCorners },
            { "left: tip on the right edge", input(PopoverType::left, 0, 110, 100),
                { { 110, 50 }, { 100, 58 }, { 100, 94 }, { 6, 100 }, { 0, 6 }, { 94, 0 }, { 100, 42 } },
                { { 94, 94 }, { 6, 94 }, { 6, 6 }, { 94, 6 } } },
            { "right: tip on the left edge", input(PopoverType::right, 0, 110, 100),
                { { 0, 50 }, { 10, 58 }, { 10, 94 }, { 104, 100 }, { 110, 6 }, { 16, 0 }, { 10, 42 } },
                { { 16, 94 }, { 104, 94 }, { 104, 6 }, { 16, 6 } } },
            // Within half the arrow and a radius of the right corner, the arrow's right side ends where the
            // corner arc begins.
            { "down, 10 points left of the right edge", input(PopoverType::down, 190),
                { { 190, 0 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 182, 10 } }, downCorners },
            // Past the right edge the top-right corner is given up: the tip stays on the point.
            { "down, 60 points beyond the right edge", input(PopoverType::down, 260),
                { { 260, 0 }, { 200, 16 }, { 200, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 192, 10 } },
                { { 194, 104 }, { 6, 104 }, { 6, 16 } } },
            // Within the left corner the top-left arc is drawn and the fill closes from its end to the tip.
            { "down, 5 points right of the left edge", input(PopoverType::down, 5),
                { { 5, 0 }, { 13, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 } }, downCorners },
            // Past the left edge that corner is given up and the base starts at the popover's inset less half
            // the arrow.
            { "down, point beyond the left edge", input(PopoverType::down, -15),
                { { -15, 0 }, { 12, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 } },
                { { 194, 16 }, { 194, 104 }, { 6, 104 } } },
            // A point exactly on an edge: the arrow's outer side runs down along that edge, which squares the
            // corner.
            { "down, point on the right edge", input(PopoverType::down, 200),
                { { 200, 0 }, { 208, 120 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 192, 10 } },
                downCorners },
            { "down, point on the left edge", input(PopoverType::down, 0),
                { { 0, 0 }, { 8, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { -8, 120 } }, downCorners },
            { "up, point on the left edge", input(PopoverType::up, 0),
                { { 0, 110 }, { -8, 10 }, { 6, 100 }, { 0, 6 }, { 194, 0 }, { 200, 94 }, { 8, 100 } }, upCorners },
            { "up, 5 points right of the left edge", input(PopoverType::up, 5),
                { { 5, 110 }, { -3, 100 }, { 6, 100 }, { 0, 6 }, { 194, 0 }, { 200, 94 }, { 13, 100 } }, upCorners },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto segments = popoverOutline(c.in);
            ASSERT_FALSE(segments.empty());
            EXPECT_EQ(segments.front().kind, Kind::Move);
            auto points = lineEnds(segments);
            ASSERT_EQ(points.size(), c.points.size());
            for (size_t i = 0; i < points.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9);
                EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9);
            }
            EXPECT_EQ(arcCentres(segments), c.corners);
        }
    }

    TEST(PopoverOutlineTest, BodyCornersAreQuarterArcs)
    {
        auto segments = popoverOutline(input(PopoverType::down, 100));
        std::vector<PopoverOutlineSegment> arcs;
        for (auto& s : segments) {
            if (s.kind == Kind::Arc)
                arcs.push_back(s);
        }
        ASSERT_EQ(arcs.size(), 4u);
        EXPECT_EQ(arcs[0].center, (gfx::Point { 194, 16 }));
        EXPECT_NEAR(arcs[0].startAngle, 1.5 * kPi, 1e-12);
        EXPECT_NEAR(arcs[0].endAngle, 2 * kPi, 1e-12);
        EXPECT_EQ(arcs[3].center, (gfx::Point { 6, 16 }));
        for (auto& arc : arcs)
            EXPECT_TRUE(arc.clockwise);
        for (auto& arc : popoverOutline(input(PopoverType::right, 0, 110, 100))) {
            if (arc.kind == Kind::Arc) {
                EXPECT_FALSE(arc.clockwise);
            }
        }
    }

    TEST(PopoverOutlineTest, DialogWithoutArrowIsARoundedRectangle)
    {
        auto in = input(PopoverType::down, 100, 200, 100);
        in.arrowWidth = 0;
        in.arrowHeight = 0;
        auto path = pathFromOutline(popoverOutline(in), in.cornerRadius);
        auto bounds = path.bounds();
        EXPECT_NEAR(bounds.size.width, 200, 1e-6);
        EXPECT_NEAR(bounds.size.height, 100, 1e-6);
        EXPECT_TRUE(path.contains({ 100, 50 }));
        EXPECT_FALSE(path.contains({ 0.5, 0.5 }));
    }

    TEST(PopoverOutlineTest, DegenerateSizesGiveFinitePoints)
    {
        // Narrower than its two corners: the tip still lies on the point.
        auto points = lineEnds(popoverOutline(input(PopoverType::down, 3, 8, 20)));
        EXPECT_NEAR(points.front().x, 3, 1e-9);
        auto zero = popoverOutline(input(PopoverType::up, 0, 0, 0));
        for (auto& p : lineEnds(zero)) {
            EXPECT_TRUE(std::isfinite(p.x));
            EXPECT_TRUE(std::isfinite(p.y));
        }
    }

} // namespace
} // namespace controls
