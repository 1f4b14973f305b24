/*
 * Drives a design-mode canvas through the life of its background photo: fitting, gestures,
 * cropping, undo records, saving and reading back. A canvas gets its inputs first and is then set
 * up; gestures reach it as touches sent through the window or by calling its handlers with a
 * recogniser. Results are read from the design view's transform and frame, the undo managers, and
 * the panels and exports the host collects. The storage tests write a document with one canvas and
 * load it into another, so the project folder has to exist before the first save.
 */
#include <cmath>
#include <fstream>
#include <numbers>

#include "editor/HapticFeedback.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/LMTransparencyPattern.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "photoedit/LMTouchupItem.h"
#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/touch/TouchDispatcher.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/Idle.h"
#include "tests/support/NoisyPicture.h"

namespace {

using namespace editor_canvas_test;

constexpr double kPi = std::numbers::pi;

double degrees(double radians)
{
    return radians * 180 / kPi;
}

double radians(double degrees)
{
    return degrees * kPi / 180;
}

// Direction of the view's x axis in radians, whatever its uniform scale. A mirror in y leaves it
// alone, while a mirror in x adds half a turn, which matters when a test compares angles of a
// flipped photo.
double angleOf(const ui::View& view)
{
    auto t = view.transform();
    return std::atan2(t.b, t.a);
}

// Adds a vibration counter and a touch dispatcher to the canvas fixture. The counter runs for the
// whole test, so a test that loops over cases has to reset it itself.
class LMEditorViewDesignTest : public CanvasTest {
protected:
    LMEditorViewDesignTest()
        : m_vibrationHandler(installVibrationHandler([this] { ++m_vibrations; }))
    {
    }

    // A design canvas whose imgView is `side` points square (the canvas view is made a little larger).
    Ref<LMEditorView> designCanvas(double side = 300, Ref<gfx::Image> photo = nullptr)
    {
        // The canvas size equals the view's side, so one canvas unit is one point and the tests
        // can give positions such as (150, 150) directly.
        auto canvas = makeCanvas({ side, side });
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = { side, side };
        inputs.image = photo;
        // The inputs are a copy until they are handed back, and they have to be in place before
        // setupEditor, which sets the canvas up for the mode and photo they name.
        canvas->setInputs(inputs);
        canvas->setupEditor();
        return canvas;
    }

    // Touches in the window's space.
    void send(LMEditorView&, const std::vector<ui::TouchInput>& inputs)
    {
        // The dispatcher is bound to one window, so it is made anew when the fixture's window is
        // another one; within one window it is kept, because a gesture spans many calls and its
        // touches must be followed from Began to Ended.
        if (!m_dispatcher || m_dispatcherWindow != m_window.get())
            m_dispatcher = std::make_unique<ui::TouchDispatcher>(*m_window);
        m_dispatcherWindow = m_window.get();
        // Moves time on by a frame before each batch, so successive touches do not share a
        // timestamp.
        advance(1.0 / 60);
        m_dispatcher->dispatch(inputs, m_clock.now());
    }
    // Touches are dispatched in the window's coordinates, while the tests think in those of
    // imgView; a null target view means the window.
    gfx::Point inWindow(LMEditorView& canvas, gfx::Point pointInImgView)
    {
        return canvas.imgView()->convertPointToView(pointInImgView, nullptr);
    }
    // One finger goes down, moves in ten equal steps and lifts. A delta of 200 gives moves of 20
    // points, and the last move already reaches the end point, so lifting adds no movement.
    void drag(LMEditorView& canvas, gfx::Point fromInImgView, gfx::Point delta)
    {
        auto from = inWindow(canvas, fromInImgView);
        send(canvas, { { 1, ui::TouchPhase::Began, from } });
        for (int step = 1; step <= 10; ++step)
            send(canvas, { { 1, ui::TouchPhase::Moved, from + delta * (step / 10.0) } });
        send(canvas, { { 1, ui::TouchPhase::Ended, from + delta } });
    }

    // Declared before the registration: members are built in this order and destroyed in reverse,
    // so the counter exists for as long as the handler that increments it is registered.
    int m_vibrations { 0 };
    base::Hook<void()>::Registration m_vibrationHandler;
    std::unique_ptr<ui::TouchDispatcher> m_dispatcher;
    ui::View* m_dispatcherWindow { nullptr };
};

TEST_F(LMEditorViewDesignTest, SetUpGivesAWhiteCanvasWithOneDesignViewAndTheCanvasPanel)
{
    auto canvas = designCanvas();
    ASSERT_TRUE(canvas->designBackground().designImgView());
    ASSERT_TRUE(canvas->designBackground().designBackupManager());
    EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::white());
    EXPECT_FALSE(canvas->enableTransparentBackground());
    EXPECT_FALSE(canvas->igvTransparentBackground()->isHidden());
    EXPECT_TRUE(canvas->frameLayers().availableForCustomBorder());
    // Setting up opens one panel by itself, so tests that look at later panels either clear this
    // list or read its last entry.
    ASSERT_EQ(m_host->panels.size(), 1u);
    EXPECT_EQ(m_host->panels[0].kind, LMToolPanelRequest::Kind::CanvasSettings);

    // The document's "Graphics" record sets the canvas up again: still one design view and one manager.
    auto* manager = canvas->designBackground().designBackupManager().get();
    canvas->designBackground().loadDesignItem(
        base::Json { { "designItem", { { "item", { { "Width", 200 }, { "Height", 100 } } } } } });
    // Design views are told apart from other subviews by their class. A second set-up that added a
    // view instead of reusing the first would make this 2.
    size_t designViews = 0;
    for (const auto& view : canvas->imgView()->subviews())
        designViews += dynamic_cast<LMGpuScreenView*>(view.get()) ? 1 : 0;
    EXPECT_EQ(designViews, 1u);
    EXPECT_EQ(canvas->designBackground().designBackupManager().get(), manager);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 200, 100 }));

    // The emoji canvas has neither a photo nor a size of its own, so its clear background can only
    // come from the emoji flag.
    auto emoji = makeCanvas({ 300, 300 });
    auto inputs = emoji->inputs();
    inputs.mEditMode = shell::LM_MODE::_DESIGN;
    inputs.isEmojiEditMode = true;
    emoji->setInputs(inputs);
    emoji->setupEditor();
    EXPECT_TRUE(emoji->enableTransparentBackground());
    EXPECT_EQ(emoji->imgView()->backgroundColor(), gfx::Color::clear());
}

