/*
 * Exercises the snapping of a dragged object and the guide lines drawn for it, using plain views
 * in place of canvas objects. step() makes the views and calls showIndicators(), which moves the
 * dragged view in place and puts line layers on the holding view. guides() then reads those layers
 * back as end points. The manager is one shared instance, so its guides are hidden before and
 * after each test.
 */
#include <gtest/gtest.h>

#include "editor/AlignmentIndicatorManager.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using ui::testing::pointsNear;
using ui::testing::rectsNear;

// One drawn line as read back from its layer. Lines of the holding view are solid, and those
// shared with another object are dashed.
struct Guide {
    gfx::Point from, to;
    bool dashed;
};

// A fresh manager state, a 400 x 400 holding view and the vibrations counted.
class GuidesTest : public ::testing::Test {
protected:
    // Hiding also sets back the number of guides that the next step is compared with, so each test
    // starts from zero for vibrations.
    void SetUp() override { manager().hideIndicators(); }
    void TearDown() override { manager().hideIndicators(); }

    static AlignmentIndicatorManager& manager() { return AlignmentIndicatorManager::shared(); }

    Ref<ui::View> proxy(gfx::Rect frame) { return ui::View::create(frame); }

    // Runs one step with the moving proxy first in the list, as the canvas builds it.
    Ref<ui::View> step(gfx::Rect moving, std::vector<gfx::Rect> others)
    {
        auto current = proxy(moving);
        std::vector<Ref<ui::View>> views { current };
        for (auto& frame : others)
            views.push_back(proxy(frame));
        // Snapping changes the frame of current itself, so the returned view shows where the
        // object ended up.
        manager().showIndicators(current, parent, views);
        return current;
    }

    std::vector<Guide> guides() const
    {
        std::vector<Guide> result;
        for (auto& layer : *manager().layersLines) {
            // Each path must hold a move followed by a line, whose first points are the two ends.
            // With fewer elements at() throws.
            auto& elements = layer->path()->elements();
            result.push_back({ elements.at(0).points[0], elements.at(1).points[0], !layer->lineDashPattern().empty() });
        }
        return result;
    }

    Ref<ui::View> parent = ui::View::create({ 0, 0, 400, 400 });
    editor_testing::VibrationCounter vibrations;
};

