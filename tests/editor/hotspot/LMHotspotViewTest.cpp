/*
 * Checks a photo slot that holds a picture or a GIF behind an optional mask. Most tests build a
 * SlotScene, a slot in a window with a hand-driven loop and delegates that record what they are
 * told. Content enters through didChooseImage or didChooseGIF, which fit it to the slot, report
 * the replacement and then activate the slot. Gestures arrive either as simulated touches, which
 * need the loop advanced, or by calling the slot's handlers directly. The record tests save a slot
 * with toDictionary and restore it into a fresh one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/LMBackupManager.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/ViewGeometry.h"
#include "editor/hotspot/LMHotspotView.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

// Multiply degrees by this to get radians and divide radians by it to get degrees.
constexpr double kDegree = std::numbers::pi / 180;

// The circle touches the middle of each edge of its 100 x 100 box and leaves the corners outside.
// The scene's slot is 100 x 100 too, so mask and slot coordinates agree.
const std::string kCircleMask
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><circle cx=\"50\" cy=\"50\" r=\"50\" "
      "fill=\"#000\"/></svg>";

// Drawn at scale 1, so the size in pixels equals the size in points that the fill checks reckon
// with.
Ref<gfx::Image> picture(int width, int height, gfx::Color color = { 0.8, 0.3, 0.1, 1 })
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).value();
    bitmap->context().setFillColor(color);
    bitmap->context().fillRect({ 0, 0, double(width), double(height) });
    return bitmap->makeImage();
}

// The outline the slot strokes while active: its shape sublayer, null while it has none.
ui::ShapeLayer* borderOf(LMHotspotView& slot)
{
    // Looks at direct sublayers only and returns the first shape. The layer tree keeps ownership,
    // so fetch the pointer again after anything that may redraw the border.
    for (const auto& layer : slot.layer().sublayers()) {
        if (auto* shape = dynamic_cast<ui::ShapeLayer*>(layer.get()))
            return shape;
    }
    return nullptr;
}

// Looks the view up by its id and returns a reference into the slot, so the slot has to outlive
// it.
kit::AnimatedImageView& gifViewOf(LMHotspotView& slot)
{
    return testing_support::viewById<kit::AnimatedImageView>(slot, "gifImageView");
}

// A file that cannot be read is recorded as a failure and gives an empty string. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
std::string gifBytes()
{
    auto bytes = base::readFile(testing_support::bundlePath() / "content/graphics/gifs/featured_gif_019.gif");
    EXPECT_TRUE(bytes.hasValue());
    return bytes.hasValue() ? bytes.value() : std::string();
}

// Puts the different callbacks into one list, so tests can check the order between them as well as
// their number. The active state is read from the slot during the callback, so the slot must have
// switched before it reports.
class RecordingSlotDelegate : public LMHotspotViewDelegate {
public:
    std::vector<std::string> events;
    void hotspotViewDidSelectAddPhoto(LMHotspotView&) override { events.push_back("add"); }
    void hotspotViewDidChangeActiveState(LMHotspotView& slot) override
    {
        events.push_back(slot.isActiveState() ? "active" : "inactive");
    }
    void hotspotViewDidReplaceImage(LMHotspotView&) override { events.push_back("replaced"); }
};

// Members are built in the order they are declared, so loop and window have to stay above the
// driver that takes them. The slot covers 100 to 200 both ways in the window, which puts its
// middle at (150, 150), where the touches land.
struct SlotScene {
    ui::testing::ManualMainLoop loop;
    Ref<ui::View> window = ui::View::create({ 0, 0, 400, 400 });
    ui::testing::TouchDriver driver { loop, *window };
    editor_testing::VibrationCounter vibrations;
    Ref<RecordingSlotDelegate> slotDelegate = std::make_shared<RecordingSlotDelegate>();
    Ref<editor_testing::RecordingObjectDelegate> objectDelegate
        = std::make_shared<editor_testing::RecordingObjectDelegate>();
    Ref<LMHotspotView> slot = LMHotspotView::create({ 100, 100, 100, 100 });

    SlotScene()
    {
        window->addSubview(slot);
        slot->setHotspotDelegate(slotDelegate);
        slot->setDelegate(objectDelegate);
    }
};

}

TEST(LMHotspotViewTest, ContentFillsTheSlotKeepingItsAspect)
{
    SlotScene scene;
    struct Case {
        gfx::Size picture;
        gfx::Rect frame;
    };
    // The scale is the larger of 100 / width and 100 / height. A 400 x 200 picture is halved to
    // 200 x 100 and centred at x = (100 - 200) / 2 = -50; a 50 x 50 one is doubled to fill the
    // slot exactly.
    for (const auto& c : { Case { { 400, 200 }, { -50, 0, 200, 100 } }, Case { { 200, 400 }, { 0, -50, 100, 200 } },
             Case { { 50, 50 }, { 0, 0, 100, 100 } } }) {
        SCOPED_TRACE(c.picture.toString());
        scene.slot->didChooseImage(picture(int(c.picture.width), int(c.picture.height)), std::nullopt);
        EXPECT_EQ(scene.slot->imageView()->frame(), c.frame);
        EXPECT_EQ(scene.slot->aspectFillFrame(c.picture), c.frame);
    }
    // A picked photo tells of the replacement before the activation, and activates without a vibration.
    EXPECT_EQ(scene.slotDelegate->events[0], "replaced");
    // The list is not cleared between pictures, so entries 0 and 1 both belong to the first one.
    EXPECT_EQ(scene.slotDelegate->events[1], "active");
    EXPECT_EQ(scene.vibrations.count, 0);
}

TEST(LMHotspotViewTest, AMemeTemplatesPhotoFillsTheSlotTheLoaderFinds)
{
    SlotScene scene;
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    ASSERT_TRUE(hooks.photoSlots()->isSlot(*scene.slot)) << "the program knows a meme template's photo slot";
    EXPECT_FALSE(scene.slot->hasImage());
    // The photo travels in a std::any, which gives its content back only as the exact type put in.
    // Here that is a Ref to an image; the string further down is the mismatch.
    ASSERT_TRUE(hooks.photoSlots()->placeMemePhoto(
        *scene.slot, std::any(picture(400, 200)), std::string("https://example.invalid/m.png")))
        << "the program places a meme template's photo";
    ASSERT_TRUE(scene.slot->hasImage());
    EXPECT_EQ(scene.slot->imageView()->frame(), (gfx::Rect { -50, 0, 200, 100 }));
    // Anything but a picture leaves the slot as it is.
    scene.slot->deleteImage();
    hooks.photoSlots()->placeMemePhoto(*scene.slot, std::any(std::string("not a picture")), std::nullopt);
    EXPECT_FALSE(scene.slot->hasImage());
}

TEST(LMHotspotViewTest, ATapOnTheEmptySlotsButtonAsksForAPhoto)
{
    SlotScene scene;
    ASSERT_FALSE(scene.slot->btnAddPhoto()->isHidden());
    // The button answers its own tap; the slot's tap recogniser stands aside.
    scene.driver.tap({ 150, 150 });
    // The loop moves only when it is advanced. Half a second lets deferred tap handling run, so
    // that the lone "add" means nothing else answered the tap.
    scene.loop.advance(0.5);
    EXPECT_EQ(scene.slotDelegate->events, std::vector<std::string> { "add" });
    EXPECT_FALSE(scene.slot->isActiveState());
    // With a photo the button is gone and a tap activates the slot.
    scene.slot->didChooseImage(picture(200, 100), std::nullopt);
    scene.slotDelegate->events.clear();
    // Choosing a photo has already activated the slot, so it must be switched off for the tap to
    // prove anything. This may add an event after the list was cleared, which is why the "add"
    // entries are counted instead of comparing the whole list.
    scene.slot->deactivate();
    scene.driver.tap({ 150, 150 });
    scene.loop.advance(0.5);
    EXPECT_TRUE(scene.slot->isActiveState());
    EXPECT_EQ(std::count(scene.slotDelegate->events.begin(), scene.slotDelegate->events.end(), "add"), 0);
}

TEST(LMHotspotViewTest, TapsActivateAndTheBorderFollowsTheMask)
{
    SlotScene scene;
    auto& slot = *scene.slot;
    slot.setMaskSVG(kCircleMask);
    // The mask is drawn during layout, so it cannot be looked for before this pass.
    slot.layoutIfNeeded();
    ASSERT_NE(slot.contentView()->layer().mask(), nullptr);
    EXPECT_EQ(borderOf(slot), nullptr) << "no border while inactive";
    EXPECT_EQ(slot.contentView()->backgroundColor(), gfx::Color(37 / 255.0, 42 / 255.0, 50 / 255.0, 1));

    // Long press and double tap do nothing on an inactive slot.
    slot.longPressDetected(*slot.gestureRecognizers()[0]);
    EXPECT_TRUE(scene.slotDelegate->events.empty());

    // The handler is called directly, without a touch or a wait; the first recogniser merely fills
    // the parameter.
    slot.tapDetected(*slot.gestureRecognizers()[0]);
    EXPECT_TRUE(slot.isActiveState());
    EXPECT_TRUE(slot.isSelected());
    EXPECT_EQ(scene.vibrations.count, 1);
    auto* border = borderOf(slot);
    ASSERT_TRUE(border);
    EXPECT_DOUBLE_EQ(border->lineWidth(), 2);
    auto borderFrame = border->frame();
    EXPECT_NEAR(borderFrame.width(), 100, 1e-6);
    // A tap on a slot that is already active vibrates again but reports no second activation: two
    // vibrations, one "active".
    slot.tapDetected(*slot.gestureRecognizers()[0]);
    EXPECT_EQ(scene.vibrations.count, 2);
    EXPECT_EQ(scene.slotDelegate->events, std::vector<std::string> { "active" });
    slot.doubleTapDetected(*slot.gestureRecognizers()[0]);
    EXPECT_EQ(scene.slotDelegate->events.back(), "add");

    // A resize redraws the mask at the new size on the next layout pass.
    slot.setBounds({ 0, 0, 160, 160 });
    slot.layoutIfNeeded();
    EXPECT_NEAR(slot.contentView()->layer().mask()->frame().width(), 160, 1e-6);
    // Fetched again because redrawing may have replaced the shape layer, which would leave the old
    // pointer dangling.
    border = borderOf(slot);
    ASSERT_TRUE(border);
    EXPECT_NEAR(border->frame().width(), 160, 1e-6);

    // Hiding the handles is another way to deactivate: the border goes and the delegate is told.
    slot.hideEditingHandles(true);
    EXPECT_FALSE(slot.isActiveState());
    EXPECT_EQ(borderOf(slot), nullptr);
    EXPECT_EQ(scene.slotDelegate->events.back(), "inactive");
}

TEST(LMHotspotViewTest, PanKeepsTheSlotCoveredAndEachGestureIsOneUndoStep)
{
    struct Case {
        const char* name;
        gfx::Size picture;
        double dragX;
        double expectedMinX;
    };
    // The picture fills the slot as 200 x 100 starting at x = -50, so it covers the slot while its
    // left edge lies between -100 and 0. Dragging by 150 would bring the edge to 100 or -200; it
    // must stop at 0 or -100.
    const Case cases[] = {
        { "wide right", { 400, 200 }, 150, 0 },
        { "wide left", { 400, 200 }, -150, -100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case starts with an empty undo list, so the single step counted
        // below comes from this drag.
        SlotScene scene;
        auto& slot = *scene.slot;
        slot.didChooseImage(picture(int(c.picture.width), int(c.picture.height)), std::nullopt);
        auto before = slot.imageView()->frame();
        scene.driver.drag({ 150, 150 }, { 150 + c.dragX, 150 });
        scene.loop.advance(0.1);
        EXPECT_NEAR(slot.imageView()->frame().minX(), c.expectedMinX, 1e-6);
        // A drag is made of several touch moves but may leave only one entry, so that a single
        // undo restores the frame from before the gesture.
        ASSERT_EQ(slot.backupManager()->pathArray.size(), 1u);
        slot.backupManager()->undo();
        EXPECT_EQ(slot.imageView()->frame(), before);
    }
}

TEST(LMHotspotViewTest, RotationSnapsToFortyFiveDegrees)
{
    SlotScene scene;
    auto& slot = *scene.slot;
    slot.didChooseImage(picture(100, 100), std::nullopt);
    slot.imageView()->setTransform(gfx::AffineTransform::makeRotation(40 * kDegree));
    auto recognizer = ui::RotationGestureRecognizer::create();
    // Reads the angle from the view's matrix, so it tells what is shown and not what the
    // recogniser has gathered.
    auto angle = [&] { return std::atan2(slot.imageView()->transform().b, slot.imageView()->transform().a) / kDegree; };
    // 40 + 3 = 43 lies close enough to 45 to snap, with one vibration on entering the band.
    recognizer->setRotation(3 * kDegree);
    slot.rotationDetected(*recognizer);
    EXPECT_NEAR(angle(), 45, 1e-9);
    EXPECT_EQ(scene.vibrations.count, 1);
    // Still inside the band: held at 45, no second vibration; the gesture's turning adds up.
    recognizer->setRotation(recognizer->rotation() + 1 * kDegree);
    slot.rotationDetected(*recognizer);
    EXPECT_NEAR(angle(), 45, 1e-9);
    EXPECT_EQ(scene.vibrations.count, 1);
    // The gesture now adds up to 3 + 1 + 2 = 6 degrees, enough to leave the band. They count from
    // the held 45 and not from the original 40, which gives 51, and the recogniser is set back to
    // zero so that the next step starts from there.
    recognizer->setRotation(recognizer->rotation() + 2 * kDegree);
    slot.rotationDetected(*recognizer);
    EXPECT_NEAR(angle(), 51, 1e-9);
    EXPECT_FALSE(slot.isSnappedRotation());
    EXPECT_NEAR(recognizer->rotation(), 0, 1e-12);

    // Mirrored content snaps to the angle it shows.
    slot.imageView()->setTransform(gfx::AffineTransform::makeRotation(40 * kDegree));
    slot.flipHorizontal();
    // Under a mirror a turn works the other way round, so -3 takes the shown angle from 40 up to
    // 43, inside the band.
    recognizer->setRotation(-3 * kDegree);
    slot.rotationDetected(*recognizer);
    // Mirrors the matrix back first, since atan2 would not give the shown angle while the flip is
    // still in it.
    auto t = slot.imageView()->transform().scaled(-1, 1);
    EXPECT_NEAR(std::atan2(t.b, t.a) / kDegree, 45, 1e-9);
}

TEST(LMHotspotViewTest, ExportScalingIsUndoneByItsInverse)
{
    SlotScene scene;
    auto& slot = *scene.slot;
    slot.didChooseImage(picture(300, 200), std::nullopt);
    // With a scale on the view its frame no longer equals its bounds, so the checks compare bounds
    // and centres, which the transform does not touch.
    slot.imageView()->setTransform(gfx::AffineTransform::makeScale(1.3, 1.3));
    auto slotBounds = slot.bounds(), innerBounds = slot.imageView()->bounds();
    auto slotCenter = slot.center(), innerCenter = slot.imageView()->center();
    slot.scaleContent(2);
    EXPECT_DOUBLE_EQ(slot.bounds().width(), slotBounds.width() * 2);
    EXPECT_DOUBLE_EQ(slot.center().x, slotCenter.x * 2);
    EXPECT_DOUBLE_EQ(slot.imageView()->bounds().height(), innerBounds.height() * 2);
    // Doubling and halving are exact in binary floating point, so the original values must return
    // without any tolerance.
    slot.scaleContent(0.5);
    EXPECT_EQ(slot.bounds(), slotBounds);
    EXPECT_EQ(slot.center(), slotCenter);
    EXPECT_EQ(slot.imageView()->bounds(), innerBounds);
    EXPECT_EQ(slot.imageView()->center(), innerCenter);
}

TEST(LMHotspotViewTest, GifModeComesAndGoesWithTheContent)
{
    SlotScene scene;
    auto& slot = *scene.slot;
    // The photo goes in first so that the GIF has something to clear.
    slot.didChooseImage(picture(100, 50), std::string("https://a.example/p.png"));
    slot.didChooseGIF(gifBytes(), std::string("https://a.example/g.gif"));
    auto& gifView = gifViewOf(slot);
    EXPECT_TRUE(slot.isGIFMode());
    ASSERT_TRUE(gifView.animatedImage());
    EXPECT_EQ(slot.image(), nullptr) << "a picked GIF clears the photo";
    EXPECT_FALSE(gifView.isHidden());
    EXPECT_EQ(slot.innerView(), &gifView);
    EXPECT_EQ(slot.imageWebUrl(), "https://a.example/g.gif");
    EXPECT_EQ(static_cast<ui::View&>(gifView).frame(), slot.aspectFillFrame(gifView.animatedImage()->size()));
    EXPECT_TRUE(slot.hasImage());
    // Flips act on the GIF view.
    slot.flipHorizontal();
    EXPECT_LT(gifView.transform().a, 0);

    slot.didChooseImage(picture(100, 50), std::nullopt);
    EXPECT_FALSE(slot.isGIFMode());
    EXPECT_EQ(gifView.animatedImage(), nullptr);
    EXPECT_TRUE(gifView.isHidden());
    // innerView follows the mode, and flips act on whichever view it returns. A pointer taken
    // before the content changed kind may therefore name the hidden view.
    EXPECT_EQ(slot.innerView(), slot.imageView().get());

    // Undecodable GIF data leaves the slot empty but still reports and activates.
    slot.deactivate();
    // The photo above left the slot active. It is deactivated first, as otherwise no "active"
    // would follow, and the list is cleared after that so the event from deactivating does not
    // count.
    scene.slotDelegate->events.clear();
    // Starts with a GIF signature but has no usable data behind it. The photo chosen before must
    // go as well, since the slot ends up with neither kind of content.
    slot.didChooseGIF("GIF89a-broken", std::nullopt);
    EXPECT_FALSE(slot.hasImage());
    EXPECT_FALSE(slot.isGIFMode());
    EXPECT_EQ(scene.slotDelegate->events, (std::vector<std::string> { "replaced", "active" }));
    EXPECT_FALSE(slot.btnAddPhoto()->isHidden());
}

TEST(LMHotspotViewTest, RecordsReadBackAsTheyWereSaved)
{
    // Declared first and therefore destroyed last, so the temporary home outlives the loop and the
    // project store.
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    auto projectStore = testing_support::installProjectsInTestGroup();
    // The folder has to exist before the first local save, which stores the picture or GIF in this
    // project.
    ASSERT_TRUE(LMProjectManager::shared().createProjectFolder("slots"));
    struct Case {
        const char* name;
        bool gif;
        double rotation;
        bool flipHorizontal, flipVertical;
    };
    const Case cases[] = {
        { "photo", false, 0, false, false },
        { "turned", false, 0.7, false, false },
        { "mirrored", false, 0, true, false },
        { "mirrored and turned", false, -1.2, true, false },
        { "upside down", false, 2.1, false, true },
        { "gif mirrored", true, 0.4, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = LMHotspotView::create({ 0, 0, 300, 300 });
        // Differs from the 300 x 300 that each restored slot starts with, so a matching size must
        // have come from the record.
        source->setBounds({ 0, 0, 160, 120 });
        source->setCenter({ 200, 150 });
        source->setTransform(gfx::AffineTransform::makeRotation(0.25));
        // The added text holds a "#" and double quotes, which have a meaning of their own in URLs
        // and in JSON. They must come through saving and restoring unchanged.
        source->setMaskSVG(kCircleMask + std::string("<!-- # \"quoted\" -->"));
        if (c.gif)
            source->didChooseGIF(gifBytes(), std::nullopt);
        else
            source->didChooseImage(picture(120, 80), std::string("https://cdn.orvane.com/p.png"));
        // Taken after the content is chosen, because that decides whether the photo view or the
        // GIF view is the inner one.
        auto* inner = source->innerView();
        inner->setTransform(inner->transform().rotated(c.rotation).scaled(1.25, 1.25));
        inner->setCenter({ 70, 55 });
        if (c.flipHorizontal)
            source->flipHorizontal();
        if (c.flipVertical)
            source->flipVertical();
        auto record = source->toDictionary("slots", true);
        EXPECT_EQ(record["type"], "Hotspot");
        EXPECT_EQ(record["image"]["type"], c.gif ? "GIF" : "Sprite");
        EXPECT_TRUE(record["image"]["dataUrl"].get<std::string>().ends_with(c.gif ? ".gif" : ".png"));
        EXPECT_EQ(record["maskId"], record["mask"]["id"]);

        auto copy = LMHotspotView::create({ 0, 0, 300, 300 });
        copy->restore("slots", record, true, 1.0);
        // Saved again, the copy keeps the mask's text and id.
        auto again = copy->toDictionary("slots", true);
        EXPECT_EQ(again["mask"]["dataUrl"], record["mask"]["dataUrl"]);
        EXPECT_EQ(again["mask"]["id"], record["mask"]["id"]);
        EXPECT_EQ(copy->isGIFMode(), c.gif);
        EXPECT_NEAR(copy->bounds().width(), 160, 1e-4);
        EXPECT_NEAR(copy->center().x, 200, 1e-4);
        ASSERT_NE(copy->innerView(), nullptr);
        auto expected = source->innerView()->transform();
        auto actual = copy->innerView()->transform();
        // The restored transform carries the turn and the mirror but not the 1.25 scale, which has
        // gone into the view's bounds. The scale is read from the source matrix, as the root of a²
        // + c², and multiplied back in before comparing; the frame widths below confirm that the
        // visible size is the same.
        double scale = std::sqrt(expected.a * expected.a + expected.c * expected.c);
        EXPECT_NEAR(actual.a * scale, expected.a, 1e-5);
        EXPECT_NEAR(actual.b * scale, expected.b, 1e-5);
        EXPECT_NEAR(actual.c * scale, expected.c, 1e-5);
        EXPECT_NEAR(actual.d * scale, expected.d, 1e-5);
        EXPECT_NEAR(copy->innerView()->frame().width(), source->innerView()->frame().width(), 1e-3);
        EXPECT_EQ(copy->isFlipHorizontal(), c.flipHorizontal);
        EXPECT_EQ(copy->isFlipVertical(), c.flipVertical);

        // Half the scale: half the sizes and centres, the same angles.
        auto half = LMHotspotView::create({ 0, 0, 300, 300 });
        // The scale applies to the slot and to its content: the width 160 becomes 80 and the inner
        // centre 70 becomes 35.
        half->restore("slots", record, true, 0.5);
        EXPECT_NEAR(half->bounds().width(), 80, 1e-4);
        EXPECT_NEAR(half->innerView()->center().x, 35, 1e-4);

        // The web form keeps the maker's address and writes no "webUrl".
        auto web = source->toDictionary("slots", false);
        EXPECT_FALSE(web["image"].contains("webUrl"));
        // The GIF case was chosen without a web address, so there is none to compare.
        if (!c.gif) {
            EXPECT_EQ(web["image"]["dataUrl"], "https://cdn.orvane.com/p.png");
        }
    }
}

TEST(LMHotspotViewTest, RecordsWithoutContentOrMaskKeepTheSlotEmpty)
{
    ui::testing::ManualMainLoop loop;
    auto slot = LMHotspotView::create({ 0, 0, 300, 300 });
    // The mask's size is used even though its data cannot be read: the slot becomes 120 x 90 but
    // gets no mask layer.
    slot->restore(
        "p", base::Json { { "mask", { { "width", 120 }, { "height", 90 }, { "dataUrl", "data:nope" } } } }, true, 1);
    EXPECT_EQ(slot->bounds(), gfx::Rect(0, 0, 120, 90));
    EXPECT_EQ(slot->maskLayerCopy(), nullptr);
    EXPECT_FALSE(slot->hasImage());
    EXPECT_FALSE(slot->btnAddPhoto()->isHidden());
    auto unmasked = LMHotspotView::create({ 0, 0, 300, 300 });
    // The reference leads out of the project, so no picture is taken from it. Without a mask entry
    // there is no size to adopt either, and the slot keeps its 300 x 300.
    unmasked->restore("p", base::Json { { "image", { { "dataUrl", "../../etc/passwd" }, { "width", 10 } } } }, true, 1);
    EXPECT_EQ(unmasked->bounds(), gfx::Rect(0, 0, 300, 300));
    EXPECT_FALSE(unmasked->hasImage());
}

// A slot with a photo and a circular mask as it draws. VANTOR_SCREENSHOT_DIR keeps the picture.
TEST(LMHotspotViewTest, AMaskedSlotDrawsOnlyInsideItsShape)
{
    SlotScene scene;
    auto& slot = *scene.slot;
    slot.setMaskSVG(kCircleMask);
    // Choosing the photo also activates the slot, which is what makes the border checked at the
    // end appear.
    slot.didChooseImage(picture(200, 100, { 0, 0.6, 0.2, 1 }), std::nullopt);
    slot.layoutIfNeeded();
    scene.loop.advance(0.1);
    auto image = snapshotImage(slot);
    ASSERT_TRUE(image);
    editor_testing::keepForALook(*image, "hotspot-active.png");
    double scale = image->scale();
    // Takes points and multiplies by the image's scale to find the pixel, cutting off fractions.
    auto at = [&](double x, double y) { return image->pixelAt(int(x * scale), int(y * scale)); };
    // The green of 0.6 is 0.6 x 255 = 153 as a byte; one step either way is allowed for rounding.
    EXPECT_NEAR(at(50, 50).g, 153, 1);
    // The point (3, 3) lies 47 from the middle each way, about 66 in a straight line and so beyond
    // the radius of 50.
    EXPECT_EQ(at(3, 3).a, 0) << "outside the circle nothing is drawn";
    // The active border is stroked in the border colour on the outline.
    auto border = at(50, 0.5);
    // The sample sits at the top of the circle, where the outline meets the slot's edge. The line
    // is 2 wide and centred on the outline, so its inner half covers the first point below the
    // edge.
    EXPECT_EQ(border.r, 4);
    EXPECT_NEAR(border.g, 0xD9, 2);
}
