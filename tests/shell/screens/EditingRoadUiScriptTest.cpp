// The editing road as a person walks it from the start page, driven by UI scripts: an image object dragged,
// undone and redone from the header; a saved project opened again from the projects tab by its thumbnail and
// by its sheet's "Open"; an image's effect and a canvas's design kept by their project wherever the app lies; a
// template photo slot's effect shown again when its project opens; a locked image unlocked from its panel;
// opacity, a speech bubble and pictures restacked, objects copied and locked, and projects begun from a clip or a
// GIF, each kept through a reopening, on a phone and a pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/hotspot/LMHotspotView.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMObjectUnlockVC.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/av/Asset.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/store/LMProjectManager.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/GifMediaTestSupport.h"
#include "tests/support/ViewById.h"
#include "text/LMTextObjectView.h"

namespace {

using testing_support::viewById;

class EditingRoadUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The document file of the one project stored; a failure and an empty path when there is not exactly one.
    static std::filesystem::path onlyStoredDocument()
    {
        auto listed = LMProjectManager::shared().listProjects();
        const auto& projects = LMProjectManager::shared().baseURL();
        EXPECT_TRUE(listed && listed->size() == 1u && projects) << "one project is stored";
        if (!listed || listed->size() != 1u || !projects)
            return {};
        return *projects / listed->front() / std::string(LMProjectManager::kProjectFile);
    }
    // A blank canvas from the start page with one image object from the library, selected as it comes.
    Ref<LMImageObjectView> blankCanvasWithImage()
    {
        auto photo = addPhoto("sticker.png", 300, 200);
        run("wait 1.5\nexpect \"Create\"" + testing_support::roads::openBlankSquareCanvas()
                + "expect #tool_Images\ntap #tool_Images\nwait 1.0",
            "blank-canvas");
        // The picked photo passes the image wizard, keeping the original.
        auto canvas = canvasAfter(
            testing_support::roads::addedThroughTheWizard(pickerCell(photo)) + "screenshot 51-image-added",
            "add-image");
        if (!canvas || canvas->objects().arrayObjects().empty())
            return nullptr;
        return std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().arrayObjects().back());
    }

    // The first "appliedEffect" of a document, depth first.
    static base::Json* appliedEffectIn(base::Json& value)
    {
        if (value.is_object() && value.contains("appliedEffect"))
            return &value["appliedEffect"];
        if (value.is_object() || value.is_array()) {
            for (auto& child : value) {
                if (auto* found = appliedEffectIn(child))
                    return found;
            }
        }
        return nullptr;
    }

    // The first project of the projects tab's grid.
    LMProjectCell* firstProjectCell() const
    {
        auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
        return grid ? dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 })) : nullptr;
    }

    // Back, which stores the canvas, past the auto-saved popup to the projects tab.
    static constexpr const char* kBackToProjects
        = "tap #btnBack\nsettle\nwait 1.0\ntap \"Got it\"\nwait 0.5\ntap #viewTabProjects\nwait 0.8";

    // Opens the newest stored project by its card and takes the screenshot; false when there is no card.
    bool reopenNewest(const std::string& screenshot)
    {
        auto* cell = firstProjectCell();
        EXPECT_TRUE(cell) << "the stored project's card";
        if (!cell)
            return false;
        run("tap " + at(host->centerOf(*cell)) + "\nwait 1.0\nexpect #btnShare\nscreenshot " + screenshot, "reopen");
        return true;
    }

    // The first photo slot of the open canvas.
    static LMHotspotView* firstSlot()
    {
        auto* canvas = LMEditorView::current().get();
        if (!canvas)
            return nullptr;
        for (const auto& view : canvas->objects().arrayObjects()) {
            if (auto* slot = dynamic_cast<LMHotspotView*>(view.get()))
                return slot;
        }
        return nullptr;
    }

    // How far the window's pixels in the middle half of the view stray from grey, on average (0 to 255).
    double colourfulnessOf(const ui::View& view)
    {
        auto shot = host->snapshot();
        double scale = ui::Screen::main().scale();
        auto centre = host->centerOf(view);
        auto size = view.bounds().size;
        double sum = 0;
        int count = 0;
        for (double y = centre.y - size.height / 4; y < centre.y + size.height / 4; y += 4) {
            for (double x = centre.x - size.width / 4; x < centre.x + size.width / 4; x += 4) {
                auto pixel = shot->pixelAt(int(x * scale), int(y * scale));
                sum += std::max(
                    { std::abs(pixel.r - pixel.g), std::abs(pixel.g - pixel.b), std::abs(pixel.r - pixel.b) });
                ++count;
            }
        }
        return count ? sum / count : 0;
    }
};

