/*
 * Checks how a view's or layer's frame, bounds, anchor point and transform determine one another,
 * and how points and rectangles convert between coordinate systems. Each test builds a small tree,
 * applies geometry to it and compares the result with numbers worked out by hand. Tests that set
 * an anchor point do so before the centre or position, because the position says where the anchor
 * lies in the parent. Values that pass through a transform are compared with a tolerance, while
 * untouched ones such as bounds and stored transforms are compared exactly.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui {
namespace {

    using ui::testing::pointsNear;
    using ui::testing::rectsNear;

    constexpr double kPi = std::numbers::pi;

    TEST(ViewGeometryTest, FrameIsBoundingBoxOfTransformedBoundsAboutAnchor)
    {
        // Expected frames are bounding boxes. For the eighth turn, half the width and half the
        // height project to (50 + 20) / sqrt(2), about 49.5, so the frame starts near (150.5,
        // 50.5) and is about 99 on a side. For the quarter turn about the top left, (x, y) goes to
        // (-y, x), so the box spans -40 to 0 across and 0 to 100 down from (200, 100).
        struct Case {
            const char* name;
            gfx::AffineTransform transform;
            gfx::Point anchor;
            gfx::Rect expectedFrame;
        };
        // A 100x40 view centred on (200, 100).
        const Case cases[] = {
            { "identity", {}, { 0.5, 0.5 }, { 150, 80, 100, 40 } },
            { "scale 2 about centre", gfx::AffineTransform::makeScale(2, 2), { 0.5, 0.5 }, { 100, 60, 200, 80 } },
            { "quarter turn", gfx::AffineTransform::makeRotation(kPi / 2), { 0.5, 0.5 }, { 180, 50, 40, 100 } },
            { "eighth turn", gfx::AffineTransform::makeRotation(kPi / 4), { 0.5, 0.5 },
                { 200 - 70 / std::sqrt(2.0), 100 - 70 / std::sqrt(2.0), 140 / std::sqrt(2.0), 140 / std::sqrt(2.0) } },
            { "mirror", gfx::AffineTransform::makeScale(-1, 1), { 0.5, 0.5 }, { 150, 80, 100, 40 } },
            // About the top-left corner the view grows right and down from the position.
            { "scale 2 about top left", gfx::AffineTransform::makeScale(2, 2), { 0, 0 }, { 200, 100, 200, 80 } },
            { "quarter turn about top left", gfx::AffineTransform::makeRotation(kPi / 2), { 0, 0 },
                { 160, 100, 40, 100 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = View::create({ 150, 80, 100, 40 });
            // The anchor goes first, so that setCenter then pins the chosen anchor to (200, 100).
            // In the reverse order the corner cases would depend on how an anchor change treats a
            // position that is already set.
            view->layer().setAnchorPoint(c.anchor);
            view->setCenter({ 200, 100 });
            view->setTransform(c.transform);
            EXPECT_TRUE(rectsNear(view->frame(), c.expectedFrame));
            // Transforms never touch the bounds.
            EXPECT_EQ(view->bounds(), gfx::Rect(0, 0, 100, 40));
        }
    }

    TEST(ViewGeometryTest, RotationThenScaleComposeAsRowVectors)
    {
        // rotated() puts the turn before the scale: the 40x20 view turns to 20x40, then doubles in height.
        auto view = View::create({ 0, 0, 40, 20 });
        // The centre stays at (20, 10) and the result is 20x80, hence the origin (20 - 10, 10 -
        // 40). Scaling first would give a 40x40 square, which a quarter turn leaves as it is, so
        // this expectation tells the two orders apart.
        view->setTransform(gfx::AffineTransform::makeScale(1, 2).rotated(kPi / 2));
        EXPECT_TRUE(rectsNear(view->frame(), { 10, -30, 20, 80 }));
    }

    TEST(ViewGeometryTest, SettingFrameOfTransformedViewKeepsTheTransform)
    {
        struct Case {
            const char* name;
            gfx::AffineTransform transform;
            gfx::Rect newFrame;
            gfx::Size expectedBoundsSize;
        };
        // The bounds size is the new frame's size taken back through the transform: 100x60 under a
        // scale of 2 needs 50x30, and 30x80 under a quarter turn needs 80x30.
        const Case cases[] = {
            { "scaled", gfx::AffineTransform::makeScale(2, 2), { 10, 10, 100, 60 }, { 50, 30 } },
            { "quarter turn", gfx::AffineTransform::makeRotation(kPi / 2), { 10, 10, 30, 80 }, { 80, 30 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto view = View::create({ 0, 0, 40, 20 });
            view->setTransform(c.transform);
            view->setFrame(c.newFrame);
            EXPECT_TRUE(rectsNear(view->frame(), c.newFrame));
            EXPECT_TRUE(rectsNear(view->bounds(), { { 0, 0 }, c.expectedBoundsSize }));
            // Compared exactly, because setting the frame may change the size and the centre but
            // must leave the stored transform alone.
            EXPECT_EQ(view->transform(), c.transform);
        }
    }

    TEST(ViewGeometryTest, AnchorPointChangeKeepingPositionDoesNotMoveTheLayer)
    {
        auto root = Layer::create();
        auto layer = Layer::create();
        root->addSublayer(layer);
        layer->setBounds({ 0, 0, 200, 100 });
        layer->setPosition({ 300, 400 });
        layer->setAffineTransform(gfx::AffineTransform::makeScale(0.5, 0.5).rotated(0.3));
        gfx::Rect before = layer->frame();
        gfx::Point cornerBefore = layer->convertPointToLayer({ 0, 0 }, root.get());

        // The position has to move by the anchor's own shift, taken through the transform. From
        // the centre to the middle of the top edge is (0, -50) in bounds; turned by 0.3 and halved
        // that is about (7.4, -23.9), so the position goes from (300, 400) to about (307.4,
        // 376.1).
        layer->setAnchorPointKeepingPosition({ 0.5, 0 });

        EXPECT_EQ(layer->anchorPoint(), gfx::Point(0.5, 0));
        EXPECT_TRUE(rectsNear(layer->frame(), before));
        gfx::Point cornerAfter = layer->convertPointToLayer({ 0, 0 }, root.get());
        // The frame is just a bounding box, which a differently turned layer could share, so one
        // corner is followed through the conversion as well.
        EXPECT_TRUE(pointsNear(cornerAfter, cornerBefore));
        // A plain anchor change moves the layer instead.
        layer->setAnchorPoint({ 0, 0 });
        EXPECT_FALSE(rectsNear(layer->frame(), before));
    }

    TEST(ViewGeometryTest, BoundsOriginShiftsWhereSubviewsAppear)
    {
        auto window = View::create({ 0, 0, 300, 300 });
        auto scroller = View::create({ 0, 0, 100, 100 });
        auto content = View::create({ 0, 200, 50, 50 });
        window->addSubview(scroller);
        scroller->addSubview(content);
        // The size is unchanged, so the frame stays put and the origin alone scrolls. The
        // content's corner is still at (0, 200) in the scroller's own coordinates, but appears 150
        // higher in the window, at (0, 50).
        scroller->setBounds({ 0, 150, 100, 100 });
        EXPECT_EQ(scroller->frame(), gfx::Rect(0, 0, 100, 100));
        EXPECT_TRUE(pointsNear(content->convertPointToView({ 0, 0 }, scroller.get()), { 0, 200 }));
        EXPECT_TRUE(pointsNear(content->convertPointToView({ 0, 0 }, nullptr), { 0, 50 }));
    }

    TEST(ViewGeometryTest, ConvertBetweenViewsThroughTransformedAncestors)
    {
        // window
        //  └ canvas: at (50, 100), scaled 2x about its top-left corner
        //      ├ object: 40x40 centred at (100, 100), turned a quarter
        //      │   └ handle: 10x10 at the object's top-left corner
        //      └ other: at (0, 0), unscaled relative to canvas
        auto window = View::create({ 0, 0, 400, 800 });
        auto canvas = View::create({ 0, 0, 200, 200 });
        // With the anchor at the top left, the centre set next is where that corner lands, and the
        // scale grows the canvas right and down from it.
        canvas->layer().setAnchorPoint({ 0, 0 });
        canvas->setCenter({ 50, 100 });
        canvas->setTransform(gfx::AffineTransform::makeScale(2, 2));
        auto object = View::create({ 80, 80, 40, 40 });
        object->setTransform(gfx::AffineTransform::makeRotation(kPi / 2));
        auto handle = View::create({ 0, 0, 10, 10 });
        auto other = View::create({ 0, 0, 10, 10 });
        window->addSubview(canvas);
        canvas->addSubview(object);
        object->addSubview(handle);
        canvas->addSubview(other);

        // A null view stands for the window's coordinates. For the handle's centre, (5, 5) is
        // (-15, -15) from the object's centre, turns to (15, -15), lands at (115, 85) in the
        // canvas, and doubling plus the offset (50, 100) gives (280, 270).
        struct Case {
            const char* name;
            View* from;
            View* to;
            gfx::Point point;
            gfx::Point expected;
        };
        // The object's top-left corner turns to (120, 80) in the canvas, which is (290, 260) in the window.
        const Case cases[] = {
            { "object corner to canvas", object.get(), canvas.get(), { 0, 0 }, { 120, 80 } },
            { "object corner to window", object.get(), nullptr, { 0, 0 }, { 290, 260 } },
            { "handle centre to window", handle.get(), nullptr, { 5, 5 }, { 290 - 10, 260 + 10 } },
            { "window to object", nullptr, object.get(), { 290, 260 }, { 0, 0 } },
            { "handle to sibling branch", handle.get(), other.get(), { 0, 0 }, { 120, 80 } },
            { "sibling branch to handle", other.get(), handle.get(), { 120, 80 }, { 0, 0 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            // With no source view there is nothing to call the conversion on, so the destination
            // view pulls the point in instead.
            gfx::Point converted
                = c.from ? c.from->convertPointToView(c.point, c.to) : c.to->convertPointFromView(c.point, nullptr);
            EXPECT_TRUE(pointsNear(converted, c.expected));
        }

        // The object covers 80 to 120 on both axes of the canvas, which becomes 210 to 290 across
        // and 260 to 340 down. A quarter turn keeps edges parallel to the axes, so the way back
        // returns the exact bounds; at a slanted angle the bounding box would have grown.
        gfx::Rect objectInWindow = object->convertRectToView(object->bounds(), nullptr);
        EXPECT_TRUE(rectsNear(objectInWindow, { 210, 260, 80, 80 }));
        EXPECT_TRUE(rectsNear(window->convertRectToView(objectInWindow, object.get()), object->bounds()));
    }

    TEST(ViewGeometryTest, SublayerTransformAppliesToSublayersAboutTheAnchor)
    {
        auto parent = Layer::create();
        parent->setBounds({ 0, 0, 100, 100 });
        parent->setPosition({ 50, 50 });
        // The scale works about the parent's anchor, which is (50, 50) in its bounds. The child's
        // corner at (45, 45) is (-5, -5) from there and becomes (-10, -10), giving (40, 40);
        // converting back has to undo the same scale.
        parent->setSublayerTransform(gfx::Transform3D::makeScale(2, 2, 1));
        auto child = Layer::create();
        child->setBounds({ 0, 0, 10, 10 });
        child->setPosition({ 50, 50 });
        parent->addSublayer(child);
        // The child's corner sits 5 points up-left of the centre and is doubled away from it.
        EXPECT_TRUE(pointsNear(child->convertPointToLayer({ 0, 0 }, parent.get()), { 40, 40 }));
        EXPECT_TRUE(pointsNear(parent->convertPointToLayer({ 40, 40 }, child.get()), { 0, 0 }));
    }

} // namespace
} // namespace ui