TEST_F(LMEditorViewDesignTest, PhotoFillsTheCanvasKeepingItsAspect)
{
    struct Case {
        const char* name;
        int width, height;
        // The photo is scaled until its shorter side fills the canvas and is then centred. For
        // 4000 x 2000 the height becomes 1 and the width 2, so the extra 1 is split and x starts
        // at -0.5.
        gfx::Rect expected; // in units of the canvas side
    } cases[] = {
        { "landscape", 4000, 2000, { -0.5, 0, 2, 1 } },
        { "portrait", 2000, 4000, { 0, -0.5, 1, 2 } },
        { "square", 500, 500, { 0, 0, 1, 1 } },
    };
    auto canvas = designCanvas();
    double side = canvas->imgView()->bounds().width();
    // The expected rectangles use one side length for both axes, which holds only while the view
    // is square.
    ASSERT_EQ(canvas->imgView()->bounds().height(), side);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto inputs = canvas->inputs();
        // A tenth of the size keeps the test quick; the fit depends on the aspect alone, so 400 x
        // 200 stands for 4000 x 2000.
        inputs.image = makeImage(c.width / 10, c.height / 10);
        canvas->setInputs(inputs);
        canvas->designBackground().fitDesignImageView();
        auto frame = canvas->designBackground().designImgView()->frame();
        EXPECT_NEAR(frame.origin.x, c.expected.origin.x * side, 1e-6);
        EXPECT_NEAR(frame.origin.y, c.expected.origin.y * side, 1e-6);
        EXPECT_NEAR(frame.width(), c.expected.width() * side, 1e-6);
        EXPECT_NEAR(frame.height(), c.expected.height() * side, 1e-6);
    }
}

TEST_F(LMEditorViewDesignTest, TakingAndRemovingThePhoto)
{
    auto canvas = designCanvas();
    PostedNames posted({ "LM_addCanvasBackgroundImageNotification" });
    // The address is stored before the photo arrives, so the later removal has something to clear
    // and its undo something to bring back.
    canvas->document().setCanvasBackgroundImageUrl("https://example.test/a.png");
    canvas->designBackground().setDesignBackgroundImage(makeImage(200, 100), true);
    EXPECT_TRUE(canvas->designBackground().hasBackgroundImageOnDesignMode());
    EXPECT_TRUE(canvas->enableTransparentBackground());
    EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::clear());
    EXPECT_TRUE(canvas->isActiveStateMainEditing()) << "a picked photo selects the background";
    EXPECT_EQ(posted.count("LM_addCanvasBackgroundImageNotification"), 1u);

    // The canvas was clear under the photo: removing it gives white; undo brings the photo and its address back.
    canvas->designBackground().removeBackgroundImage(true);
    EXPECT_FALSE(canvas->inputs().image);
    EXPECT_FALSE(canvas->designBackground().hasBackgroundImageOnDesignMode());
    EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::white());
    EXPECT_EQ(canvas->document().canvasBackgroundImageUrl(), "");
    // The removal is recorded with the canvas's main manager, not with the design's own one that
    // holds frame and adjustment records, so undo has to be called here.
    canvas->mainBackupManager()->undo();
    EXPECT_TRUE(canvas->inputs().image);
    EXPECT_EQ(canvas->document().canvasBackgroundImageUrl(), "https://example.test/a.png");
    canvas->mainBackupManager()->redo();
    EXPECT_FALSE(canvas->inputs().image);

    // A colour chosen without any photo stays.
    auto red = gfx::Color { 1, 0, 0, 1 };
    canvas->imgView()->setBackgroundColor(red);
    // The redo above has left the canvas without a photo, so this call has none to take away and
    // must not reset the colour to white.
    canvas->designBackground().removeBackgroundImage(false);
    EXPECT_EQ(canvas->imgView()->backgroundColor(), red);
}

TEST_F(LMEditorViewDesignTest, TapDeselectsASelectedObjectOrSelectsTheBackground)
{
    auto canvas = designCanvas();
    auto object = LMImageObjectView::create({ 0, 0, 60, 60 });
    object->setDelegate(canvas);
    canvas->imgView()->addSubview(object);
    canvas->objects().addToArrayObjects(object);
    object->setSelected(true);
    // Drops the panel that setting up opened, so that an empty list below proves the first tap
    // opened none.
    m_host->panels.clear();
    // The handler is called directly with the view's own recogniser. With an object selected, the
    // tap is used up by deselecting it: no panel and no vibration.
    canvas->designBackground().tapDetectedForDesignView(*canvas->designBackground().designImgViewTapGesture());
    EXPECT_FALSE(object->isSelected());
    EXPECT_TRUE(m_host->panels.empty());
    EXPECT_EQ(m_vibrations, 0);

    // Now nothing is selected and there is no photo, so the same tap opens the canvas settings and
    // vibrates once.
    canvas->designBackground().tapDetectedForDesignView(*canvas->designBackground().designImgViewTapGesture());
    ASSERT_EQ(m_host->panels.size(), 1u);
    EXPECT_EQ(m_host->panels[0].kind, LMToolPanelRequest::Kind::CanvasSettings);
    EXPECT_EQ(m_vibrations, 1);

    canvas->designBackground().setDesignBackgroundImage(makeImage(100, 100), false);
    // With a photo present the tap selects the background instead, and the panel it opens is the
    // one for editing that photo.
    canvas->designBackground().tapDetectedForDesignView(*canvas->designBackground().designImgViewTapGesture());
    EXPECT_TRUE(canvas->isActiveStateMainEditing());
    EXPECT_EQ(m_host->panels.back().editMode, LM_ImageEdit_Mode::_DESIGN_BG);
    EXPECT_EQ(m_vibrations, 2);
}

