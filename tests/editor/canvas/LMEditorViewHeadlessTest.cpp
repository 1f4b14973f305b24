/*
 * Plays whole touch sessions against a canvas in a window and checks selection, geometry, opened
 * panels and undo after each gesture. A test first builds the canvas and places its objects, then
 * creates the host on the fixture's loop, clock and window, and from there on acts through the
 * host. After gestures the host is settled before state is read. The steps build on each other:
 * the object selected by one tap is the one the next drag, pinch or long press works on.
 */
#include "editor/LMEditorView.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectMenu.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "platform/host/HeadlessHost.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/GoldenImage.h"

// The canvas on a headless screen, driven by touches: a photo with several objects, a drag, a pinch and a
// rotation. Screenshots go to $VANTOR_EDITOR_SCREENSHOTS when set (to look at them); the last frame is
// compared with a golden picture (VANTOR_UPDATE_GOLDENS=1 rebuilds it).

namespace {

using namespace editor_canvas_test;

// Only the ellipse is filled, so the corners of the square picture stay unpainted.
Ref<gfx::Image> makeDisc(int side, gfx::Color color)
{
    auto bitmap = gfx::BitmapContext::create({ double(side), double(side) }, 1);
    auto& context = bitmap.value()->context();
    context.setFillColor(color);
    gfx::Path path;
    path.addEllipseIn({ 0, 0, double(side), double(side) });
    context.fillPath(path);
    return bitmap.value()->makeImage();
}

class LMEditorViewHeadlessTest : public CanvasTest {
protected:
    // Does nothing when the variable is unset. The ASSERT leaves only this helper, so the calling
    // test runs on after a failed screenshot.
    void shoot(const char* name)
    {
        if (const char* folder = std::getenv("VANTOR_EDITOR_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(host->screenshot(std::filesystem::path(folder) / name).hasValue());
        }
    }

    // Created inside each test once the canvas is in place. As a member of the derived fixture it
    // is destroyed before the base's loop, clock and window, which it is built on.
    std::unique_ptr<host::HeadlessHost> host;
};

TEST_F(LMEditorViewHeadlessTest, CanvasWithObjectsFollowsDragsPinchesAndRotations)
{
    auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, makeImage(800, 600, { 0.1, 0.45, 0.75, 1 }));
    auto red = canvas->objects().addGraphicImage(makeDisc(120, { 0.9, 0.2, 0.2, 1 }), false, false, std::nullopt);
    auto green = canvas->objects().addGraphicImage(makeDisc(120, { 0.2, 0.8, 0.3, 1 }), false, false, std::nullopt);
    auto yellow
        = canvas->objects().addGraphicImage(makeImage(160, 80, { 0.95, 0.85, 0.1, 1 }), false, false, std::nullopt);
    red->setCenter({ 90, 90 });
    green->setCenter({ 300, 200 });
    // Starts with nothing selected, so that the selection checked below must come from the tap.
    canvas->deselectAll();
    host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *m_window);
    host->settle();
    shoot("canvas-1-start.png");

    // A tap selects, a drag then moves the selected object.
    host->tap(host->centerOf(*red));
    host->settle();
    EXPECT_TRUE(red->isSelected());
    EXPECT_EQ(canvas->objects().activeObjectView(), red);
    auto before = red->center();
    // The end point is the object's window centre plus (60, 80). The centre in canvas coordinates
    // must move by the same amount, within 2 points.
    host->drag(host->centerOf(*red), gfx::Point { host->centerOf(*red).x + 60, host->centerOf(*red).y + 80 });
    host->settle();
    EXPECT_NEAR(red->center().x, before.x + 60, 2);
    EXPECT_NEAR(red->center().y, before.y + 80, 2);
    EXPECT_TRUE(canvas->document().hasEdits());
    shoot("canvas-2-dragged.png");

