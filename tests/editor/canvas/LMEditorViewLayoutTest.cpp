/*
 * Checks the sizes, layers and editing state of a canvas by calling it directly, without touches.
 * The tests copy the canvas's inputs, change mode, image or area, and hand them back with
 * setInputs before the layout or set-up call that reads them. Layout comes before layers, since
 * the layers are built from the bounds that the layout gives the image view. Two tests also go
 * through the shared AppData, where the picked meme style waits until a canvas is set up.
 */
#include "editor/LMEditorView.h"

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMVideoBackground.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace {

using namespace editor_canvas_test;

class LMEditorViewLayoutTest : public CanvasTest { };

TEST_F(LMEditorViewLayoutTest, FreshCanvasStartsInDesignModeWithStandardMemeStyle)
{
    auto canvas = makeCanvas();
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_DESIGN);
    EXPECT_EQ(canvas->meme().memeStyle(), shell::MEME_STYLE::_STANDARD);
    EXPECT_TRUE(canvas->objects().arrayObjects().empty());
    EXPECT_FALSE(canvas->photoImageView());
    EXPECT_EQ(canvas->document().projectImportScale(), 1.0);
    EXPECT_EQ(canvas->exporter().videoExportURL().filename(), "export_video.mp4");
    // Only the file name and its parent folder are compared, so the test does not depend on where
    // the home folder lies.
    EXPECT_EQ(canvas->exporter().videoExportURL().parent_path().filename(), "Documents");
    EXPECT_TRUE(canvas->mainBackupManager()->pathArray.empty());
}