// The photo keeps covering the canvas when it is larger and stays inside it when it is smaller; the drag
// follows the finger even when the picture is turned.
TEST_F(LMEditorViewDesignTest, PanIsLimitedToTheCanvas)
{
    // The 120 x 100 photo is fitted to 360 x 300 points. At full size its left edge may lie
    // between 300 - 360 = -60 and 0, that is -0.2 to 0 sides. At half size it is 180 wide, starts
    // at 60 and may go from 0 to 300 - 180 = 120, that is 0.4 sides.
    struct Case {
        const char* name;
        double scale; // of the fitted 1.2 x 1 photo
        double turn;
        double dx;
        double expectedX; // frame origin, in units of the canvas side
    } cases[] = {
        { "large, to the right", 1, 0, 200, 0 },
        { "large, to the left", 1, 0, -200, -0.2 },
        { "small, to the right", 0.5, 0, 300, 0.4 },
        { "small, to the left", 0.5, 0, -300, 0 },
        { "turned half way, a short step", 0.5, kPi, 20, 0.2 + 20 / 300.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = designCanvas(300, makeImage(120, 100));
        double side = canvas->imgView()->bounds().width();
        ASSERT_NEAR(side, 300, 1e-9);
        auto& design = *canvas->designBackground().designImgView();
        design.setTransform(design.transform().scaled(c.scale, c.scale).rotated(c.turn));
        design.setCenter({ side / 2, side / 2 });
        // Counted before the drags, so the check below sees only the record that the one effective
        // drag adds.
        int undoBefore = static_cast<int>(canvas->designBackground().designBackupManager()->pathArray.size());

        // Not selected yet: nothing moves.
        canvas->deselectAll();
        // The same drag is sent before and after selecting, so the selection is the only
        // difference between the photo staying and moving.
        drag(*canvas, { side / 2, side / 2 }, { c.dx, 0 });
        EXPECT_NEAR(design.center().x, side / 2, 1e-9);

        canvas->designBackground().activateDesignBackground();
        drag(*canvas, { side / 2, side / 2 }, { c.dx, 0 });
        // In the last case the edge goes from 60 to 80 points. A drag read along the axes of the
        // half-turned view would move it left instead.
        EXPECT_NEAR(design.frame().origin.x, c.expectedX * side, 0.5);
        EXPECT_EQ(static_cast<int>(canvas->designBackground().designBackupManager()->pathArray.size()), undoBefore + 1);
        EXPECT_TRUE(canvas->document().hasEdits());
    }
}

TEST_F(LMEditorViewDesignTest, PinchEndsInOneFrameRecordThatUndoRestores)
{
    auto canvas = designCanvas(300, makeImage(100, 100));
    canvas->designBackground().activateDesignBackground();
    auto& design = *canvas->designBackground().designImgView();
    auto before = design.transform();
    // The pinch is centred on the middle of the canvas, so the photo should grow in place and its
    // centre stay at (150, 150).
    auto centre = inWindow(*canvas, { 150, 150 });
    // Each finger sits half the distance from the centre, with the sign choosing the side.
    auto finger = [&](double distance, double sign) { return centre + gfx::Point(sign * distance / 2, 0); };
    // Both fingers go down in one batch, so the starting distance of 60 is fixed before any
    // movement.
    send(*canvas, { { 1, ui::TouchPhase::Began, finger(60, -1) }, { 2, ui::TouchPhase::Began, finger(60, 1) } });
    for (int step = 1; step <= 10; ++step) {
        // Ten steps of 12 take the distance from 60 to 180, a scale of 180 / 60 = 3.
        double d = 60 + 12 * step;
        send(*canvas, { { 1, ui::TouchPhase::Moved, finger(d, -1) }, { 2, ui::TouchPhase::Moved, finger(d, 1) } });
    }
    send(*canvas, { { 1, ui::TouchPhase::Ended, finger(180, -1) }, { 2, ui::TouchPhase::Ended, finger(180, 1) } });
    EXPECT_NEAR(design.transform().a, 3, 0.05);
    // Ten moves give one record, because the whole gesture is recorded when it ends; a single undo
    // therefore returns to the starting frame.
    ASSERT_EQ(canvas->designBackground().designBackupManager()->pathArray.size(), 1u);
    canvas->designBackground().designBackupManager()->undo();
    EXPECT_NEAR(design.transform().a, before.a, 1e-9);
    EXPECT_NEAR(design.center().x, 150, 1e-9);
    canvas->designBackground().designBackupManager()->redo();
    EXPECT_NEAR(design.transform().a, 3, 0.05);
}

// 42.1 degrees and half a degree per event: the view holds at 45 until the gathered turn leaves the
// 2.5-degree band, vibrating once per entry into the hold; a mirrored photo snaps onto the multiple too.
TEST_F(LMEditorViewDesignTest, RotationHoldsAtMultiplesOfFortyFiveDegrees)
{
    for (bool mirrored : { false, true }) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        // The counter belongs to the fixture and both passes share it, so it is reset to let each
        // pass expect exactly one vibration.
        m_vibrations = 0;
        auto canvas = designCanvas(300, makeImage(100, 100));
        canvas->designBackground().activateDesignBackground();
        auto& design = *canvas->designBackground().designImgView();
        design.setTransform(gfx::AffineTransform {}.rotated(radians(42.1)));
        if (mirrored) {
            // A vertical mirror keeps atan2(b, a), so the hold is at the same angles.
            design.setTransform(design.transform().scaled(1, -1));
            // The flag is kept apart from the transform, and the rotation handler needs both to
            // agree to turn a mirrored photo the right way.
            canvas->designBackground().setFlipVertical(true);
        }
        // A bare recogniser with a rotation set by hand gives exact angles, which touches sent
        // through the window would only approximate.
        auto rotation = ui::RotationGestureRecognizer::create();
        std::vector<double> shown;
        double gathered = 0;
        for (int event = 0; event < 5; ++event) {
            gathered += radians(0.5);
            // A mirrored photo turns against the recogniser's value, so the negated input makes
            // its shown angle rise by the same steps as the plain one.
            rotation->setRotation(mirrored ? -gathered : gathered);
            canvas->designBackground().rotationDetectedForDesignView(*rotation);
            // Rounded to hundredths of a degree so that the list can be compared exactly.
            shown.push_back(std::round(degrees(angleOf(design)) * 100) / 100);
            // After leaving the hold the recogniser starts again from zero.
            gathered = rotation->rotation() == 0 ? 0 : gathered;
        }
        // The start at 42.1 is 2.9 degrees from 45 and so outside the band. The first event
        // reaches 42.6, which is 2.4 away, and shows 45. The gathered turn then goes through 1,
        // 1.5 and 2 without leaving; the fifth event makes it 2.5 and the view moves on to 45 +
        // 2.5 = 47.5.
        EXPECT_EQ(shown, (std::vector<double> { 45, 45, 45, 45, 47.5 }));
        EXPECT_FALSE(canvas->designBackground().isSnappedRotation());
        EXPECT_EQ(m_vibrations, 1);
        // Snapping may change the angle but not the size: the determinant stays 1, or -1 when
        // mirrored.
        EXPECT_NEAR(std::abs(design.transform().determinant()), 1, 1e-9);
    }
}

