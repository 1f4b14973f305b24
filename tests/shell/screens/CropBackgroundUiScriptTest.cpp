// Edit Photo on a wide photo, then Crop & Straighten of the design's background: to Square the design takes the
// square's shape (turned a quarter first, too), and the saved PNG shows the whole crop instead of cutting it again
// to the photo's shape; after a flip and a quarter turn the crop starts from the picture as the canvas shows it,
// and so does a shape cut-out.
#include <fstream>
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/Paths.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

using shell_ui_script_test::pixelOf;

class CropBackgroundUiScriptTest : public shell_ui_script_test::ChooserAppUiScriptTest {
protected:
    // A red photo with a blue block at its top-left and a green one at its bottom-right.
    std::filesystem::path addMarkedPhoto(const std::string& name)
    {
        auto bitmap = gfx::BitmapContext::create({ 800, 500 }, 1).value();
        auto& context = bitmap->context();
        context.setFillColor(gfx::Color { 0.9, 0.2, 0.1, 1 });
        context.fillRect({ 0, 0, 800, 500 });
        context.setFillColor(gfx::Color { 0.1, 0.3, 0.9, 1 });
        context.fillRect({ 0, 0, 300, 150 });
        context.setFillColor(gfx::Color { 0.1, 0.8, 0.2, 1 });
        context.fillRect({ 600, 350, 200, 150 });
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        auto file = base::Paths::photos() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        inputs.insert(file);
        return file;
    }

    // From the start page to the editing screen on the photo.
    void openOnPhoto(const std::filesystem::path& photo)
    {
        run(R"(
wait 0.8
tap #homeTool.home_tool_edit_photo
wait 0.6
tap #viewPhotos
wait 0.6
)",
            "chooser");
        run("tap " + pickerCell(photo) + R"(
tap "Add"
wait 0.6
settle
wait 0.6
tap #wizardNext
wait 0.8
expect #toolPickerView
)",
            "editor");
    }
};

// The photo panel's Crop & Straighten with the Square aspect chosen, from the panel's first tools.
const std::string kSquareCrop = R"(
drag #toolPickerView by -260 0 0.5
wait 0.6
tap "CROP"
wait 0.5
tap "Crop & Straighten"
wait 0.8
tap #cropAspectRatio
wait 0.6
tap "Square"
wait 0.8
)";

TEST_P(CropBackgroundUiScriptTest, SquareCropOfAWidePhotoIsSavedSquare)
{
    auto photo = addPhoto("wide.png", 800, 500);
    run(R"(
wait 0.8
tap #homeTool.home_tool_edit_photo
wait 0.6
tap #viewPhotos
wait 0.6
)",
        "chooser");
    auto canvas
        = canvasAfter("tap " + pickerCell(photo) + R"(
tap "Add"
wait 0.6
settle
wait 0.6
tap #wizardNext
wait 0.8
expect #toolPickerView
)" + kSquareCrop + R"(
drag #straightenDial by -40 0
wait 0.8
screenshot 91-square-crop
tap #cropDone
wait 0.8
screenshot 92-square-canvas
)",
            "crop");
    ASSERT_TRUE(canvas);
    auto size = canvas->inputs().canvasSize;
    EXPECT_NEAR(size.width / size.height, 1.0, 0.01) << "the design takes the crop's shape";

    run(R"(
tap #btnApply
wait 0.3
tap #btnShare
settle
wait 0.6
expect #btnSaveImage
tap #btnSaveImage
settle
wait 0.5
)",
        "share");
    waitForSaved(1);
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->pixelWidth(), saved->pixelHeight(), 1) << saved->pixelWidth() << "x" << saved->pixelHeight();
}

// Turned a quarter first, the wide photo shows tall and its canvas with it: a Square crop still gives a square
// canvas and a square saved picture, with the turn in it (the blue corner at the top-right).
TEST_P(CropBackgroundUiScriptTest, SquareCropAfterAQuarterTurnIsSavedSquare)
{
    openOnPhoto(addMarkedPhoto("marked.png"));
    run(R"(
drag #toolPickerView by 200 0 0.5
wait 0.6
tap "FLIP"
wait 0.4
tap #btnRotationRight
wait 0.4
)" + kSquareCrop
            + R"(
screenshot 98-square-crop-of-the-turned-picture
tap #cropDone
wait 0.8
screenshot 99-square-canvas-after-a-turn
)",
        "crop");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto size = canvas->inputs().canvasSize;
    EXPECT_NEAR(size.width / size.height, 1.0, 0.01) << "the design takes the crop's shape";
    run("tap #btnApply\nwait 0.3\n", "apply");
    auto saved = shareAndSavePicture("share");
    ASSERT_TRUE(saved);
    int w = saved->pixelWidth();
    int h = saved->pixelHeight();
    EXPECT_NEAR(w, h, 1) << w << "x" << h;
    auto corner = pixelOf(*saved, w - 5, 5);
    EXPECT_GT(corner.b, 150) << int(corner.r) << "," << int(corner.g) << "," << int(corner.b);
}

