/*
 * Presents the photo chooser offline inside its navigation controller and checks which rows it
 * lists, where its search leads and who receives a pick. The fixture swaps shared state (web
 * environment, storyboard scenes, cached categories, recent store) for test versions, and
 * presentChooser then puts a chooser on screen. Recording screens and a recording delegate keep
 * what they are handed, so a test can compare it afterwards. Inputs and cached categories go in
 * before the chooser is presented, and the loop has to advance before a pushed or dismissed screen
 * is looked at. The last test does without the fixture and asks the bundled content directly about
 * the chooser's popular tags.
 */
#include <gtest/gtest.h>

#include "online/OnlineMediaSupport.h"
#include "services/screens/LMImageListVC.h"
#include "services/screens/LMTenorGifListCell.h"
#include "services/screens/OnlineMediaScreens.h"

#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Reachability.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Window.h"
#include "projects/screens/LMRecentItemsRows.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "services/BundledContentService.h"
#include "services/WebServiceEnvironment.h"
#include "services/screens/LMBackgroundCategoryCell.h"
#include "services/screens/LMBackgroundImagesVC.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ViewById.h"

namespace {

using shell::LM_EDIT_SOURCE_TYPE;
using shell::LM_MODE;
using Kind = controls::LM_LIST_CELL_TYPE;

// Takes the editor's place in the "PhotoEdit" storyboard and keeps the last inputs it was given,
// so a test can read the edit mode and source type without building the real editor.
class RecordingEditor final : public ui::ViewController, public shell::LMEditorInputReceiver {
public:
    void applyEditorInputs(const shell::LMEditorInputs& given) override { inputs = given; }
    shell::LMEditorInputs inputs;
};

// Takes the image list's place in the "SelectPhoto" storyboard and keeps the search text and flags
// it was given. One test below registers the real online screens over it.
class RecordingSearch final : public ui::ViewController, public shell::LMImageListInputReceiver {
public:
    void applyImageListInputs(const shell::LMImageListInputs& given) override { inputs = given; }
    shell::LMImageListInputs inputs;
};

// Writes each callback as one short text into a single list, so one comparison covers the kind of
// pick, its content, the order and the number of calls. A still without an address is recorded as
// "image -".
class RecordingPhotoDelegate final : public shell::LMSelectPhotoVCDelegate {
public:
    void selectPhotoControllerDidChooseImage(
        ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>& url) override
    {
        calls.push_back("image " + url.value_or("-"));
        (void)image;
    }
    void selectPhotoControllerDidChooseGIF(
        ui::ViewController&, const std::string& data, const std::optional<base::Url>&) override
    {
        calls.push_back("gif " + data);
    }
    void selectPhotoControllerDidChooseMultiImages(
        ui::ViewController&, const std::vector<Ref<gfx::Image>>& images) override
    {
        // Only the number of images is recorded: two stills give "images 2", whichever images they
        // are.
        calls.push_back("images " + std::to_string(images.size()));
    }
    void selectPhotoControllerDidChooseVideo(ui::ViewController&, const base::Url& url) override
    {
        // Only the file name is kept, so the expected text does not depend on the test's home
        // directory.
        calls.push_back("video " + url.lastPathComponent());
    }
    std::vector<std::string> calls;
};

class LMSelectPhotoVCTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    LMSelectPhotoVCTest()
    {
        // Set before the environment is installed, so that the first check made through it already
        // finds the network down.
        offline.setForcedStatus(false);
        services::WebServiceEnvironment environment;
        environment.reachability = &offline;
        // The rows are proven against the web clients offline: no content service answers in their place.
        environment.bundledContent = services::WebServiceEnvironment::BundledContent::Never;
        // Notes the message and presents nothing. An alert without a message adds an empty text,
        // so alerts.size() still counts every request. The lambda captures the fixture, so the
        // registration has to be released before the fixture is gone.
        environment.presentAlert = [this](ui::ViewController*, shell::AlertRequest alert) {
            alerts.push_back(alert.message.value_or(""));
            return true;
        };
        // The environment stays installed through this registration, which the destructor
        // releases.
        installedEnvironment = services::WebServiceEnvironment::install(environment);
        // Scenes are registered globally, so any left by another test go first and this test's own
        // are added afterwards.
        ui::Storyboard::removeAll();
        registerMediaScreens();
        registerOnlineMediaRows();
        registerRecentItemRows();
        ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
        ui::Storyboard::registerScene("SelectPhoto", "LMImageListVC", [] { return base::makeRef<RecordingSearch>(); });
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        // With no cached categories the category section starts without category rows; tests that
        // want some set the list before presenting.
        shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, {});
        // A fresh store holds no recent images, which is what lets a test expect zero rows in
        // section 0 at first.
        recentStore = LMRecentManager::installFreshForTesting();
    }
    // The order matters: taking the root screen away and advancing the loop lets the screens
    // finish while the environment, scenes and recent store are still in place. Only then are
    // those removed, and the shared category list is emptied for the next test.
    ~LMSelectPhotoVCTest() override
    {
        window->setRootViewController(nullptr);
        loop.advance(1.0);
        ui::Storyboard::removeAll();
        installedEnvironment.reset();
        shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, {});
        recentStore.reset();
    }

    // The chooser presented in its navigation controller over a plain screen, with the inputs.
    Ref<LMSelectPhotoVC> presentChooser(const shell::LMSelectPhotoInputs& inputs)
    {
        window->setRootViewController(opener);
        window->makeKeyAndVisible();
        navigation = LMPhotoPickerVC::instantiate();
        // The inputs go to the navigation controller, not to the chooser, and before presentation,
        // so they are in place when the chooser appears.
        navigation->applySelectPhotoInputs(inputs);
        opener->present(navigation, false);
        loop.advance(1.0);
        // The link to the chooser is weak, so lock() gives a usable reference only while the
        // navigation controller holds its chooser. The reference returned here keeps the chooser
        // alive for the test, and the navigation member keeps its surroundings.
        auto chooser = navigation->selectPhotoVC.lock();
        chooser->loadViewIfNeeded();
        return chooser;
    }

    static ui::TableView& table(LMSelectPhotoVC& chooser)
    {
        return testing_support::viewById<ui::TableView>(chooser, "tblBGCategories");
    }

    // The rows of the category section as the chooser makes them.
    static std::vector<std::string> rows(LMSelectPhotoVC& chooser)
    {
        auto& list = table(chooser);
        std::vector<std::string> names;
        // Section 2 holds the GIF row and the category rows. Each cell is requested from the data
        // source and not from the table, so rows are listed whether or not they have been laid
        // out. With GIFs on and "Nature" cached the result is "gif", "Nature".
        for (size_t i = 0; i < list.numberOfRows(2); ++i) {
            auto cell = list.dataSource()->cellForRow(list, { 2, i });
            // Null for the GIF and loading cells, which are recognised first below. A cell of some
            // other kind, or a category cell without its category, becomes "?" and shows up as a
            // mismatch instead of a crash.
            auto* category = dynamic_cast<LMBackgroundCategoryCell*>(cell.get());
            if (dynamic_cast<LMTenorGifListCell*>(cell.get()))
                names.push_back("gif");
            else if (dynamic_cast<controls::LMHomeLoadingCell*>(cell.get()))
                names.push_back("loading");
            else
                names.push_back(category && category->assetCategory ? category->assetCategory->name : "?");
        }
        return names;
    }

    // Only the name is filled in, since the tests tell categories apart by name.
    static shell::LMAssetCategory category(const std::string& name)
    {
        shell::LMAssetCategory record;
        record.name = name;
        return record;
    }

    // The environment keeps a pointer to this object. It is declared before the registration and
    // therefore destroyed after it.
    net::Reachability offline { [] { return false; } };
    services::WebServiceEnvironment::Registration installedEnvironment;
    base::SharedInstance<LMRecentManager>::Registration recentStore;
    std::vector<std::string> alerts;
    Ref<ui::Window> window = ui::Window::create();
    Ref<ui::ViewController> opener = base::makeRef<ui::ViewController>();
    Ref<LMPhotoPickerVC> navigation;
};