TEST_F(LMEditorViewDesignTest, CanvasSizeChangeRescalesAndRecentresObjects)
{
    struct Case {
        gfx::Size to;
        // The smaller of the two side ratios: 300 x 300 to 300 x 150 gives the lesser of 1 and
        // 0.5. Objects thus still fit the side that shrank most.
        double factor;
        gfx::Point centre; // of an object centred at (side/2, side/2), in units of the new side
    } cases[] = {
        { { 300, 150 }, 0.5, { 150, 75 } },
        { { 300, 300 }, 1, { 150, 150 } },
    };
    for (const auto& c : cases) {
        auto canvas = designCanvas(300);
        canvas->designBackground().rescaleObjects(300, 300, 300, 300);
        auto object = LMImageObjectView::create({ 0, 0, 100, 80 });
        object->setDelegate(canvas);
        canvas->imgView()->addSubview(object);
        canvas->objects().addToArrayObjects(object);
        object->setCenter({ 150, 150 });
        // Only the content scales, while the margin around it keeps its width. With a margin of 10
        // on each side, a width of 100 at factor 0.5 would become 80 x 0.5 + 20 = 60, not 50.
        double inset = object->hasContentInset() ? 2 * object->globalInset : 0;
        canvas->designBackground().rescaleObjects(300, 300, c.to.width, c.to.height);
        EXPECT_NEAR(object->bounds().width(), (100 - inset) * c.factor + inset, 1e-9);
        EXPECT_NEAR(object->center().x, c.centre.x, 1e-9);
        EXPECT_NEAR(object->center().y, c.centre.y, 1e-9);
    }
    // Twice as wide: the factor stays 1 and everything moves right by half the growth (150 points).
    auto canvas = designCanvas(300);
    auto object = LMImageObjectView::create({ 0, 0, 100, 80 });
    // This object is listed but is not a subview: the rescaling goes by the object list.
    canvas->objects().addToArrayObjects(object);
    object->setCenter({ 150, 150 });
    canvas->designBackground().rescaleObjects(300, 300, 600, 300);
    // The factor is the lesser of 2 and 1, so the old middle at 150 moves by (600 - 300) / 2 to
    // the new middle at 300.
    EXPECT_NEAR(object->center().x, 300, 1e-9);
}

// A crop of the background: a design that has its photo's shape takes the crop's, so the crop shows whole;
// a design of a size of its own keeps it and the crop fills it.
TEST_F(LMEditorViewDesignTest, CroppedBackgroundGivesAPhotoShapedDesignTheCropsShape)
{
    // Whether the design follows the crop depends on the shapes before it: 160 x 100 matches its
    // photo, while 300 x 300 does not. An 80 x 50 crop has the same 1.6 ratio as the design, so
    // the canvas keeps its 160 x 100 instead of shrinking.
    struct Case {
        const char* name;
        gfx::Size canvas;
        gfx::Size photo;
        gfx::Size crop;
        gfx::Size expected;
    } cases[] = {
        { "design of its photo, cropped square", { 160, 100 }, { 160, 100 }, { 100, 100 }, { 100, 100 } },
        { "design of its photo, cropped tall", { 160, 100 }, { 160, 100 }, { 60, 90 }, { 60, 90 } },
        { "design of its photo, cropped to the same shape", { 160, 100 }, { 160, 100 }, { 80, 50 }, { 160, 100 } },
        { "square design of its own, wide photo", { 300, 300 }, { 160, 100 }, { 160, 90 }, { 300, 300 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = makeCanvas({ 300, 300 });
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = c.canvas;
        inputs.designItem = base::Json { { "key", "Custom" },
            { "item", { { "Name", "Custom" }, { "Width", c.canvas.width }, { "Height", c.canvas.height } } } };
        inputs.image = makeImage(int(c.photo.width), int(c.photo.height));
        canvas->setInputs(inputs);
        canvas->setupEditor();

        canvas->designBackground().setCroppedBackgroundImage(makeImage(int(c.crop.width), int(c.crop.height)));

        EXPECT_EQ(canvas->inputs().canvasSize, c.expected);
        // The design item has to change along with canvasSize, as the two would otherwise disagree
        // about the design's size.
        auto& item = (*canvas->inputs().designItem)["item"];
        EXPECT_EQ(item["Width"].get<double>(), c.expected.width);
        EXPECT_EQ(item["Height"].get<double>(), c.expected.height);
        auto shown = canvas->imgView()->bounds().size;
        EXPECT_NEAR(shown.width / shown.height, c.expected.width / c.expected.height, 0.01);
        // The crop becomes the photo at its own size; it is not scaled to the canvas, even where
        // the canvas stays larger.
        EXPECT_EQ(canvas->inputs().image->size(), c.crop);
        // The background covers the canvas; with the canvas in the crop's shape it is exactly the canvas.
        auto frame = canvas->designBackground().designImgView()->frame();
        // Stated as inequalities because a crop of another shape overhangs the canvas: each edge
        // must lie on the canvas edge or beyond it.
        EXPECT_LE(frame.minX(), 1e-6);
        EXPECT_LE(frame.minY(), 1e-6);
        EXPECT_GE(frame.maxX(), shown.width - 1e-6);
        EXPECT_GE(frame.maxY(), shown.height - 1e-6);
    }
}

TEST_F(LMEditorViewDesignTest, CanvasSizesOfNoAreaOrPastTheCapsAreRefused)
{
    auto canvas = designCanvas(300);
    auto before = canvas->inputs().canvasSize;
    // NaN is its own case because every ordered comparison with it is false, so a plain test for a
    // size of zero or less lets it through. In the last case each side of 8000 is below the 8192
    // accepted further down, so it is refused for its area of 64 million.
    for (gfx::Size size : { gfx::Size { 0, 100 }, gfx::Size { 100, 0 }, gfx::Size { -5, 100 },
             gfx::Size { std::nan(""), 100 }, gfx::Size { 100000, 100 }, gfx::Size { 8000, 8000 } }) {
        EXPECT_FALSE(canvas->designBackground().changeDesignCanvas(std::nullopt, size))
            << size.width << " x " << size.height;
        // A refusal must leave the earlier size in place, not only report failure.
        EXPECT_EQ(canvas->inputs().canvasSize, before);
    }
    // Large but allowed: 8192 x 4096 is about 33.5 million in area. The shown canvas must then
    // have the ratio 8192 / 4096 = 2.
    EXPECT_TRUE(canvas->designBackground().changeDesignCanvas(std::nullopt, { 8192, 4096 }));
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 8192, 4096 }));
    auto photo = canvas->imgView()->bounds();
    EXPECT_NEAR(photo.width() / photo.height(), 2, 1e-6);
}

