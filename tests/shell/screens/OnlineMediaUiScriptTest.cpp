// The online GIF, stock and background screens driven by UI scripts over every screen the app registers,
// against the fake web service: the Meme tool's home rows and the GIF picker, a GIF from a home row into the
// editor saved as GIF and MP4, the GIF and sticker screen opened by name, the search screen's sources, a
// background category to a pick, and the same ways offline. Screenshots go to $VANTOR_SCREENSHOTS/online when
// set (to look at them), else into the test home.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "controls/LMListRows.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "controls/UIViewExtensions.h"
#include "editor/LMEditorView.h"
#include "editor/screens/EditorScreens.h"
#include "online/LMPhotoChooser.h"
#include "online/OnlineMediaSupport.h"
#include "platform/av/Asset.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "services/LMAPIHelper.h"
#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"
#include "services/WebServiceEnvironment.h"
#include "services/screens/FeaturedGifs.h"
#include "services/screens/LMBackgroundCategoryCell.h"
#include "services/screens/LMImageListVC.h"
#include "services/screens/LMTenorGifListCell.h"
#include "services/screens/OnlineMediaScreens.h"
#include "shell/AppData.h"
#include "shell/screens/LMHomeToolSourceVC.h"
#include "shell/screens/SavePopups.h"
#include "shell/screens/ShellScenes.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/services/GifServicesReset.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/RemoteConfigDefaults.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"
#include "text/TextModule.h"

