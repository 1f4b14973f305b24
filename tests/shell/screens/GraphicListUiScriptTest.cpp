// The graphic list driven by UI scripts over every screen the app registers, against the fake web service: the
// sticker edition's home search into its tabs and a animated sticker onto a new design saved as GIF, the emoji canvas's
// part lists, and the same ways offline. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set (to look at
// them), else into the test home.
#include <fstream>

#include <gtest/gtest.h>

#include "catalogues/screens/LMGraphicListVC.h"
#include "catalogues/screens/LMSVGColorVC.h"
#include "catalogues/screens/LMStickerSearchVC.h"
#include "controls/UIViewExtensions.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Reachability.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "services/LMBingDB.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"

namespace {

using testing_support::FakeRoute;

// A round sticker-like picture on a clear ground.
std::string stickerPng(double hue)
{
    auto bitmap = gfx::BitmapContext::create({ 120, 120 }, 1).value();
    auto& context = bitmap->context();
    context.setFillColor(gfx::Color::fromHSB(hue, 0.8, 0.95));
    context.fillEllipseIn({ 10, 10, 100, 100 });
    context.setFillColor(gfx::Color::white());
    context.fillEllipseIn({ 35, 35, 50, 50 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

class GraphicListUiScriptTest : public shell_ui_script_test::OnlineAppUiScriptTest {
protected:
    GraphicListUiScriptTest()
    {
        LMGraphicListVC::emojiGraphicCache().clear();
        LMStickerSearchVC::lastSearchText().clear();
        LMStickerSearchVC::lastStickers().reset();
        bingStore = services::LMBingDB::installFreshForTesting();
        service.installWebApi();
        service.addRoute(FakeRoute::bytes("/downloads/thumb.png", stickerPng(0.08), "image/png"));
        auto gif = base::readFile(base::Bundle::main().resourcePath() / "content/graphics/gifs/featured_gif_007.gif");
        if (gif.hasValue())
            service.addRoute(FakeRoute::bytes("/downloads/anim.gif", gif.value(), "image/gif"));
        auto base = service.baseUrl();
        base::Json values { { "api_base_url", base + "/" }, { "giphy_api_key", "giphy-key" },
            { "giphy_api_host", base }, { "bing_search_api_key", "bing-key" }, { "bing_search_endpoint", base } };
        auto environment = onlineEnvironment(values);
        environment.timeoutSeconds = 5;
        installedEnvironment = services::WebServiceEnvironment::install(environment);
    }

    ~GraphicListUiScriptTest() override { LMGraphicListVC::emojiGraphicCache().clear(); }

    shell_ui_script_test::KeptCategoryLists categoryLists;

    // A new start page of the edition, over the fake service.
    void restartAs(shell::LM_APP_TARGET edition)
    {
        shell::AppData::shared().appTarget = edition;
        window->setRootViewController(ui::Storyboard::named("Main")->instantiateInitialViewController());
        host->settle();
    }

    // The graphic list on screen, or null.
    LMGraphicListVC* graphicList() const
    {
        auto* grid = host->findView("#searchBar");
        auto* screen = grid ? controls::UIViewExtensions::parentViewController(*grid) : nullptr;
        return dynamic_cast<LMGraphicListVC*>(screen);
    }

    // The items of the grid on screen (none when there is no such grid).
    size_t itemsIn(const char* identifier)
    {
        auto* grid = dynamic_cast<ui::CollectionView*>(host->findView(std::string("#") + identifier));
        return grid ? grid->numberOfItems(0) : 0;
    }

    std::string firstCellOf(const char* identifier)
    {
        auto* grid = dynamic_cast<ui::CollectionView*>(host->findView(std::string("#") + identifier));
        EXPECT_TRUE(grid) << identifier;
        auto* cell = grid ? grid->cellForItem({ 0, 0 }) : nullptr;
        EXPECT_TRUE(cell) << identifier;
        return cell ? at(host->centerOf(*cell)) : "0 0";
    }

    base::SharedInstance<services::LMBingDB>::Registration bingStore;
};

TEST_P(GraphicListUiScriptTest, HomeSearchIntoTheTabsAndAStickerOntoANewDesignSavedAsGif)
{
    restartAs(shell::LM_APP_TARGET::_Decalio);
    run(R"(
wait 1.0
tap #mSearchBar
type "cat"
key return
wait 0.5
)",
        "search");
    waitFor([&] { return itemsIn("graphicCollectionView") > 0; });
    run(R"(
expect #graphicCollectionView
expect "Stickers"
screenshot 30-graphic-list-own
tap #btnTabWeb
wait 0.5
)",
        "own");
    waitFor([&] { return itemsIn("webGraphicCollectionView") > 0; });

    run("expect #webGraphicCollectionView\nscreenshot 31-graphic-list-web\ntap #btnTabGiphy\nwait 0.5", "web");
    waitFor([&] { return itemsIn("giphyStickerCollectionView") > 0; });
    run("expect #giphyStickerCollectionView" + testing_support::roads::inBothAppearances("32-graphic-list-animated"),
        "animated");
    // The canvas takes web addresses of https only; an animated sticker travels as its bytes.
    run("tap " + firstCellOf("giphyStickerCollectionView") + "\nwait 0.5", "pick");
    waitFor([&] { return LMEditorView::current() && !LMEditorView::current()->objects().arrayObjects().empty(); });
    run(R"(
screenshot 34-sticker-on-design
tap "Done"
wait 0.5
expect #btnShare
tap #btnShare
wait 1.5
expect #btnSaveGIF
screenshot 35-save-screen
tap #btnSaveGIF
)",
        "share");
    waitForSaved(1);
    auto files = savedFiles({ ".gif" });
    ASSERT_EQ(files.size(), 1u);
    auto bytes = base::readFile(files[0]);
    ASSERT_TRUE(bytes.hasValue());
    EXPECT_EQ(bytes.value().substr(0, 4), "GIF8");
}

TEST_P(GraphicListUiScriptTest, EmojiCanvasPartListsKeptPerPartAndOffline)
{
    run("wait 1.0", "start");
    // The emoji edition's canvas lists the parts among its tools.
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_Facette;
    run(R"(
tap #homeTool.home_tool_blank_canvas
wait 1.0
tap #designCell_Square
wait 1.0
screenshot 40-emoji-canvas
)",
        "canvas");
    if (host->findView("#btnOK"))
        run("tap #btnOK\nwait 0.5", "settings");
    run("expect \"Bodies\"\ntap \"Bodies\"\nwait 0.5", "bodies");
    waitFor([&] { return itemsIn("graphicCollectionView") > 0; });
    auto* first = graphicList();
    ASSERT_TRUE(first);
    auto bodies = service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true);
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(bodies.back().path, "/apiv2/lumettoAsset/search/emoji body");
    run("expect-not #viewTabContainer" + testing_support::roads::inBothAppearances("41-emoji-bodies"), "list");
    run("tap " + firstCellOf("graphicCollectionView") + "\nwait 0.8\nexpect-not #graphicCollectionView", "pick");
    // The part's screen is kept: the list shows again without a request.
    auto searches = service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true).size();
    run("tap \"Bodies\"\nwait 0.8\nexpect #graphicCollectionView", "again");
    EXPECT_EQ(graphicList(), first);
    EXPECT_EQ(service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true).size(), searches);
    run("tap #btnBack\nwait 0.8\nexpect-not #graphicCollectionView", "back");

    // Offline, another part says so and lists nothing.
    reachability.setForcedStatus(false);
    run(R"(
tap "Eyes"
wait 0.8
screenshot 43-emoji-offline
expect "Oops you appear to be offline, this feature requires an internet connection"
tap "OK"
wait 0.5
expect #graphicCollectionView
)",
        "offline");
    ASSERT_TRUE(graphicList());
    EXPECT_EQ(itemsIn("graphicCollectionView"), 0u);
}