// Undo and redo of each design record kind.
TEST_F(LMEditorViewDesignTest, DesignRecordsAreAppliedAndReversed)
{
    auto canvas = designCanvas(300, makeImage(100, 100));
    auto& chain = *canvas->photoEffectChain();
    auto& manager = *canvas->designBackground().designBackupManager();
    auto& design = *canvas->designBackground().designImgView();
    base::Json effect { { "name", "Grey" }, { "Effect", base::Json::array({ { { "filter", "grayscale" } } }) } };

    // An effect applied with recording: undo removes it, redo brings it back at its strength.
    chain.applyEffect(effect, true, 0.6);
    // Setting up a canvas with a photo adds no record to this manager, so the effect's record is
    // the only one.
    ASSERT_EQ(manager.pathArray.size(), 1u);
    manager.undo();
    EXPECT_FALSE(chain.appliedEffect);
    manager.redo();
    ASSERT_TRUE(chain.appliedEffect);
    EXPECT_NEAR(chain.mEffectStrength, 0.6, 1e-9);

    // The new strength is set first and the old one is passed to the backup call, so the record
    // spans 0.6 to 0.3: undo gives the argument back and redo the value current at the time of the
    // call.
    chain.mEffectStrength = 0.3;
    canvas->designBackground().backupEffectStrength(0.6);
    manager.undo();
    EXPECT_NEAR(chain.mEffectStrength, 0.6, 1e-9);
    manager.redo();
    EXPECT_NEAR(chain.mEffectStrength, 0.3, 1e-9);

    // Brightness and contrast on, sharpen chosen: undo switches sharpen off and keeps all three values.
    auto item = [&](LM_ADJUST_TYPE type) -> LMAdjustItem& {
        for (auto& entry : chain.mAdjustList) {
            if (entry->type == type)
                return *entry;
        }
        // The lookup returns a reference, which cannot be null, so a missing type ends the test
        // with an exception.
        throw std::logic_error("no such adjustment");
    };
    item(LM_ADJUST_TYPE::_EXPOSURE).selected = true;
    item(LM_ADJUST_TYPE::_EXPOSURE).value = 0.25;
    item(LM_ADJUST_TYPE::_CONTRAST).selected = true;
    item(LM_ADJUST_TYPE::_CONTRAST).value = 1.5;
    item(LM_ADJUST_TYPE::_SHARPEN).value = 2;
    // The record is made before sharpen is selected, so undo returns to the unselected state. The
    // values were set earlier still and are part of that state, which is why sharpen keeps its 2.
    canvas->designBackground().backupAdjustList(item(LM_ADJUST_TYPE::_SHARPEN));
    item(LM_ADJUST_TYPE::_SHARPEN).selected = true;
    manager.undo();
    EXPECT_FALSE(item(LM_ADJUST_TYPE::_SHARPEN).selected);
    EXPECT_TRUE(item(LM_ADJUST_TYPE::_EXPOSURE).selected);
    EXPECT_NEAR(item(LM_ADJUST_TYPE::_SHARPEN).value, 2, 1e-6);
    EXPECT_NEAR(item(LM_ADJUST_TYPE::_CONTRAST).value, 1.5, 1e-6);
    manager.redo();
    EXPECT_TRUE(item(LM_ADJUST_TYPE::_SHARPEN).selected);

    // Opacity: undo sets the view's alpha to the earlier value when opacity is on, 1 when it is off.
    auto& opacity = item(LM_ADJUST_TYPE::_OPACITY);
    for (bool on : { true, false }) {
        opacity.selected = on;
        opacity.value = 0.4;
        // As with the strength, the item already holds the new 0.4 and the call passes the earlier
        // 0.8. The value is restored in both passes, but it reaches the view's alpha only while
        // opacity is selected.
        canvas->designBackground().backupAdjustValue(opacity, 0.8);
        manager.undo();
        EXPECT_NEAR(opacity.value, 0.8, 1e-6);
        EXPECT_NEAR(design.alpha(), on ? 0.8 : 1.0, 1e-6);
    }

    // Flips mirror and toggle their flag on undo and redo alike; rotations turn back and forth.
    auto start = design.transform();
    // The record is added without flipping anything first, so it is the undo that mirrors the
    // photo and the redo that puts it straight again.
    manager.addBackup(LMBackupItem::create(LMBackupType::flip_horizontal, {}, {}));
    manager.undo();
    EXPECT_TRUE(canvas->designBackground().isFlipHorizontal());
    // A negative determinant means the transform mirrors, whatever its rotation.
    EXPECT_LT(design.transform().determinant(), 0);
    manager.redo();
    EXPECT_FALSE(canvas->designBackground().isFlipHorizontal());
    EXPECT_EQ(design.transform(), start);
    // Undoing a left turn turns right. As no turn was made beforehand, the view goes to 90 degrees
    // and the redo takes it back to 0.
    manager.addBackup(LMBackupItem::create(LMBackupType::rotate_left, {}, {}));
    manager.undo();
    EXPECT_NEAR(degrees(angleOf(design)), 90, 1e-9);
    manager.redo();
    EXPECT_NEAR(degrees(angleOf(design)), 0, 1e-9);

    // A frame record without "rotation" is ignored.
    LMAnyDictionary broken { { "size", gfx::Rect { 0, 0, 10, 10 } }, { "center", gfx::Point { 1, 1 } },
        { "scale", gfx::Size { 1, 1 } } };
    auto bounds = design.bounds();
    // Size, centre and scale are present and valid, so a record applied part by part would shrink
    // the bounds to 10 x 10 before the missing key was noticed.
    manager.addBackup(LMBackupItem::create(LMBackupType::frame, broken, broken));
    manager.undo();
    EXPECT_EQ(design.bounds(), bounds);
}