namespace {

using testing_support::viewById;

using testing_support::FakeRoute;

// Draws a 120 by 80 gradient with a translucent white circle centred at (60, 40), and returns the
// encoded PNG as a string, the form the fake service's routes take. Different hues give pictures
// that can be told apart in the screenshots.
std::string pngBytes(double hue)
{
    auto bitmap = gfx::BitmapContext::create({ 120, 80 }, 1).value();
    auto& context = bitmap->context();
    auto a = gfx::Color::fromHSB(hue, 0.7, 0.95);
    // Subtracting the floor wraps the second hue into 0 to 1: 0.55 becomes 0.85, while 0.8 becomes
    // 1.1 and wraps to 0.1.
    auto b = gfx::Color::fromHSB(hue + 0.3 - std::floor(hue + 0.3), 0.8, 0.55);
    context.drawLinearGradient(gfx::Gradient({ a, b }), { 0, 0 }, { 120, 80 });
    context.setFillColor(gfx::Color::white().withAlpha(0.8));
    context.fillEllipseIn({ 40, 20, 40, 40 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

// The photo chooser as the background rows and the search screen meet it: an image list screen listing the
// featured background categories, which records what it is handed.
class ChooserStandIn final : public LMImageListBaseVC,
                             public LMBackgroundCategoryCellDelegate,
                             public LMPhotoChooser,
                             public ui::TableViewDataSource {
public:
    // One table row per entry; after changing it call reload(), since the table is not told
    // otherwise.
    std::vector<shell::LMAssetCategory> categories;
    // One entry per pick, in order of arrival: the kind, a space, then a detail. Tests compare the
    // start of the entry and clear the list between picks.
    std::vector<std::string> handed;

    void loadView() override
    {
        auto root = ui::View::create(ui::Screen::main().bounds());
        root->setBackgroundColor(gfx::Color::white());
        m_table = ui::TableView::create(root->bounds());
        m_table->setRowHeight(190);
        m_table->setDataSource(this);
        m_table->setAccessibilityIdentifier("chooserTable");
        root->addSubview(m_table);
        setView(root);
    }
    // The table was given a bare pointer to this screen, so it is cleared before the screen goes,
    // in case something still holds the table.
    ~ChooserStandIn() override { m_table->setDataSource(nullptr); }
    // Needs the view to be loaded, as the table is made in loadView.
    void reload() { m_table->reloadData(); }

    size_t numberOfRows(ui::TableView&, size_t) override { return categories.size(); }
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath path) override
    {
        auto row = LMBackgroundCategoryCell::create();
        // The cast from shared_from_this yields a delegate pointer tied to this screen's shared
        // ownership, which requires that the screen itself was made as a shared object.
        row->delegate = std::dynamic_pointer_cast<LMBackgroundCategoryCellDelegate>(shared_from_this());
        row->configure(categories[path.row()]);
        return row;
    }
    void didPickImage(const Ref<gfx::Image>& image, const std::optional<std::string>& url) override
    {
        handed.push_back("image " + url.value_or("") + (image ? "" : " (none)"));
    }
    void didPickGIF(const std::string& data, const std::optional<base::Url>&) override
    {
        // Records the byte count and not the data, so a pick of 5120 bytes reads "gif 5120".
        handed.push_back("gif " + std::to_string(data.size()));
    }
    void didPickVideo(const base::Url& file, bool) override { handed.push_back("video " + file.absoluteString()); }

private:
    Ref<ui::TableView> m_table;
};

// Brings up the whole app for each test, with every screen registered and the fake service behind
// it. The constructor's order matters: device and shared state first, then the service, then the
// scenes, and the app last, so that its first requests and screens already meet the test setup.
class OnlineMediaUiScriptTest : public testing::Test, protected shell_ui_script_test::ScriptedApp {
protected:
    OnlineMediaUiScriptTest()
    {
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        auto& app = shell::AppData::shared();
        app.appTarget = shell::LM_APP_TARGET::_VANTOR;
        app.iphoneFlag = true;
        app.enableExportProject = true;
        // Stores, GIF services and featured GIFs keep state for the whole process, so they are
        // renewed here; otherwise a list loaded by an earlier test could stand in for the requests
        // this one waits for.
        projectStores = testing_support::installFreshProjectStoresInTestGroup();
        services_testing::resetGifServices();
        FeaturedGifs::reset();
        onlinemedia::PickGate::end();
        setenv("VANTOR_NETWORK", "online", 1);
        installService();
        // Cleared before registering, so that scenes and home rows left by another test are not
        // mixed with the ones added below.
        ui::Storyboard::removeAll();
        controls::LMHomeRowRegistry::reset();
        controls::registerControlsScenes();
        editorHooks = registerEditorScreens();
        registerProjectsScenes();
        registerTextModule();
        registerOnlineMediaScreens();
        shell::screens::registerShellScenes();
        // Stores the shown flags of the feedback, share and rate popups before the app opens, so
        // that the save flow runs as for a user who has already met them.
        for (auto* key : { shell::screens::SavePopups::kFeedbackShown, shell::screens::SavePopups::kShareShown,
                 shell::screens::SavePopups::kRateShown })
            base::UserDefaults::standard()->set(key, true);
        openApp("online");
    }

    // Takes things down from the app outwards. Held requests are let go first and the app is
    // closed while its scenes and service environment still exist; then the registrations, the
    // environment and the shared state are undone for the next test.
    ~OnlineMediaUiScriptTest() override
    {
        service.releaseHeldRequests();
        closeApp();
        editorHooks.clear();
        ui::Storyboard::removeAll();
        controls::LMHomeRowRegistry::reset();
        installedEnvironment.reset();
        unsetenv("VANTOR_NETWORK");
        services_testing::resetGifServices();
        FeaturedGifs::reset();
        projectStores.clear();
    }

    // The ready web API with pictures worth looking at: a bundled animated GIF, a real clip and coloured
    // thumbnails; every service host of the configuration is the fake's.
    void installService()
    {
        service.installWebApi();
        auto gif = base::readFile(base::Bundle::main().resourcePath() / "content/graphics/gifs/featured_gif_007.gif");
        // If the bundled file cannot be read, this route is left out and setup goes on; a failure
        // would then show up later, in a test that needs the picture.
        if (gif.hasValue())
            service.addRoute(FakeRoute::bytes("/downloads/anim.gif", gif.value(), "image/gif"));
        service.addRoute(FakeRoute::bytes("/downloads/thumb.png", pngBytes(0.55), "image/png"));
        auto clip = home.path() / "clip.mp4";
        av::testing::ClipSpec spec;
        spec.size = { 240, 160 };
        // 15 frames at 10 per second make a clip of 1.5 seconds, comfortably over the half second
        // that the editor test asks of the downloaded file.
        spec.frameCount = 15;
        spec.framesPerSecond = 10;
        if (av::testing::writeClip(clip, spec).hasValue())
            service.addRoute(FakeRoute::bytes("/downloads/clip.mp4", base::readFile(clip).valueOr(""), "video/mp4"));
        // The address is known from the running fake, so the configuration is built here and not
        // kept as a constant. The API base takes a trailing slash; the other hosts are given
        // without one.
        auto host = service.baseUrl();
        base::Json values { { "api_base_url", host + "/" }, { "giphy_api_key", "giphy-key" },
            { "giphy_api_host", host }, { "tenor_api_key", "tenor-key" }, { "tenor_api_host", host },
            { "unsplash_client_id", "unsplash-id" }, { "unsplash_api_host", host } };
        // Kept in a member because the environment is built from a bare pointer to it; the
        // destructor resets the environment before the members are destroyed.
        remoteConfig = testing_support::remoteConfigWithDefaults(home.path(), values);
        installedEnvironment = services::WebServiceEnvironment::install(environmentWith(true, remoteConfig.get()));
    }

    // The centre of a view of that identifier inside the first visible view of the class.
    template<typename Row> std::string inside(const char* identifier)
    {
        // The result goes straight into a script line, so the view must be on screen when this is
        // called. ASSERT cannot be used in a function that returns a value; a missing view is
        // recorded as a failure and "0 0" is returned, so that nothing null is followed.
        auto* row = findShown<Row>(window.get());
        EXPECT_TRUE(row);
        auto* view = row ? row->viewWithAccessibilityIdentifier(identifier) : nullptr;
        EXPECT_TRUE(view) << identifier;
        return view ? at(host->centerOf(*view)) : "0 0";
    }
    // Depth-first search that tests the view itself before its children and returns the first
    // match in subview order. A hidden view rules out everything below it, and a null view gives
    // null.
    template<typename Row> Row* findShown(ui::View* view)
    {
        if (!view || view->isHidden())
            return nullptr;
        if (auto* row = dynamic_cast<Row*>(view))
            return row;
        for (auto& child : view->subviews()) {
            if (auto* found = findShown<Row>(child.get()))
                return found;
        }
        return nullptr;
    }
    // The same walk, but it does not stop at a match: it goes on below it and through the
    // siblings, appending to the list in the order met. The caller's list is not cleared.
    template<typename Row> void collect(ui::View* view, std::vector<Row*>& found)
    {
        if (!view || view->isHidden())
            return;
        if (auto* row = dynamic_cast<Row*>(view))
            found.push_back(row);
        for (auto& child : view->subviews())
            collect(child.get(), found);
    }

    shell_ui_script_test::KeptCategoryLists categoryLists;
    base::HookRegistrations projectStores;
    testing_support::FakeWebService service;
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
    base::HookRegistrations editorHooks;
};

// Follows the Meme tool from the home to its rows, opens the picker from the GIF row, searches
// there and comes back. The fake's request log is checked as well as the screen, so a search that
// merely changed the display would not pass.
TEST_F(OnlineMediaUiScriptTest, MemeHomeRowsAndTheGifPicker)
{
    run(R"(
wait 1.5
drag #toolCollectionView by -300 0 0.4
wait 0.5
tap #homeTool.home_tool_jestora
wait 1.0
)",
        "meme-home");
    // This shows that the request was sent, not that its answer has arrived or been laid out.
    waitFor([&] { return service.requestsTo("GET", "/v1/trending").size() >= 1; });
    pause(1.0);
    // The rows show as their answers come and are laid out: on a loaded machine that can take longer than the
    // pause above, so the GIF row is waited for, a step of the clock at a time, for as long in real time as the
    // answers may take to come.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The limit is in real time while each pause moves the app's clock. Running out ends the loop
    // without a failure of its own; the script that follows then reports the missing row.
    while (!host->findView("Trending GIFs") && std::chrono::steady_clock::now() < giveUp) {
        (void)host->finishBackgroundWork();
        // Looks again after the background work, so no pause is spent if that work has just
        // brought the row in.
        if (!host->findView("Trending GIFs"))
            pause(0.25);
    }
    run(R"(
expect "Your images and stock"
expect "Trending GIFs"
screenshot 01-meme-home
)",
        "rows");
    // The button's position is worked out before the script starts, so the row must already be in
    // its final place.
    run("tap " + inside<LMTenorGifListCell>("btnSeeAll") + "\nwait 1.0", "see-all");
    pause(1.0);
    run(R"(
expect #gifSearchBar
expect "Trending"
expect #gifImageView
screenshot 02-gif-picker
tap #gifSearchBar
type "cat"
key return
wait 0.5
)",
        "search");
    waitFor([&] { return !service.requestsTo("GET", "/v1/search").empty(); });
    run(R"(
expect-not "Trending"
screenshot 03-gif-search
tap #btnBack
wait 0.8
expect "Trending GIFs"
)",
        "back");
    auto searches = service.requestsTo("GET", "/v1/search");
    // Stops the test here if the list is empty, because the next line reads its first entry.
    ASSERT_FALSE(searches.empty()) << "the picker never searched";
    EXPECT_EQ(searches[0].queryItem("q"), "cat");
}

