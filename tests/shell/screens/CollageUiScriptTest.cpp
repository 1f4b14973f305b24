// A collage made from the app's collage chooser, driven by UI scripts over every screen the app registers: a
// layout, its cells filled from the library, the panel's sliders and frame colour, a layout change that keeps
// the photos, and the collage shared and saved as a PNG; the same road through the meme home's meme layouts; and
// the chooser's alert when a layout cannot be had.
#include <gtest/gtest.h>

#include "catalogues/screens/LMCollageCategoryCell.h"
#include "catalogues/screens/LMCollageCategoryVC.h"
#include "catalogues/screens/LMCollageListCell.h"
#include "catalogues/screens/LMEditCollageVC.h"
#include "catalogues/screens/LMMemeCollageListVC.h"
#include "controls/LMColorButton.h"
#include "controls/UIViewExtensions.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/RangeSlider.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "shell/screens/LMHomeBaseVC.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/UiScriptRoads.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using shell_ui_script_test::pixelOf;

class CollageUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // Where the thumbnail of the row's item (0-based) is, in window points.
    std::string thumbnail(LMCollageCategoryVC& list, size_t row, size_t item)
    {
        auto& table = viewById<ui::TableView>(list, "tblCollageCategories");
        table.layoutIfNeeded();
        auto* cell = dynamic_cast<LMCollageCategoryCell*>(table.cellForRow({ 0, row }));
        EXPECT_TRUE(cell);
        auto* thumb
            = cell ? viewById<ui::CollectionView>(*cell, "itemCollectionView").cellForItem({ 0, item }) : nullptr;
        EXPECT_TRUE(thumb);
        return thumb ? at(host->centerOf(*thumb)) : "0 0";
    }

    static std::string sliderDrag(const kit::RangeSlider& slider, double value)
    {
        auto from = slider.convertPointToView(slider.upperHandleCenter(), nullptr);
        auto to = slider.convertPointToView({ slider.positionForValue(value), slider.upperHandleCenter().y }, nullptr);
        return "drag " + at(from) + " to " + at(to) + " 0.3";
    }

    // The start page's collage list and its third layout, of four cells, with the collage panel.
    LMEditMainVC* collageOfFourCells()
    {
        run(R"(
wait 1.5
screenshot 01-home
open Collage LMCollageCategoryVC
wait 0.8
expect #tblCollageCategories
screenshot 02-collage-categories
)",
            "categories");
        auto* list = topCategories();
        EXPECT_TRUE(list);
        if (!list)
            return nullptr;
        run("tap " + thumbnail(*list, 0, 2) + "\nwait 1.5\nexpect #spacingSlider\nscreenshot 03-layout", "layout");
        auto* main = editor();
        EXPECT_TRUE(main);
        if (!main)
            return nullptr;
        auto canvas = main->editorView();
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        EXPECT_TRUE(collage);
        if (!collage || collage->arrayMaskViews().size() != 4u) {
            ADD_FAILURE() << "the layout has four cells";
            return nullptr;
        }
        return main;
    }

    // Each cell of the collage filled with a photo of the library; the last filled cell's photo panel closed
    // with Done, which leaves the collage panel.
    LMEditMainVC* filledCollage()
    {
        const char* names[] = { "one.png", "two.png", "three.png", "four.png" };
        std::vector<std::filesystem::path> photos;
        for (auto* name : names)
            photos.push_back(addPhoto(name, 600, 400));
        auto* main = collageOfFourCells();
        if (!main)
            return nullptr;
        auto* collage = LMEditorViewCollage::collageViewOf(*main->editorView());
        for (size_t i = 0; i < 4; ++i) {
            auto cell = at(host->centerOf(*collage->arrayMaskViews()[i]));
            run("tap " + cell + "\nwait 0.5", "cell");
            run("tap " + pickerCell(photos[i]) + "\ntap \"Add\"\nwait 0.8", "pick");
            EXPECT_TRUE(collage->arrayMaskViews()[i]->image()) << "cell " << i;
        }
        // The last filled cell is selected with its photo panel over the collage panel; Done closes it.
        run("screenshot 04-cells-filled\ntap \"Done\"\nwait 0.5", "filled");

        return main;
    }

    // An editing screen on a collage with the collage panel over it.
    struct OpenCollage {
        LMEditMainVC* main { nullptr };
        Ref<LMEditorView> canvas;
        CollageView* collage { nullptr };
        LMEditCollageVC* panel { nullptr };
    };
    static void withPanel(LMEditMainVC* main, OpenCollage& open)
    {
        ASSERT_TRUE(main);
        open.main = main;
        open.canvas = main->editorView();
        open.collage = LMEditorViewCollage::collageViewOf(*open.canvas);
        ASSERT_TRUE(open.collage);
        open.panel = dynamic_cast<LMEditCollageVC*>(main->navBottomTool()->topViewController());
        ASSERT_TRUE(open.panel);
    }

    // The See all button of the collages row of the home on top, scrolled into view; "0 0" without one.
    std::string collageRowSeeAll()
    {
        auto* navigation = homeNavigation();
        auto* home
            = navigation ? dynamic_cast<shell::screens::LMHomeBaseVC*>(navigation->topViewController()) : nullptr;
        EXPECT_TRUE(home);
        if (!home)
            return "0 0";
        auto& table = testing_support::viewById<ui::TableView>(*home, "tblHome");
        for (size_t section = 0; section < table.numberOfSections(); ++section) {
            for (size_t row = 0; row < table.numberOfRows(section); ++row) {
                table.scrollToRow({ section, row }, ui::TableViewScrollPosition::Middle, false);
                table.layoutIfNeeded();
                if (auto* collages = dynamic_cast<LMCollageListCell*>(table.cellForRow({ section, row })))
                    return at(host->centerOf(viewById<ui::Button>(*collages, "btnSeeAll")));
            }
        }
        ADD_FAILURE() << "the home has a collages row";
        return "0 0";
    }

    // The meme collage list on top of its navigation, found by its grid.
    LMMemeCollageListVC* topMemeList() const
    {
        auto* grid = host->findView("#collectionView");
        return grid ? dynamic_cast<LMMemeCollageListVC*>(controls::UIViewExtensions::parentViewController(*grid))
                    : nullptr;
    }

    // A tap on the list's segment of that category, then on its layout (0-based).
    std::string memeLayout(LMMemeCollageListVC& list, size_t segment, size_t item)
    {
        auto& tabs = viewById<ui::SegmentedControl>(list, "segControl");
        auto rect = tabs.segmentRect(segment);
        auto tab = tabs.convertPointToView({ rect.midX(), rect.midY() }, nullptr);
        run("tap " + at(tab) + "\nwait 0.5", "segment");
        auto& grid = viewById<ui::CollectionView>(list, "collectionView");
        grid.layoutIfNeeded();
        return "tap " + at(itemCentre(grid, item)) + "\nwait 1.5\nexpect #spacingSlider\n";
    }

    // The category table on screen, found by its table.
    LMCollageCategoryVC* topCategories() const
    {
        auto* table = host->findView("#tblCollageCategories");
        return table ? dynamic_cast<LMCollageCategoryVC*>(controls::UIViewExtensions::parentViewController(*table))
                     : nullptr;
    }
};