// A frame record made while the photo was mirrored brings the mirroring back with the frame.
TEST_F(LMEditorViewDesignTest, FrameRecordsCarryTheMirroring)
{
    auto canvas = designCanvas(300, makeImage(100, 100));
    auto& design = *canvas->designBackground().designImgView();
    design.setTransform(gfx::AffineTransform {}.scaled(0.5, 0.5).rotated(0.4).scaled(-1, 1));
    // The flag has to travel with the frame because the matrix alone is ambiguous: a mirror in x
    // at angle t is the same matrix as a mirror in y at t plus half a turn.
    canvas->designBackground().setFlipHorizontal(true);
    auto mirrored = design.transform();
    // Stands in for the start of a gesture: the frame noted here is the undo side. The transform
    // and flag are changed next, and backupDesignFrameChange then records the step from this frame
    // to the current one.
    canvas->designBackground().setDesignBeginFrameForTesting(canvas->designBackground().designFrameInfo());
    design.setTransform(gfx::AffineTransform {}.rotated(1.0));
    canvas->designBackground().setFlipHorizontal(false);
    canvas->designBackground().backupDesignFrameChange();
    canvas->designBackground().designBackupManager()->undo();
    EXPECT_TRUE(canvas->designBackground().isFlipHorizontal());
    auto restored = design.transform();
    EXPECT_NEAR(restored.a, mirrored.a, 1e-9);
    EXPECT_NEAR(restored.b, mirrored.b, 1e-9);
    EXPECT_NEAR(restored.c, mirrored.c, 1e-9);
    EXPECT_NEAR(restored.d, mirrored.d, 1e-9);
    canvas->designBackground().designBackupManager()->redo();
    EXPECT_FALSE(canvas->designBackground().isFlipHorizontal());
    // Redo has to clear the mirroring as well, otherwise the angle of 1 radian would come back on
    // a flipped photo.
    EXPECT_NEAR(degrees(angleOf(design)), degrees(1.0), 1e-9);
}

// The records written and read back: size, centre, rotation, alpha and both mirrors; the import scale;
// missing alpha; the web form's data address.
TEST_F(LMEditorViewDesignTest, BackgroundRecordsRoundTrip)
{
    struct Case {
        const char* name;
        bool flipH, flipV;
    } cases[] = { { "plain", false, false }, { "horizontal", true, false }, { "vertical", false, true },
        { "both", true, true } };
    // Saving writes the photo into the project, so its folder is made before any document is asked
    // for.
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("77"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = designCanvas(300);
        canvas->designBackground().setDesignBackgroundImage(makeImage(120, 90), true);
        auto& design = *canvas->designBackground().designImgView();
        auto t = gfx::AffineTransform {}.scaled(0.7, 0.7).rotated(0.35);
        // The mirror is added last and so acts along the photo's own axes, before the turn. This
        // is the order in which the reader has to put the parts together again.
        t = t.scaled(c.flipH ? -1 : 1, c.flipV ? -1 : 1);
        design.setTransform(t);
        // The centre is off the middle and the alpha below 1, so a reader that fell back to
        // defaults would be noticed.
        design.setCenter({ 140, 170 });
        design.setAlpha(0.75);
        canvas->designBackground().setFlipHorizontal(c.flipH);
        canvas->designBackground().setFlipVertical(c.flipV);
        auto graphics = canvas->designBackground().designItemDocument(true);
        auto container = canvas->designBackground().backgroundContainerDocument("77", true);
        // Eight zeros are a fully clear colour: the canvas becomes transparent when it takes a
        // photo, and the record says so in both fields.
        EXPECT_EQ(graphics["fillColor"], "#00000000");
        EXPECT_EQ(graphics["transparent"], true);

        auto reader = designCanvas(300);
        // Only a local project may open files of its data folder, so without this the photo would
        // not be read back.
        reader->document().setLocalProject(true);
        reader->designBackground().loadBackgroundContainer("77", container);
        auto& read = *reader->designBackground().designImgView();
        EXPECT_EQ(reader->designBackground().isFlipHorizontal(), c.flipH);
        EXPECT_EQ(reader->designBackground().isFlipVertical(), c.flipV);
        auto r = read.transform();
        // The bounds carry the scale, so the read transform is the unit-scale turn with the same mirrors.
        EXPECT_NEAR(r.a, t.a / 0.7, 1e-6);
        EXPECT_NEAR(r.b, t.b / 0.7, 1e-6);
        EXPECT_NEAR(r.c, t.c / 0.7, 1e-6);
        EXPECT_NEAR(r.d, t.d / 0.7, 1e-6);
        // The scale of 0.7 is folded into the written width, so the reader gets smaller bounds and
        // a transform of scale 1 that together look the same.
        EXPECT_NEAR(read.bounds().width(), design.bounds().width() * 0.7, 1e-4);
        EXPECT_NEAR(read.center().x, 140, 1e-4);
        EXPECT_NEAR(read.alpha(), 0.75, 1e-6);
        EXPECT_TRUE(reader->inputs().image) << "the photo file is read back";
        // The reader takes over the sprite's id, so the background stays the same object from one
        // save to the next.
        EXPECT_EQ(reader->document().canvasBackgroundObjectId(), container["children"][0]["id"].get<std::string>());
    }

    // Twice the edit size: lengths double, the turn does not; a sprite without alpha shows.
    auto canvas = designCanvas(300);
    canvas->document().setProjectImportScale(2);
    canvas->designBackground().loadBackgroundContainer("77",
        base::Json { { "children",
            { { { "DesignBackground", true }, { "width", 50 }, { "height", 40 }, { "x", 30 }, { "y", 20 },
                { "rotation", 0.5 } } } } });
    // 50 x 40 at (30, 20) times 2 gives 100 x 80 at (60, 40). The stored x and y are the centre of
    // the sprite, not its corner.
    EXPECT_EQ(canvas->designBackground().designImgView()->bounds(), (gfx::Rect { 0, 0, 100, 80 }));
    EXPECT_EQ(canvas->designBackground().designImgView()->center(), (gfx::Point { 60, 40 }));
    EXPECT_NEAR(angleOf(*canvas->designBackground().designImgView()), 0.5, 1e-9);
    EXPECT_EQ(canvas->designBackground().designImgView()->alpha(), 1.0);
}

