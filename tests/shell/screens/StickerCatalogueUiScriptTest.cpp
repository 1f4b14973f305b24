// The sticker catalogue and a sticker set's pack panel in the whole app, on a phone and a pad: a recent sticker
// picked in the catalogue lands on a blank canvas, two stickers of a pack land on another, and each canvas is
// shared and saved as a PNG; saved cut-outs reach a canvas from the catalogue's row and from its grid. Screenshots go
// to $VANTOR_SCREENSHOTS/<device> when set, else into the test home.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"
#include "catalogues/screens/LMStickerSubmenuCell.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMCutoutListCell.h"
#include "cutout/screens/LMCutoutListVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/net/Reachability.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "projects/screens/LMRecentItemsRows.h"
#include "projects/store/LMRecentManager.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using shell_ui_script_test::pixelOf;

constexpr const char* kPackBase = "https://stickers.invalid/packs";

std::string svgCircle(const char* colour)
{
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)")
        + R"(<circle cx="20" cy="20" r="19" fill=")" + colour + R"("/></svg>)";
}

class StickerCatalogueUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The program draws SVG thumbnails (its launch turns this on).
    StickerCatalogueUiScriptTest() { kit::ImageDownloader::shared().setSvgDecodingEnabled(true); }
    ~StickerCatalogueUiScriptTest() override { kit::ImageDownloader::shared().setSvgDecodingEnabled(false); }
};

TEST_P(StickerCatalogueUiScriptTest, RecentStickerPickedInTheCatalogueIsSharedAsPng)
{
    auto bitmap = gfx::BitmapContext::create({ 60, 60 }, 1).value();
    bitmap->context().setFillColor(gfx::Color { 0.9, 0.1, 0.1, 1 });
    bitmap->context().fillRect({ 0, 0, 60, 60 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    LMRecentManager::shared().addRecentSticker(
        std::span<const std::uint8_t>(png.data(), png.size()), std::string("https://cdn.invalid/red.png"), false);

    run(blankSquareCanvas() + R"(
tap #tool_Stickers
wait 1.0
settle
)",
        "open");
    // Whatever the network does (an offline alert or a failed request), the catalogue shows its own rows.
    for (auto* alert = shownScreen<ui::AlertController>(); alert; alert = shownScreen<ui::AlertController>()) {
        alert->dismiss(false);
        host->advance(0.5);
    }
    run("expect #tblCategories\nscreenshot 01-catalogue", "catalogue");
    auto* catalogue = shownStickerCatalogue();
    ASSERT_TRUE(catalogue);
    auto& table = testing_support::viewById<ui::TableView>(*catalogue, "tblCategories");
    EXPECT_EQ(table.numberOfRows(0), 1u);
    auto* row = dynamic_cast<LMRecentStickersCell*>(table.cellForRow({ 0, 0 }));
    ASSERT_TRUE(row);
    auto strip = row->itemCollectionView.lock();
    ASSERT_TRUE(strip);
    auto canvas = canvasAfter("tap " + at(itemCentre(*strip, 0))
            + "\nwait 1.0\nexpect-not #tblCategories\nscreenshot 02-sticker-on-canvas\ntap \"Done\"\nwait "
              "0.5\nscreenshot 03-done",
        "pick");
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);

    auto saved = shareAndSavePicture("share");
    ASSERT_TRUE(saved);
    auto middle = pixelOf(*saved, saved->pixelWidth() / 2, saved->pixelHeight() / 2);
    EXPECT_GT(middle.r, 200) << "the red sticker lies in the middle";
    EXPECT_LT(middle.g, 60);
}

TEST_P(StickerCatalogueUiScriptTest, PackPanelAddsTwoStickersSharedAsPng)
{
    const char* colours[] = { "#1e90ff", "#22aa44" };
    for (int number : { 1, 2 }) {
        auto url = std::string(kPackBase) + "/shapes/sticker_" + std::to_string(number) + ".svg";
        ASSERT_TRUE(kit::ImageCache::shared()
                        .storeDataToDisk(svgCircle(colours[number - 1]), kit::ImageCache::cacheKey(url))
                        .hasValue());
    }
    run("wait 1.5\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_Square\nwait 1.0", "canvas");
    auto* main = editor();
    ASSERT_TRUE(main && main->navBottomTool());
    auto panel = controls::LMToolBaseVC::instantiate<LMStickerDetailsSubmenuVC>(LMStickerDetailsSubmenuVC::kClassName);
    ASSERT_TRUE(panel);
    panel->setStickerSet({ { "ItemCount", 2 }, { "Path", "shapes" }, { "PathPrefix", "sticker_" }, { "PathExt", "svg" },
                             { "ThumbnailPrefix", "sticker_" }, { "ThumbnailExt", "svg" } },
        kPackBase);
    main->navBottomTool()->pushViewController(panel, false);
    auto canvas = canvasAfter(R"(
wait 1.0
expect #tblStickerPages
screenshot 03-pack-panel
tap #sticker_0_1
wait 0.5
screenshot 04-first-sticker
tap "Done"
wait 0.5
expect #tblStickerPages
tap #sticker_0_2
wait 0.5
tap "Done"
wait 0.5
screenshot 05-two-stickers
tap #btnOK
wait 0.8
expect-not #tblStickerPages
screenshot 06-pack-done
)",
        "pack");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 2u);
    auto saved = shareAndSavePicture("share");
    ASSERT_TRUE(saved);
    // Both stickers are centred; the second, green one lies on top.
    auto middle = pixelOf(*saved, saved->pixelWidth() / 2, saved->pixelHeight() / 2);
    EXPECT_GT(middle.g, 120);
    EXPECT_LT(middle.r, 80);
}