TEST_P(EditingRoadUiScriptTest, ImageDraggedThenUndoneAndRedoneFromTheHeader)
{
    auto image = blankCanvasWithImage();
    ASSERT_TRUE(image);
    auto* screen = editor();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
    auto placed = image->center();
    run("drag " + at(host->centerOf(*image)) + " by 60 40\nwait 0.5\nscreenshot 52-dragged", "drag");
    auto dragged = image->center();
    ASSERT_NE(dragged, placed);
    EXPECT_TRUE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());

    run("tap #btnUndo\nwait 0.5\nscreenshot 53-undone", "undo");
    EXPECT_EQ(image->center(), placed);
    EXPECT_TRUE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
    run("tap #btnRedo\nwait 0.5\nscreenshot 54-redone", "redo");
    EXPECT_EQ(image->center(), dragged);
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnRedo").isEnabled());
}

TEST_P(EditingRoadUiScriptTest, SavedProjectOpenedByItsThumbnailAndItsSheet)
{
    ASSERT_TRUE(blankCanvasWithImage());
    // Back from an edited canvas saves it and goes to the start (the image's photo panel is closed first).
    run(R"(
tap #btnApply
wait 0.3
tap #btnBack
settle
wait 1.0
expect "Auto-saved"
tap "Got it"
wait 0.5
tap #viewTabProjects
wait 0.8
screenshot 55-projects
)",
        "save");
    ASSERT_FALSE(editor());
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed && listed->size() == 1u);
    auto projectId = listed->front();

    auto* cell = firstProjectCell();
    ASSERT_TRUE(cell);
    run("tap " + at(host->centerOf(*cell)) + "\nwait 1.0\nexpect #btnShare\nscreenshot 56-opened-by-thumbnail",
        "thumbnail");
    ASSERT_TRUE(editor());
    EXPECT_EQ(LMEditorView::current()->inputs().localProjectId, std::optional<std::string>(projectId));
    EXPECT_EQ(LMEditorView::current()->objects().arrayObjects().size(), 1u) << "the image came back";

    run("tap #btnBack\nsettle\nwait 1.0\nexpect #projectsCollectionView", "back");
    ASSERT_FALSE(editor());
    cell = firstProjectCell();
    ASSERT_TRUE(cell && cell->btnMore.lock());
    run("tap " + at(host->centerOf(*cell->btnMore.lock())) + "\nwait 0.5\nscreenshot 57-sheet\ntap \"Open\"\n"
            + "wait 1.0\nexpect #btnShare\nscreenshot 58-opened-from-sheet",
        "sheet");
    ASSERT_TRUE(editor());
    EXPECT_EQ(LMEditorView::current()->inputs().localProjectId, std::optional<std::string>(projectId));
}