// Follows one GIF through all its forms: a cell in a home row, the MP4 the editor reads, and the
// GIF file that is saved.
TEST_F(OnlineMediaUiScriptTest, GifFromAHomeRowIntoTheEditorAsItsMp4AndSavedAsGif)
{
    run("wait 1.5", "start");
    // The second GIF service's row outside meme mode: the home of the edition that lists it first.
    auto source = shell::screens::LMHomeToolSourceVC::instantiate();
    ASSERT_TRUE(source);
    // Set before the push, so that the screen already has its edition when its view is loaded and
    // its rows are chosen.
    source->setAppTarget(shell::LM_APP_TARGET::_LUMETTO);
    auto* navigation = homeNavigation();
    ASSERT_TRUE(navigation);
    navigation->pushViewController(source, true);
    waitFor([&] { return service.requestsTo("GET", "/v1/trending").size() >= 1; });
    pause(1.0);
    run("expect \"Trending GIFs\"\nscreenshot 10-gif-row", "row");
    auto* row = findShown<LMTenorGifListCell>(window.get());
    ASSERT_TRUE(row);
    auto* item = row->itemCollectionView->cellForItem({ 0, 0 });
    ASSERT_TRUE(item);
    run("tap " + at(host->centerOf(*item)) + "\nwait 0.5", "pick");
    // The editor opens after the video has been downloaded, so its existence also tells that the
    // temporary file can be read below.
    waitFor([] { return LMEditorView::current() != nullptr; });
    // The GIF came as the service's MP4, written to the temporary video file the editor reads.
    auto temporary = av::Asset::open(shell::AppData::tempVideoPath());
    ASSERT_TRUE(temporary.hasValue());
    EXPECT_GT(temporary.value()->duration().seconds(), 0.5);
    auto canvas = canvasAfter(R"(
wait 1.0
expect #btnShare
screenshot 11-gif-in-editor
tap #btnShare
wait 3
expect #btnSaveGIF
screenshot 12-save-screen
tap #btnSaveGIF
)",
        "share");
    ASSERT_TRUE(canvas);
    // The editor works on an MP4, yet the source type must still say GIF.
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_GIF);
    // Saving goes on after the tap, so the files are listed once one has been reported.
    waitForSaved(1);
    run("screenshot 13-saved", "saved");
    ASSERT_EQ(savedFiles({ ".gif" }).size(), 1u);
    auto bytes = base::readFile(savedFiles({ ".gif" })[0]);
    ASSERT_TRUE(bytes.hasValue());
    // The first four bytes are common to both GIF signatures, GIF87a and GIF89a, so either version
    // passes.
    EXPECT_EQ(bytes.value().substr(0, 4), "GIF8");
}