TEST_P(CollageUiScriptTest, LayoutGivenSpacingCornersAndAFrameColour)
{
    OpenCollage open;
    ASSERT_NO_FATAL_FAILURE(withPanel(collageOfFourCells(), open));
    auto [main, canvas, collage, panel] = open;
    run(sliderDrag(testing_support::viewById<kit::RangeSlider>(*panel, "spacingSlider"), 0.3) + "\nwait 0.3\n"
            + sliderDrag(testing_support::viewById<kit::RangeSlider>(*panel, "cornerSlider"), 0.5)
            + "\nwait 0.3\nscreenshot 05-spacing-and-corners",
        "sliders");
    EXPECT_NEAR(collage->spacingValue(), 0.3, 0.03);
    EXPECT_NEAR(collage->cornerValue(), 0.5, 0.03);

    run("tap #btnColor\nwait 0.5\nexpect #colorsCollectionView", "colour panel");
    run("tap " + colourSwatch() + "\nwait 0.4\ntap #btnApply\nwait 0.4\nscreenshot 06-frame-colour", "frame colour");
    auto frameColour = collage->backgroundColor();
    ASSERT_TRUE(frameColour);
    EXPECT_NE(*frameColour, gfx::Color::white());
}

TEST_P(CollageUiScriptTest, LayoutFilledThenChangedKeepingItsPhotosAndSavedAsPng)
{
    OpenCollage open;
    ASSERT_NO_FATAL_FAILURE(withPanel(filledCollage(), open));
    auto [main, canvas, collage, panel] = open;
    // Another layout of three cells: the first three photos stay, in order.
    std::vector<Ref<gfx::Image>> placed;
    for (auto& cell : collage->arrayMaskViews())
        placed.push_back(cell->image());
    run("tap #btnChangeLayout\nwait 0.8\nexpect #tblCollageCategories\nscreenshot 07-change-layout", "change");
    auto* change = topCategories();
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->fromChangeLayoutFlag);
    run("tap " + thumbnail(*change, 0, 1) + "\nwait 1.5\nexpect #spacingSlider\nscreenshot 08-new-layout", "new");
    collage = LMEditorViewCollage::collageViewOf(*canvas);
    ASSERT_TRUE(collage);
    ASSERT_EQ(collage->arrayMaskViews().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(collage->arrayMaskViews()[i]->image(), placed[i]) << "cell " << i;
    EXPECT_EQ(collage->spacingValue(), 0);

    canvas->deselectAll();
    auto back = at(host->centerOf(*panel->view().subviews().front()));
    run("tap " + back + "\nwait 0.5", "back");
    auto saved = shareAndSavePicture("share", "09-save");
    ASSERT_TRUE(saved);
    // The photos are red with a blue band: the middle of the first cell is red or blue, not the frame colour.
    auto size = saved->pixelSize();
    auto first = collage->arrayMaskViews()[0]->frame();
    double scale = double(size.width) / collage->bounds().width();
    auto pixel = pixelOf(*saved, int(first.midX() * scale), int((first.minY() + first.height() * 0.2) * scale));
    EXPECT_GT(pixel.r, 180) << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
}