// Presents a new chooser for each case with the category cache set beforehand, then compares
// section 2, the video button's visibility and the number of alerts.
TEST_F(LMSelectPhotoVCTest, RowsFollowTheFlagsAndTheCachedCategories)
{
    struct Case {
        const char* name;
        bool isEnableGIF;
        bool isEnableVideo;
        std::vector<std::string> cached;
        std::vector<std::string> rows;
    };
    // The values are the GIF flag, the video flag, the cached names and the expected rows. The
    // four cases cover each pairing of the two flags, so an effect of one cannot be mistaken for
    // the other's.
    const Case cases[] = {
        { "offline: no category rows", false, false, {}, {} },
        { "offline with GIFs", true, true, {}, { "gif" } },
        { "cached categories", false, true, { "Nature", "City" }, { "Nature", "City" } },
        { "GIF row first, no loading row", true, false, { "Nature" }, { "gif", "Nature" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise carry the previous case's alerts
        // into this count.
        alerts.clear();
        std::vector<shell::LMAssetCategory> cached;
        for (auto& name : c.cached)
            cached.push_back(category(name));
        shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, cached);
        shell::LMSelectPhotoInputs inputs;
        inputs.isEnableGIF = c.isEnableGIF;
        inputs.isEnableVideo = c.isEnableVideo;
        auto chooser = presentChooser(inputs);
        loop.advance(1.0);
        EXPECT_EQ(c.rows, rows(*chooser));
        EXPECT_EQ(c.rows.size(), table(*chooser).numberOfRows(2));
        // The video button is hidden exactly when videos are not enabled, while the next line
        // expects viewMagicAI to be visible under each pairing of flags.
        EXPECT_EQ(!c.isEnableVideo, testing_support::viewById(*chooser, "viewVideos").isHidden());
        EXPECT_FALSE(testing_support::viewById(*chooser, "viewMagicAI").isHidden());
        // The recording presenter sees each request; a window shows the first and drops the others.
        EXPECT_EQ((c.cached.empty() ? 1u : 0u) + (c.isEnableGIF ? 1u : 0u), alerts.size())
            << "the web client's offline alert, and the empty GIF row's";
        // The opener is shared by the cases, so this chooser has to be gone before the next one is
        // presented.
        opener->dismiss(false);
        loop.advance(1.0);
    }
}

// The trending GIF row is the second GIF service's row, handing its picks to the chooser.
TEST_F(LMSelectPhotoVCTest, TrendingGifRowIsTheServicesRowWithTheChooserAsItsDelegate)
{
    shell::LMSelectPhotoInputs inputs;
    inputs.isEnableGIF = true;
    auto chooser = presentChooser(inputs);
    loop.advance(1.0);
    // The one row is the GIF row: no category is cached, and offline none can be fetched.
    ASSERT_EQ(1u, table(*chooser).numberOfRows(2));
    // Layout comes first, so that the row has its height and the table holds a cell to hand out.
    // The table's cellForRow returns a plain pointer to that cell and passes no ownership.
    table(*chooser).layoutIfNeeded();
    EXPECT_GT(table(*chooser).rectForRow({ 2, 0 }).height(), 0);
    auto* row = dynamic_cast<LMTenorGifListCell*>(table(*chooser).cellForRow({ 2, 0 }));
    ASSERT_TRUE(row) << "the row is the service's own";
    // The cast picks the chooser's delegate base. Its address may differ from that of the chooser
    // object itself, so both sides are compared as the same interface type.
    EXPECT_EQ(row->delegate.lock().get(), static_cast<LMTenorGifListCellDelegate*>(chooser.get()));
}

// A background category is the online screens' row with the chooser as its holder: "See all" pushes the
// category's grid onto the chooser's navigation, from where its picks come back to the chooser.
TEST_F(LMSelectPhotoVCTest, BackgroundCategoryRowsAreHostedByTheChooser)
{
    // Cached before the chooser is presented, so the row comes from the cache and needs no web
    // request.
    shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, { category("Nature") });
    auto chooser = presentChooser({});
    loop.advance(1.0);
    ASSERT_EQ(1u, table(*chooser).numberOfRows(2));
    table(*chooser).layoutIfNeeded();
    EXPECT_GT(table(*chooser).rectForRow({ 2, 0 }).height(), 0);
    auto* row = dynamic_cast<LMBackgroundCategoryCell*>(table(*chooser).cellForRow({ 2, 0 }));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->delegate.lock().get(), static_cast<LMBackgroundCategoryCellDelegate*>(chooser.get()));
    // "See all" opens the grid as a storyboard scene, so the scene has to be registered before
    // onSeeAll() is called.
    ui::Storyboard::registerScene(std::string(controls::LMSelectPhotoBaseVC::kStoryboardName),
        std::string(LMBackgroundImagesVC::kClassName), [] { return base::makeRef<LMBackgroundImagesVC>(); });
    row->onSeeAll();
    loop.advance(1.0);
    // The grid has to be on the chooser's own navigation controller; the cast gives null if the
    // chooser is still the top screen.
    EXPECT_TRUE(dynamic_cast<LMBackgroundImagesVC*>(navigation->topViewController()));
    shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, {});
}