// Opens the screen by its storyboard and class name instead of through taps, then checks that each
// tab loads its own trending list and that a search goes to the service of the tab in view.
TEST_F(OnlineMediaUiScriptTest, GifAndStickerScreenOpenedByName)
{
    run(R"(
wait 1.5
open SelectPhoto LMSelectGIFVC
wait 1.0
)",
        "open");
    waitFor([&] { return service.requestsTo("GET", "/v1/trending").size() >= 1; });
    run(R"(
expect #tenorCollectionView
screenshot 20-gif-screen
tap #btnStickers
wait 0.5
)",
        "tabs");
    waitFor([&] { return service.requestsTo("GET", "/v1/stickers/trending").size() >= 1; });
    run(R"(
expect #stickerCollectionView
screenshot 21-stickers-tab
tap #gifSearchBar
type "party"
key return
wait 0.5
)",
        "search");
    // The sticker tab is selected, so the text must arrive at the sticker search path and not at
    // the one for GIFs.
    waitFor([&] { return service.requestsTo("GET", "/v1/stickers/search").size() >= 1; });
    run("screenshot 22-sticker-search", "searched");
    auto searches = service.requestsTo("GET", "/v1/stickers/search");
    ASSERT_FALSE(searches.empty()) << "no search was sent";
    EXPECT_EQ(searches[0].queryItem("q"), "party");
}

