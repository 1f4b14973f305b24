// The app with no web service configured, driven by UI scripts from its home: the photo chooser's rows, a search
// that finds bundled backgrounds and stock pictures, a background put on a blank canvas and the design saved as
// PNG; a bundled template found from the home's search, its text edited and the design saved as PNG; a bundled
// GIF and a stock picture found by the same search, each put on a canvas and saved (GIF, PNG); nothing is sent
// to the network (the content service inside the app answers every request).
#include <gtest/gtest.h>

#include "app/screens/AppScreens.h"
#include "catalogues/screens/LMStickerSearchVC.h"
#include "catalogues/screens/LMTemplatesVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "online/OnlineMediaSupport.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/Storyboard.h"
#include "projects/screens/LMRecentItemsRows.h"
#include "projects/store/LMRecentImage.h"
#include "projects/store/LMRecentManager.h"
#include "services/screens/LMBackgroundCategoryCell.h"
#include "services/screens/LMImageListVC.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"
#include "text/LMTextObjectView.h"

namespace {

using testing_support::viewById;

class BundledContentUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // Every screen and seam as the program registers them: the chooser's rows come through the web client.
    BundledContentUiScriptTest()
    {
        ui::Storyboard::removeAll();
        appScreens = registerAppScreens();
    }
    ~BundledContentUiScriptTest() override { appScreens.clear(); }

    base::HookRegistrations appScreens;

    // The search screen whose view holds the source picker.
    LMImageListVC* searchScreen() const
    {
        for (auto* view = host->findView("#toolPickerView"); view; view = view->superview()) {
            if (auto* screen = dynamic_cast<LMImageListVC*>(view->viewController()))
                return screen;
        }
        return nullptr;
    }

    bool waitFor(const std::function<bool()>& done) { return loop.runUntil(done, 60); }

    // The shown photo chooser's row of the background category of that name, scrolled into view; null without
    // one.
    LMBackgroundCategoryCell* backgroundRow(const std::string& name)
    {
        auto* table = dynamic_cast<ui::TableView*>(host->findView("#tblBGCategories"));
        if (!table)
            return nullptr;
        for (size_t section = 0; section < table->numberOfSections(); ++section) {
            for (size_t row = 0; row < table->numberOfRows(section); ++row) {
                table->scrollToRow({ section, row }, ui::TableViewScrollPosition::Middle, false);
                table->layoutIfNeeded();
                auto* cell = dynamic_cast<LMBackgroundCategoryCell*>(table->cellForRow({ section, row }));
                if (cell && cell->assetCategory && cell->assetCategory->name == name)
                    return cell;
            }
        }
        return nullptr;
    }

    // Taps the first picture of the chooser's "Birthday & Party" row: the address of the picture, or none.
    std::optional<std::string> pickFromTheBirthdayRow(const char* screenshot)
    {
        LMBackgroundCategoryCell* row = nullptr;
        EXPECT_TRUE(waitFor([&] { return (row = backgroundRow("Birthday & Party")) != nullptr; }));
        if (!row || !row->itemList || row->itemList->assets.empty())
            return std::nullopt;
        auto& strip = viewById<ui::CollectionView>(*row, "itemCollectionView");
        strip.layoutIfNeeded();
        auto* first = strip.cellForItem({ 0, 0 });
        EXPECT_TRUE(first);
        if (!first)
            return std::nullopt;
        auto address = row->itemList->assets[0]->url.absoluteString();
        run("screenshot " + std::string(screenshot) + "\ntap " + at(host->centerOf(*first)) + "\nwait 2.0", "pick");
        return address;
    }

    static std::vector<std::string> recentImageAddresses()
    {
        std::vector<std::string> addresses;
        for (auto& image : LMRecentManager::shared().getRecentImages(std::nullopt))
            addresses.push_back(image->url.value_or(""));
        return addresses;
    }