// The chooser is already on screen, with an empty recent section, when the image is added, so the
// row can only come from a refresh made afterwards.
TEST_F(LMSelectPhotoVCTest, RecentImagesRowFollowsItsNotification)
{
    auto chooser = presentChooser({});
    EXPECT_EQ(0u, table(*chooser).numberOfRows(0));
    // The store takes encoded bytes together with an address and a size, so a real 8 by 8 PNG is
    // made. The .invalid domain is reserved and never resolves, so the address cannot lead to a
    // download.
    auto png = gfx::encodePng(*gfx::Image::createTransparent({ 8, 8 }).value()).value();
    // The store posts its notification when an image is added.
    LMRecentManager::shared().addRecentImage(std::span<const std::uint8_t>(png), "https://images.invalid/a.png", 8, 8);
    // Gives the chooser time to react to the notification before its rows are counted.
    loop.advance(1.0);
    EXPECT_EQ(1u, table(*chooser).numberOfRows(0));
    table(*chooser).layoutIfNeeded();
    EXPECT_GT(table(*chooser).rectForRow({ 0, 0 }).height(), 0);
    auto* row = dynamic_cast<LMRecentImagesCell*>(table(*chooser).cellForRow({ 0, 0 }));
    ASSERT_TRUE(row) << "the row is the recent items' own";
    EXPECT_EQ(row->delegate.lock().get(), static_cast<LMRecentImagesCellDelegate*>(chooser.get()));
}

