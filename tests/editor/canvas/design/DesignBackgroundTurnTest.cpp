// Quarter turns of a design's background picture: a design opened on its photo turns with it, so the saved
// picture shows the whole turned photo; a design of its own size keeps its size and the picture turns on it.
#include <cmath>
#include <numbers>

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/Idle.h"

namespace {

using namespace editor_canvas_test;

// Builds design canvases over a photo and takes value snapshots of their geometry, so a test can
// compare the state before a turn, after it, and after undo and redo. The snapshot reads the first
// entry of the object list, so it needs a canvas made with the object.
class DesignBackgroundTurnTest : public CanvasTest {
protected:
    // A design of that size over a picture of that size, as the editor opens a photo (its design item carries
    // the size), with one image object right of the centre when asked.
    Ref<LMEditorView> design(gfx::Size size, gfx::Size photo, bool withObject = true)
    {
        auto canvas = makeCanvas({ 300, 300 });
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = size;
        // The item repeats canvasSize, because the size is kept in both places and a turn has to
        // change both together.
        inputs.designItem = base::Json { { "key", "Custom" },
            { "item", { { "Name", "Custom" }, { "Width", size.width }, { "Height", size.height } } } };
        inputs.image = makeImage(int(photo.width), int(photo.height));
        canvas->setInputs(inputs);
        canvas->setupEditor();
        if (!withObject)
            return canvas;
        auto object = LMImageObjectView::create({ 0, 0, 40, 40 });
        auto middle = canvas->imgView()->bounds().center();
        // The offsets differ so that a mix-up of axes shows: an object kept upright stays at (30,
        // 10) from the centre, while one carried round with the photo would end at (-10, 30).
        object->setCenter({ middle.x + 30, middle.y + 10 });
        canvas->imgView()->addSubview(object);
        // Being a subview is not enough: the snapshot finds the object through this list.
        canvas->objects().addToArrayObjects(object);
        return canvas;
    }
    // Angle of the view's x axis, in which a uniform scale cancels out. A view mirrored in x but
    // not turned reads as 180, not 0.
    static double degrees(const ui::View& view)
    {
        auto t = view.transform();
        return std::atan2(t.b, t.a) * 180 / std::numbers::pi;
    }
    struct State {
        gfx::Size canvasSize;
        double width, height; // of the design item
        gfx::Rect shown;
        gfx::AffineTransform turn;
        gfx::Rect background;
        // Measured from the middle because the canvas bounds change shape in a turn, which moves
        // the object's plain coordinates even when it keeps its place.
        gfx::Point objectFromCentre;
    };
    static State stateOf(LMEditorView& canvas)
    {
        auto& item = (*canvas.inputs().designItem)["item"];
        auto shown = canvas.imgView()->bounds();
        auto& background = *canvas.designBackground().designImgView();
        auto object = canvas.objects().arrayObjects().front()->center();
        return { canvas.inputs().canvasSize, item["Width"].get<double>(), item["Height"].get<double>(), shown,
            background.transform(), background.frame(), { object.x - shown.center().x, object.y - shown.center().y } };
    }
    static void expectSame(const State& a, const State& b)
    {
        // The stored sizes are whole numbers that are swapped or kept, so they must match exactly;
        // the geometry below goes through floating-point arithmetic and gets a tolerance.
        EXPECT_EQ(a.canvasSize, b.canvasSize);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_NEAR(a.shown.width(), b.shown.width(), 1e-6);
        EXPECT_NEAR(a.shown.height(), b.shown.height(), 1e-6);
        for (auto [x, y] : { std::pair { a.turn.a, b.turn.a }, { a.turn.b, b.turn.b }, { a.turn.c, b.turn.c },
                 { a.turn.d, b.turn.d } })
            EXPECT_NEAR(x, y, 1e-9);
        EXPECT_NEAR(a.background.minX(), b.background.minX(), 1e-6);
        EXPECT_NEAR(a.background.minY(), b.background.minY(), 1e-6);
        EXPECT_NEAR(a.background.width(), b.background.width(), 1e-6);
        EXPECT_NEAR(a.background.height(), b.background.height(), 1e-6);
        EXPECT_NEAR(a.objectFromCentre.x, b.objectFromCentre.x, 1e-6);
        EXPECT_NEAR(a.objectFromCentre.y, b.objectFromCentre.y, 1e-6);
    }
};

TEST_F(DesignBackgroundTurnTest, ADesignOfItsPhotoTurnsWithItAndOthersKeepTheirSize)
{
    // What is done to the picture before the turn. Mirroring leaves a centred photo covering the
    // same area, so the canvas still turns with it; a pinch by 1.2 makes it larger than the
    // canvas, which then keeps its 160 x 100.
    enum class Before { nothing, mirrored, pinched };
    struct Case {
        const char* name;
        gfx::Size canvas;
        gfx::Size photo;
        Before before;
        bool left;
        gfx::Size expected;
    };
    const Case cases[] = {
        { "wide photo turned right", { 160, 100 }, { 160, 100 }, Before::nothing, false, { 100, 160 } },
        { "wide photo turned left", { 160, 100 }, { 160, 100 }, Before::nothing, true, { 100, 160 } },
        { "tall photo, mirrored first", { 90, 120 }, { 90, 120 }, Before::mirrored, false, { 120, 90 } },
        { "pinched first: it turns on its canvas", { 160, 100 }, { 160, 100 }, Before::pinched, false, { 160, 100 } },
        { "square design of its own", { 300, 300 }, { 160, 100 }, Before::nothing, false, { 300, 300 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = design(c.canvas, c.photo);
        auto& background = canvas->designBackground();
        auto& view = *background.designImgView();
        if (c.before == Before::mirrored)
            view.setTransform(view.transform().scaled(-1, 1));
        if (c.before == Before::pinched)
            view.setTransform(view.transform().scaled(1.2, 1.2));
        auto& manager = *background.designBackupManager();
        // Only growth is checked, so records made while the canvas was set up would not matter.
        size_t records = manager.pathArray.size();
        auto before = stateOf(*canvas);
        double angle = degrees(view);

        background.turnBackground(c.left, true);
        ASSERT_EQ(manager.pathArray.size(), records + 1) << "one undo record";
        auto turned = stateOf(*canvas);
        EXPECT_EQ(turned.canvasSize, c.expected);
        EXPECT_EQ(turned.width, c.expected.width);
        EXPECT_EQ(turned.height, c.expected.height);
        EXPECT_NEAR(turned.shown.width() / turned.shown.height(), c.expected.width / c.expected.height, 0.01);
        // Mirroring reverses the sense of the angle: the view starts at 180, and a right turn is
        // expected to take it to 90, a change of -90 instead of 90.
        double change = c.before == Before::mirrored ? (c.left ? 90 : -90) : (c.left ? -90 : 90);
        // The remainder folds whole circles away: an end angle read as -90 where 270 was meant
        // leaves -360, which counts as 0.
        EXPECT_NEAR(std::remainder(degrees(view) - angle - change, 360), 0, 1e-6);
        // A quarter turn has determinant 1, so the product stays negative for a mirrored photo,
        // and a pinch keeps its factor of 1.2 x 1.2 = 1.44.
        EXPECT_NEAR(view.transform().determinant(), before.turn.determinant(), 1e-9) << "the mirroring stays";
        if (c.expected != c.canvas) {
            // The turned photo is exactly the canvas; the object keeps its place from the centre.
            EXPECT_NEAR(turned.background.minX(), 0, 1e-6);
            EXPECT_NEAR(turned.background.minY(), 0, 1e-6);
            EXPECT_NEAR(turned.background.width(), turned.shown.width(), 1e-6);
            EXPECT_NEAR(turned.background.height(), turned.shown.height(), 1e-6);
        }
        EXPECT_NEAR(turned.objectFromCentre.x, before.objectFromCentre.x, 1e-6);
        EXPECT_NEAR(turned.objectFromCentre.y, before.objectFromCentre.y, 1e-6);

        // Undo brings the design back as it was; redo turns it again.
        manager.undo();
        expectSame(stateOf(*canvas), before);
        manager.redo();
        expectSame(stateOf(*canvas), turned);
    }
}

TEST_F(DesignBackgroundTurnTest, TheSavedPictureShowsTheWholeTurnedPhoto)
{
    // The picture runs from the tint at its top to red at its bottom; turned right, its bottom is on the left.
    auto canvas = design({ 160, 100 }, { 160, 100 }, false);
    canvas->designBackground().turnBackground(false, true);
    // Work started by the turn is finished first, so the export starts from a settled canvas.
    testing_support::waitUntilIdle(m_loop);
    canvas->exporter().exportContent();
    // Stops the test here when nothing was exported, since front() on an empty vector is
    // undefined.
    ASSERT_EQ(m_host->exportResults.size(), 1u);
    auto picture = m_host->exportResults.front()->image;
    ASSERT_TRUE(picture);
    int w = picture->pixelWidth();
    int h = picture->pixelHeight();
    // A 160 x 100 photo turned is 100 wide and 160 tall, hence 1.6. Only the shape is checked, so
    // the export may choose its own resolution.
    EXPECT_NEAR(double(h) / w, 1.6, 0.02) << w << " x " << h;
    // Samples sit one pixel inside the border at half height, so a strip of canvas left beside the
    // photo would be caught here.
    auto left = picture->pixelAt(1, h / 2);
    auto right = picture->pixelAt(w - 2, h / 2);
    EXPECT_GT(left.r, 230) << "the photo's bottom";
    EXPECT_LT(right.r, 80) << "the photo's top";
    // Nothing of the canvas shows around the photo.
    for (auto [x, y] : { std::pair { w / 2, 1 }, { w / 2, h - 2 } })
        EXPECT_GT(picture->pixelAt(x, y).b, 100) << x << "," << y;
}

} // namespace