// Covers two ways of handing a pick to the chooser: a GIF from the search screen, then a picture
// from a category's grid. Both use the same chooser, which therefore has to stay on the navigation
// stack throughout.
TEST_F(OnlineMediaUiScriptTest, SearchSourcesAndABackgroundCategoryToAPick)
{
    run("wait 1.5", "start");
    auto* navigation = homeNavigation();
    ASSERT_TRUE(navigation);
    // Pushed first and without animation, so that it lies under the search screen, which is given
    // no reference to it here.
    auto chooser = base::makeRef<ChooserStandIn>();
    navigation->pushViewController(chooser, false);
    host->advance(0.5);
    // The chooser's search: the screen opens for the text on the backgrounds, then moves through the sources.
    auto search = controls::LMSelectPhotoBaseVC::instantiate<LMImageListVC>(LMImageListVC::kClassName);
    ASSERT_TRUE(search);
    // Both properties are set before the push, since the screen searches for this text as soon as
    // it opens and the script later taps the GIF source.
    search->searchText = "sunset";
    search->isEnableGIF = true;
    navigation->pushViewController(search, true);
    // A source counts as listed once its own grid has an item. Waiting on the grid and not on the
    // request ensures that there is a cell to show or tap.
    auto listed = [&](LM_PHOTO_SOURCE source) { return search->gridOf(source)->numberOfItems(0) > 0; };
    waitFor([&] { return listed(LM_PHOTO_SOURCE::LUMETTO); });
    pause(0.6);
    run(R"(
expect #toolPickerView
screenshot 30-search-backgrounds
tap "Pixabay"
wait 0.5
)",
        "backgrounds");
    waitFor([&] { return listed(LM_PHOTO_SOURCE::PIXABAY); });
    run(R"(
screenshot 31-search-pixabay
appearance dark
screenshot 31-search-pixabay-dark
appearance light
tap "Unsplash"
wait 0.5
)",
        "pixabay");
    waitFor([&] { return listed(LM_PHOTO_SOURCE::UNSPLASH); });
    run("screenshot 32-search-unsplash\ntap \"Tenor GIFs\"\nwait 0.5", "unsplash");
    waitFor([&] { return listed(LM_PHOTO_SOURCE::TENOR_GIF); });
    run("screenshot 33-search-gifs", "gifs");
    auto* gif = search->gridOf(LM_PHOTO_SOURCE::TENOR_GIF)->cellForItem({ 0, 0 });
    ASSERT_TRUE(gif);
    run("tap " + at(host->centerOf(*gif)), "pick-gif");
    waitFor([&] { return !chooser->handed.empty(); });
    ASSERT_EQ(chooser->handed.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "gif 5120" gives 0, "video ..." gives npos. The byte count is left open.
    EXPECT_EQ(chooser->handed[0].rfind("gif ", 0), 0u);

    // Back on the chooser: a featured background category, its grid, and a pick handed back.
    navigation->popToViewController(*chooser, false);
    host->advance(0.5);
    bool loaded = false;
    // The callback writes to locals by reference, so the test must wait for it before going on.
    // The flag is set after the list is stored, which means that a finished wait implies a filled
    // list.
    services::LMAPIHelper::getFeaturedBackgrounds("Lumetto", [&](const std::vector<shell::LMAssetCategory>& list) {
        chooser->categories = list;
        loaded = true;
    });
    waitFor([&] { return loaded; });
    // The GIF from the first half is still recorded; without this the wait below would end at once
    // and the count of one would be wrong.
    chooser->handed.clear();
    chooser->reload();
    pause(0.6);
    run(R"(
expect "Cats"
screenshot 34-background-row
)",
        "row");
    std::vector<LMBackgroundCategoryCell*> rows;
    // All visible rows are gathered and the right one is picked by category name, as the first row
    // found could belong to another category.
    collect(window.get(), rows);
    auto cats = std::find_if(
        rows.begin(), rows.end(), [](auto* row) { return row->assetCategory && row->assetCategory->name == "Cats"; });
    ASSERT_NE(cats, rows.end());
    // Each row has a button with this identifier, so it is looked up inside the chosen row and not
    // in the whole window.
    run("tap " + at(host->centerOf(viewById<ui::Button>(**cats, "btnSeeAll"))) + "\nwait 0.8", "see-all");
    pause(0.6);
    run("expect #bgListCollectionView\nscreenshot 35-background-grid\nappearance dark\nscreenshot "
        "35-background-grid-dark\nappearance light",
        "grid");
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#bgListCollectionView"));
    ASSERT_TRUE(grid);
    auto* picture = grid->cellForItem({ 0, 0 });
    ASSERT_TRUE(picture);
    run("tap " + at(host->centerOf(*picture)), "pick");
    waitFor([&] { return !chooser->handed.empty(); });
    ASSERT_EQ(chooser->handed.size(), 1u);
    // The entry must start with the fake's own address, which shows that the picked picture's URL
    // was handed on along with the image. The full entry is printed on failure.
    EXPECT_EQ(chooser->handed[0].rfind("image " + service.baseUrl(), 0), 0u) << chooser->handed[0];
}