// A program built without the rows' modules shows none of their rows, not empty ones.
TEST_F(LMSelectPhotoVCTest, RowsOfModulesLeftOutTakeNoRoom)
{
    // Undoes the row registrations made by the constructor, and does so before the chooser is
    // presented. The next fixture's constructor registers them again.
    controls::LMHomeRowRegistry::reset();
    auto png = gfx::encodePng(*gfx::Image::createTransparent({ 8, 8 }).value()).value();
    // A recent image, a cached category and the GIF flag together give each of the three row kinds
    // a reason to appear, so a height of zero can only come from the empty registry.
    LMRecentManager::shared().addRecentImage(std::span<const std::uint8_t>(png), "https://images.invalid/a.png", 8, 8);
    shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, { category("Nature") });
    shell::LMSelectPhotoInputs inputs;
    inputs.isEnableGIF = true;
    auto chooser = presentChooser(inputs);
    loop.advance(1.0);
    // The chooser still lists the GIF row and the category, only they take no room.
    ASSERT_EQ(2u, table(*chooser).numberOfRows(2));
    table(*chooser).layoutIfNeeded();
    // These are the recent images row, the GIF row and the "Nature" row, in that order.
    for (ui::IndexPath path : { ui::IndexPath { 0, 0 }, ui::IndexPath { 2, 0 }, ui::IndexPath { 2, 1 } })
        EXPECT_EQ(table(*chooser).rectForRow(path).height(), 0) << path.section << "." << path.row();
    shell::AppData::shared().setCategoryList(shell::AppData::CategoryListField::Background, {});
}

// Both flags are off by default, so turning them on shows that they are really passed along with
// the search text.
TEST_F(LMSelectPhotoVCTest, SearchPushesTheListWithTheFlags)
{
    shell::LMSelectPhotoInputs inputs;
    inputs.isFromStartPage = true;
    inputs.isEnableGIF = true;
    auto chooser = presentChooser(inputs);
    chooser->search(std::string("coffee"));
    loop.advance(1.0);
    // Null if the push did not happen, since the chooser would then still be the top screen.
    auto* search = dynamic_cast<RecordingSearch*>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(std::optional<std::string>("coffee"), search->inputs.searchText);
    EXPECT_TRUE(search->inputs.isEnableGIF);
    EXPECT_TRUE(search->inputs.isFromStartPage);
}