// An empty cell's photos are picked several at once, up to the cells that are empty: the first goes into the
// tapped cell, the others into the empty cells in order.
TEST_P(CollageUiScriptTest, SeveralPhotosPickedAtOnceFillTheEmptyCells)
{
    std::vector<std::filesystem::path> photos;
    for (const char* name : { "a.png", "b.png", "c.png", "d.png", "e.png" })
        photos.push_back(addPhoto(name, 600, 400));
    auto* main = collageOfFourCells();
    ASSERT_TRUE(main);
    auto* collage = LMEditorViewCollage::collageViewOf(*main->editorView());
    // The second cell first gets a photo of its own; three cells stay empty.
    auto second = at(host->centerOf(*collage->arrayMaskViews()[1]));
    run("tap " + second + "\nwait 0.5", "second");
    run("tap " + pickerCell(photos[0]) + "\ntap \"Add\"\nwait 0.8\ntap \"Done\"\nwait 0.5", "one");
    auto kept = collage->arrayMaskViews()[1]->image();
    ASSERT_TRUE(kept);
    auto third = at(host->centerOf(*collage->arrayMaskViews()[2]));
    run("tap " + third + "\nwait 0.5", "third");
    auto* picker = shownScreen<photos::PhotoPicker>();
    ASSERT_TRUE(picker);
    std::string taps;
    for (size_t i = 1; i < photos.size(); ++i)
        taps += "tap " + pickerCell(photos[i]) + "\n";
    run(taps + "screenshot 16-several-picked", "several");
    EXPECT_EQ(picker->selection().size(), 3u) << "as many as there are empty cells";
    run("tap \"Add\"\nwait 1.0\nscreenshot 17-several-placed", "add");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(collage->arrayMaskViews()[i]->image()) << "cell " << i;
    EXPECT_EQ(collage->arrayMaskViews()[1]->image(), kept);
    EXPECT_EQ(collage->selectedMaskView(), collage->arrayMaskViews()[2]) << "the tapped cell";
}