// The effect record keeps the bundle's effects folder by its place in the bundle: the stored project holds no
// path of this install, it opens with the effect, and so does a project an older build stored with an
// absolute path into a bundle that lay elsewhere.
TEST_P(EditingRoadUiScriptTest, AnImagesEffectKeptByItsProjectWhereverTheAppLies)
{
    auto image = blankCanvasWithImage();
    ASSERT_TRUE(image);
    run("drag \"STYLE\" by -160 0\nwait 0.5\ntap \"FILTERS\"\nwait 0.5\ntap \"Noir\"\nwait 1.0\nscreenshot 59-noir",
        "noir");
    ASSERT_TRUE(image->appliedEffect());
    ASSERT_EQ(base::stringOr(*image->appliedEffect(), "Name"), "Noir");
    run("tap #btnApply\nwait 0.3\ntap #btnBack\nsettle\nwait 1.0\ntap \"Got it\"\nwait 0.5\ntap #viewTabProjects\n"
        "wait 0.8",
        "save");
    ASSERT_FALSE(editor());
    auto file = onlyStoredDocument();
    ASSERT_FALSE(file.empty());
    auto text = base::readFile(file).value();
    auto bundle = base::Bundle::mainResourcePath();
    auto document = base::parseJson(text).value();
    auto* effect = appliedEffectIn(document);
    ASSERT_TRUE(effect) << "the image's record keeps its effect";
    EXPECT_EQ(effect->dump().find(bundle.string()), std::string::npos) << "no path of this install is stored";
    EXPECT_EQ((*effect)["basePath"], "bundle:content/effects/");

    auto effectsFolder = base::Url::fileUrl(bundle / "content" / "effects", true).absoluteString();
    const std::string older = "file:///gone/build/resources/content/effects/";
    for (const auto& stored : { std::string("bundle:content/effects/"), older }) {
        SCOPED_TRACE(stored);
        (*effect)["basePath"] = stored;
        ASSERT_TRUE(base::writeFile(file, document.dump()).hasValue());
        ASSERT_TRUE(reopenNewest("60-noir-reopened"));
        ASSERT_TRUE(editor());
        auto& objects = LMEditorView::current()->objects().arrayObjects();
        ASSERT_EQ(objects.size(), 1u);
        auto reopened = std::dynamic_pointer_cast<LMImageObjectView>(objects.front());
        ASSERT_TRUE(reopened && reopened->appliedEffect());
        EXPECT_EQ(base::stringOr(*reopened->appliedEffect(), "Name"), "Noir");
        EXPECT_EQ(base::stringOr(*reopened->appliedEffect(), "basePath"), effectsFolder);
        EXPECT_EQ(reopened->effectList().size(), image->effectList().size()) << "the effect's steps came back";
        run("tap #btnBack\nsettle\nwait 1.0\nexpect #projectsCollectionView", "back");
    }
}

// The blank canvas's Square design and a catalogue frame are kept by their places in the bundle: the stored project
// holds no path of this install, and it opens on its design and frame whether it was stored so or by an older build
// with absolute paths into a bundle that lay elsewhere.
TEST_P(EditingRoadUiScriptTest, ASquareDesignAndItsFrameKeptByTheirProjectWhereverTheAppLies)
{
    ASSERT_TRUE(blankCanvasWithImage());
    run("tap #btnApply\nwait 0.3\ndrag #toolCollectionView by -300 0\nsettle\ntap #tool_Borders\nwait 0.5\n"
        "tap #borderPack_Classic\nwait 0.5\ntap #border_3\nwait 0.5\ntap #btnApply\nwait 0.5\nexpect #tool_Borders",
        "border");
    auto bundle = base::Bundle::mainResourcePath();
    auto border = base::Url::fileUrl(bundle / "content" / "borders" / "classic" / "img3.png").absoluteString();
    ASSERT_EQ(LMEditorView::current()->frameLayers().borderImageWebUrl(), border);
    run(kBackToProjects, "save");
    ASSERT_FALSE(editor());
    auto file = onlyStoredDocument();
    ASSERT_FALSE(file.empty());
    auto text = base::readFile(file).value();
    EXPECT_EQ(text.find(bundle.string()), std::string::npos) << "no path of this install is stored";
    auto document = base::parseJson(text).value();
    auto& design = document["stage"]["children"][0]["designItem"];
    auto& borderSprite = document["stage"]["children"][2]["children"][0];
    EXPECT_EQ(borderSprite["webUrl"], "bundle:content/borders/classic/img3.png");
    ASSERT_TRUE(design.is_object()) << "the canvas's design is kept";
    EXPECT_EQ(design["icon"], "bundle:content/designs/square.svg");
    EXPECT_EQ(design["item"]["basePath"], "bundle:content/designs/");

    auto designs = bundle / "content" / "designs";
    const std::string older = "file:///gone/build/bin/resources/content/designs/";
    struct StoredForm {
        std::string icon;
        std::string basePath;
        std::string border;
    };
    const StoredForm storedForms[] = {
        { "bundle:content/designs/square.svg", "bundle:content/designs/", "bundle:content/borders/classic/img3.png" },
        { older + "square.svg", older, "file:///gone/build/bin/resources/content/borders/classic/img3.png" },
    };
    for (const auto& form : storedForms) {
        SCOPED_TRACE(form.icon);
        design["icon"] = form.icon;
        design["item"]["basePath"] = form.basePath;
        borderSprite["webUrl"] = form.border;
        ASSERT_TRUE(base::writeFile(file, document.dump()).hasValue());
        ASSERT_TRUE(reopenNewest("64-square-reopened"));
        ASSERT_TRUE(editor());
        auto& canvas = *LMEditorView::current();
        const auto& reopened = canvas.inputs().designItem;
        ASSERT_TRUE(reopened && reopened->is_object());
        EXPECT_EQ(base::stringOr(*reopened, "key"), "Square");
        EXPECT_EQ(base::stringOr(*reopened, "icon"), base::Url::fileUrl(designs / "square.svg").absoluteString());
        EXPECT_EQ(base::stringOr((*reopened)["item"], "basePath"), base::Url::fileUrl(designs, true).absoluteString());
        EXPECT_EQ(canvas.inputs().canvasSize, (gfx::Size { 1080, 1080 }));
        EXPECT_EQ(canvas.objects().arrayObjects().size(), 1u);
        EXPECT_EQ(canvas.frameLayers().borderImageWebUrl(), border);
        EXPECT_TRUE(canvas.frameLayers().borderImageLocalImage()) << "the frame came back";
        run("tap #btnBack\nsettle\nwait 1.0\nexpect #projectsCollectionView", "back");
    }
}

