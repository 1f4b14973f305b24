// The collage chooser's lists and the home's featured-collage row, from catalogue entries to the collage
// information a tapped layout hands to the editor.
#include <gtest/gtest.h>

#include "catalogues/screens/LMCollageCatalogue.h"
#include "catalogues/screens/LMCollageCategoryCell.h"
#include "catalogues/screens/LMCollageCategoryVC.h"
#include "catalogues/screens/LMCollageListCell.h"
#include "catalogues/screens/LMCollageListVC.h"
#include "catalogues/screens/LMEditCollageVC.h"
#include "editor/LMProgressHUD.h"
#include "editor/collage/CollageView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageCache.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/AlertController.h"
#include "shell/AppData.h"
#include "tests/catalogues/collage/CollageScreenTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using collage_screens_test::CollageScreenTest;

TEST(LMCollageCatalogueTest, ItemNumbersOfACategory)
{
    // No limit means the whole category, as in the "See all" grid; the chooser's row passes
    // kRowItemLimit.
    struct Case {
        const char* name;
        base::Json category;
        std::optional<int> limit;
        std::vector<int> numbers;
    };
    // The limit cuts off the item numbers before the exclusions are taken out, and the row is not
    // refilled: with 12 items, 2 and 10 excluded and a row limit of 9, the candidates 1 to 9 lose
    // the 2, which leaves eight numbers and no 11. A count that is missing, not a number or below
    // 1 gives an empty list.
    const Case cases[] = {
        { "row of a large category", { { "ItemCount", 20 } }, LMCollageCatalogue::kRowItemLimit,
            { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { "grid of a small category", { { "ItemCount", 3 } }, std::nullopt, { 1, 2, 3 } },
        { "row without excluded items", { { "ItemCount", 12 }, { "Exclude", { 2, 10 } } },
            LMCollageCatalogue::kRowItemLimit, { 1, 3, 4, 5, 6, 7, 8, 9 } },
        { "grid without excluded items", { { "ItemCount", 12 }, { "Exclude", { 2, 10 } } }, std::nullopt,
            { 1, 3, 4, 5, 6, 7, 8, 9, 11, 12 } },
        { "exclusions that are no numbers are ignored", { { "ItemCount", 4 }, { "Exclude", { "2", 3 } } }, std::nullopt,
            { 1, 2, 4 } },
        { "count 0", { { "ItemCount", 0 } }, std::nullopt, {} },
        { "negative count", { { "ItemCount", -3 } }, std::nullopt, {} },
        { "count as text", { { "ItemCount", "5" } }, std::nullopt, {} },
        { "no count", { { "Name", "Grid" } }, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LMCollageCatalogue::itemNumbers(&c.category, c.limit), c.numbers);
    }
    // A null category is valid input and means no items, so callers need no check of their own.
    EXPECT_TRUE(LMCollageCatalogue::itemNumbers(nullptr).empty());
    // The count comes from JSON and can exceed a 32-bit int, as this one does; the result is
    // capped at kMaximumItemCount instead of overflowing or filling memory.
    base::Json huge = { { "ItemCount", 1'000'000'000'000 } };
    EXPECT_EQ(LMCollageCatalogue::itemNumbers(&huge).size(), size_t(LMCollageCatalogue::kMaximumItemCount));
}

TEST(LMCollageCatalogueTest, GridItemsFollowTheScreenAndTheIdiom)
{
    struct Case {
        double shorterSide;
        bool phone;
        gfx::Size size;
    };
    // Both expected heights are three quarters of the width, rounded down: 116 gives 87, and 125
    // gives 93.75, hence 93. The second argument is the phone idiom, so the two cases differ in
    // idiom as well as in screen size.
    for (const auto& c : { Case { 390, true, { 116, 87 } }, Case { 820, false, { 125, 93 } } }) {
        SCOPED_TRACE(c.shorterSide);
        EXPECT_EQ(LMCollageCatalogue::gridItemSize(c.shorterSide, c.phone), c.size);
    }
}

// Adds to the screen fixture the steps these tests share: reaching a category's row in the table,
// and recognising or awaiting the editor as the top screen.
class CollageListsTest : public CollageScreenTest {
protected:
    LMCollageCategoryCell* row(LMCollageCategoryVC& list, size_t index)
    {
        // The table is laid out first so that its cells exist when cellForRow looks one up. The
        // result is null when there is no cell at that index or it has another class, so callers
        // assert it before use.
        auto* table = &viewById<ui::TableView>(list, "tblCollageCategories");
        table->layoutIfNeeded();
        return dynamic_cast<LMCollageCategoryCell*>(table->cellForRow({ 0, index }));
    }

    // Null while another screen is on top, which lets the tests use it both to reach the editor
    // and to check that none was opened.
    LMEditMainVC* topEditor() const { return dynamic_cast<LMEditMainVC*>(navigation->topViewController()); }

    bool waitForEditor()
    {
        // A layout may open in a later turn of the loop, so this waits for the editor itself and
        // not for a fixed time. A false result means that it did not appear within the limit.
        return loop.runUntil([&] { return topEditor() != nullptr; }, 60);
    }
};

TEST_F(CollageListsTest, TheTableListsTheEditionsCatalogue)
{
    struct Case {
        shell::LM_APP_TARGET edition;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { shell::LM_APP_TARGET::_VANTOR, { "Grid", "Shapes", "Free-form" } },
        { shell::LM_APP_TARGET::_Foliant, { "Cover" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(shell::rawValue(c.edition)));
        // The edition is set before the screen is made, because the catalogue it lists depends on
        // it. The fixture's constructor sets _VANTOR again, so the last case does not carry over
        // into the next test of this fixture.
        shell::AppData::shared().appTarget = c.edition;
        auto list = pushList<LMCollageCategoryVC>();
        std::vector<std::string> names;
        for (const auto& category : list->arrayCollages)
            names.push_back(LMCollageCatalogue::categoryName(&category));
        EXPECT_EQ(names, c.names);
        auto* first = row(*list, 0);
        ASSERT_TRUE(first);
        EXPECT_EQ(viewById<ui::Label>(*first, "lblCategory").text(), c.names[0]);
        // Going back to the root lets the next edition start from the same navigation stack, with
        // a newly made list.
        navigation->popToRootViewController(false);
        settle(0.2);
    }
}

TEST_F(CollageListsTest, ARowShowsNineLayoutsAndItsGridShowsAll)
{
    // The fixture starts with the flag off, so it is switched on here first; otherwise the check
    // after the push would pass even if the table left the flag alone.
    shell::AppData::shared().setMemeCollage(true);
    auto list = pushList<LMCollageCategoryVC>();
    EXPECT_FALSE(shell::AppData::shared().isMemeCollage()) << "the category table clears the meme collage flag";
    auto* grid = row(*list, 0);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->itemIndexs, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // The address is put together from the base URL, the category's information and the item
    // number; the base URL goes back to the CDNPath that the fixture points at the test bundle.
    auto thumbnail = LMCollageListBaseVC::collageThumbnailURL(1, &grid->categoryInfo, grid->baseURL);
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(thumbnail->absoluteString().ends_with("/content/collages/grid/thumb1.png"));

    // A tap at the button's centre goes through the window's touch handling, so this also covers
    // the button's connection to its action.
    host->tap(host->centerOf(viewById<ui::Button>(*grid, "btnSeeAllCollage")));
    settle(0.5);
    auto* all = dynamic_cast<LMCollageListVC*>(navigation->topViewController());
    ASSERT_TRUE(all);
    // The number belongs to the first category of the bundle's mobileassets.json, so a change to
    // that catalogue has to be followed here.
    EXPECT_EQ(all->itemIndexs.size(), 44u);
    EXPECT_EQ(all->collageBaseURL, list->collageBaseURL);
    EXPECT_FALSE(all->fromChangeLayoutFlag);
}

// The keys a tapped layout hands to the editor, by category and item, from the row and from the grid.
TEST_F(CollageListsTest, ATappedLayoutOpensTheEditorWithItsCollageInformation)
{
    struct Case {
        size_t category;
        int item;
        bool fromGrid;
        const char* key;
        const char* file;
        bool editable;
        bool hasBackground;
    };
    // The key is the item number followed by the category name, so item 3 of Grid is "3Grid". The
    // file number is padded with zeros to a width that differs by category: three digits for grid,
    // two for shapes. Item 41 lies beyond the nine of a row and can be reached from the grid
    // alone.
    const Case cases[] = {
        { 0, 3, false, "3Grid", "grid/collage003.svg", true, false },
        { 0, 6, false, "6Grid", "grid/collage006.svg", false, false },
        { 0, 41, true, "41Grid", "grid/collage041.svg", false, false },
        { 1, 2, false, "2Shapes", "shapes/shape02.svg", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto list = pushList<LMCollageCategoryVC>();
        auto* categoryRow = row(*list, c.category);
        ASSERT_TRUE(categoryRow);
        if (c.fromGrid) {
            list->seeAllCollages(categoryRow->categoryInfo);
            settle(0.5);
            auto* grid = dynamic_cast<LMCollageListVC*>(navigation->topViewController());
            ASSERT_TRUE(grid);
            // The position is looked up because excluded items shift it: without item 2, for
            // example, item 3 is at index 1 and not 2. Taking the item number less one would
            // select another layout.
            auto position = std::find(grid->itemIndexs.begin(), grid->itemIndexs.end(), c.item);
            ASSERT_NE(position, grid->itemIndexs.end());
            // The delegate method is called directly, so the item does not have to be scrolled
            // into view for a tap.
            grid->collectionViewDidSelectItem(viewById<ui::CollectionView>(*grid, "collageListCollectionView"),
                { 0, size_t(position - grid->itemIndexs.begin()) });
        } else {
            auto position = std::find(categoryRow->itemIndexs.begin(), categoryRow->itemIndexs.end(), c.item);
            ASSERT_NE(position, categoryRow->itemIndexs.end());
            categoryRow->collectionViewDidSelectItem(viewById<ui::CollectionView>(*categoryRow, "itemCollectionView"),
                { 0, size_t(position - categoryRow->itemIndexs.begin()) });
        }
        ASSERT_TRUE(waitForEditor());
        const auto& information = *topEditor()->canvasInputs.dicCollageInfo;
        EXPECT_EQ(information.value("key", std::string()), c.key);
        EXPECT_TRUE(information.value("src", std::string()).ends_with(c.file));
        EXPECT_EQ(information.value("icon", std::string()), information.value("src", std::string()));
        // The fallback is true so that a missing key fails the cases that expect false; a fallback
        // of false would hide it.
        EXPECT_EQ(information.value("SVG_EDIT_LAYOUT", true), c.editable);
        EXPECT_EQ(information.value("HasBackground", false), c.hasBackground);
        // The background path goes with the flag: it is there for a layout with a background and
        // absent, not empty, for one without.
        EXPECT_EQ(information.contains("SVG_BACKGROUND_PATH"), c.hasBackground);
        EXPECT_TRUE(information.contains("SVG_DATA"));
        navigation->popToRootViewController(false);
        settle(0.5);
    }
}

TEST_F(CollageListsTest, BackClosesTheChooserOrReturnsToTheEditor)
{
    auto editor = openGridCollage(3);
    // Here the chooser is pushed on top of the editor, so back has a screen to return to.
    auto list = pushList<LMCollageCategoryVC>(true);
    auto* back = host->findView("#btnBack");
    ASSERT_TRUE(back);
    host->tap(host->centerOf(*back));
    settle(0.5);
    EXPECT_EQ(navigation->topViewController(), editor.get());

    // In a navigation controller of its own the chooser is the root, with nothing below it to pop
    // to, so back has to dismiss the whole presentation.
    auto chooser = base::makeRef<ui::NavigationController>(
        LMCollageListBaseVC::instantiate<LMCollageCategoryVC>(LMCollageCategoryVC::kClassName));
    editor->present(chooser, false);
    settle(0.5);
    ASSERT_EQ(presented(), chooser.get());
    auto* root = dynamic_cast<LMCollageCategoryVC*>(chooser->topViewController());
    ASSERT_TRUE(root);
    root->onBack();
    settle(0.5);
    EXPECT_FALSE(presented());
}

// A layout change from the panel keeps the photos; the new layout starts with spacing and corners at 0 and the
// panel follows its flags.
TEST_F(CollageListsTest, ChangingTheLayoutKeepsThePhotos)
{
    auto editor = openGridCollage(3);
    auto* collage = collageOf(*editor);
    ASSERT_TRUE(collage);
    auto* panel = dynamic_cast<LMEditCollageVC*>(editor->navBottomTool()->topViewController());
    ASSERT_TRUE(panel);
    auto photo = gfx::Image::createTransparent(gfx::IntSize { 30, 30 }).value();
    collage->arrayMaskViews()[0]->setImage(photo, std::string("https://example.invalid/a.jpg"), true);
    // A spacing other than 0 is needed beforehand, or the 0 expected after the change would not
    // show that it was reset.
    collage->setSpacingValue(0.4);

    host->tap(host->centerOf(testing_support::viewById(*panel, "btnChangeLayout")));
    settle(0.5);
    auto* list = dynamic_cast<LMCollageCategoryVC*>(navigation->topViewController());
    ASSERT_TRUE(list) << "the collage categories, not the meme collage list";
    EXPECT_TRUE(list->fromChangeLayoutFlag);
    // Item 6 of the first category is a layout that cannot be edited, unlike item 3 that the
    // editor opened with, so the panel has something to change.
    list->openCollage(6, list->arrayCollages[0]);
    ASSERT_TRUE(loop.runUntil([&] { return navigation->topViewController() == editor.get(); }, 60));
    settle(0.5);
    // The collage is looked up again instead of using the pointer from before the change, so the
    // checks hold whether or not the change replaced the view.
    collage = collageOf(*editor);
    ASSERT_TRUE(collage);
    EXPECT_EQ(collage->arrayMaskViews()[0]->image(), photo);
    EXPECT_EQ(collage->arrayMaskViews()[0]->imageWebUrl(), "https://example.invalid/a.jpg");
    EXPECT_EQ(collage->spacingValue(), 0);
    EXPECT_TRUE(testing_support::viewById(*panel, "viewSpacing").isHidden())
        << "item 6 of the grids is not rectangular";
    // The touch layers kept from the old layout follow the new cells: one each, named by index, above them.
    // The touch layers kept from one layout follow the next one's cells: one each, named by index, above them,
    // each finding its cell.
    auto svg = base::readFile(testing_support::bundlePath() / "content" / "collages" / "grid" / "collage004.svg");
    ASSERT_TRUE(svg.hasValue());
    // This second change goes straight to the editor, past the list. The collage already has touch
    // layers from the previous layout, which is the state the checks below need.
    editor->changeCollageLayout(
        { { "SVG_DATA", svg.value() }, { "SVG_EDIT_LAYOUT", true }, { "HasBackground", false } });
    settle(0.3);
    auto cells = collage->arrayMaskViews().size();
    // The number of cells is pinned because the index arithmetic below is built on it.
    ASSERT_EQ(cells, 4u);
    // The touch layers, one per cell and named by its index, are the topmost layers of the collage.
    const auto& sublayers = collage->layer().sublayers();
    // At the least there is one layer for each cell's view and one touch layer for each cell, so 8
    // for four cells.
    ASSERT_GE(sublayers.size(), 2 * cells);
    for (size_t i = 0; i < cells; ++i) {
        SCOPED_TRACE(i);
        // Sublayers run from bottom to top, so the touch layers are the last ones: with 10
        // sublayers and 4 cells they are at 6 to 9. Counting from the end allows for other layers
        // below.
        const auto& touchLayer = sublayers[sublayers.size() - cells + i];
        EXPECT_EQ(touchLayer->name(), std::to_string(i));
        EXPECT_NE(touchLayer.get(), &collage->arrayMaskViews()[i]->layer());
        auto frame = collage->arrayMaskViews()[i]->frame();
        EXPECT_EQ(collage->cellIndexAtPoint({ frame.midX(), frame.midY() }), int(i));
    }
}

TEST_F(CollageListsTest, TheFeaturedRowShowsTheBundleThumbnailsAndOpensItsLayouts)
{
    // The three items are a usable layout, one without a path and one with an empty path. The file
    // URL as CDNPath lets the usable one load from the bundle without a server.
    shell::AppData::shared().featuredAssetsJSON = {
        { "CDNPath", base::Url::fileUrl(testing_support::bundlePath() / "content", true).absoluteString() },
        { "Collages",
            { { "Path", "collages" },
                { "items",
                    { { { "SVG_Path", "grid/collage003.svg" }, { "Thumb", "featured_collage_1" } },
                        { { "Thumb", "featured_collage_2" } }, { { "SVG_Path", "" } } } } } },
    };
    auto row = LMCollageListCell::create();
    row->setFrame({ 0, 100, 390, 190 });
    start->view().addSubview(row);
    row->layoutIfNeeded();
    // Items without a usable path stay in the list; it is featuredLayout that turns them down, so
    // indexes still match the JSON.
    ASSERT_EQ(row->collageList.size(), 3u);
    EXPECT_FALSE(row->featuredLayout(1)) << "no SVG_Path";
    EXPECT_FALSE(row->featuredLayout(2)) << "an empty SVG_Path";
    auto layout = row->featuredLayout(0);
    ASSERT_TRUE(layout);
    // The objects are compared whole, so an extra key fails too. SVG_DATA is not part of the
    // information yet; it is there by the time the editor has it, as checked further down.
    EXPECT_EQ(layout->collageInfo,
        (base::Json {
            { "SVG_EDIT_LAYOUT", true }, { "src", layout->svgAddress }, { "icon", "" }, { "HasBackground", false } }));
    EXPECT_TRUE(layout->svgAddress.ends_with("/content/collages/grid/collage003.svg"));

    // Opening an item without a layout has to leave the navigation stack as it is.
    row->openFeaturedCollage(1);
    settle(0.2);
    EXPECT_FALSE(topEditor());
    // The editor's layout change then offers the layouts of the home the row lies on.
    for (bool meme : { false, true }) {
        SCOPED_TRACE(meme ? "meme home" : "home");
        // The flag starts as the opposite of the expected value, so that the check after opening
        // proves the row has set it.
        shell::AppData::shared().setMemeCollage(!meme);
        row->isMemeMode = meme;
        row->openFeaturedCollage(0);
        ASSERT_TRUE(waitForEditor());
        EXPECT_TRUE(topEditor()->canvasInputs.dicCollageInfo->contains("SVG_DATA"));
        EXPECT_EQ(shell::AppData::shared().isMemeCollage(), meme);
        navigation->popToRootViewController(false);
        settle(0.5);
    }
    shell::AppData::shared().featuredAssetsJSON = base::Json::object();
}

// A featured layout is fetched like a catalogue one: only a 2xx answer holding an SVG opens the editor and is
// kept; anything else shows the alert and keeps nothing.
TEST_F(CollageListsTest, TheFeaturedRowKeepsOnlyLayoutAnswers)
{
    constexpr const char* kLayout
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300"><rect width="150" height="300"/>)"
          R"(<rect x="150" width="150" height="300"/></svg>)";
    testing_support::FakeWebService service;
    service.addRoute(testing_support::FakeRoute::bytes("/featured/ok.svg", kLayout, "image/svg+xml"));
    service.addRoute(testing_support::FakeRoute::bytes("/featured/page.svg", "<html>Moved</html>", "text/html"));
    auto failing = testing_support::FakeRoute::bytes("/featured/error.svg", kLayout, "image/svg+xml");
    // The failing route sends the same valid SVG as the good one, so the status alone can be the
    // reason for refusing it.
    failing.status = 503;
    service.addRoute(failing);
    shell::AppData::shared().featuredAssetsJSON = {
        { "CDNPath", service.url("/") },
        { "Collages",
            { { "Path", "featured" },
                { "items",
                    { { { "SVG_Path", "ok.svg" } }, { { "SVG_Path", "page.svg" } },
                        { { "SVG_Path", "error.svg" } } } } } },
    };
    auto row = LMCollageListCell::create();
    start->view().addSubview(row);
    struct Case {
        size_t item;
        bool opens;
    };
    // The good layout comes last because it leaves the editor on top, which would break the check
    // that the refused ones open nothing.
    for (const auto& c : { Case { 1, false }, Case { 2, false }, Case { 0, true } }) {
        SCOPED_TRACE(c.item);
        // The address is also the key under which the image cache keeps the layout on disk, so it
        // serves for the check below.
        auto address = row->featuredLayout(c.item)->svgAddress;
        row->openFeaturedCollage(c.item);
        // The progress display going away marks the end of the fetch for both outcomes. The wait
        // relies on the display being up when openFeaturedCollage returns.
        ASSERT_TRUE(loop.runUntil([&] { return !LMProgressHUD::isShowing(); }, 60));
        settle(0.3);
        EXPECT_EQ(topEditor() != nullptr, c.opens);
        EXPECT_EQ(kit::ImageCache::shared().diskData(address).has_value(), c.opens);
        if (!c.opens) {
            auto* alert = dynamic_cast<ui::AlertController*>(presented());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Sorry!"));
            EXPECT_EQ(alert->message(), std::optional<std::string>("Cannot load collage layout. Try again later"));
            // Left open, this alert would still be presented in the next pass and could satisfy
            // its check.
            alert->dismiss(false);
            settle(0.3);
        }
    }
    // The kept layout opens again without the network.
    navigation->popToRootViewController(false);
    settle(0.3);
    // Comparing request counts shows where the layout came from; the editor opening would not tell
    // the cache from the server.
    auto before = service.requestCount();
    row->openFeaturedCollage(0);
    ASSERT_TRUE(waitForEditor());
    EXPECT_EQ(service.requestCount(), before);
    shell::AppData::shared().featuredAssetsJSON = base::Json::object();
}

} // namespace