// A long press on the selected cell with a photo shows the delete button over the cell; the button takes the
// photo away and hides.
TEST_P(CollageUiScriptTest, ALongPressOnAPhotoCellOffersItsDelete)
{
    auto photo = addPhoto("one.png", 600, 400);
    auto* main = collageOfFourCells();
    ASSERT_TRUE(main);
    auto canvas = main->editorView();
    auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
    auto first = at(host->centerOf(*collage->arrayMaskViews()[0]));
    run("tap " + first + "\nwait 0.5", "cell");
    run("tap " + pickerCell(photo) + "\ntap \"Add\"\nwait 0.8", "pick");
    ASSERT_TRUE(collage->arrayMaskViews()[0]->image());
    ASSERT_EQ(collage->selectedMaskView(), collage->arrayMaskViews()[0]);
    run("longpress " + first + " 1.0\nwait 0.3\nexpect #btnDelete\nscreenshot 18-cell-delete", "long press");
    auto button = canvas->collage().btnDelete();
    ASSERT_TRUE(button);
    auto frame = collage->arrayMaskViews()[0]->frame();
    auto centre = canvas->convertPointToView(button->center(), nullptr);
    auto cellTop = collage->convertPointToView({ frame.midX(), frame.minY() }, nullptr);
    EXPECT_NEAR(centre.x, cellTop.x, 1) << "over the middle of the cell's top edge";
    run("tap #btnDelete\nwait 0.5\nexpect-not #btnDelete", "delete");
    EXPECT_FALSE(collage->arrayMaskViews()[0]->image());
}

// Back stores the collage; opened again from the projects page it is a collage once more: its tools and panel,
// its cells with their photos, and the spacing and corners it was given.
TEST_P(CollageUiScriptTest, ACollageStoredByBackOpensAgainAsACollage)
{
    OpenCollage open;
    ASSERT_NO_FATAL_FAILURE(withPanel(filledCollage(), open));
    auto [main, canvas, collage, panel] = open;
    run(sliderDrag(testing_support::viewById<kit::RangeSlider>(*panel, "spacingSlider"), 0.3) + "\nwait 0.3\n"
            + sliderDrag(testing_support::viewById<kit::RangeSlider>(*panel, "cornerSlider"), 0.5) + "\nwait 0.3",
        "sliders");
    canvas->deselectAll();
    run("tap " + at(host->centerOf(*panel->view().subviews().front())) + R"(
wait 0.5
tap #btnBack
settle
wait 1.0
tap "Got it"
wait 0.5
tap #viewTabProjects
wait 0.8
)",
        "stored");
    ASSERT_FALSE(editor());
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#projectsCollectionView"));
    auto* stored = grid ? grid->cellForItem({ 0, 0 }) : nullptr;
    ASSERT_TRUE(stored);
    // Opened again, it rests on the collage's tool row (a stored project opens on no panel); Edit Frame leads to
    // its panel.
    run("tap " + at(host->centerOf(*stored))
            + "\nwait 1.5\ntap \"#tool_Edit Frame\"\nwait 0.5\nexpect #spacingSlider\nscreenshot 15-reopened",
        "reopen");
    auto* reopened = editor();
    ASSERT_TRUE(reopened);
    auto again = reopened->editorView();
    EXPECT_EQ(again->inputs().mEditMode, shell::LM_MODE::_COLLAGE);
    auto* cells = LMEditorViewCollage::collageViewOf(*again);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->arrayMaskViews().size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(cells->arrayMaskViews()[i]->image()) << "cell " << i;
    EXPECT_NEAR(cells->spacingValue(), 0.3, 0.03);
    EXPECT_NEAR(cells->cornerValue(), 0.5, 0.03);
    auto* reopenedPanel = dynamic_cast<LMEditCollageVC*>(reopened->navBottomTool()->topViewController());
    ASSERT_TRUE(reopenedPanel) << "Edit Frame opens the collage panel";
    EXPECT_NEAR(
        testing_support::viewById<kit::RangeSlider>(*reopenedPanel, "spacingSlider").selectedMaximum(), 0.3, 0.03);
    run("tap " + at(host->centerOf(*reopenedPanel->view().subviews().front()))
            + "\nwait 0.5\nexpect \"#tool_Edit Frame\"",
        "tools");
}