// The way a person takes: the editor's Packs tool, the packs menu's Search entry, a search whose two answers show
// once each, a pick that returns to the editor; the screen reopens on its last search, and offline it says so.
TEST_P(GraphicListUiScriptTest, StickerWebSearchFromTheEditorsPacksToolAndOffline)
{
    service.addRoute(FakeRoute::bytes("/downloads/other.png", stickerPng(0.6), "image/png"));
    service.addRoute(FakeRoute::json("GET", "/google/search",
        "{\"items\":[{\"link\":\"" + service.url("/downloads/thumb.png") + "\"},{\"link\":\""
            + service.url("/downloads/other.png") + "\"}]}"));
    run("wait 1.0\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_Square\nwait 1.0", "canvas");
    if (host->findView("#btnOK"))
        run("tap #btnOK\nwait 0.5", "settings");
    run(R"(
drag #toolCollectionView by -600 0 0.4
wait 0.5
tap #tool_Packs
wait 0.8
screenshot 49-sticker-packs
tap #stickerSearch
wait 0.8
expect #lblSearchText
type "party hat"
key return
wait 0.5
)",
        "search");
    waitFor([&] { return !service.requestsTo("GET", "/google/search").empty(); });
    auto searches = service.requestsTo("GET", "/google/search");
    ASSERT_FALSE(searches.empty()) << "no search was sent";
    EXPECT_EQ(searches[0].queryItem("term"), "party hat transparent png");
    run("wait 0.5\nexpect \"party hat\"" + testing_support::roads::inBothAppearances("50-sticker-web-search"),
        "results");
    // Each answered item once: two items, two cells, each picture fetched for its own cell.
    EXPECT_EQ(itemsIn("stickerCollectionView"), 2u);
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#stickerCollectionView"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->visibleCells().size(), 2u);
    EXPECT_EQ(service.requestsTo("GET", "/downloads/other.png").size(), 1u);
    // The pick goes back to the editor. (The canvas fetches graphics over https only, so the fake service's
    // plain-http pictures are not placed; the canvas's own tests cover the placing.)
    run("tap " + firstCellOf("stickerCollectionView") + "\nwait 1.0\nexpect-not #lblSearchText\nexpect #stickerSearch",
        "pick");

    reachability.setForcedStatus(false);
    run(R"(
tap #stickerSearch
wait 0.8
expect "party hat"
key ctrl+a
type "cats"
key return
wait 0.5
expect "Oops you appear to be offline, this feature requires an internet connection"
screenshot 52-sticker-web-search-offline
tap "OK"
wait 0.5
)",
        "offline");
    EXPECT_EQ(service.requestsTo("GET", "/google/search").size(), 1u);
}