// The fixture has already opened the app online, so this test switches to offline while it is
// running, and has to change both the environment variable and the forced reachability status.
TEST_F(OnlineMediaUiScriptTest, OfflineTheGuardedScreensAlertAndSendNothing)
{
    setenv("VANTOR_NETWORK", "offline", 1);
    reachability.setForcedStatus(false);
    run(R"(
wait 1.5
screenshot 40-offline-home
)",
        "home");
    auto* navigation = homeNavigation();
    ASSERT_TRUE(navigation);
    // Requests made while the home came up are dropped, so whatever is logged from here on was
    // sent after the search screen was opened.
    service.clearRequests();
    auto search = controls::LMSelectPhotoBaseVC::instantiate<LMImageListVC>(LMImageListVC::kClassName);
    search->searchText = "sunset";
    navigation->pushViewController(search, true);
    host->advance(0.8);
    run(R"(
expect "Oops you appear to be offline, this feature requires an internet connection"
screenshot 41-offline-search
tap "OK"
wait 0.5
)",
        "search");
    // Checked after the alert has been closed and more time has passed, so a request sent on
    // dismissal would be caught too. Both the background and the Pixabay search must stay silent.
    EXPECT_TRUE(service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true).empty());
    EXPECT_TRUE(service.requestsTo("GET", "/pixabay/search").empty());
}

} // namespace