// With the online screens in the app the search is the real image list, and what that list hands back
// finds the chooser below it.
TEST_F(LMSelectPhotoVCTest, SearchOpensTheImageListThatHandsBackToTheChooser)
{
    // Called after the constructor registered the recording search, so the real list takes over
    // that scene. It has to come before search(), which opens whatever is registered at that
    // moment.
    registerOnlineMediaScreens();
    shell::LMSelectPhotoInputs inputs;
    inputs.isEnableGIF = true;
    auto chooser = presentChooser(inputs);
    chooser->search(std::string("coffee"));
    loop.advance(1.0);
    auto* list = dynamic_cast<LMImageListVC*>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(std::optional<std::string>("coffee"), list->searchText);
    EXPECT_TRUE(list->isEnableGIF);
    // This flag was left at its default, so the list must not take itself to be opened from the
    // start page.
    EXPECT_FALSE(list->isFromStartPage);
    // This is the lookup by which a pick in the list finds its receiver: given only the navigation
    // controller, it has to arrive at the very chooser that started the search.
    EXPECT_EQ(onlinemedia::photoChooserIn(navigation.get()), static_cast<LMPhotoChooser*>(chooser.get()));
}

// Calls the chooser's pick handlers directly, with no picker on screen, then checks three outcomes
// for each case: what the delegate heard, whether the chooser closed and what the editor was
// given.
TEST_F(LMSelectPhotoVCTest, PicksGoToTheDelegateAndCloseOrIntoTheEditorFromTheStartPage)
{
    auto image = gfx::Image::createTransparent({ 40, 30 }).value();
    // Nothing is written at this path; the cases only pass the address along and compare its file
    // name.
    auto clip = base::Url::fileUrl(home.path() / "clip.mp4");
    struct Case {
        const char* name;
        bool fromStart;
        LM_MODE mode;
        std::function<void(LMSelectPhotoVC&)> pick;
        std::vector<std::string> calls;
        // From the start page: the editor's inputs.
        std::optional<LM_MODE> editorMode;
        std::optional<LM_EDIT_SOURCE_TYPE> source;
        // Whether the opener still presents the chooser's navigation controller after the pick.
        bool stays;
    };
    // Opened from elsewhere, the chooser tells its delegate and closes. From the start page a
    // single pick opens the editor instead, the delegate hears nothing and the screen stays.
    // Several stills are the exception: even from the start page they go to the delegate, with no
    // editor and the chooser left open. A plain clip and a GIF video both reach the editor in
    // _PHOTO mode and differ only in their source type.
    const Case cases[] = {
        { "still to the delegate, through the missing wizard", false, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) { c.didPickImage(image, std::string("https://a.invalid/x.png")); },
            { "image https://a.invalid/x.png" }, std::nullopt, std::nullopt, false },
        { "GIF to the delegate", false, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) { c.didPickGIF("GIF89a", std::nullopt); }, { "gif GIF89a" }, std::nullopt,
            std::nullopt, false },
        { "several stills to the delegate", false, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) {
                // The same image twice is enough, because the delegate records only the count.
                c.didPickImages({ image, image });
            },
            { "images 2" }, std::nullopt, std::nullopt, false },
        { "camera recording skips the trim", false, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) { c.imagePickerDidPickVideo(LMImagePickerController::shared(), clip, true); },
            { "video clip.mp4" }, std::nullopt, std::nullopt, false },
        { "still from the start page opens a design", true, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) { c.didPickImage(image, std::nullopt); }, {}, LM_MODE::_DESIGN, std::nullopt,
            true },
        { "video from the start page", true, LM_MODE::_DESIGN, [&](LMSelectPhotoVC& c) { c.deliverVideo(clip); }, {},
            LM_MODE::_PHOTO, LM_EDIT_SOURCE_TYPE::_VIDEO, true },
        { "GIF video from the start page", true, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) { c.imagePickerDidPickGIFVideo(LMImagePickerController::shared(), clip); }, {},
            LM_MODE::_PHOTO, LM_EDIT_SOURCE_TYPE::_GIF, true },
        { "several stills from the start page stay", true, LM_MODE::_DESIGN,
            [&](LMSelectPhotoVC& c) { c.didPickImages({ image }); }, { "images 1" }, std::nullopt, std::nullopt, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new delegate for each case keeps the recorded calls apart, and this reference keeps it
        // alive until they are compared.
        auto delegate = std::make_shared<RecordingPhotoDelegate>();
        shell::LMSelectPhotoInputs inputs;
        inputs.isFromStartPage = c.fromStart;
        inputs.editMode = c.mode;
        inputs.delegate = delegate;
        auto chooser = presentChooser(inputs);
        c.pick(*chooser);
        loop.advance(1.0);
        EXPECT_EQ(c.calls, delegate->calls);
        EXPECT_EQ(c.stays, opener->presentedViewController() != nullptr);
        // The fixture still holds the navigation controller after it is dismissed, so its top
        // screen can be read whether or not the chooser closed.
        auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
        EXPECT_EQ(c.editorMode.has_value(), editor != nullptr);
        if (editor) {
            EXPECT_EQ(c.editorMode, editor->inputs.editMode);
            EXPECT_EQ(c.source, editor->inputs.editSourceType);
        }
        // The start page cases leave the screen up, and it has to go before the next case can
        // present its own.
        if (opener->presentedViewController())
            opener->dismiss(false);
        loop.advance(1.0);
    }
}

} // namespace