// Opacity set from the panels a person uses is kept by the project: a heading's Opacity slider and an image's
// ADJUST opacity item come back on the canvas opened again from the projects tab.
TEST_P(EditingRoadUiScriptTest, OpacityOfAHeadingAndAnImageKeptThroughReopen)
{
    auto image = blankCanvasWithImage();
    ASSERT_TRUE(image);
    // A slider's thumb starts at its right end (full opacity); dragged a third of the way back.
    auto dragThumbLeft = [&](const char* slider) {
        auto* view = host->findView(std::string("#") + slider);
        EXPECT_TRUE(view) << slider;
        if (!view)
            return std::string();
        auto centre = host->centerOf(*view);
        double half = view->bounds().width() / 2;
        return "drag " + at({ centre.x + half - 4, centre.y }) + " to " + at({ centre.x, centre.y })
            + " 0.4\nwait 0.5\n";
    };
    run("tap \"ADJUST\"\nwait 0.3\ntap #adjust2\nwait 0.5\n", "adjust");
    run(dragThumbLeft("adjustSlider") + "tap #btnApply\nwait 0.5\n", "adjust");
    run("tap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"Faded\"\ntap #btnOk\nwait 0.5\n", "heading");
    run(dragThumbLeft("opacitySlider") + "screenshot 66-opacity-set\ntap #btnEditBack\nwait 0.5\n", "heading");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto objects = canvas->objects().arrayObjects();
    ASSERT_EQ(objects.size(), 2u);
    auto text = std::dynamic_pointer_cast<LMTextObjectView>(objects.back());
    ASSERT_TRUE(text);
    double textAlpha = text->opacity(), adjustAlpha = image->imageView()->alpha();
    EXPECT_LT(textAlpha, 0.9);
    EXPECT_LT(adjustAlpha, 0.9);
    run(std::string("screenshot 66-opacity-before\n") + kBackToProjects, "save");
    ASSERT_TRUE(reopenNewest("67-opacity-reopened"));
    canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    objects = canvas->objects().arrayObjects();
    ASSERT_EQ(objects.size(), 2u);
    auto reopenedImage = std::dynamic_pointer_cast<LMImageObjectView>(objects.front());
    auto reopenedText = std::dynamic_pointer_cast<LMTextObjectView>(objects.back());
    ASSERT_TRUE(reopenedImage && reopenedText);
    EXPECT_NEAR(reopenedText->opacity(), textAlpha, 0.01) << "the heading's opacity";
    EXPECT_NEAR(reopenedImage->imageView()->alpha(), adjustAlpha, 0.01) << "the image's ADJUST opacity";
}

