/*
 * Takes one collage cell through its states: empty, filled, active, dragged, mirrored, saved to a
 * record and restored. Touch tests place the cell in a small scene and read the outcome from the
 * delegate's events, the picture's frame and the undo list. Record tests first need a project
 * store holding the project "cells", because saving a local picture writes a file there.
 * Throughout, the picture's turn and mirror live in the image view's transform, with separate flip
 * flags that must agree with it after a restore or an undo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor/LMBackupManager.h"
#include "editor/collage/MaskView.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/Button.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

// Makes a plain picture in memory, so the tests need no image file. Its size decides where a drag
// must stop; the colour plays no part in the checks.
Ref<gfx::Image> photoOfSize(int width, int height)
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).value();
    bitmap->context().setFillColor({ 0.8, 0.3, 0.1, 1 });
    bitmap->context().fillRect({ 0, 0, double(width), double(height) });
    return bitmap->makeImage();
}

// Writes each callback down as a short word in the order of arrival. Comparing the whole list
// catches extra calls as well as missing ones.
class RecordingCellDelegate : public MaskViewDelegate {
public:
    std::vector<std::string> events;
    // Has meaning only once "pan-end" has been recorded, and a later pan overwrites it.
    gfx::Point lastPoint;
    void maskViewDidSelectAddPhoto(MaskView&) override { events.push_back("add"); }
    void maskViewOutsidePanGestureWithPoint(MaskView&, gfx::Point point) override
    {
        events.push_back("pan-end");
        lastPoint = point;
    }
    void maskViewWillShowDeleteButton(MaskView&) override { events.push_back("show-delete"); }
    void maskViewWillRemoveDeleteButton(MaskView&) override { events.push_back("remove-delete"); }
};

// Member order matters: the driver is built from the loop and the window, so both must be declared
// before it. The cell covers 100 to 200 across and 100 to 180 down, which puts its centre at (150,
// 140), where the touches start.
struct CellScene {
    ui::testing::ManualMainLoop loop;
    Ref<ui::View> window = ui::View::create({ 0, 0, 400, 400 });
    ui::testing::TouchDriver driver { loop, *window };
    editor_testing::VibrationCounter vibrations;
    Ref<RecordingCellDelegate> delegate = std::make_shared<RecordingCellDelegate>();
    Ref<MaskView> cell = MaskView::create({ 100, 100, 100, 80 });

    CellScene()
    {
        window->addSubview(cell);
        cell->maskViewDelegate = delegate;
        // The mask shape fills the whole cell, so the limits for a drag can be worked out from a
        // plain 100 by 80 rectangle.
        auto shape = ui::ShapeLayer::create();
        shape->setFrame({ 0, 0, 100, 80 });
        shape->setPath(gfx::Path::rect({ 0, 0, 100, 80 }));
        cell->applyShapeMask(shape);
    }
};

}

TEST(MaskViewTest, NewCellsAreDarkAndAskForAPhoto)
{
    CellScene scene;
    auto& cell = *scene.cell;
    EXPECT_EQ(cell.objectViewType(), LMObjectViewType::mask);
    EXPECT_EQ(cell.contentView()->backgroundColor(), gfx::Color(37 / 255.0, 42 / 255.0, 50 / 255.0, 1));
    ASSERT_TRUE(cell.btnAddPhoto());
    EXPECT_FALSE(cell.btnAddPhoto()->isHidden());
    // The bundle's drawn hand.
    auto hand = cell.btnAddPhoto()->currentImage();
    ASSERT_TRUE(hand);
    EXPECT_EQ(hand->size(), gfx::Size(32, 32));
    scene.driver.tap({ 150, 140 });
    // Time on this loop moves when the test moves it, so work the tap has put off gets its chance
    // to run here.
    scene.loop.advance(0.5);
    EXPECT_EQ(scene.delegate->events, std::vector<std::string> { "add" });
    cell.setImage(photoOfSize(200, 80), std::nullopt, true);
    // The dark fill and the button belong to the empty state. Left in place, they would show
    // around or over the photo.
    EXPECT_EQ(cell.contentView()->backgroundColor(), gfx::Color::clear());
    EXPECT_TRUE(cell.btnAddPhoto()->isHidden());
}

TEST(MaskViewTest, ActivationDrawsTheBorderOnceAndDeactivationAsksToHideDelete)
{
    CellScene scene;
    auto& cell = *scene.cell;
    cell.setActive(true);
    // The repeated call must change nothing: the count below stays at 1, so activating an active
    // cell does not vibrate again.
    cell.setActive(true);
    EXPECT_EQ(scene.vibrations.count, 1);
    ASSERT_TRUE(cell.maskBorderLayer);
    EXPECT_EQ(cell.maskBorderLayer->superlayer(), &cell.contentView()->layer());
    EXPECT_DOUBLE_EQ(cell.maskBorderLayer->lineWidth(), 4.0);
    // A long press on an empty active cell asks for nothing.
    cell.longPressDetected(*cell.gestureRecognizers().back());
    EXPECT_TRUE(scene.delegate->events.empty());
    cell.setActive(false);
    // The border layer is detached but the cell keeps the object, which is why it can still be
    // read after deactivation.
    EXPECT_EQ(cell.maskBorderLayer->superlayer(), nullptr);
    EXPECT_FALSE(cell.isUserInteractionEnabled());
    EXPECT_EQ(scene.delegate->events, std::vector<std::string> { "remove-delete" });
}

TEST(MaskViewTest, PanKeepsTheCellCoveredAndRecordsOneUndoStep)
{
    struct Case {
        const char* name;
        gfx::Size photo;
        gfx::Point drag;
        gfx::Rect expected;
    };
    // The picture starts centred. In "wide right" its left edge starts at (100 - 200) / 2 = -50,
    // would go to 100 and is held at 0. In "wide left" it would go to -200 and is held at 100 -
    // 200 = -100. The small one starts at (25, 20), would reach (125, 120) and is held at (50,
    // 40), where its far edges meet the cell's.
    const Case cases[] = {
        // Twice as wide as the cell: stops when its left edge reaches the cell's left edge.
        { "wide right", { 200, 80 }, { 150, 0 }, { 0, 0, 200, 80 } },
        { "wide left", { 200, 80 }, { -150, 0 }, { -100, 0, 200, 80 } },
        // Smaller than the cell: stays inside it.
        { "small", { 50, 40 }, { 100, 100 }, { 50, 40, 50, 40 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CellScene scene;
        auto& cell = *scene.cell;
        cell.setImage(photoOfSize(int(c.photo.width), int(c.photo.height)), std::nullopt, false);
        // The starting frame is set by hand, so the expected numbers do not depend on how setImage
        // fits a picture.
        cell.imageView()->setFrame(
            { (100 - c.photo.width) / 2, (80 - c.photo.height) / 2, c.photo.width, c.photo.height });
        // Must come before the drag, because an inactive cell ignores its gestures.
        cell.setActive(true);
        scene.driver.drag({ 150, 140 }, { 150 + c.drag.x, 140 + c.drag.y });
        scene.loop.advance(0.1);
        auto frame = cell.imageView()->frame();
        EXPECT_NEAR(frame.minX(), c.expected.minX(), 1e-6) << frame.toString();
        EXPECT_NEAR(frame.minY(), c.expected.minY(), 1e-6) << frame.toString();
        // The whole drag counts as one step, so a single undo takes the picture back to where it
        // started.
        EXPECT_EQ(cell.backupManager()->pathArray.size(), 1u);
        ASSERT_FALSE(scene.delegate->events.empty());
        // The point reported is where the finger ended, not where the picture stopped: in "wide
        // right" x is 300 although the picture was held at 0.
        EXPECT_EQ(scene.delegate->events.back(), "pan-end");
        // The end point is in the superview's space.
        EXPECT_NEAR(scene.delegate->lastPoint.x, 150 + c.drag.x, 1e-6);
    }
}

TEST(MaskViewTest, GesturesOfAnInactiveCellDoNothing)
{
    CellScene scene;
    auto& cell = *scene.cell;
    cell.setImage(photoOfSize(200, 80), std::nullopt, true);
    auto before = cell.imageView()->frame();
    // Deactivation switches interaction off. It is switched on here so that touches can reach the
    // cell and its inactive state alone has to stop the drag.
    cell.setUserInteractionEnabled(true);
    scene.driver.drag({ 150, 140 }, { 250, 140 });
    scene.loop.advance(0.1);
    EXPECT_EQ(cell.imageView()->frame(), before);
    EXPECT_EQ(cell.backupManager()->pathArray.size(), 0u);
}

// A fresh home and project store holding the project "cells", on a manual main loop.
struct CellsProject {
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    // Declared after the home and before the step that uses the shared manager. Members are
    // destroyed in reverse order, so the registration ends while the home still exists.
    base::SharedInstance<LMProjectManager>::Registration projectStore = LMProjectManager::installFreshForTesting();
    // Runs while the struct is being built, where a test assertion cannot return from the test.
    // The result is kept for the test to assert first.
    bool created = [] {
        LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
        LMProjectManager::shared().setup();
        return LMProjectManager::shared().createProjectFolder("cells").has_value();
    }();
};

TEST(MaskViewTest, RecordsReadBackAsTheyWereSavedMirrorsIncluded)
{
    CellsProject project;
    ASSERT_TRUE(project.created);
    struct Case {
        const char* name;
        double rotation;
        bool flipHorizontal, flipVertical;
    };
    // A vertical mirror equals a horizontal one plus half a turn, so a matrix alone cannot tell
    // which flip was used. Mixing turns with flips shows whether the record keeps them apart.
    const Case cases[] = {
        { "plain", 0, false, false },
        { "rotated", 0.6, false, false },
        { "mirrored", 0, true, false },
        { "mirrored and rotated", -1.1, true, false },
        { "upside down and rotated", 2.0, false, true },
        { "both", 0.3, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A local record points to a file in the project and keeps the web address in webUrl. The
        // other kind puts the web address in dataUrl and has no webUrl.
        for (bool isLocal : { true, false }) {
            SCOPED_TRACE(isLocal ? "local" : "web");
            auto source = MaskView::create({ 0, 0, 120, 90 });
            source->setObjectId("CELL");
            source->setImage(photoOfSize(60, 40), std::string("https://cdn.orvane.com/p.png"), true);
            // The turn and scale are set before the flips, so the flips have to work on a picture
            // that is already transformed.
            source->imageView()->setTransform(source->imageView()->transform().rotated(c.rotation).scaled(1.5, 1.5));
            source->imageView()->setCenter({ 70, 40 });
            if (c.flipHorizontal)
                source->flipHorizontal();
            if (c.flipVertical)
                source->flipVertical();
            auto record = source->toDictionary("cells", 2, isLocal);
            EXPECT_EQ(record["hotspot"], 2);
            EXPECT_EQ(record["type"], "Sprite");
            EXPECT_EQ(record.contains("webUrl"), isLocal);
            if (isLocal) {
                EXPECT_TRUE(record["dataUrl"].get<std::string>().starts_with("data/"));
            } else {
                EXPECT_EQ(record["dataUrl"], "https://cdn.orvane.com/p.png");
            }

            auto copy = MaskView::create({ 0, 0, 120, 90 });
            copy->restore("cells", record, isLocal, 1.0);
            auto expected = source->imageView()->transform();
            auto actual = copy->imageView()->transform();
            // The picture shows the same: size in the bounds, turn and mirror in the transform.
            auto sourceFrame = source->imageView()->frame();
            auto copyFrame = copy->imageView()->frame();
            EXPECT_NEAR(copyFrame.width(), sourceFrame.width(), 1e-4);
            EXPECT_NEAR(copyFrame.height(), sourceFrame.height(), 1e-4);
            // The source carries its scale in the transform, the copy in its bounds, so the copy's
            // matrix is multiplied by the source's scale before comparing. With a turn of 0.6 and
            // a scale of 1.5, a is about 1.238 and c about 0.847 in size; the root of their
            // squares is 1.5, and the copy's a of about 0.825 times 1.5 gives 1.238 again.
            double sourceScale = std::sqrt(expected.a * expected.a + expected.c * expected.c);
            EXPECT_NEAR(actual.a * sourceScale, expected.a, 1e-5);
            EXPECT_NEAR(actual.b * sourceScale, expected.b, 1e-5);
            EXPECT_NEAR(actual.c * sourceScale, expected.c, 1e-5);
            EXPECT_NEAR(actual.d * sourceScale, expected.d, 1e-5);
            // The flags are checked as well as the matrix, since two different sets of flips can
            // give the same matrix.
            EXPECT_EQ(copy->isFlipHorizontal(), c.flipHorizontal);
            EXPECT_EQ(copy->isFlipVertical(), c.flipVertical);
            EXPECT_EQ(copy->objectId(), std::optional<std::string>("CELL"));
            // Written again, the record is the same.
            auto again = copy->toDictionary("cells", 2, false);
            EXPECT_NEAR(again["rotation"].get<double>(), record["rotation"].get<double>(), 1e-6);
        }
    }
}

TEST(MaskViewTest, APickedPhotoIsStoredAsItsOwnBytesOnceWhileUnchanged)
{
    CellsProject project;
    ASSERT_TRUE(project.created);
    auto jpeg = gfx::encodeJpeg(*photoOfSize(60, 40), 0.9).value();
    auto cell = MaskView::create({ 0, 0, 120, 90 });
    // The decoded picture keeps its encoded bytes. Encoding the pixels again would lose quality
    // and could not be relied on to give the same file.
    cell->setImage(gfx::decodeImageKeepingSource(jpeg).value(), std::nullopt, true);

    auto first = cell->toDictionary("cells", 1, true)["dataUrl"].get<std::string>();
    // Saving again without a change must return the same name, so repeated saves do not fill the
    // project with copies.
    auto second = cell->toDictionary("cells", 1, true)["dataUrl"].get<std::string>();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(first.ends_with(".jpg"));
    // The record holds a path relative to the project, which has to be resolved before the file
    // can be read.
    auto url = LMProjectManager::shared().assetURL("cells", first);
    ASSERT_TRUE(url);
    auto stored = base::readFile(url->path());
    ASSERT_TRUE(stored.hasValue());
    EXPECT_EQ(std::vector<uint8_t>(stored.value().begin(), stored.value().end()), jpeg);

    // A new picture in the cell is stored anew.
    cell->setImage(photoOfSize(60, 40), std::nullopt, true);
    // The new picture has the same size as the old one, so size alone must not decide whether a
    // stored file is used again.
    EXPECT_NE(cell->toDictionary("cells", 1, true)["dataUrl"].get<std::string>(), first);
}

TEST(MaskViewTest, FrameUndoKeepsTheMirror)
{
    ui::testing::ManualMainLoop loop;
    auto cell = MaskView::create({ 0, 0, 120, 90 });
    cell->setImage(photoOfSize(60, 40), std::nullopt, true);
    cell->flipHorizontal();
    cell->imageView()->setTransform(cell->imageView()->transform().rotated(0.4));
    auto info = cell->frameInfo();
    ASSERT_TRUE(info);
    auto mirrored = cell->imageView()->transform();
    // Flipping again and clearing the transform leaves both the flag and the matrix different from
    // the saved state, so neither can pass without being restored.
    cell->flipHorizontal();
    cell->imageView()->setTransform(gfx::AffineTransform::identity());
    // The value is taken out of its optional before it is wrapped. An any holding the optional
    // itself would be of another type and fail a cast to the plain one.
    cell->setFrameInfo(std::any(*info));
    auto restored = cell->imageView()->transform();
    EXPECT_NEAR(restored.a, mirrored.a, 1e-6);
    EXPECT_NEAR(restored.b, mirrored.b, 1e-6);
    EXPECT_NEAR(restored.c, mirrored.c, 1e-6);
    EXPECT_NEAR(restored.d, mirrored.d, 1e-6);
    // The flag has to come back with the matrix. Otherwise the picture would look mirrored while
    // the cell reported that it was not.
    EXPECT_TRUE(cell->isFlipHorizontal());
}