TEST_P(CropBackgroundUiScriptTest, CropOfAFlippedAndTurnedBackgroundKeepsTheFlipAndTurn)
{
    openOnPhoto(addMarkedPhoto("marked.png"));
    run(R"(
drag #toolPickerView by 200 0 0.5
wait 0.6
tap "FLIP"
wait 0.4
tap #btnFlipHorizontal
tap #btnRotationLeft
wait 0.4
screenshot 93-flipped-and-turned
drag #toolPickerView by -260 0 0.5
wait 0.6
tap "CROP"
wait 0.5
tap "Crop & Straighten"
wait 0.8
screenshot 94-crop-of-the-turned-picture
tap #cropDone
wait 0.8
tap #btnApply
wait 0.3
)",
        "crop");
    auto saved = shareAndSavePicture("share");
    ASSERT_TRUE(saved);
    int w = saved->pixelWidth();
    int h = saved->pixelHeight();
    EXPECT_GT(h, w) << "turned a quarter: " << w << "x" << h;
    // Turned left and mirrored: the blue corner went to the bottom-right, the green one to the top-left.
    struct Case {
        const char* corner;
        int x, y;
        bool blue;
    } cases[] = { { "bottom-right", w - 5, h - 5, true }, { "top-left", 5, 5, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner);
        auto pixel = pixelOf(*saved, c.x, c.y);
        if (c.blue)
            EXPECT_GT(pixel.b, 150) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
        else
            EXPECT_GT(pixel.g, 150) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
    }
}

// The shape cut-out of a flipped background gets the picture flipped, and OK (no shape chosen: the whole
// picture) closes it and puts the cut-out on the canvas.
TEST_P(CropBackgroundUiScriptTest, ShapeCutoutOfAFlippedBackgroundKeepsTheFlipAndCloses)
{
    openOnPhoto(addMarkedPhoto("marked.png"));
    run(R"(
drag #toolPickerView by 200 0 0.5
wait 0.6
tap "FLIP"
wait 0.4
tap #btnFlipHorizontal
wait 0.4
drag #toolPickerView by -200 0 0.5
wait 0.6
tap "BACKGROUND ERASER"
wait 0.4
tap #btnCutoutShape
wait 1.0
screenshot 95-shape-cutout-of-the-flipped-picture
tap #shapeOK
settle
wait 1.0
expect #toolPickerView
expect-not #shapeOK
)",
        "cutout");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u) << "the cut-out joined the canvas";
    auto object = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().front());
    ASSERT_TRUE(object && object->image());
    auto& cutout = *object->image();
    // Mirrored: the blue corner is at the top-right, the green one at the bottom-left.
    EXPECT_GT(pixelOf(cutout, cutout.pixelWidth() - 5, 5).b, 150);
    EXPECT_GT(pixelOf(cutout, 5, cutout.pixelHeight() - 5).g, 150);
}

// The photo panel's FLIP, tapped where it shows as the panel opens, opens the flip tool on phone and pad, for
// the canvas photo and for a photo object (whose Delete button sits beside the tool strip): nothing is removed.
using PhotoPanelStripUiScriptTest = CropBackgroundUiScriptTest;

TEST_P(PhotoPanelStripUiScriptTest, FlipWhereItShowsOpensTheFlipTool)
{
    struct Case {
        const char* road;
        bool object;
    };
    const Case cases[] = { { "photo", false }, { "object", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        auto photo = addPhoto(std::string(c.road) + ".png", 800, 500);
        if (c.object) {
            run(testing_support::roads::blankCanvasImagesTool() + "tap #viewPhotos\nwait 0.8\n", "images");
            run(testing_support::roads::addedThroughTheWizard(pickerCell(photo)) + "settle\nwait 0.8\n", "added");
            auto canvas = LMEditorView::current();
            ASSERT_TRUE(canvas);
            ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
        } else {
            openOnPhoto(photo);
        }
        // Opened on a later tool, the strip may show FLIP cut at its edge: the strip is moved to show it whole.
        run(std::string("expect #toolPickerView\nscreenshot 96-") + c.road
                + "-panel\ndrag #toolPickerView by 200 0 0.5\nwait 0.6\ntap \"FLIP\"\nwait 0.6\n"
                + "expect #btnFlipHorizontal\nscreenshot 97-" + c.road + "-flip\n",
            "flip");
        auto canvas = LMEditorView::current();
        ASSERT_TRUE(canvas);
        if (c.object) {
            EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u) << "FLIP removed nothing";
        }
        closeApp();
        openApp(std::string("next-") + c.road);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, PhotoPanelStripUiScriptTest, ::testing::Values("iphone", "ipad"));

INSTANTIATE_TEST_SUITE_P(Phone, CropBackgroundUiScriptTest, ::testing::Values("iphone"));

} // namespace