    // The chooser that shows the grid (the templates' by default).
    LMTemplatesVC* templateChooser(const std::string& grid = "#mCollectionView") const
    {
        auto* shown = host->findView(grid);
        return shown ? dynamic_cast<LMTemplatesVC*>(onlinemedia::hostScreen(*shown)) : nullptr;
    }

    // The home's search for cats, on to the chooser's stock tab (the bundle's pictures, under one name).
    static std::string catsFromTheHomeToTheStock()
    {
        return "\nwait 1.5" + testing_support::roads::homeSearch("cat")
            + "wait 1.0\ntap \"Backgrounds\"\nwait 0.3\ntap \"Photos & Art\"\n";
    }
};

// Not blank: a picture of one colour (or of nothing) is not the design.
std::size_t coloursIn(const gfx::Image& picture)
{
    auto size = picture.pixelSize();
    std::vector<std::uint8_t> rgba(std::size_t(size.width) * std::size_t(size.height) * 4);
    picture.copyRGBA(rgba.data(), std::size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
    std::set<std::uint32_t> colours;
    for (std::size_t at = 0; at + 4 <= rgba.size(); at += 4 * 97)
        colours.insert(std::uint32_t(rgba[at]) << 24 | std::uint32_t(rgba[at + 1]) << 16
            | std::uint32_t(rgba[at + 2]) << 8 | rgba[at + 3]);
    return colours.size();
}

TEST_P(BundledContentUiScriptTest, BackgroundAndStockFoundBySearchAndADesignSavedAsPng)
{
    run("wait 1.5\nexpect \"Create\"" + testing_support::roads::openBlankSquareCanvas() + R"vui(
tap #tool_Background
wait 1.0
tap "Add Image"
wait 2.0
expect "Birthday & Party"
expect "Love"
)vui" + testing_support::roads::inBothAppearances("bundled-01-chooser")
            + R"vui(
tap "Search images"
type "cat"
key return
wait 2.0
expect #toolPickerView
screenshot bundled-02-search-cat
)vui",
        "search");
    auto* search = searchScreen();
    ASSERT_TRUE(search);
    ASSERT_TRUE(waitFor(
        [&] { return viewById<ui::CollectionView>(*search, "lumettoImageCollectionView").numberOfItems(0) > 0; }));
    run("tap \"Photos & Art\"\nwait 1.5", "stock");
    ASSERT_TRUE(waitFor([&] { return search->gridOf(LM_PHOTO_SOURCE::PIXABAY)->numberOfItems(0) > 0; }));
    run(testing_support::roads::inBothAppearances("bundled-03-stock-cat") + "tap \"Backgrounds\"\nwait 1.0",
        "stock-shown");
    auto* cell = viewById<ui::CollectionView>(*search, "lumettoImageCollectionView").cellForItem({ 0, 0 });
    ASSERT_TRUE(cell);
    auto canvas
        = canvasAfter("tap " + at(host->centerOf(*cell)) + "\nwait 2.0\nscreenshot bundled-04-background", "pick");
    ASSERT_TRUE(canvas);
    run(R"vui(
tap "Done"
wait 1.0
tap #btnOK
wait 1.0
)vui" + testing_support::roads::shareThenSave(),
        "save");
    waitForSaved(1);
    run("screenshot bundled-05-saved", "saved");
    auto bytes = onlySavedBytes(".png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
}

