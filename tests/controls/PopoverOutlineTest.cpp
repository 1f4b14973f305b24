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

    PopoverOutlineInput input(PopoverType side, double arrowX, double width = 200, double height = 110)
    {
        PopoverOutlineInput in;
        in.width = width;
        in.height = height;
        in.arrowX = arrowX;
        in.side = side;
        return in;
    }

    TEST(PopoverOutlineTest, ArrowAndBodyPerSide)
    {
        struct Case {
            const char* name;
            PopoverOutlineInput in;
            std::vector<gfx::Point> points;
        } cases[] = {
            { "down, arrow mid-edge", input(PopoverType::down, 100),
                { { 100, 0 }, { 108, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 92, 10 } } },
            { "up, arrow mid-edge", input(PopoverType::up, 100),
                { { 100, 110 }, { 92, 100 }, { 6, 100 }, { 0, 6 }, { 194, 0 }, { 200, 94 }, { 108, 100 } } },
            { "left: tip on the right edge", input(PopoverType::left, 0, 110, 100),
                { { 110, 50 }, { 100, 58 }, { 100, 94 }, { 6, 100 }, { 0, 6 }, { 94, 0 }, { 100, 42 } } },
            { "right: tip on the left edge", input(PopoverType::right, 0, 110, 100),
                { { 0, 50 }, { 10, 58 }, { 10, 94 }, { 104, 100 }, { 110, 6 }, { 16, 0 }, { 10, 42 } } },
            // The arrow near the right corner: its base ends where the corner arc begins.
            { "down, 10 points from the right edge", input(PopoverType::down, 190),
                { { 190, 0 }, { 194, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 182, 10 } } },
            // A point beyond either edge: the tip is held R inside the edge and the base stays on the body.
            { "down, point beyond the right edge", input(PopoverType::down, 260),
                { { 194, 0 }, { 194, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 186, 10 } } },
            { "down, point beyond the left edge", input(PopoverType::down, -40),
                { { 6, 0 }, { 14, 10 }, { 194, 10 }, { 200, 104 }, { 6, 110 }, { 0, 16 }, { 6, 10 } } },
            { "up, 5 points from the left edge", input(PopoverType::up, 5),
                { { 6, 110 }, { 6, 100 }, { 6, 100 }, { 0, 6 }, { 194, 0 }, { 200, 94 }, { 14, 100 } } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto points = lineEnds(popoverOutline(c.in));
            ASSERT_EQ(points.size(), c.points.size());
            for (size_t i = 0; i < points.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9);
                EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9);
            }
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

    TEST(PopoverOutlineTest, DegenerateSizesStayInsideTheBody)
    {
        // Narrower than two corner radii: the tip sits in the middle.
        auto points = lineEnds(popoverOutline(input(PopoverType::down, 3, 8, 20)));
        EXPECT_NEAR(points.front().x, 4, 1e-9);
        auto zero = popoverOutline(input(PopoverType::up, 0, 0, 0));
        for (auto& p : lineEnds(zero)) {
            EXPECT_TRUE(std::isfinite(p.x));
            EXPECT_TRUE(std::isfinite(p.y));
        }
    }

} // namespace
} // namespace controls