// Two saved cut-outs show in the catalogue's own row, newest first; one picked in the grid its See all opens, then
// one picked in the row, each lands on the canvas and closes the whole sticker stack, which opens again at the row.
TEST_P(StickerCatalogueUiScriptTest, SavedCutoutsReachTheCanvasFromTheirRowAndTheirGrid)
{
    auto cutoutStore = LMCutoutManager::installFreshForTesting();
    auto square = [](gfx::Color colour) {
        auto bitmap = gfx::BitmapContext::create({ 40, 40 }, 1).value();
        bitmap->context().setFillColor(colour);
        bitmap->context().fillRect({ 0, 0, 40, 40 });
        return bitmap->makeImage();
    };
    ASSERT_FALSE(LMCutoutManager::shared().saveCutout(square({ 0.9, 0.1, 0.1, 1 })).empty());
    ASSERT_FALSE(LMCutoutManager::shared().saveCutout(square({ 0.1, 0.1, 0.9, 1 })).empty());

    struct Case {
        const char* name;
        std::function<std::string(LMCutoutListCell&)> pick;
        bool blue;
    };
    const Case cases[] = {
        { "the grid's oldest",
            [this](LMCutoutListCell& row) {
                run("tap " + at(host->centerOf(viewById<ui::Button>(row, "btnSeeAll")))
                        + "\nwait 1.0\nscreenshot 09-cutout-grid",
                    "see all");
                auto* browser = shownScreen<LMGraphicNavigationVC>();
                auto* grid = browser ? dynamic_cast<LMCutoutListVC*>(browser->topViewController()) : nullptr;
                EXPECT_TRUE(grid);
                EXPECT_TRUE(grid && grid->isFromGraphics);
                return grid ? "tap " + at(itemCentre(*grid->itemCollectionView.lock(), 1)) : std::string();
            },
            false },
        { "the row's newest", [](LMCutoutListCell& row) { return "tap " + at(itemCentre(*row.itemCollectionView, 0)); },
            true },
    };
    run(blankSquareCanvas(), "canvas");
    size_t objects = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(testing_support::roads::stickersTool() + "expect \"Cutouts\"\nscreenshot 08-cutout-row", "open");
        auto* catalogue = shownStickerCatalogue();
        ASSERT_TRUE(catalogue);
        auto& table = testing_support::viewById<ui::TableView>(*catalogue, "tblCategories");
        EXPECT_EQ(table.numberOfRows(1), 1u);
        auto* row = dynamic_cast<LMCutoutListCell*>(table.cellForRow({ 1, 0 }));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->itemCount, 2u);
        auto tap = c.pick(*row);
        ASSERT_FALSE(tap.empty());
        auto canvas
            = canvasAfter(tap + "\nwait 1.0\nexpect-not #tblCategories\nexpect-not #itemCollectionView", "pick");
        ASSERT_TRUE(canvas);
        ASSERT_EQ(canvas->objects().arrayObjects().size(), ++objects);
        auto* placed = dynamic_cast<LMImageObjectView*>(canvas->objects().arrayObjects().back().get());
        ASSERT_TRUE(placed && placed->mOrgImage);
        auto pixel = pixelOf(*placed->mOrgImage, 20, 20);
        EXPECT_EQ(pixel.b > 200, c.blue);
        EXPECT_EQ(pixel.r > 200, !c.blue);
        run("tap \"Done\"\nwait 0.5", "done");
    }
}

// Offline, the catalogue's categories and a search each bring the web client's offline alert; the search still
// opens the graphic list, and back from it the catalogue still shows its own rows.
TEST_P(StickerCatalogueUiScriptTest, OfflineTheCatalogueAndASearchBringTheOfflineAlert)
{
    net::Reachability offline([] { return false; });
    // A web service is configured, so the catalogue asks the network for its categories.
    auto defaults = home.path() / "config" / "offline-service.json";
    std::filesystem::create_directories(defaults.parent_path());
    std::ofstream(defaults) << R"({"api_base_url": "http://127.0.0.1:9/"})";
    cloud::RemoteConfig config({ defaults, home.path() / "config" / "offline-service-fetched.json" });
    services::WebServiceEnvironment environment;
    environment.reachability = &offline;
    environment.remoteConfig = &config;
    // No presenter of the test's own: the web client's alerts go on the top screen of the key window.
    auto installedEnvironment = services::WebServiceEnvironment::install(environment);
    shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Graphic, {});
    run(blankSquareCanvas() + R"(
tap #tool_Stickers
wait 1.0
expect "Oops you appear to be offline, this feature requires an internet connection"
screenshot 07-offline-catalogue
tap "OK"
wait 0.5
expect #tblCategories
tap #searchBar
type "cats"
key return
wait 1.0
expect "Oops you appear to be offline, this feature requires an internet connection"
screenshot 08-offline-search
tap "OK"
wait 0.5
expect #viewTabContainer
tap #btnBack
wait 0.8
expect #tblCategories
)",
        "offline");
}

INSTANTIATE_TEST_SUITE_P(Devices, StickerCatalogueUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
