// A design as a person starts and changes it from the start page, driven by UI scripts over every screen
// the app registers: "Blank Canvas" to the design chooser and a custom size, shared as a PNG; the editor's
// Resize tool through the design preview; the canvas panel's Size to a custom size; the Stickers tool's catalogue, a
// bundle sticker category and a sticker on the canvas, shared.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class DesignUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    bool previewProjectExists()
    {
        const auto& folder = LMProjectManager::shared().baseURL();
        return folder && std::filesystem::exists(*folder / LMProjectManager::kDesignPreviewProjectId);
    }
};

TEST_P(DesignUiScriptTest, BlankCanvasOpensTheChooserAndACustomSizeIsSharedAsPng)
{
    auto canvas = canvasAfter(R"(
wait 1.5
tap #homeTool.home_tool_blank_canvas
wait 1.0
expect #designCollectionView
screenshot 61-design-chooser
drag #designCollectionView by 0 -500 0.6
wait 1.0
drag #designCollectionView by 0 -500 0.6
wait 1.0
tap #designCell_Custom
wait 0.5
expect #txfWidth
tap #txfWidth
type "1200"
tap #txfHeight
type "800"
tap #btnOk
wait 1.5
expect #transparentSwitch
screenshot 62-custom-design
tap #btnOK
wait 0.5
)",
        "blank-canvas");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1200, 800 }));
    EXPECT_EQ(canvas->inputs().designItem, shell::AppData::customCanvasSize(true, 1200, 800));
    auto saved = shareAndSavePicture("share", "63-share");
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->size().width / saved->size().height, 1.5, 0.01);
}

TEST_P(DesignUiScriptTest, ResizeGoesThroughThePreviewWhichLeavesNoProjectBehind)
{
    run(blankSquareCanvas() + R"(
drag #toolCollectionView by -300 0 0.5
wait 0.8
tap #tool_Resize
wait 1.0
expect #designCollectionView
tap #designCell_Story
wait 1.5
expect #btnDone
screenshot 64-preview
)",
        "resize");
    EXPECT_TRUE(previewProjectExists());
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1080, 1080 }));

    // Back returns to the chooser, cancel to the editor, both leaving the design as it was; Done takes the
    // new size; every way out deletes the preview project.
    run("tap #btnBack\nwait 1.0\nexpect #designCollectionView", "back");
    EXPECT_FALSE(previewProjectExists());
    run("tap #designCell_Story\nwait 1.5\nexpect #btnDone", "preview-again");
    EXPECT_TRUE(previewProjectExists());
    run("tap #btnCancel\nwait 1.0\nexpect #btnShare", "cancel");
    EXPECT_FALSE(previewProjectExists());
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1080, 1080 }));
    EXPECT_FALSE(canvas->document().hasEdits()) << "a cancelled resize is no edit";
    run(R"(
tap #tool_Resize
wait 1.0
tap #designCell_Story
wait 1.5
tap #btnDone
wait 1.0
expect #btnShare
screenshot 65-resized
)",
        "done");
    EXPECT_FALSE(previewProjectExists());
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1080, 1920 }));
    EXPECT_TRUE(canvas->document().hasEdits()) << "the new size is kept when the canvas closes";
    auto saved = shareAndSavePicture("share", "66-share");
    ASSERT_TRUE(saved);
    EXPECT_NEAR(saved->size().width / saved->size().height, 1080.0 / 1920, 0.01);
}

// The canvas panel's Size opens the design size list; its Custom cell takes a typed size, which the open design
// takes (with its objects) once the preview is done.
TEST_P(DesignUiScriptTest, CanvasPanelSizeTypedInTheListsCustomCellResizesTheDesign)
{
    run(blankSquareCanvas() + "tap #tool_Background\nwait 1.0\nexpect #btnChangeSize\n", "canvas-panel");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto picture = gfx::Image::createTransparent({ 100, 100 });
    ASSERT_TRUE(picture.hasValue());
    auto object = canvas->objects().addGraphicImage(picture.value(), false, false, std::nullopt);
    canvas->deselectAll();
    auto shown = canvas->imgView()->bounds().size;
    auto objectWidth = object->bounds().width();
    run(testing_support::roads::canvasSizeListCustom(1600, 800) + R"(
tap #btnOk
wait 1.5
expect #btnDone
tap #btnDone
wait 1.0
expect #btnChangeSize
screenshot 67-custom-resized
)",
        "custom-size");
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1600, 800 }));
    EXPECT_EQ(canvas->inputs().designItem, shell::AppData::customCanvasSize(true, 1600, 800));
    auto now = canvas->imgView()->bounds().size;
    EXPECT_NEAR(now.width / now.height, 2, 0.01);
    double f = std::min(now.width / shown.width, now.height / shown.height);
    double inset = object->hasContentInset() ? 2 * object->globalInset : 0;
    EXPECT_NEAR(object->bounds().width() - inset, (objectWidth - inset) * f, 0.5) << "objects rescale with the canvas";
}