// A speech bubble's words, its text and bubble colours and its flip come back on the canvas opened again from the
// projects tab.
TEST_P(EditingRoadUiScriptTest, ASpeechBubbleKeptThroughReopen)
{
    run(blankSquareCanvas() + R"(
tap #tool_Text
wait 1.0
tap #templateCell1
wait 1.0
tap #btnBubbleThought
wait 0.5
type "Hello there"
tap #btnOk
wait 1.0
screenshot 68-bubble-added
tap #btnTextColor
wait 0.5
)",
        "bubble");
    run("tap " + colourSwatch()
            + "\nwait 0.4\nscreenshot 68-text-colour\ntap #btnApply\nwait 0.5\ntap #btnBubbleColor\nwait 0.5\n",
        "text colour");
    // Another swatch for the bubble, so the words stand out on it.
    auto* swatches = dynamic_cast<ui::CollectionView*>(host->findView("#colorsCollectionView"));
    ASSERT_TRUE(swatches);
    run("tap " + at(itemCentre(*swatches, 6))
            + "\nwait 0.4\ntap #btnApply\nwait 0.5\ntap #btnFlipHorizontal\nwait 0.5\n"
              "screenshot 68-bubble-edited\ntap #btnDone\nwait 0.5\nscreenshot 68-bubble-before",
        "bubble colour");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto objects = canvas->objects().arrayObjects();
    ASSERT_EQ(objects.size(), 1u);
    auto bubble = std::dynamic_pointer_cast<LMTextObjectView>(objects.back());
    ASSERT_TRUE(bubble);
    auto text = bubble->text();
    auto fill = bubble->fillColor();
    auto colour = bubble->bubbleColor();
    auto type = bubble->bubbleType();
    EXPECT_TRUE(bubble->isFlipHorizontal());
    ASSERT_TRUE(fill && colour);
    EXPECT_NE(*fill, *colour);
    EXPECT_NE(*colour, gfx::Color::white()) << "the bubble is no longer white";
    run(kBackToProjects, "save");
    ASSERT_TRUE(reopenNewest("69-bubble-reopened"));
    canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    objects = canvas->objects().arrayObjects();
    ASSERT_EQ(objects.size(), 1u);
    auto reopened = std::dynamic_pointer_cast<LMTextObjectView>(objects.back());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->text(), text);
    EXPECT_EQ(reopened->fillColor(), fill);
    EXPECT_EQ(reopened->bubbleColor(), colour);
    EXPECT_EQ(reopened->bubbleType(), type);
    EXPECT_TRUE(reopened->isFlipHorizontal());
}

// A template's photo slot turned Noir keeps the effect when its project opens again from the projects tab: the slot
// shows grey as it did, not its colour photo. Before, the effect was read after the photo had built its look, so
// the reopened slot showed (and exported) the photo without it, while the document still named the effect.
TEST_P(EditingRoadUiScriptTest, ATemplatePhotoSlotsEffectShownAgainWhenItsProjectOpens)
{
    run("wait 1.5", "home");
    auto* row = templateRow("Birthday");
    ASSERT_TRUE(row && row->itemCollectionView->cellForItem({ 0, 1 })) << "the home's Birthday templates";
    auto canvas = canvasAfter(
        "tap " + at(itemCentre(*row->itemCollectionView, 1)) + "\nwait 2.0\nsettle\nwait 1.0\nexpect #btnShare",
        "template");
    ASSERT_TRUE(canvas);
    auto* slot = firstSlot();
    ASSERT_TRUE(slot && slot->image()) << "the template's photo slot with its photo";
    ASSERT_GT(colourfulnessOf(*slot), 20) << "the template's photo is in colour";

    run("tap " + at(host->centerOf(*slot)) + "\nwait 1.0\ntap \"Noir\"\nwait 1.0\ntap #btnApply\nwait 0.8\n"
            + "screenshot 65-slot-noir",
        "noir");
    ASSERT_TRUE(slot->appliedEffect());
    ASSERT_LT(colourfulnessOf(*slot), 8) << "the slot shows grey";

    run(kBackToProjects, "save");
    ASSERT_FALSE(editor());
    auto* cell = firstProjectCell();
    ASSERT_TRUE(cell);
    run("tap " + at(host->centerOf(*cell)) + "\nwait 1.5\nsettle\nexpect #btnShare\nscreenshot 66-slot-reopened",
        "reopen");
    auto* reopened = firstSlot();
    ASSERT_TRUE(reopened && reopened->image());
    ASSERT_TRUE(reopened->appliedEffect());
    EXPECT_EQ(base::stringOr(*reopened->appliedEffect(), "Name"), "Noir");
    EXPECT_LT(colourfulnessOf(*reopened), 8) << "the reopened slot shows its effect";
}