TEST_F(LMEditorViewLayoutTest, FitSizesFollowTheAspectRatioInBothOrientations)
{
    // The picture size w by h is fitted into the area for portrait, and into the area with its
    // sides swapped for landscape.
    struct Case {
        const char* name;
        gfx::Size area;
        double w, h;
        shell::LM_MODE mode;
        shell::MEME_STYLE style;
        gfx::Size portrait, landscape;
    };
    // For 4000 x 3000 in 390 x 600, portrait takes the full width of 390 and a height of 390 ·
    // 3000 / 4000 = 292.5; landscape takes 390 as its height and 390 · 4 / 3 = 520 as its width.
    // In the quote case the square counts as 2000 x 1000, which fits 400 x 800 as 400 x 200, and
    // halving the width leaves 200 x 200.
    const Case cases[] = {
        { "wide photo", { 390, 600 }, 4000, 3000, shell::LM_MODE::_PHOTO, shell::MEME_STYLE::_STANDARD, { 390, 292.5 },
            { 520, 390 } },
        { "square takes the height-first branch", { 390, 600 }, 1000, 1000, shell::LM_MODE::_PHOTO,
            shell::MEME_STYLE::_STANDARD, { 390, 390 }, { 390, 390 } },
        { "tall photo", { 400, 800 }, 1000, 2000, shell::LM_MODE::_PHOTO, shell::MEME_STYLE::_STANDARD, { 400, 800 },
            { 200, 400 } },
        { "quote style doubles then halves the width", { 400, 800 }, 1000, 1000, shell::LM_MODE::_MEME,
            shell::MEME_STYLE::_QUOTE, { 200, 200 }, { 400, 400 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, since sizes from the case before would otherwise hide a
        // computation that did nothing.
        auto canvas = makeCanvas();
        auto inputs = canvas->inputs();
        inputs.maxEditorSize = c.area;
        inputs.mEditMode = c.mode;
        canvas->setInputs(inputs);
        canvas->meme().setMemeStyle(c.style);
        canvas->computeFitSizes(c.w, c.h);
        EXPECT_NEAR(canvas->portraitSize().width, c.portrait.width, 1e-9);
        EXPECT_NEAR(canvas->portraitSize().height, c.portrait.height, 1e-9);
        EXPECT_NEAR(canvas->landScapeSize().width, c.landscape.width, 1e-9);
        EXPECT_NEAR(canvas->landScapeSize().height, c.landscape.height, 1e-9);
        EXPECT_TRUE(canvas->isAdjustedImageViewSizeForTesting());
    }
}

TEST_F(LMEditorViewLayoutTest, ZeroSideKeepsThePreviousSizes)
{
    auto canvas = makeCanvas();
    // A zero side has no aspect ratio. On a fresh canvas such a call leaves the adjusted flag
    // unset, and after a valid 200 x 100 it leaves the portrait size as it was.
    canvas->computeFitSizes(0, 100);
    EXPECT_FALSE(canvas->isAdjustedImageViewSizeForTesting());
    canvas->computeFitSizes(200, 100);
    auto before = canvas->portraitSize();
    canvas->computeFitSizes(200, 0);
    EXPECT_EQ(canvas->portraitSize(), before);
}

TEST_F(LMEditorViewLayoutTest, UpdateCanvasLayoutSizesTheCanvasAndRecordsTheRealSize)
{
    auto canvas = makeCanvas({ 390, 600 });
    // The views take the fitted size of 390 x 292.5, whereas the real width and height keep the
    // picture's own 4000 x 3000.
    auto size = canvas->updateCanvasLayout(4000, 3000);
    EXPECT_EQ(size, (gfx::Size { 390, 292.5 }));
    EXPECT_EQ(canvas->widthReal(), 4000);
    EXPECT_EQ(canvas->heightReal(), 3000);
    EXPECT_EQ(canvas->imgView()->bounds().size, size);
    EXPECT_EQ(canvas->viewMainImageContainer()->frame().size, size);
}

TEST_F(LMEditorViewLayoutTest, FramePropertiesStoreAndUpdateTheLayers)
{
    auto canvas = makeCanvas({ 300, 300 });
    // Before the layers exist only the values are kept.
    canvas->frameLayers().setOuterBorderWidth(7);
    canvas->frameLayers().setInnerBorderColor(gfx::Color { 1, 0, 0, 1 });
    EXPECT_EQ(canvas->frameLayers().outerBorderWidth(), 7);
    EXPECT_FALSE(canvas->frameLayers().imgBorderLayer());

    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_PHOTO;
    canvas->setInputs(inputs);
    // The order matters: the layout gives the image view its bounds, here the full 300 x 300, and
    // the next call builds the layers from them.
    canvas->updateCanvasLayout(300, 300);
    canvas->setupCanvasLayers(canvas->imgView()->bounds());
    canvas->frameLayers().setOuterBorderWidth(5);
    EXPECT_EQ(canvas->frameLayers().imgBorderLayer()->layer().borderWidth(), 5);
    // The inner border starts where the outer one ends: an outer width of 5 moves its origin to
    // (5, 5) and leaves 300 - 2 · 5 = 290 on each side.
    EXPECT_EQ(canvas->frameLayers().imgInnerBorderLayer()->frame(), (gfx::Rect { 5, 5, 290, 290 }));
    canvas->frameLayers().setInnerBorderWidth(3);
    EXPECT_EQ(canvas->frameLayers().imgInnerBorderLayer()->layer().borderWidth(), 3);
    canvas->frameLayers().setBorderCornerRadius(12);
    // The radius is set on the image view that holds the layers, not on a border layer.
    EXPECT_EQ(canvas->imgView()->layer().cornerRadius(), 12);
}

// Looks at direct subviews only and adds each comparison as 0 or 1.
size_t countSubviews(const ui::View& parent, const std::string& identifier)
{
    size_t count = 0;
    for (const auto& view : parent.subviews())
        count += view->accessibilityIdentifier() == identifier;
    return count;
}

// Set up again (a crop, a new photo, a project photo record), the canvas must not pile frame layers on the
// photo nor answer one tap several times.
TEST_F(LMEditorViewLayoutTest, RepeatedPhotoLayerSetUpReplacesLayersAndKeepsOneTapRecogniser)
{
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_PHOTO;
    inputs.image = makeImage(40, 30);
    canvas->setInputs(inputs);
    // Three runs, so that layers or recognisers which are added without removing the old ones
    // would be counted three times.
    for (int run = 0; run < 3; ++run)
        canvas->setupPhotoLayer(400, 300);
    const auto& layer = *canvas->imgView();
    EXPECT_EQ(countSubviews(layer, "photoImageView"), 1u);
    EXPECT_EQ(countSubviews(layer, "imgEffectBorderLayer"), 1u);
    EXPECT_EQ(countSubviews(layer, "imgBorderLayer"), 1u);
    size_t taps = 0;
    // Recognisers of other kinds may sit on the view too; the cast gives null for them and they
    // are not counted.
    for (const auto& recognizer : canvas->photoImageView()->gestureRecognizers())
        taps += dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get()) != nullptr;
    EXPECT_EQ(taps, 1u);
    // The first subview is drawn first, so it lies behind all its siblings.
    EXPECT_EQ(layer.subviews().front(), canvas->photoImageView()) << "the photo stays at the back";
    EXPECT_TRUE(canvas->frameLayers().availableForCustomBorder());
}

TEST_F(LMEditorViewLayoutTest, CollageLayersHaveNoEffectBorder)
{
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_COLLAGE;
    canvas->setInputs(inputs);
    canvas->setupCanvasLayers(canvas->imgView()->bounds());
    // Collage mode skips the effect border but still gets the ordinary frame border, so code that
    // uses the effect border layer must expect null.
    EXPECT_FALSE(canvas->imgEffectBorderLayer());
    EXPECT_TRUE(canvas->frameLayers().imgBorderLayer());
}

TEST_F(LMEditorViewLayoutTest, MainEditingHighlightOpensThePhotoToolOnce)
{
    struct Case {
        shell::LM_MODE mode;
        // Empty means that the mode highlights the canvas without opening a panel.
        std::optional<LM_ImageEdit_Mode> opened;
    };
    const Case cases[] = {
        { shell::LM_MODE::_PHOTO, LM_ImageEdit_Mode::_PHOTO },
        { shell::LM_MODE::_MEME, LM_ImageEdit_Mode::_PHOTO },
        { shell::LM_MODE::_DESIGN, LM_ImageEdit_Mode::_DESIGN_BG },
        { shell::LM_MODE::_COLLAGE, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.mode)));
        auto canvas = makeCanvas();
        m_host->panels.clear();
        auto inputs = canvas->inputs();
        inputs.mEditMode = c.mode;
        canvas->setInputs(inputs);
        canvas->setMainEditingActive(true, true);
        // The repeated call must not open a second panel, as only the change from inactive to
        // active opens one.
        canvas->setMainEditingActive(true, true);
        EXPECT_EQ(canvas->viewMainImageContainer()->layer().borderWidth(), 1.5);
        ASSERT_EQ(m_host->panels.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(m_host->panels[0].editMode, *c.opened);
        }
        canvas->setMainEditingActive(false, true);
        EXPECT_EQ(canvas->viewMainImageContainer()->layer().borderWidth(), 0);
        EXPECT_EQ(m_host->panels.size(), c.opened ? 1u : 0u) << "turning off never opens a tool";
    }
}

