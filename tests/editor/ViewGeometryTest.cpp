/*
 * Checks the helpers that place handles around a view, move its anchor, draw it to an image and
 * sort image paths by prefix. The handle tests set a view in a 400 by 400 parent and compare
 * centres in the parent's coordinates with worked positions. The anchor test compares the view's
 * place before and after the call, the snapshot test reads single pixels, and the path test runs a
 * table of strings.
 */
#include <gtest/gtest.h>
#include <numbers>

#include "editor/ViewGeometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using ui::testing::pointsNear;

TEST(ViewGeometryTest, HandleCentresStayOnScreen)
{
    struct Case {
        const char* name;
        gfx::Rect frame;
        double rotationDegrees;
        bool hasDelete;
        bool inSuperview;
        // The first point is the delete handle's centre and the second the move handle's, as the
        // verticalHandleCenters check below reads them.
        gfx::Point first, second;
    };
    // Handles sit 20 beyond the view's edge. In the first case the view spans y 200 to 250 with
    // its centre at x 150, giving y 180 and 270. With its top at 30 the upper handle would be at y
    // 10, so both go below at 80 + 20 = 100, 20 to either side of the centre: x 130 and 170.
    // Without a delete handle the move handle takes the centre, x 150. A view too tall for either
    // side gets y 400 - 20 = 380.
    const Case cases[] = {
        { "away from the edges: above and below", { 100, 200, 100, 50 }, 0, true, true, { 150, 180 }, { 150, 270 } },
        { "near the top: both below, side by side", { 100, 30, 100, 50 }, 0, true, true, { 130, 100 }, { 170, 100 } },
        { "near the top without delete handle", { 100, 30, 100, 50 }, 0, false, true, { 130, 100 }, { 150, 100 } },
        { "near the bottom: both above", { 100, 330, 100, 50 }, 0, true, true, { 130, 310 }, { 170, 310 } },
        // Turned half way round, the both-below case maps through the turn and shows above the object.
        { "half turn", { 100, 100, 100, 50 }, 180, true, true, { 170, 80 }, { 130, 80 } },
        { "no superview: far limit is -50", { 100, 200, 100, 50 }, 0, true, false, { 130, 180 }, { 170, 180 } },
        // Neither edge in reach: side by side just inside the bottom, where a finger reaches them.
        { "as tall as the parent", { 100, 20, 100, 370 }, 0, true, true, { 130, 380 }, { 170, 380 } },
        { "taller than the parent", { 100, -50, 100, 600 }, 0, true, true, { 130, 380 }, { 170, 380 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = ui::View::create({ 0, 0, 400, 400 });
        auto view = ui::View::create(c.frame);
        if (c.inSuperview)
            parent->addSubview(view);
        view->setTransform(gfx::AffineTransform::makeRotation(c.rotationDegrees * std::numbers::pi / 180));
        auto [first, second] = handlePointsAboveBelow(*view, c.hasDelete);
        EXPECT_TRUE(pointsNear(first, c.first, 1e-9));
        EXPECT_TRUE(pointsNear(second, c.second, 1e-9));
        // Both functions must give the same pair for the same view.
        auto [deleteCentre, moveCentre] = verticalHandleCenters(*view, c.hasDelete);
        EXPECT_TRUE(pointsNear(deleteCentre, c.first, 1e-9) && pointsNear(moveCentre, c.second, 1e-9));
        EXPECT_EQ(view->transform(), gfx::AffineTransform::makeRotation(c.rotationDegrees * std::numbers::pi / 180))
            << "the transform is put back";
    }

    auto parent = ui::View::create({ 0, 0, 400, 400 });
    auto view = ui::View::create({ 100, 100, 100, 50 });
    parent->addSubview(view);
    // The view's right edge is at 200, so the handle is at 220, level with the middle at y 125.
    EXPECT_TRUE(pointsNear(handlePointsBeside(*view, false).second, { 220, 125 }));
    // The right edge is now 380 and the handle would land on the parent's edge at 400, so it
    // changes sides: 320 - 20 = 300.
    view->setFrame({ 320, 100, 60, 50 });
    EXPECT_TRUE(pointsNear(horizontalHandleCenters(*view, false).second, { 300, 125 })) << "near the right edge";
    // A curved text as wide as the parent, or wider: the rotate handle stays inside its right side.
    view->setFrame({ 20, 100, 350, 50 });
    EXPECT_TRUE(pointsNear(handlePointsBeside(*view, false).second, { 380, 125 })) << "as wide as the parent";
    view->setFrame({ -80, 100, 560, 50 });
    EXPECT_TRUE(pointsNear(handlePointsBeside(*view, false).second, { 380, 125 })) << "wider than the parent";
}

TEST(ViewGeometryTest, AnchorMovesWithoutMovingTheView)
{
    auto parent = ui::View::create({ 0, 0, 400, 400 });
    auto view = ui::View::create({ 100, 100, 120, 80 });
    parent->addSubview(view);
    // With a turn and a scale in place, the shift that makes up for the new anchor has to go
    // through the transform; an untransformed view would not test that.
    view->setTransform(gfx::AffineTransform::makeRotation(0.6).scaled(1.5, 1.5));
    auto before = view->frame();
    // The frame is only the box around the turned view, so one corner is followed as well.
    auto corner = view->convertPointToView({ 0, 0 }, parent.get());
    setAnchorPointKeepingPosition(*view, { 1, 1 });
    EXPECT_EQ(view->layer().anchorPoint(), gfx::Point(1, 1));
    EXPECT_TRUE(ui::testing::rectsNear(view->frame(), before, 1e-9));
    EXPECT_TRUE(pointsNear(view->convertPointToView({ 0, 0 }, parent.get()), corner, 1e-9));
}

TEST(ViewGeometryTest, SnapshotKeepsTransparency)
{
    ui::testing::ManualMainLoop loop;
    auto view = ui::View::create({ 0, 0, 20, 10 });
    auto half = ui::View::create({ 0, 0, 10, 10 });
    // Red covers x 0 to 10, and the right half of the parent stays bare.
    half->setBackgroundColor(gfx::Color(1, 0, 0));
    view->addSubview(half);
    auto image = snapshotImage(*view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), gfx::Size(20, 10));
    // The size is in points but pixelAt takes pixels. At scale 2, point (15, 5) in the bare half
    // is pixel (30, 10).
    double scale = image->scale();
    EXPECT_EQ(image->pixelAt(int(5 * scale), int(5 * scale)).r, 255);
    EXPECT_EQ(image->pixelAt(int(15 * scale), int(5 * scale)).a, 0);
}

TEST(ViewGeometryTest, PathKindsGoByCaseSensitivePrefix)
{
    struct Case {
        std::optional<std::string> path;
        LMImagePathKind kind;
    };
    // Two kinds begin with "data" and differ in what follows: a slash means a data file,
    // ":image/svg+xml" an inline SVG, whatever comes after it. A missing path and an empty one
    // both give none.
    const Case cases[] = {
        { std::nullopt, LMImagePathKind::none },
        { "https://a.example/x.png", LMImagePathKind::web },
        { "http://a.example/x.png", LMImagePathKind::web },
        { "HTTPS://a.example/x.png", LMImagePathKind::none },
        { "data/1700000000.png", LMImagePathKind::dataFile },
        { "data:image/svg+xml;utf8,<svg/>", LMImagePathKind::inlineSvg },
        { "data:image/svg+xmlanything", LMImagePathKind::inlineSvg },
        { "Data/x.png", LMImagePathKind::none },
        { "", LMImagePathKind::none },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path.value_or("(none)"));
        EXPECT_EQ(imagePathKind(c.path ? std::optional<std::string_view>(*c.path) : std::nullopt), c.kind);
    }
}

} // namespace