// A picked photo goes into the project as its own file, once: a second save names the same file, and the
// reader shows the pixels the writer showed, also for a photo made smaller to fit the canvas.
TEST_F(LMEditorViewDesignTest, PickedPhotoIsStoredOnceAsItsOwnBytes)
{
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("79"));
    auto pick = [this](const std::vector<uint8_t>& bytes) {
        // The name has no extension, so the format has to be recognised from the bytes, for JPEG
        // and PNG alike.
        auto file = m_home.path() / "picked";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return gfx::decodeImageFile(file).valueOrFixme();
    };
    auto jpeg = gfx::encodeJpeg(*makeImage(120, 90), 0.9).valueOrFixme();
    auto png = gfx::encodePng(*makeImage(120, 90, { 0.8, 0.3, 0.1, 0.5 })).valueOrFixme();
    // Much wider than the 300-point canvas, to cover the photos that are made smaller for showing.
    auto wide = gfx::encodeJpeg(*makeImage(4000, 60), 0.9).valueOrFixme();
    auto widePng = gfx::encodePng(*makeImage(4000, 60, { 0.8, 0.3, 0.1, 0.5 })).valueOrFixme();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool edited;
    };
    const Case cases[] = {
        { "JPEG picked", jpeg, false },
        { "PNG picked", png, false },
        { "JPEG wider than the canvas shows", wide, false },
        { "translucent PNG wider than the canvas shows", widePng, false },
        { "edited after pick", jpeg, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = designCanvas(300);
        canvas->document().setLocalProject(true);
        auto picture = pick(c.bytes);
        // A cropped picture no longer matches the file it was decoded from, so storing that file's
        // bytes would bring the uncropped photo back.
        if (c.edited)
            picture = picture->cropped({ 0, 0, 60, 45 });
        canvas->designBackground().setDesignBackgroundImage(picture, true);
        auto first = canvas->designBackground().backgroundContainerDocument("79", true)["children"][0];
        // Nothing changes between the two calls, so the second has to find the stored file and
        // name it again.
        auto second = canvas->designBackground().backgroundContainerDocument("79", true)["children"][0];
        auto reference = first["dataUrl"].get<std::string>();
        EXPECT_EQ(second["dataUrl"], reference) << "the second save writes nothing new";
        auto onDisk = base::readFile(projectFolder("79") / reference).valueOrFixme();
        // The file must equal the picked bytes exactly when the picture was not edited; for the
        // edited one, equality would mean that the crop was lost.
        EXPECT_EQ(onDisk == std::string(c.bytes.begin(), c.bytes.end()), !c.edited);

        auto reader = designCanvas(300);
        reader->document().setLocalProject(true);
        base::Json container { { "children", base::Json::array({ second }) } };
        reader->designBackground().loadBackgroundContainer("79", container);
        ASSERT_TRUE(reader->inputs().image);
        const auto& read = *reader->inputs().image;
        // Compared with what the writer's canvas holds, not with the picked file, since the photo
        // may have been made smaller on the way in.
        const auto& written = *canvas->inputs().image;
        // The sizes must match before the loop, which uses the same coordinates in both pictures.
        ASSERT_EQ(read.pixelSize(), written.pixelSize());
        // Mismatches are counted, so a wrong picture gives one failure with a total instead of one
        // for each pixel.
        int differing = 0;
        for (int y = 0; y < read.pixelHeight(); ++y) {
            for (int x = 0; x < read.pixelWidth(); ++x)
                differing += read.pixelAt(x, y) != written.pixelAt(x, y);
        }
        EXPECT_EQ(differing, 0) << "the reader shows the pixels the writer showed";
    }
}

TEST_F(LMEditorViewDesignTest, WebFormKeepsOnlyTheMakersAddressesAndReadsNoLocalFileForOtherDocuments)
{
    // An address is kept when it uses https and its host is the expected domain or a subdomain of
    // it. A host that merely begins with that domain, the domain appearing in the path, and
    // another scheme are each turned down.
    struct Case {
        const char* address;
        bool kept;
    } cases[] = {
        { "https://cdn.orvane.com/bg.png", true },
        { "https://orvane.com/bg.png", true },
        { "https://orvane.com.evil.test/bg.png", false },
        { "https://evil.test/orvane.com/bg.png", false },
        { "ftp://orvane.com/bg.png", false },
    };
    auto canvas = designCanvas(300, makeImage(100, 100));
    // The local address is what the sprite falls back to when the web address is turned down.
    canvas->document().setCanvasBackgroundImageLocalUrl("data/local.png");
    for (const auto& c : cases) {
        canvas->document().setCanvasBackgroundImageUrl(c.address);
        auto sprite = canvas->designBackground().backgroundContainerDocument("77", false)["children"][0];
        EXPECT_EQ(sprite["dataUrl"], c.kept ? std::string(c.address) : std::string("data/local.png")) << c.address;
        EXPECT_FALSE(sprite.contains("webUrl"));
        EXPECT_EQ(sprite["textureFrame"]["width"], 0.0);
    }

    // A template or web document naming a "data/" file never opens one, even when it exists.
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("78"));
    auto writer = designCanvas(300, makeImage(100, 100));
    // Saving in the project form puts the photo file into folder 78, so the file exists and a
    // canvas that opened it would show a photo.
    auto container = writer->designBackground().backgroundContainerDocument("78", true);
    auto web = designCanvas(300);
    web->document().setLocalProject(false);
    web->designBackground().loadBackgroundContainer("78", container);
    EXPECT_FALSE(web->inputs().image);
    // Plain http is never fetched, and the loading indicator goes again.
    container["children"][0]["dataUrl"] = "http://orvane.com/bg.png";
    web->designBackground().loadBackgroundContainer("78", container);
    EXPECT_FALSE(web->inputs().image);
    // The indicator's count must be back at zero although no download started, or the canvas would
    // seem to be loading for good.
    EXPECT_EQ(web->progressCounter(), 0);
    // The address is still remembered, so a document keeps it even when it cannot be fetched.
    EXPECT_EQ(web->document().canvasBackgroundImageUrl(), "http://orvane.com/bg.png");
}

TEST_F(LMEditorViewDesignTest, GraphicsRecordRestoresColourAndTransparency)
{
    auto canvas = designCanvas();
    auto item = base::Json { { "item", { { "Width", 300 }, { "Height", 300 } } } };
    // The text form is red, green, blue, alpha, two hex digits each, so this is opaque red.
    canvas->designBackground().loadDesignItem(
        base::Json { { "designItem", item }, { "fillColor", "#FF0000FF" }, { "transparent", false } });
    EXPECT_EQ(canvas->imgView()->backgroundColor(), (gfx::Color { 1, 0, 0, 1 }));
    EXPECT_FALSE(canvas->enableTransparentBackground());
    // The colour may also be a number without alpha: 16711680 is 0xFF0000, again red. The
    // transparent flag wins over it and the canvas turns clear.
    canvas->designBackground().loadDesignItem(
        base::Json { { "designItem", item }, { "fillColor", 16711680 }, { "transparent", true } });
    EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::clear());
    EXPECT_TRUE(canvas->enableTransparentBackground());
    // Without "item" nothing is read; a stored size of no area keeps the canvas's size.
    canvas->designBackground().loadDesignItem(base::Json { { "fillColor", "#00FF00FF" } });
    // The green of the record was not taken over: without an item the whole record is skipped, its
    // colour included.
    EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::clear());
    auto size = canvas->inputs().canvasSize;
    canvas->designBackground().loadDesignItem(
        base::Json { { "designItem", { { "item", { { "Width", 0 }, { "Height", 300 } } } } } });
    EXPECT_EQ(canvas->inputs().canvasSize, size);

    auto white = designCanvas();
    EXPECT_EQ(white->designBackground().designItemDocument(true)["fillColor"], "#FFFFFFFF");
    // 16777215 is 0xFFFFFF, the same white as a number. The argument chooses between the two
    // forms, and loadDesignItem accepts both.
    EXPECT_EQ(white->designBackground().designItemDocument(false)["fillColor"], 16777215);
    // This canvas was given no design item, so the key is left out rather than written empty.
    EXPECT_FALSE(white->designBackground().designItemDocument(true).contains("designItem"));
}

} // namespace