// Unlock on a locked image's panel leaves the panel open on the unlocked image; Done closes it, and choosing the
// image again opens its own editor.
TEST_P(EditingRoadUiScriptTest, UnlockKeepsTheLockedObjectsPanelOpen)
{
    auto image = blankCanvasWithImage();
    ASSERT_TRUE(image);
    auto* screen = editor();
    ASSERT_TRUE(screen);
    auto topPanel = [&] { return screen->navBottomTool()->topViewController(); };
    run("longpress " + at(host->centerOf(*image)) + "\nwait 0.5\ntap \"Lock\"\nwait 0.5\nexpect #btnUnlock\n"
            + "screenshot 61-locked",
        "lock");
    ASSERT_TRUE(image->isLocked());
    ASSERT_TRUE(dynamic_cast<LMObjectUnlockVC*>(topPanel()));

    run("tap #btnUnlock\nwait 0.5\nexpect #btnUnlock\nscreenshot 62-unlocked", "unlock");
    EXPECT_FALSE(image->isLocked());
    EXPECT_TRUE(dynamic_cast<LMObjectUnlockVC*>(topPanel())) << "the panel stays open";
    EXPECT_TRUE(image->isShowingEditingHandles()) << "the image stays selected";
    EXPECT_EQ(LMEditorView::current()->objects().activeObjectView(), image);

    run("tap \"Done\"\nwait 0.5\nexpect-not #btnUnlock", "done");
    EXPECT_FALSE(image->isShowingEditingHandles());
    run("tap " + at(host->centerOf(*image)) + "\nwait 0.5\nscreenshot 63-chosen-again", "chosen again");
    EXPECT_TRUE(dynamic_cast<LMImageEditVC*>(topPanel())) << "choosing it again opens its editor";
}