// A picture picked from a background category row of the photo chooser is recorded as a recent image, as one
// picked through the category's See all is, and the chooser's recent row shows it: from the start page's Edit
// Photo (on to the image wizard), and from the editor's Images tool (onto the canvas).
TEST_P(BundledContentUiScriptTest, ABackgroundPickedFromAChooserRowIsARecentImage)
{
    run(testing_support::roads::editPhotoTool() + "expect #tblBGCategories", "chooser");
    auto picked = pickFromTheBirthdayRow("bundled-40-birthday-row");
    ASSERT_TRUE(picked);
    run("expect #wizardNext\nscreenshot bundled-41-wizard", "wizard");
    EXPECT_EQ(recentImageAddresses(), std::vector<std::string> { *picked });

    run("tap #wizardNext\nwait 1.5\ntap #btnApply\nwait 0.5\ntap #tool_Images\nwait 1.0\nexpect #tblBGCategories",
        "images tool");
    auto* table = dynamic_cast<ui::TableView*>(host->findView("#tblBGCategories"));
    ASSERT_TRUE(table);
    table->layoutIfNeeded();
    EXPECT_TRUE(dynamic_cast<LMRecentImagesCell*>(table->cellForRow({ 0, 0 }))) << "the recent row shows the pick";
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    auto objects = canvas->objects().arrayObjects().size();
    auto second = pickFromTheBirthdayRow("bundled-42-images-tool");
    ASSERT_TRUE(second);
    run("expect #wizardNext\ntap #wizardNext\nwait 1.5\nscreenshot bundled-43-on-canvas", "placed");
    EXPECT_EQ(canvas->objects().arrayObjects().size(), objects + 1) << "the picture is on the canvas";
    EXPECT_EQ(recentImageAddresses().size(), 1u) << "the same picture is recorded once";
}

TEST_P(BundledContentUiScriptTest, BundledTemplateFoundFromTheHomeHasItsTextEditedAndIsSavedAsPng)
{
    run(R"vui(
wait 1.5
expect "Birthday"
screenshot bundled-10-home
tap #mSearchBar
type "birthday"
key return
wait 0.5
)vui",
        "search");
    auto* chooser = templateChooser();
    ASSERT_TRUE(chooser);
    auto grid = chooser->gridOf(LM_DESIGN_SOURCE::_TEMPLATE);
    ASSERT_TRUE(waitFor([&] { return grid->numberOfItems(0) > 0; }));
    ASSERT_TRUE(waitFor([&] { return grid->cellForItem({ 0, 0 }) != nullptr; }));
    run("wait 1.0\nscreenshot bundled-11-templates-birthday\nappearance dark\nwait 0.3\nscreenshot "
        "bundled-11-templates-birthday-dark\nappearance light\nwait 0.3",
        "chooser");
    run("tap " + at(host->centerOf(*grid->cellForItem({ 0, 0 }))), "pick");
    ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->inputs().isEditTemplate);
    run("wait 2.0\nscreenshot bundled-12-template-open", "open");

    // The template's first text is edited in place: tapped to select, tapped again to type over it.
    std::shared_ptr<LMTextObjectView> title;
    for (const auto& object : canvas->objects().arrayObjects()) {
        if (auto text = std::dynamic_pointer_cast<LMTextObjectView>(object); text && !title)
            title = text;
    }
    ASSERT_TRUE(title);
    auto face = title->font()->familyName();
    run("tap " + at(host->centerOf(*title)) + "\nwait 0.4\ntap " + at(host->centerOf(*title)) + R"vui(
wait 0.4
expect #textView
key ctrl+a
type "Happy Birthday Ava"
tap #btnOk
wait 0.5
screenshot bundled-13-template-edited
)vui",
        "edit");
    EXPECT_EQ(title->text(), "Happy Birthday Ava");
    EXPECT_EQ(title->font()->familyName(), face) << "the template's face is kept";
    run("tap #btnEditBack\nwait 0.4", "back");
    auto picture = shareAndSavePicture("save");
    ASSERT_TRUE(picture);
    EXPECT_GT(coloursIn(*picture), 20u);
}