TEST_P(GraphicListUiScriptTest, SvgStickerRecolouredThroughTheColourPanel)
{
    run("wait 1.0\ntap #homeTool.home_tool_blank_canvas\nwait 1.0\ntap #designCell_Square\nwait 1.0", "canvas");
    if (host->findView("#btnOK"))
        run("tap #btnOK\nwait 0.5", "settings");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    // An SVG sticker as the canvas places one: selected, its text kept with it.
    canvas->objects().addSVGData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                 R"(<circle cx="50" cy="50" r="45" fill="#fff" stroke="#000000" stroke-width="6"/>)"
                                 R"(<circle cx="50" cy="50" r="20" fill="#ffffff"/></svg>)",
        false, false, std::nullopt);
    auto object = std::dynamic_pointer_cast<LMImageObjectView>(canvas->objects().activeObjectView());
    ASSERT_TRUE(object && object->svgData);
    run(R"(
wait 0.5
open EditorTool LMSVGColorVC
wait 0.8
expect #color.#fff
expect #color.#ffffff
screenshot 60-svg-colours
tap #color.#fff
wait 0.8
expect #colorsCollectionView
screenshot 61-colour-panel
)",
        "panel");
    run("tap " + colourSwatch() + "\nwait 0.4\ntap #btnApply\nwait 0.8\nscreenshot 62-recoloured", "pick");
    EXPECT_EQ(object->svgData->find(R"(fill="#fff")"), std::string::npos);
    EXPECT_NE(object->svgData->find(R"(fill="#ffffff")"), std::string::npos) << "the longer white stays";

    // Back on the canvas, the sticker shows its new colour; the panel in the editor's own tool stack.
    run("tap #btnBack\nwait 0.8\nexpect-not #color.#000000", "back");
    ASSERT_TRUE(editor() && editor()->navBottomTool());
    auto panel = controls::LMToolBaseVC::instantiate<LMSVGColorVC>(LMSVGColorVC::kClassName);
    panel->setSvgObjForTesting(object);
    editor()->navBottomTool()->pushViewController(panel, false);
    run("wait 0.8\nexpect #colorCollectionView" + testing_support::roads::inBothAppearances("63-panel-in-editor"),
        "in-editor");
}

INSTANTIATE_TEST_SUITE_P(Devices, GraphicListUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