// Three overlapping pictures at distinct places, restacked from their panel's LAYER tools, keep their stacking
// through the projects tab: the reopened canvas and a picture shared from it show the same one on top.
TEST_P(EditingRoadUiScriptTest, RestackedPicturesKeepTheirOrderThroughReopen)
{
    const gfx::Color colours[] = { { 0.9, 0.1, 0.1, 1 }, { 0.1, 0.8, 0.1, 1 }, { 0.1, 0.1, 0.9, 1 } };
    std::vector<std::filesystem::path> photos;
    for (size_t i = 0; i < 3; ++i) {
        auto bitmap = gfx::BitmapContext::create({ 300, 300 }, 1).value();
        bitmap->context().setFillColor(colours[i]);
        bitmap->context().fillRect({ 0, 0, 300, 300 });
        auto file = base::Paths::photos() / ("layer" + std::to_string(i) + ".png");
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        ASSERT_TRUE(base::writeFile(file, { reinterpret_cast<const char*>(png.data()), png.size() }).hasValue());
        inputs.insert(file);
        photos.push_back(file);
    }
    run("wait 1.5\nexpect \"Create\"" + testing_support::roads::openBlankSquareCanvas(), "blank-canvas");
    const int offsets[] = { -50, 10, 60 };
    for (size_t i = 0; i < 3; ++i) {
        run("tap #tool_Images\nwait 1.0", "images");
        auto canvas = canvasAfter(testing_support::roads::addedThroughTheWizard(pickerCell(photos[i])), "add");
        ASSERT_TRUE(canvas && canvas->objects().arrayObjects().size() == i + 1);
        auto& added = *canvas->objects().arrayObjects().back();
        run("drag " + at(host->centerOf(added)) + " by " + std::to_string(offsets[i]) + " " + std::to_string(offsets[i])
                + "\nwait 0.5\nscreenshot 65-placed-" + std::to_string(i) + "\ntap \"Done\"\nwait 0.5",
            "place");
    }
    // Stacking as placed, bottom first, by where each picture lies.
    auto stacking = [] {
        std::vector<gfx::Point> centres;
        for (const auto& view : LMEditorView::current()->imgView()->subviews()) {
            if (auto* object = dynamic_cast<LMObjectView*>(view.get()))
                centres.push_back(object->center());
        }
        return centres;
    };
    auto placed = stacking();
    ASSERT_EQ(placed.size(), 3u);
    // The bottom (red, top left) one forward one place, then the top (blue, bottom right) one to the back.
    auto& objects = LMEditorView::current()->objects().arrayObjects();
    // Near a picture's outer corner (-1 its top left, 1 its bottom right), where no other covers it.
    double windowScale = (host->centerOf(*objects[2]).x - host->centerOf(*objects[0]).x)
        / (objects[2]->center().x - objects[0]->center().x);
    auto corner = [&](const ui::View& view, double side) {
        auto centre = host->centerOf(view);
        auto reach = side * 0.4 * view.bounds().size.width * windowScale;
        return at({ centre.x + reach, centre.y + reach });
    };
    run("tap " + corner(*objects[0], -1)
            + "\nwait 0.5\ntap \"LAYER\"\n"
              "wait 0.5\nscreenshot 65-layer-tools\ntap #btnBringForwardOne\nwait 0.3\ntap \"Done\"\nwait 0.5",
        "forward");
    run("tap " + corner(*objects[2], 1)
            + "\nwait 0.5\ntap \"LAYER\"\n"
              "wait 0.5\nscreenshot 66-blue-layer\ntap #btnSendBack\nwait 0.3\ntap \"Done\"\nwait 0.5\nscreenshot "
              "66-restacked",
        "back");
    auto restacked = stacking();
    ASSERT_EQ(restacked, (std::vector<gfx::Point> { placed[2], placed[1], placed[0] }));

    run(kBackToProjects, "save");
    ASSERT_FALSE(editor());
    ASSERT_TRUE(reopenNewest("67-restacked-reopened"));
    ASSERT_TRUE(editor());
    EXPECT_EQ(stacking(), restacked) << "the reopened canvas stacks them as they were";
    auto picture = shareAndSavePicture("share");
    ASSERT_TRUE(picture);
    // Red, brought up past green, lies over all three at the green one's centre.
    double scale = picture->size().width / LMEditorView::current()->imgView()->bounds().size.width;
    auto shared = [&](gfx::Point point) {
        return shell_ui_script_test::pixelOf(*picture, int(point.x * scale), int(point.y * scale));
    };
    auto red = shared(placed[1]);
    EXPECT_TRUE(red.r > 200 && red.g < 60) << "red on top";
}