TEST_P(DesignUiScriptTest, StickersToolPutsABundleStickerFromTheCatalogueOnTheCanvas)
{
    run(blankSquareCanvas() + testing_support::roads::stickersTool() + "screenshot 67-sticker-catalogue\n", "stickers");
    // No web service: the rows are the bundle's sticker categories, nested ones included.
    auto* catalogue = shownStickerCatalogue();
    ASSERT_TRUE(catalogue);
    auto* row = stickerCategoryRow(*catalogue, "Happy");
    ASSERT_TRUE(row);
    auto canvas = canvasAfter("tap " + at(itemCentre(*row->itemCollectionView, 0)) + R"(
wait 1.0
settle
expect-not #tblCategories
wait 0.5
screenshot 68-sticker-on-canvas
tap #btnApply
wait 0.5
)",
        "pick");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u) << "the sticker is on the canvas";
    auto saved = shareAndSavePicture("share", "69-share");
    ASSERT_TRUE(saved);

    // The browser is kept: the next use shows the catalogue again; back from it closes it.
    run("tap #btnBack\nwait 0.5\ntap #tool_Stickers\nwait 1.0\nexpect #tblCategories\ntap #btnBack\nwait "
        "1.0\nexpect-not #tblCategories",
        "again");
}

// A design of a size that is no whole number of points on the screen (Portrait and Story on a phone, a Portrait
// template) saves a PNG of the same size as before, opaque to its last row and column, as a square one does: the
// ground of each is opaque.
TEST_P(DesignUiScriptTest, SavedPngIsOpaqueToItsEdges)
{
    auto blank = [](const char* design) {
        return [design] {
            return std::string("wait 1.5\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_") + design
                + "\nwait 1.0\ntap #btnOK\nwait 0.5\n";
        };
    };
    // The home's Birthday template "Happy 30th!", a Portrait design with a photo.
    auto happyThirtieth = [this] {
        run("wait 1.5", "home");
        auto* row = templateRow("Birthday");
        EXPECT_TRUE(row && row->itemCollectionView->cellForItem({ 0, 1 })) << "the home's Birthday templates";
        return row
            ? "tap " + at(itemCentre(*row->itemCollectionView, 1)) + "\nwait 2.0\nsettle\nwait 1.0\nexpect #btnShare\n"
            : std::string("expect \"Birthday\"\n");
    };
    struct Case {
        const char* name;
        std::function<std::string()> open;
        gfx::IntSize saved;
    };
    const Case cases[] = {
        { "square", blank("Square"), { 1170, 1170 } },
        { "portrait", blank("Portrait"), { 1170, 1463 } },
        { "story", blank("Story"), { 1138, 2022 } },
        { "happy-30th", happyThirtieth, { 1170, 1463 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = canvasAfter(c.open(), "open");
        ASSERT_TRUE(canvas);
        auto saved = shareAndSavePicture("share", std::string("70-saved-") + c.name);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->pixelSize(), c.saved);
        auto size = saved->pixelSize();
        std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4);
        saved->copyRGBA(rgba.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
        size_t seeThrough = 0;
        std::optional<gfx::IntPoint> first;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                if (rgba[(size_t(y) * size_t(size.width) + size_t(x)) * 4 + 3] == 255)
                    continue;
                ++seeThrough;
                if (!first)
                    first = gfx::IntPoint { x, y };
            }
        }
        EXPECT_EQ(seeThrough, 0u) << "the first at " << (first ? first->x : -1) << ", " << (first ? first->y : -1);
        std::filesystem::remove(onlySaved(".png"));
        ASSERT_NO_FATAL_FAILURE(backToStartPage());
    }
}

INSTANTIATE_TEST_SUITE_P(Phone, DesignUiScriptTest, ::testing::Values("iphone"));

} // namespace