    // Two fingers anywhere on the photo scale and turn the selected object.
    host->tap(host->centerOf(*green));
    host->settle();
    ASSERT_EQ(canvas->objects().activeObjectView(), green);
    auto widthBefore = green->frame().size.width;
    host->pinch(host->centerOf(*canvas->photoImageView()), 1.5);
    host->settle();
    // The pinch factor is 1.5, but growth beyond 1.2 is enough, which leaves room for movement the
    // recogniser uses up before it starts.
    EXPECT_GT(green->frame().size.width, widthBefore * 1.2);
    host->rotate(host->centerOf(*canvas->photoImageView()), M_PI / 6);
    host->settle();
    auto transform = green->transform();
    // With uniform scale s and angle t, a is s·cos t and b is s·sin t, so atan2(b, a) gives the
    // angle whatever the pinch did to the size. Expected is about 0.52 rad, give or take 0.15.
    EXPECT_NEAR(std::atan2(transform.b, transform.a), M_PI / 6, 0.15);
    shoot("canvas-3-pinched-rotated.png");

    // A tap outside the objects deselects; a tap on the bare photo then puts the photo in main editing.
    host->tap({ 20, 580 });
    host->settle();
    EXPECT_FALSE(green->isSelected());
    EXPECT_FALSE(canvas->objects().activeObjectView());
    // Drops panels opened by earlier steps, so that the single panel counted below comes from the
    // tap on the photo.
    m_host->panels.clear();
    // Converting to a null view gives window coordinates, which the host's taps use. The point is
    // 10 points inside the photo's lower left corner, away from the objects.
    auto photoFrame = canvas->photoImageView()->convertRectToView(canvas->photoImageView()->bounds(), nullptr);
    host->tap({ photoFrame.origin.x + 10, photoFrame.origin.y + photoFrame.size.height - 10 });
    host->settle();
    EXPECT_TRUE(canvas->isActiveStateMainEditing());
    ASSERT_EQ(m_host->panels.size(), 1u);
    EXPECT_EQ(m_host->panels[0].editMode, LM_ImageEdit_Mode::_PHOTO);
    host->tap({ 20, 580 });
    host->settle();
    EXPECT_FALSE(canvas->isActiveStateMainEditing());
    shoot("canvas-4-deselected.png");

    auto frame = host->snapshot();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(testing_support::matchesGoldenImage(*frame, "editor/canvas_objects.png", { .channel = 12 }));
    (void)yellow;
}

TEST_F(LMEditorViewHeadlessTest, ObjectMenuFromALongPressDeletesAndUndoBringsTheObjectBack)
{
    auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, makeImage(800, 600, { 0.1, 0.45, 0.75, 1 }));
    auto back = canvas->objects().addGraphicImage(makeDisc(120, { 0.9, 0.2, 0.2, 1 }), false, false, std::nullopt);
    auto front = canvas->objects().addGraphicImage(makeDisc(120, { 0.2, 0.8, 0.3, 1 }), false, false, std::nullopt);
    back->setCenter({ 120, 150 });
    front->setCenter({ 260, 150 });
    canvas->deselectAll();
    host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *m_window);
    host->settle();

    // The tap has to come first: the menu is asked for by a long press on an object that is
    // already selected.
    host->tap(host->centerOf(*back));
    host->longPress(host->centerOf(*back));
    host->settle();
    ASSERT_TRUE(canvas->objectMenu().objectPopoverForTesting()) << "a long press on the selected object shows the menu";
    auto* moveFront = host->findView("#viewObjectMoveFront");
    ASSERT_TRUE(moveFront);
    EXPECT_TRUE(host->isVisible(*moveFront)) << "the object is not the topmost";
    shoot("canvas-5-menu.png");

    auto* deleteRow = host->findView("#btnObjectDelete");
    ASSERT_TRUE(deleteRow);
    host->tap(host->centerOf(*deleteRow));
    host->settle();
    // The test's own reference keeps the deleted view alive, so its missing superview can be
    // checked here and the very same view can be found again after the undo.
    EXPECT_EQ(back->superview(), nullptr);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u);
    canvas->mainBackupManager()->undo();
    host->settle();
    EXPECT_EQ(back->superview(), canvas->imgView().get());
    // Appending the restored view would make it the topmost one, so this check proves that undo
    // puts it back at its former depth.
    EXPECT_EQ(canvas->objects().topmostObjectView(), front.get()) << "back below the other object, where it was";
    shoot("canvas-6-undone.png");
}

} // namespace