TEST_F(LMEditorViewLayoutTest, VideoCanvasNeverHighlights)
{
    auto canvas = makeCanvas();
    // Marking the clip as editable is enough for the canvas to refuse the active state, even on a
    // direct request.
    canvas->videoBackground().setEditableVideo(true);
    canvas->setMainEditingActive(true, true);
    EXPECT_FALSE(canvas->isActiveStateMainEditing());
}

TEST_F(LMEditorViewLayoutTest, BrushPreviewFollowsTheSize)
{
    auto canvas = makeCanvas();
    canvas->setupEditor();
    // The first argument hides the preview, so false shows it. A size of 40 gives a corner radius
    // of 20, half the side, which makes the square a circle.
    canvas->showBrushSizePreview(false, 40);
    EXPECT_FALSE(canvas->viewBrushPreview()->isHidden());
    EXPECT_EQ(canvas->viewBrushSize()->bounds().size.width, 40);
    EXPECT_EQ(canvas->viewBrushSize()->layer().cornerRadius(), 20);
    canvas->showBrushSizePreview(true, 10);
    EXPECT_TRUE(canvas->viewBrushPreview()->isHidden());
}

TEST_F(LMEditorViewLayoutTest, TouchOutsideIsIgnoredWhileTheTouchUpToolShows)
{
    auto canvas = makeCanvas();
    canvas->setupEditor();
    canvas->setMainEditingActive(true, false);
    // The container's hidden flag alone decides here: while it is visible, an outside touch leaves
    // main editing on, and once it is hidden the same call turns it off.
    canvas->touchupContainerView()->setHidden(false);
    canvas->touchOutside();
    EXPECT_TRUE(canvas->isActiveStateMainEditing());
    canvas->touchupContainerView()->setHidden(true);
    canvas->touchOutside();
    EXPECT_FALSE(canvas->isActiveStateMainEditing());
}

TEST_F(LMEditorViewLayoutTest, SetUpResetsFrameMemeStyleAndEditsAndSetsUpAPhotoCanvas)
{
    // A style left over in the shared data must not reach a photo canvas: set-up ends with the
    // standard style and still clears the stored one.
    shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_QUOTE;
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_PHOTO;
    inputs.image = makeImage(800, 600);
    canvas->setInputs(inputs);
    // Marked as edited beforehand, so that the cleared flag after set-up proves a reset and not
    // just the starting value.
    canvas->document().setHasEdits(true);
    canvas->setupEditor();
    EXPECT_EQ(canvas->meme().memeStyle(), shell::MEME_STYLE::_STANDARD);
    EXPECT_EQ(shell::AppData::shared().tempMemeStyle, shell::MEME_STYLE::_NONE) << "reset in every mode";
    EXPECT_FALSE(canvas->document().hasEdits());
    ASSERT_TRUE(canvas->photoImageView());
    EXPECT_EQ(canvas->widthReal(), 800);
    EXPECT_EQ(canvas->frameLayers().outerBorderColor(), (gfx::Color { 0, 0, 0, 1 }));
    EXPECT_EQ(canvas->frameLayers().innerBorderColor(), (gfx::Color { 1, 1, 1, 1 }));
    EXPECT_FALSE(canvas->document().isOpenFromTemplate());
}

TEST_F(LMEditorViewLayoutTest, MemeCanvasTakesThePickedStyle)
{
    shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_FREE;
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.mEditMode = shell::LM_MODE::_MEME;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    EXPECT_EQ(canvas->meme().memeStyle(), shell::MEME_STYLE::_FREE);
    // The picked style is used up by this set-up, so the next canvas does not inherit it.
    EXPECT_EQ(shell::AppData::shared().tempMemeStyle, shell::MEME_STYLE::_NONE);
}

} // namespace
