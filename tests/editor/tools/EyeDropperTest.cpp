/*
 * Lays an eye dropper over a small view of known colours and checks which colour it reports for a
 * point, where its loupe sits and how the loupe is drawn. The scene supplies the views, a delegate
 * that records the reported colours, and a manual loop and touch driver. Tests either pick a point
 * directly or drag a finger, then compare the recorded colour with the loupe's centre. Points
 * given to pickColor are in the colour view's coordinates, whereas touches and the loupe's centre
 * are in the window's, offset by (100, 150). The pixel sampling and the loupe's geometry are also
 * tested without the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "controls/LMToolPanelHost.h"
#include "editor/LMColorMagnifier.h"
#include "editor/LMEyeDropperView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/platform/ui/TouchDriver.h"

namespace {

// Keeps the reported colours in order, so a test can check both the latest colour and how many
// reports were made.
class RecordingPicker : public controls::LMEyeDropperViewDelegate {
public:
    std::vector<gfx::Color> colors;
    void eyeDropperDidPickColor(gfx::Color color) override { colors.push_back(color); }
};

// A 200 x 100 colour view: red left half, blue right half, a green 10 x 10 square in the bottom-right corner
// and a half-transparent white 10 x 10 square and a clear one along the top edge.
struct EyeDropperScene {
    // The driver is built from the loop and the window, so both must be declared before it:
    // members are initialised in the order of declaration.
    ui::testing::ManualMainLoop loop;
    Ref<ui::View> window = ui::View::create({ 0, 0, 400, 400 });
    Ref<LMEyeDropperView> eyeDropper = LMEyeDropperView::create({ 0, 0, 400, 400 });
    Ref<ui::View> colorView = ui::View::create({ 100, 150, 200, 100 });
    Ref<RecordingPicker> picker = std::make_shared<RecordingPicker>();
    ui::testing::TouchDriver driver { loop, *window };

    EyeDropperScene()
    {
        // Later parts lie on top of earlier ones, so the two halves go in first and the small
        // squares after them; otherwise the halves would cover the squares.
        auto add = [&](gfx::Rect frame, gfx::Color color) {
            auto part = ui::View::create(frame);
            part->setBackgroundColor(color);
            colorView->addSubview(part);
        };
        add({ 0, 0, 100, 100 }, gfx::Color(1, 0, 0));
        add({ 100, 0, 100, 100 }, gfx::Color(0, 0, 1));
        add({ 190, 90, 10, 10 }, gfx::Color(0, 1, 0));
        add({ 40, 0, 10, 10 }, gfx::Color(1, 1, 1, 0.5));
        add({ 60, 0, 10, 10 }, gfx::Color::clear());
        window->addSubview(eyeDropper);
        eyeDropper->addSubview(colorView);
    }
};

// Allows one step of an 8-bit channel, 1/255, for the rounding between stored pixels and the exact
// fractions expected.
void expectColor(gfx::Color actual, gfx::Color expected, const std::string& label)
{
    SCOPED_TRACE(label);
    EXPECT_NEAR(actual.red, expected.red, 1.0 / 255);
    EXPECT_NEAR(actual.green, expected.green, 1.0 / 255);
    EXPECT_NEAR(actual.blue, expected.blue, 1.0 / 255);
    EXPECT_NEAR(actual.alpha, expected.alpha, 1.0 / 255);
}

} // namespace

TEST(EyeDropperTest, PicksTheColourUnderEachPointWithPremultipliedComponents)
{
    EyeDropperScene scene;
    scene.eyeDropper->start(scene.colorView, gfx::Color::white(), scene.picker);
    // The start reports the centre at once (the first blue column) with the loupe over it.
    ASSERT_EQ(scene.picker->colors.size(), 1u);
    expectColor(scene.picker->colors[0], gfx::Color(0, 0, 1), "start at the centre");
    // The colour view's centre (100, 50) plus its origin (100, 150) gives (200, 200).
    EXPECT_EQ(scene.eyeDropper->colorHandle()->center(), gfx::Point(200, 200));
    EXPECT_EQ(scene.eyeDropper->colorHandle()->originalColor(), gfx::Color::white());
    // While the dropper is on it, the colour view takes no touches of its own; stop() turns them
    // back on.
    EXPECT_FALSE(scene.colorView->isUserInteractionEnabled());

    struct Case {
        const char* label;
        // In the colour view's points, where the last column is 199 and the last row 99.
        gfx::Point point;
        gfx::Color expected;
    };
    const Case cases[] = {
        { "top-left corner", { 0, 0 }, gfx::Color(1, 0, 0) },
        { "bottom-left corner", { 0, 99 }, gfx::Color(1, 0, 0) },
        { "top-right corner", { 199, 0 }, gfx::Color(0, 0, 1) },
        { "bottom-right corner", { 199, 99 }, gfx::Color(0, 1, 0) },
        { "last red column", { 99, 50 }, gfx::Color(1, 0, 0) },
        { "first blue column", { 100, 50 }, gfx::Color(0, 0, 1) },
        { "left edge", { 0, 50 }, gfx::Color(1, 0, 0) },
        { "bottom edge", { 150, 99 }, gfx::Color(0, 0, 1) },
        // Half-transparent white over red: (1, 0.5, 0.5) opaque.
        { "half white over red", { 45, 5 }, gfx::Color(1, 0.5, 0.5) },
        { "clear square shows red", { 65, 5 }, gfx::Color(1, 0, 0) },
    };
    for (const auto& c : cases) {
        // Emptied before each pick, so a count of one shows that a single pick makes exactly one
        // report.
        scene.picker->colors.clear();
        scene.eyeDropper->pickColor(c.point);
        ASSERT_EQ(scene.picker->colors.size(), 1u) << c.label;
        expectColor(scene.picker->colors[0], c.expected, c.label);
        expectColor(scene.eyeDropper->colorHandle()->color(), c.expected, c.label);
        // The loupe follows the sample: the bottom-right corner (199, 99) puts it at (299, 249).
        EXPECT_EQ(scene.eyeDropper->colorHandle()->center(), gfx::Point(100 + c.point.x, 150 + c.point.y)) << c.label;
    }
}

TEST(EyeDropperTest, SamplesOnePixelPerPointWithPremultipliedValues)
{
    // A 4 x 2 point picture at twice the scale: left half half-transparent green, right half clear.
    auto bitmap = gfx::BitmapContext::create({ 4, 2 }, 2);
    ASSERT_TRUE(bitmap.hasValue());
    bitmap.value()->context().setFillColor(gfx::Color(0, 1, 0, 0.5));
    bitmap.value()->context().fillRect({ 0, 0, 2, 2 });
    auto picture = bitmap.value()->makeImage();
    struct Case {
        gfx::Point point;
        // Premultiplied: green 1 at alpha 0.5 is read as 0.5. The points (2, 0) and (3, 1) must be
        // clear; taken as pixel positions instead of points they would still fall in the green
        // half.
        gfx::Color expected;
    };
    const Case cases[] = {
        { { 0, 0 }, gfx::Color(0, 0.5, 0, 0.5) },
        { { 1, 1 }, gfx::Color(0, 0.5, 0, 0.5) },
        { { 2, 0 }, gfx::Color(0, 0, 0, 0) },
        { { 3, 1 }, gfx::Color(0, 0, 0, 0) },
    };
    for (const auto& c : cases) {
        auto color = LMEyeDropperView::colorAt(*picture, c.point);
        ASSERT_TRUE(color);
        expectColor(*color, c.expected, c.point.toString());
    }
}

TEST(EyeDropperTest, DraggingKeepsTheSampleInsideAndLiftsTheLoupe)
{
    EyeDropperScene scene;
    scene.eyeDropper->start(scene.colorView, gfx::Color::black(), scene.picker);
    // A second start with the same view keeps the loupe where it is.
    scene.eyeDropper->pickColor({ 10, 10 });
    // A restart that centred the loupe again would put it at (200, 200) instead of (110, 160).
    scene.eyeDropper->start(scene.colorView, gfx::Color::black(), scene.picker);
    EXPECT_EQ(scene.eyeDropper->colorHandle()->center(), gfx::Point(110, 160));

    // The finger goes down on the loupe's own centre, in window coordinates.
    scene.driver.down(1, { 110, 160 });
    scene.driver.move(1, { 130, 170 });
    // The lift is animated, so a little time has to pass; after 0.05 seconds the test asks only
    // for a scale above 1, not for the full 1.25.
    scene.loop.advance(0.05);
    EXPECT_GT(scene.eyeDropper->colorHandle()->transform().d, 1.0);
    // Far past the top-left corner: the sample stops at (0, 0).
    scene.driver.move(1, { -300, -300 });
    // The point (0, 0) of the colour view is the window's (100, 150), the loupe's centre at this
    // limit.
    EXPECT_EQ(scene.eyeDropper->colorHandle()->center(), gfx::Point(100, 150));
    expectColor(scene.picker->colors.back(), gfx::Color(1, 0, 0), "clamped to the top-left");
    // Far past the bottom-right corner: the sample stops at (width - 1, height - 1).
    scene.driver.move(1, { 900, 900 });
    // With a 200 by 100 view the limit is (199, 99), inside the green square, so the colour proves
    // the clamp as well as the position does.
    EXPECT_EQ(scene.eyeDropper->colorHandle()->center(), gfx::Point(299, 249));
    expectColor(scene.picker->colors.back(), gfx::Color(0, 1, 0), "clamped to the bottom-right");
    scene.driver.up(1, { 900, 900 });
    // Long enough for the loupe to come down again; its transform must return exactly to identity.
    scene.loop.advance(0.5);
    EXPECT_TRUE(scene.eyeDropper->colorHandle()->transform().isIdentity());

    scene.eyeDropper->stop();
    EXPECT_FALSE(scene.eyeDropper->colorHandle());
    EXPECT_TRUE(scene.colorView->isUserInteractionEnabled());
    // The colour view is the one subview left, so the loupe was taken out of the hierarchy and not
    // just released.
    EXPECT_TRUE(scene.eyeDropper->subviews().size() == 1);
}

TEST(EyeDropperTest, LoupeGeometry)
{
    auto loupe = LMColorMagnifier::create({ 0, 0, 130, 130 });
    loupe->layoutIfNeeded();
    // Both rings are stroked along the same circle, 14 and 12 points wide, so the background shows
    // as a one-point rim on either side of the colours.
    EXPECT_EQ(loupe->backgroundLayer()->lineWidth(), 14);
    EXPECT_EQ(loupe->currentColorLayer()->lineWidth(), 12);
    EXPECT_TRUE(ui::testing::rectsNear(loupe->outlineLayer()->path()->bounds(), gfx::Rect(0.5, 0.5, 129, 129)));
    // The ring's path is inset by 8 on every side: 130 - 2 x 8 = 114.
    EXPECT_TRUE(ui::testing::rectsNear(loupe->backgroundLayer()->path()->bounds(), gfx::Rect(8, 8, 114, 114)));
    // Upper half ring for the current colour, lower half for the starting one.
    auto upper = loupe->currentColorLayer()->path()->bounds();
    EXPECT_NEAR(upper.minY(), 8, 1e-6);
    // The two halves meet at 65, the middle of the 130-point loupe.
    EXPECT_NEAR(upper.maxY(), 65, 1e-6);
    auto lower = loupe->originalColorLayer()->path()->bounds();
    EXPECT_NEAR(lower.minY(), 65, 1e-6);
    EXPECT_NEAR(lower.maxY(), 122, 1e-6);
    // The 6-point square is centred on 65 (62 + 3), and its outline lies one point further out on
    // every side.
    EXPECT_TRUE(ui::testing::rectsNear(loupe->centerRectLayer()->path()->bounds(), gfx::Rect(62, 62, 6, 6)));
    EXPECT_TRUE(ui::testing::rectsNear(loupe->centerOutlineLayer()->path()->bounds(), gfx::Rect(61, 61, 8, 8)));
    // Lifted: 1.25 times larger and raised by 1.25 x H / 8 over the sampled point.
    auto lifted = LMColorMagnifier::liftedTransform(130);
    EXPECT_DOUBLE_EQ(lifted.d, 1.25);
    // For a height of 130 the rise is 1.25 x 130 / 8 = 20.3125 points, negative because y grows
    // downwards.
    EXPECT_NEAR(lifted.apply({ 0, 0 }).y, -1.25 * 130 / 8, 1e-9);
}