namespace {

// A sideways stroke on a screen pushed onto the chooser (the painted cut-out) must not turn into going back:
// the back gesture keeps the delegate that holds it to the left edge.
TEST_F(LMSelectPhotoVCTest, TheBackGestureStaysHeldToTheEdge)
{
    // The returned chooser is not needed; the navigation member keeps the screen alive.
    presentChooser({});
    auto* gesture = navigation->interactivePopGestureRecognizer();
    ASSERT_TRUE(gesture);
    EXPECT_TRUE(gesture->delegate());
}

// Each tag the chooser's "Popular images:" line offers opens the search on bundled backgrounds and finds stock
// pictures too, with no web service configured.
TEST(LMSelectPhotoVCPopularTagsTest, EveryTagFindsBundledBackgroundsAndStockPictures)
{
    // Runs without the fixture above, whose environment switches the bundled content off. The tags
    // are cut out of the chooser's own text, so a tag added there is checked here as well.
    std::vector<std::string> tags;
    std::string_view text = LMSelectPhotoVC::kTagsText;
    for (auto hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', hash + 1)) {
        auto end = text.find(' ', hash);
        // In "#sky #sea" the first hash is at 0 and the space at 4, so 4 - 0 - 1 = 3 characters
        // give "sky". The last tag has no space after it, and npos as the length takes the rest of
        // the text.
        tags.emplace_back(text.substr(hash + 1, end == std::string_view::npos ? end : end - hash - 1));
    }
    // Without this the loop below would pass with nothing checked if no tag were found.
    ASSERT_FALSE(tags.empty());
    const auto& content = services::BundledContentService::shared();
    // Counts the records in an answer. With a list name the array is looked up under that member;
    // with null the whole body has to be the array. A body that does not parse, a missing member
    // or a value that is no array counts as 0, so the expectation fails instead of the test
    // crashing.
    auto found = [&](const std::string& path, const char* list) {
        auto answer
            = base::parseJson(content.answer(net::Request::get(std::string(services::kBundledServiceUrl) + path)).body);
        const base::Json* records = answer && list ? base::member(*answer, list) : answer ? &*answer : nullptr;
        return records && records->is_array() ? records->size() : 0;
    };
    for (const auto& tag : tags) {
        SCOPED_TRACE(tag);
        // The background search answers with a plain array, while the stock picture search wraps
        // its records in "hits". Tags are encoded because they become part of an address.
        EXPECT_GT(
            found("/apiv2/lumettoAsset/search/" + services::encodeUrlPart(tag) + "?type=Background", nullptr), 0u);
        EXPECT_GT(found("/pixabay/search?q=" + services::encodeUrlPart(tag), "hits"), 0u);
    }
}

} // namespace