// The meme home's collages row leads to the meme layouts: one of them is filled from the library, changed for
// another meme layout keeping its photos, and saved; Back on the list closes the chooser it started.
TEST_P(CollageUiScriptTest, MemeHomeCollagesRowLeadsToAMemeLayoutMadeIntoACollage)
{
    std::vector<std::filesystem::path> photos { addPhoto("left.png", 600, 400), addPhoto("right.png", 600, 400),
        addPhoto("third.png", 600, 400) };
    run(testing_support::roads::memeTool(), "meme home");
    run("tap " + collageRowSeeAll()
            + "\nwait 0.8\nexpect #segControl\nscreenshot 11-meme-collages\ntap #btnBack\nwait 0.8",
        "back");
    EXPECT_FALSE(topMemeList()) << "Back closes the meme collage list";
    // The home's rows may have grown meanwhile (its template categories arrive): the row is found again.
    run("tap " + collageRowSeeAll() + "\nwait 0.8\nexpect #segControl", "meme list");
    auto* list = topMemeList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->fromChangeLayoutFlag);
    run(memeLayout(*list, 1, 0) + "screenshot 12-meme-layout", "layout");
    auto* main = editor();
    ASSERT_TRUE(main);
    auto canvas = main->editorView();
    auto& info = canvas->inputs().dicCollageInfo;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("key", std::string()), "1Compare");
    auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
    ASSERT_TRUE(collage);
    ASSERT_EQ(collage->arrayMaskViews().size(), 2u);
    auto fill = [&](size_t i) {
        auto cell = at(host->centerOf(*collage->arrayMaskViews()[i]));
        run("tap " + cell + "\nwait 0.5", "cell");
        run("tap " + pickerCell(photos[i]) + "\ntap \"Add\"\nwait 0.8\ntap \"Done\"\nwait 0.5", "pick");
        EXPECT_TRUE(collage->arrayMaskViews()[i]->image()) << "cell " << i;
    };
    fill(0);
    fill(1);
    run("tap #btnChangeLayout\nwait 0.8\nexpect #segControl", "change");
    auto* change = topMemeList();
    ASSERT_TRUE(change) << "the layout change offers the meme layouts again";
    EXPECT_TRUE(change->fromChangeLayoutFlag);
    auto placed = collage->arrayMaskViews()[0]->image();
    run(memeLayout(*change, 0, 1) + "screenshot 13-changed", "changed");
    collage = LMEditorViewCollage::collageViewOf(*canvas);
    ASSERT_TRUE(collage);
    EXPECT_EQ(collage->arrayMaskViews().size(), 3u) << "the second Panels layout";
    EXPECT_EQ(collage->arrayMaskViews()[0]->image(), placed);
    EXPECT_EQ(canvas->inputs().dicCollageInfo->value("key", std::string()), "2Panels");
    fill(2);

    canvas->deselectAll();
    // The share button is the tool grid's, below the collage panel.
    auto* panel = dynamic_cast<LMEditCollageVC*>(main->navBottomTool()->topViewController());
    ASSERT_TRUE(panel);
    run("tap " + at(host->centerOf(*panel->view().subviews().front())) + "\nwait 0.5\nscreenshot 14-tools",
        "panel back");
    auto saved = shareAndSavePicture("meme collage", "15-meme-collage-save");
    ASSERT_TRUE(saved);
    auto size = saved->pixelSize();
    auto first = collage->arrayMaskViews()[0]->frame();
    double scale = double(size.width) / collage->bounds().width();
    auto pixel = pixelOf(*saved, int(first.midX() * scale), int((first.minY() + first.height() * 0.2) * scale));
    EXPECT_GT(pixel.r, 180) << "the first photo is kept: " << int(pixel.r) << "," << int(pixel.g) << ","
                            << int(pixel.b);
}

// Without the network a layout of the web cannot be had: the chooser says so and stays.
TEST_P(CollageUiScriptTest, ALayoutThatCannotBeLoadedShowsTheAlert)
{
    testing_support::ClosedLoopbackPort offline;
    auto& assets = *shell::AppData::shared().assetsJsonObj();
    auto saved = assets;
    assets["CDNPath"] = offline.url("/");
    run("wait 1.5\nopen Collage LMCollageCategoryVC\nwait 0.8", "categories");
    auto* list = topCategories();
    ASSERT_TRUE(list);
    run("tap " + thumbnail(*list, 0, 0) + "\nwait 2", "tap");
    ASSERT_TRUE(loop.runUntil([&] { return host->findView("Cannot load collage layout. Try again later"); }, 60));
    run("expect \"Sorry!\"\nexpect \"Cannot load collage layout. Try again later\"\nscreenshot 10-offline-alert\ntap "
        "\"OK\"\nwait 0.5\nexpect #tblCollageCategories",
        "alert");
    EXPECT_FALSE(editor());
    assets = saved;
}

INSTANTIATE_TEST_SUITE_P(Devices, CollageUiScriptTest, ::testing::Values("iphone"));

} // namespace