// A project begun from a clip in the library, with a heading, opens again from the projects tab on the same clip,
// which a save screen still offers and saves whole as a video.
TEST_P(EditingRoadUiScriptTest, ClipProjectReopensOnItsClip)
{
    auto clip = addClip("clip.mp4", 20);
    run(testing_support::roads::editPhotoTool(), "picker");
    auto canvas = canvasAfter(testing_support::roads::addPicked(pickerCell(clip))
            + "wait 0.5\nexpect #btnShare\n"
              "tap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"Clip time\"\ntap #btnOk\nwait 0.4\n"
              "tap #btnEditBack\nwait 0.5\nscreenshot 70-clip",
        "clip");
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    run("tap #btnBack\nsettle\nwait 1.0\nscreenshot 71-back\ntap \"Got it\"\nwait 0.5\ntap #viewTabProjects\nwait 0.8\n"
        "screenshot 72-projects",
        "save");
    ASSERT_FALSE(editor());
    ASSERT_TRUE(reopenNewest("73-clip-reopened"));
    ASSERT_TRUE(editor());
    EXPECT_EQ(LMEditorView::current()->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    run("tap #btnShare\nwait 3\nscreenshot 74-save-screen\nexpect #btnSaveVideo\ntap #btnSaveVideo", "share");
    waitForSaved(1);
    auto movie = av::Asset::open(onlySaved(".mp4"));
    ASSERT_TRUE(movie.hasValue());
    EXPECT_NEAR(movie.value()->duration().seconds(), 2.0, 0.15) << "the whole clip";
}

// A project begun from a GIF in the library, with a heading, opens again on the same GIF, saved whole as a GIF.
TEST_P(EditingRoadUiScriptTest, GifProjectReopensOnItsGif)
{
    auto bytes = gif_media_test::gifWithDelays({ 80, 60 }, std::vector<double>(12, 0.1));
    auto gif = base::Paths::photos() / "dance.gif";
    ASSERT_TRUE(base::writeFile(gif, { reinterpret_cast<const char*>(bytes.data()), bytes.size() }).hasValue());
    inputs.insert(gif);
    run(testing_support::roads::editPhotoTool(), "picker");
    run(testing_support::roads::addPicked(pickerCell(gif)) + "wait 0.5\nsettle\nwait 0.8\nscreenshot 80-gif-picked",
        "gif");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto source = canvas->inputs().editSourceType;
    run("expect #btnShare\ntap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"Gif time\"\ntap #btnOk\n"
        "wait 0.4\ntap #btnEditBack\nwait 0.5\nscreenshot 81-gif",
        "text");
    run("tap #btnBack\nsettle\nwait 1.0\nscreenshot 82-back\ntap \"Got it\"\nwait 0.5\ntap #viewTabProjects\nwait "
        "0.8\n",
        "save");
    ASSERT_FALSE(editor());
    ASSERT_TRUE(reopenNewest("83-gif-reopened"));
    ASSERT_TRUE(editor());
    EXPECT_EQ(LMEditorView::current()->inputs().editSourceType, source);
    run("tap #btnShare\nwait 3\nscreenshot 84-save-screen\nexpect #btnSaveGIF\ntap #btnSaveGIF", "share");
    waitForSaved(1);
    EXPECT_EQ(onlySavedGifFrames(), 12u) << "every frame of the GIF";
}

// A heading locked and an image copied from the object menu, its copy locked, come back through the projects
// tab as three objects, locked as they were, where they were.
TEST_P(EditingRoadUiScriptTest, CopiedAndLockedObjectsKeptThroughReopen)
{
    auto image = blankCanvasWithImage();
    ASSERT_TRUE(image);
    run("drag " + at(host->centerOf(*image))
            + " by -90 -110\nwait 0.5\ntap #btnApply\nwait 0.3\ntap #tool_Text\n"
              "wait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"Keep me\"\ntap #btnOk\nwait 0.4\ntap #btnEditBack\nwait "
              "0.5",
        "text");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas && canvas->objects().arrayObjects().size() == 2u);
    auto text = canvas->objects().arrayObjects()[1];
    run("longpress " + at(host->centerOf(*text)) + "\nwait 0.5\ntap \"Lock\"\nwait 0.5\ntap \"Done\"\nwait 0.5",
        "lock text");
    ASSERT_TRUE(std::static_pointer_cast<LMObjectView>(text)->isLocked());
    auto& objects = canvas->objects().arrayObjects();
    run("longpress " + at(host->centerOf(*image)) + "\nwait 0.5\ntap \"Copy\"\nwait 0.5\nscreenshot 90-copied", "copy");
    ASSERT_EQ(objects.size(), 3u);
    auto copy = objects.back();
    run("longpress " + at(host->centerOf(*copy)) + "\nwait 0.5\ntap \"Lock\"\nwait 0.5\ntap \"Done\"\nwait 0.5",
        "lock copy");
    ASSERT_TRUE(std::static_pointer_cast<LMObjectView>(copy)->isLocked());
    run("screenshot 91-copies", "shown");
    auto state = [] {
        std::vector<std::pair<gfx::Point, bool>> seen;
        for (const auto& view : LMEditorView::current()->imgView()->subviews()) {
            if (auto* object = dynamic_cast<LMObjectView*>(view.get()))
                seen.emplace_back(object->center(), object->isLocked());
        }
        return seen;
    };
    auto made = state();
    run(kBackToProjects, "save");
    ASSERT_FALSE(editor());
    ASSERT_TRUE(reopenNewest("92-copies-reopened"));
    ASSERT_TRUE(editor());
    EXPECT_EQ(state(), made);
    // Undo offers only what was done since the reopening.
    auto* screen = editor();
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
    auto reopenedImage = LMEditorView::current()->objects().arrayObjects().front();
    run("drag " + at(host->centerOf(*reopenedImage))
            + " by 0 60\nwait 0.5\ntap #btnUndo\n"
              "wait 0.5\nscreenshot 93-undone-after-reopen",
        "undo");
    EXPECT_EQ(state(), made);
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnUndo").isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Devices, EditingRoadUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