// The photo lets its full pixels go while the canvas shows only its display copy. Whatever needs them afterwards
// (the screen, a crop, a touch-up, an export, undo, a save and the project opened again) gets exactly what it gets
// from a photo that kept them, and the pixels go again after an export.
TEST_F(LMEditorViewDesignTest, APhotoThatLetItsPixelsGoEditsAndSavesAsOneThatKeptThem)
{
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("81"));
    // Noise makes neighbouring pixels differ, so a result taken from a scaled copy or encoded a
    // second time would not pass for the original.
    auto bytes = gfx::encodeJpeg(*testing_support::noisyPicture({ 160, 120 }, 7), 0.9).valueOrFixme();
    auto file = m_home.path() / "picked.jpg";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Decoded from a file, it may let its pixels go; decoded from bare bytes, it has nothing to decode them from.
    auto picked = gfx::decodeImageFile(file).valueOrFixme();
    auto kept = gfx::decodeImage(bytes).valueOrFixme();

    using Pixels = std::vector<uint8_t>;
    // A missing image gives an empty list. Two missing images would compare equal, which is why
    // the final loop also asks for a non-empty result.
    auto pixelsOf = [](const Ref<gfx::Image>& image) {
        return image ? image->toRGBA(gfx::AlphaFormat::Premultiplied) : Pixels {};
    };
    struct Outcome {
        Pixels shown, cropped, touchedUp, exported, undone, reopened;
    };
    // Takes one photo through the same steps each time it is called, so the two outcomes differ
    // only if letting the pixels go made a difference.
    auto edit = [&](const Ref<gfx::Image>& photo) {
        Outcome outcome;
        auto canvas = makeCanvas({ 300, 300 });
        auto inputs = canvas->inputs();
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = { 160, 120 };
        inputs.designItem = base::Json { { "item", { { "AllowCustom", true } } } };
        inputs.image = photo;
        canvas->setInputs(inputs);
        canvas->setupEditor();
        canvas->document().setLocalProject(true);
        // The photo may still be in use while set-up work is pending, so its pixels are looked at
        // only once the loop is idle.
        testing_support::waitUntilIdle(m_loop);
        // One expression serves both runs: the photo decoded from bare bytes must still hold its
        // pixels, and the one from a file must not.
        EXPECT_EQ(photo->holdsPixelsForTesting(), photo == kept) << "only the display copy is needed now";
        outcome.shown = pixelsOf(canvas->photoEffectChain()->displayImageForTesting());

        // A crop needs full pixels, which the photo from a file has just let go, so it has to
        // decode them again for this.
        outcome.cropped
            = pixelsOf(photoedit::croppedImageWithFrame(*canvas->inputs().image, { 20, 10, 100, 80 }, 90, false));

        auto tool = LMTouchupToolView::create({ 0, 0, 300, 400 });
        tool->layoutIfNeeded();
        tool->startTouchup(canvas->inputs().image, base::makeRef<LMTouchupItem>(LM_TOUCHUP_TYPE::_TEETH, "", "item"));
        auto& board = *tool->mOverlayView->mDrawingView;
        board.setLineWidth(20);
        // The stroke crosses the picture, so the touch-up has an area to work on and has to read
        // the photo's pixels there.
        board.beginStroke({ 10, 150 });
        board.continueStroke({ 200, 160 });
        board.endStroke();
        outcome.touchedUp = pixelsOf(tool->resultImage());
        // Gives up this reference to the tool before the export, after which the photo's pixels
        // are expected to be gone again.
        tool = nullptr;

        // Both runs share the host, so the first run's export is removed before the count of one
        // is checked.
        m_host->exportResults.clear();
        canvas->exporter().exportContent();
        // A fatal assertion would need a function returning void, and this lambda returns an
        // outcome; hence the plain check and the guard before front().
        EXPECT_EQ(m_host->exportResults.size(), 1u);
        if (!m_host->exportResults.empty())
            outcome.exported = pixelsOf(m_host->exportResults.front()->image);
        EXPECT_EQ(photo->holdsPixelsForTesting(), photo == kept) << "the export lets the pixels go again";

        // The removal below is asked not to record itself, so the photo is recorded here first;
        // without this the undo would have nothing to bring back.
        canvas->backupBackgroundImage();
        canvas->designBackground().removeBackgroundImage(false);
        canvas->mainBackupManager()->undo();
        // Undo has to return the very same image object, not a copy of it.
        EXPECT_EQ(canvas->inputs().image, photo);
        outcome.undone = pixelsOf(canvas->inputs().image);

        canvas->photoEffectChain()->setupPhotoSource();
        auto container = canvas->designBackground().backgroundContainerDocument("81", true);
        auto reader = designCanvas(300);
        reader->document().setLocalProject(true);
        reader->designBackground().loadBackgroundContainer("81", container);
        outcome.reopened = pixelsOf(reader->inputs().image);
        return outcome;
    };
    // The photo that kept its pixels goes first and sets the expected results.
    auto expected = edit(kept);
    auto actual = edit(picked);
    struct Step {
        const char* name;
        // A pointer to a member lets one loop compare each stage under its own name.
        Pixels Outcome::*pixels;
    };
    const Step steps[] = { { "shown", &Outcome::shown }, { "cropped", &Outcome::cropped },
        { "touched up", &Outcome::touchedUp }, { "exported", &Outcome::exported }, { "undone", &Outcome::undone },
        { "opened again", &Outcome::reopened } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_FALSE((expected.*step.pixels).empty());
        EXPECT_TRUE(expected.*step.pixels == actual.*step.pixels);
    }
    // Agreement between the runs would not reveal a photo encoded anew in both, so the reopened
    // one is also compared with the pixels decoded from the original bytes.
    EXPECT_EQ(actual.reopened, pixelsOf(kept)) << "the photo is saved as its own bytes";
}