TEST_P(BundledContentUiScriptTest, BundledGifFoundFromTheHomeIsSavedAsAMovingGif)
{
    run(catsFromTheHomeToTheStock() + R"vui(
wait 0.3
expect-not "Unsplash"
expect-not "Tenor GIFs"
tap "GIFs"
wait 0.5
)vui",
        "search");
    auto* chooser = templateChooser("#tenorGIFCollectionView");
    ASSERT_TRUE(chooser);
    auto grid = chooser->gridOf(LM_DESIGN_SOURCE::_TENOR_GIF);
    ASSERT_TRUE(waitFor([&] { return grid->numberOfItems(0) > 0; }));
    ASSERT_TRUE(waitFor([&] { return grid->cellForItem({ 0, 0 }) != nullptr; }));
    run("wait 1.0\nscreenshot bundled-20-gifs-cat\nappearance dark\nwait 0.3\nscreenshot bundled-20-gifs-cat-dark\n"
        "appearance light\nwait 0.3\ntap "
            + at(host->centerOf(*grid->cellForItem({ 0, 0 }))),
        "pick");
    ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
    run(R"vui(
wait 2.0
screenshot bundled-21-gif-canvas
)vui" + testing_support::roads::shareThenSave("#btnSaveGIF")
            + "wait 1.6\n",
        "save");
    waitForSaved(1);
    EXPECT_GT(onlySavedGifFrames(), 1u) << "the saved GIF moves";
}

TEST_P(BundledContentUiScriptTest, BundledStockPictureFoundFromTheHomeIsSavedAsPng)
{
    run(catsFromTheHomeToTheStock() + "wait 0.5\n", "search");
    auto* chooser = templateChooser("#pixabayImagesCollectionView");
    ASSERT_TRUE(chooser);
    auto grid = chooser->gridOf(LM_DESIGN_SOURCE::_PIXABAY);
    ASSERT_TRUE(waitFor([&] { return grid->numberOfItems(0) > 0; }));
    ASSERT_TRUE(waitFor([&] { return grid->cellForItem({ 0, 0 }) != nullptr; }));
    run("wait 1.0\nscreenshot bundled-30-stock-cat\ntap " + at(host->centerOf(*grid->cellForItem({ 0, 0 })))
            + "\nwait 2.0\nexpect \"Next\"\ntap \"Next\"\nwait 2.0",
        "pick");
    ASSERT_TRUE(editor());
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas && canvas->inputs().image) << "the stock picture is the canvas's photo";
    run("screenshot bundled-31-stock-canvas\ntap \"Done\"\nwait 1.0", "done");
    auto picture = shareAndSavePicture("save");
    ASSERT_TRUE(picture);
    EXPECT_GT(coloursIn(*picture), 20u);
}

// The web sticker search the way a person reaches it, answered by the app's own content: the editor's Packs tool,
// the packs menu's Search, "party hat" (one partying face, though the catalogue lists it twice), a pick that
// lands on the canvas.
TEST_P(BundledContentUiScriptTest, StickerWebSearchFromThePacksToolOntoTheCanvas)
{
    // The screen reopens on the run's last search; this one starts afresh.
    LMStickerSearchVC::lastSearchText().clear();
    LMStickerSearchVC::lastStickers().reset();
    auto canvas = canvasAfter(blankSquareCanvas() + R"(
drag #toolCollectionView by -600 0 0.4
wait 0.5
tap #tool_Packs
wait 0.8
tap #stickerSearch
wait 0.8
type "party hat"
key return
wait 1.0
)",
        "search");
    ASSERT_TRUE(canvas);
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#stickerCollectionView"));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitFor([&] {
        pause(0.1);
        return grid->numberOfItems(0) > 0;
    })) << "no answer";
    EXPECT_EQ(grid->numberOfItems(0), 1u) << "one picture, listed once";
    run("screenshot 17-sticker-search\ntap " + at(itemCentre(*grid, 0)) + "\nwait 1.0\nexpect-not #lblSearchText",
        "pick");
    waitFor([&] {
        pause(0.1);
        return !canvas->objects().arrayObjects().empty();
    });
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 1u) << "the picked sticker is on the canvas";
    run("screenshot 18-sticker-placed", "placed");
}

INSTANTIATE_TEST_SUITE_P(Devices, BundledContentUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