TEST_F(GuidesTest, CentreLinesOfTheHoldingViewSnapWithinThreePoints)
{
    struct Case {
        const char* name;
        double centreX;
        double expectedX;
        size_t guides;
    };
    // The limit of 3 points is inclusive: a centre at 197 moves to 200, while one at 203.5 stays.
    const Case cases[] = {
        { "2.5 points off snaps", 202.5, 200, 1 },
        { "exactly 3 points off snaps", 197, 200, 1 },
        { "3.5 points off stays", 203.5, 203.5, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With y 70 and height 60 the vertical centre is 100, and the top and bottom are far from
        // every line of the holding view, so only x can snap.
        auto current = step({ c.centreX - 50, 70, 100, 60 }, {});
        EXPECT_DOUBLE_EQ(current->center().x, c.expectedX);
        EXPECT_DOUBLE_EQ(current->center().y, 100);
        ASSERT_EQ(guides().size(), c.guides);
        if (c.guides) {
            EXPECT_TRUE(pointsNear(guides()[0].from, { 200, 0 }));
            EXPECT_TRUE(pointsNear(guides()[0].to, { 200, 400 }));
            EXPECT_FALSE(guides()[0].dashed);
        }
    }
}

TEST_F(GuidesTest, EdgesOfTheHoldingViewSnapInsideAndOutside)
{
    struct Case {
        const char* name;
        gfx::Rect moving;
        gfx::Point expectedOrigin;
        gfx::Point guideFrom, guideTo;
    };
    // Either edge of the object can meet either side of the view. A right edge at -52 + 50 = -2
    // goes to 0, giving x = -50, and a bottom edge at 351 + 50 = 401 goes to 400, giving y = 350.
    const Case cases[] = {
        { "left edge inside", { 2, 100, 50, 50 }, { 0, 100 }, { 0, 0 }, { 0, 400 } },
        { "right edge just outside the left", { -52, 100, 50, 50 }, { -50, 100 }, { 0, 0 }, { 0, 400 } },
        { "right edge inside", { 347.5, 100, 50, 50 }, { 350, 100 }, { 400, 0 }, { 400, 400 } },
        { "bottom edge inside", { 100, 351, 50, 50 }, { 100, 350 }, { 0, 400 }, { 400, 400 } },
        { "top edge just below the bottom", { 100, 401, 50, 50 }, { 100, 400 }, { 0, 400 }, { 400, 400 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto current = step(c.moving, {});
        EXPECT_TRUE(pointsNear(current->frame().origin, c.expectedOrigin));
        ASSERT_EQ(guides().size(), 1u);
        EXPECT_TRUE(pointsNear(guides()[0].from, c.guideFrom));
        EXPECT_TRUE(pointsNear(guides()[0].to, c.guideTo));
    }
}

TEST_F(GuidesTest, AnotherObjectsEdgeSnapsWithOneDashedGuideSpanningBoth)
{
    struct Case {
        const char* name;
        gfx::Rect moving;
        std::vector<gfx::Rect> others;
        gfx::Point expectedOrigin;
        gfx::Point guideFrom, guideTo;
    };
    // The nearer object is listed second, so taking the first match would give 102 instead of 101.
    // The guide runs from the upper object's top, 100, to the lower one's bottom, 200 + 30 = 230.
    // In the second case the top moves from 152 to 100 + 50 = 150, and the guide ends at the
    // other's right edge, 300 + 60 = 360.
    const Case cases[] = {
        { "the nearest other object wins", { 100, 100, 50, 50 }, { { 102, 300, 80, 30 }, { 101, 200, 90, 30 } },
            { 101, 100 }, { 101, 100 }, { 101, 230 } },
        { "top touches another object's bottom", { 100, 152, 50, 50 }, { { 300, 100, 60, 50 } }, { 100, 150 },
            { 100, 150 }, { 360, 150 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto current = step(c.moving, c.others);
        EXPECT_TRUE(pointsNear(current->frame().origin, c.expectedOrigin));
        auto drawn = guides();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(drawn[0].dashed);
        EXPECT_TRUE(pointsNear(drawn[0].from, c.guideFrom));
        EXPECT_TRUE(pointsNear(drawn[0].to, c.guideTo));
    }
}

TEST_F(GuidesTest, ObjectExactlyOverAnotherDrawsOnlyTheCentreGuides)
{
    // All edges coincide as well, but only the centre lines are drawn, at 100 + 40 = 140 and
    // across the object from 100 to 180.
    step({ 100, 100, 80, 80 }, { { 100, 100, 80, 80 } });
    auto drawn = guides();
    ASSERT_EQ(drawn.size(), 2u);
    // Check 9 (centre y), then check 12 (centre x).
    EXPECT_TRUE(pointsNear(drawn[0].from, { 100, 140 }));
    EXPECT_TRUE(pointsNear(drawn[0].to, { 180, 140 }));
    EXPECT_TRUE(pointsNear(drawn[1].from, { 140, 100 }));
    EXPECT_TRUE(pointsNear(drawn[1].to, { 140, 180 }));
}

TEST_F(GuidesTest, ObjectChecksNeedAnotherObjectInTheList)
{
    auto current = proxy({ 100, 100, 50, 50 });
    auto aligned = proxy({ 101, 300, 50, 50 });
    // The list holds a single view, where step() would pass the moving one too. Its left edge is
    // just 1 point away, yet nothing snaps.
    manager().showIndicators(current, parent, { aligned });
    EXPECT_TRUE(guides().empty());
    EXPECT_TRUE(pointsNear(current->frame().origin, { 100, 100 }));
}

TEST_F(GuidesTest, VibratesWhenMoreGuidesShowThanBefore)
{
    step({ 2, 100, 50, 50 }, {});
    EXPECT_EQ(vibrations.count, 1);
    step({ 1, 100, 50, 50 }, {});
    EXPECT_EQ(vibrations.count, 1) << "same number of guides";
    // Left and top are both 1 point from the view's edges, so the guides go from one to two.
    step({ 1, 1, 50, 50 }, {});
    EXPECT_EQ(vibrations.count, 2) << "one guide more";
    EXPECT_EQ(parent->layer().sublayers().size(), 2u) << "each step replaces the guides";

    manager().hideIndicators();
    EXPECT_TRUE(parent->layer().sublayers().empty());
    step({ 2, 100, 50, 50 }, {});
    EXPECT_EQ(vibrations.count, 3) << "the first guide after hiding ticks again";
}

TEST_F(GuidesTest, GuidesUseTheConfiguredColoursAndWidths)
{
    manager().lineColor = gfx::Color(0, 0.478, 1);
    manager().lineWidth = 2;
    manager().dotLineWidth = 3;
    // The left edge at 2 snaps to the view's side with a solid line, and the top at 100 snaps to
    // the other object's 101 with a dashed one. The solid line comes first in the list.
    step({ 2, 100, 50, 50 }, { { 200, 101, 60, 60 } });
    ASSERT_EQ(manager().layersLines->size(), 2u);
    auto& solid = *manager().layersLines->at(0);
    auto& dashed = *manager().layersLines->at(1);
    EXPECT_EQ(solid.strokeColor(), gfx::Color(0, 0.478, 1));
    EXPECT_EQ(solid.lineWidth(), 2);
    EXPECT_EQ(dashed.lineWidth(), 3);
    EXPECT_EQ(dashed.lineDashPattern(), std::vector<double>({ 5, 5 }));
    // These settings live on the shared manager and outlast the test, so they are set again for
    // the tests that follow.
    manager().lineColor = gfx::Color(1, 0, 0);
    manager().lineWidth = 1;
    manager().dotLineWidth = 1;
}

} // namespace
