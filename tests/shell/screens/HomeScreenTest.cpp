/*
 * Drives the home and start screens by calling their handlers, then checks the rows they list, the
 * navigation stack, the presented screen and the inputs handed on. Recording view controllers are
 * registered under the scene names the home opens, so a scene has to be registered before the
 * handler that opens it runs. A push can be read at once, while presentations, delayed suggestion
 * requests and work posted to the main queue need the fixture's loop to run. The edition, row
 * registry, scenes, recent store and rating data are shared by the process, so the fixture, a held
 * registration or the test itself sets or clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "controls/LMListRows.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Reachability.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMRecentManager.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "shell/LMRater.h"
#include "shell/LMTemplatesSearchInput.h"
#include "shell/NotificationNames.h"
#include "shell/screens/LMHomeAppIconToolsView.h"
#include "shell/screens/LMHomeBaseVC.h"
#include "shell/screens/LMHomeToolItem.h"
#include "shell/screens/LMHomeToolListView.h"
#include "shell/screens/LMHomeToolSourceVC.h"
#include "shell/screens/LMStartBaseVC.h"
#include "shell/screens/MNEmojiHomeVC.h"
#include "shell/screens/MNHomeVC.h"
#include "shell/screens/ShellScenes.h"
#include "tests/shell/screens/HomePhotoWays.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ViewById.h"

namespace {

using namespace shell;
using namespace shell::screens;
using namespace controls;
using K = LM_LIST_CELL_TYPE;
using T = LM_APP_TARGET;
using testing_support::viewById;

// HomeAndLoop is a base class, so it is built before the constructor body below and destroyed
// after the destructor body. The cleanup therefore still runs with the test's home directory and
// loop in place.
class HomeScreenTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    // The edition is process-wide and ToolStripPerEdition changes it, so each test starts again
    // from _VANTOR. LMHomeToolListView::create() depends on this value.
    HomeScreenTest() { AppData::shared().appTarget = T::_VANTOR; }
    ~HomeScreenTest() override
    {
        // By now the test body has returned and its screens and held registrations are gone. Rows
        // left registered here would break OnlyRegisteredRowsAreShown, which starts by expecting
        // the loading row alone.
        LMHomeRowRegistry::reset();
        AppData::shared().deepLinkSearchWord.reset();
        ui::Storyboard::removeAll();
    }

    // The edition goes to the screen itself, not to AppData, so a test can build homes of several
    // editions side by side. It is set before the callers load the view, as the search hint and
    // the header depend on it.
    static Ref<MNHomeVC> makeHome(T target)
    {
        auto home = base::makeRef<MNHomeVC>();
        home->setAppTarget(target);
        return home;
    }

    // Every row the editions list, so that the home shows all it lists; the category rows last while the
    // returned registration lives.
    static auto registerEveryRow()
    {
        // The recent-project row is left out on purpose of these kinds: the tests about it
        // register it themselves, since its presence is what they check.
        for (auto kind :
            { K::_canvas, K::_loading, K::_tenor_gif, K::_collage, K::_stock_image, K::_meme_image, K::_featured_gif })
            LMHomeRowRegistry::registerRow(kind, [] { return base::makeRef<LMBaseListCell>(); });
        // The caller has to keep the result in a named local. If it were dropped at once, the
        // category rows would be gone before the list is built, while the plain rows above stay
        // until reset().
        return LMHomeRowRegistry::registerTemplateCategoryRow(
            [](ui::TableView&, const LMHomeRowRegistry::RemoteCategory&, ui::ViewController&) {
                return base::makeRef<ui::TableViewCell>();
            });
    }

    static ui::TableView& homeTable(LMHomeBaseVC& screen) { return viewById<ui::TableView>(screen, "tblHome"); }
    static ui::SearchBar& searchBar(LMHomeBaseVC& screen) { return viewById<ui::SearchBar>(screen, "mSearchBar"); }

    // The shell's scenes with a plain screen for the template list, and the words searches hand it recorded
    // while the returned registration lives.
    static auto recordSearches(std::vector<std::string>& searched)
    {
        registerShellScenes();
        ui::Storyboard::registerScene("Template", "LMTemplatesVC", [] { return base::makeRef<ui::ViewController>(); });
        // The callback holds a reference to the caller's vector, so the vector has to be declared
        // before the returned registration and so outlive it. The screen and the flag passed along
        // are ignored; the word alone is recorded.
        return LMTemplatesSearchInput::applier().install(
            [&searched](ui::ViewController&, bool, const std::string& word) { searched.push_back(word); });
    }

    // The kinds of the list, with remote categories as _none.
    static std::vector<K> kinds(const std::vector<HomeEntry>& list)
    {
        // Each entry holds either a row kind or a remote category. Mapping the latter to _none
        // lets a whole list be compared with one vector, though a plain entry of kind _none would
        // look the same.
        std::vector<K> result;
        for (auto& entry : list)
            result.push_back(std::holds_alternative<K>(entry) ? std::get<K>(entry) : K::_none);
        return result;
    }
};

TEST_F(HomeScreenTest, RowsPerEdition)
{
    // R marks the place of one remote category, as kinds() reports it.
    constexpr K R = K::_none;
    struct Case {
        T target;
        std::vector<K> loading;
        std::vector<K> loaded;
    };
    // The categories take the place of the loading row: for _VANTOR, canvas and loading become
    // canvas and five R. _Jestora splits them, with three where the loading row was and the other
    // two after the canvas row. _NONE stays empty even when categories arrive.
    const Case cases[] = {
        { T::_VANTOR, { K::_canvas, K::_loading }, { K::_canvas, R, R, R, R, R } },
        { T::_NONE, {}, {} },
        { T::_LUMETTO, { K::_canvas, K::_tenor_gif, K::_loading, K::_collage, K::_stock_image },
            { K::_canvas, K::_tenor_gif, R, R, R, R, R, K::_collage, K::_stock_image } },
        { T::_Jestora, { K::_meme_image, K::_stock_image, K::_tenor_gif, K::_loading, K::_collage, K::_canvas },
            { K::_meme_image, K::_stock_image, K::_tenor_gif, R, R, R, K::_collage, K::_canvas, R, R } },
        { T::_Glyphor, { K::_loading }, { R, R, R, R, R } },
        { T::_Decalio, { K::_featured_gif, K::_loading }, { K::_featured_gif, R, R, R, R, R } },
    };
    auto categoryRow = registerEveryRow();
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.target)));
        auto screen = makeHome(c.target);
        // Passing true gives the list as it stands while templates load, with the loading row in
        // it. The view is not loaded explicitly; the list is read straight from the screen.
        screen->reloadHomeList(true);
        EXPECT_EQ(c.loading, kinds(screen->shownCategoryListForTesting()));
        // Five is enough to show _Jestora's split of three and two; with three or fewer its tail
        // would not appear.
        std::vector<LMTemplateCategory> categories(5);
        screen->didLoadFeaturedTemplates(categories);
        EXPECT_EQ(c.loaded, kinds(screen->shownCategoryListForTesting()));
    }
}

TEST_F(HomeScreenTest, OnlyRegisteredRowsAreShown)
{
    auto screen = makeHome(T::_VANTOR);
    screen->loadViewIfNeeded();
    screen->reloadHomeList(true);
    // With nothing registered the canvas row is dropped, but the loading row is listed without a
    // registration.
    EXPECT_EQ((std::vector<K> { K::_loading }), kinds(screen->shownCategoryListForTesting()));

    LMHomeRowRegistry::registerRow(K::_canvas, [] { return base::makeRef<LMBaseListCell>(); });
    // The answer removes the loading row. Its two categories are not listed yet because no
    // category row is registered, which leaves the canvas alone.
    screen->didLoadFeaturedTemplates(std::vector<LMTemplateCategory>(2));
    EXPECT_EQ((std::vector<K> { K::_canvas }), kinds(screen->shownCategoryListForTesting()));

    auto categoryRow = LMHomeRowRegistry::registerTemplateCategoryRow(
        [](ui::TableView&, const LMHomeRowRegistry::RemoteCategory&, ui::ViewController&) {
            return base::makeRef<ui::TableViewCell>();
        });
    // The two categories from the earlier answer were kept, so rebuilding with false brings them
    // in without loading again.
    screen->reloadHomeList(false);
    EXPECT_EQ((std::vector<K> { K::_canvas, K::_none, K::_none }), kinds(screen->shownCategoryListForTesting()));
    auto& table = homeTable(*screen);
    // Section 2 holds the listed entries, here the canvas and two categories, and section 0 holds
    // the recent-projects row.
    EXPECT_EQ(3u, screen->numberOfRows(table, 2));
    // The recent-projects row needs its owner's row as well as a project.
    auto fresh = LMRecentManager::installFreshForTesting();
    LMRecentManager::shared().saveRecentProject(
        "p1", std::nullopt, "https://example.invalid/p1.png", 10, 10, false, false);
    screen->refreshRecentProjectsRow();
    // A project is stored and the screen refreshed, yet the row stays away because its kind is not
    // registered.
    EXPECT_EQ(0u, screen->numberOfRows(table, 0));
    LMHomeRowRegistry::registerRow(K::_recent_project, [] { return base::makeRef<LMBaseListCell>(); });
    // Registering the row is enough for the count to change; no second refreshRecentProjectsRow()
    // is needed.
    EXPECT_EQ(1u, screen->numberOfRows(table, 0));
}

// A first launch's home has no recent project and makes no recent store to learn so; the row comes with the first
// project recorded.
TEST_F(HomeScreenTest, RecentProjectsRowFollowsTheRecentStoreAFirstHomeDoesNotMake)
{
    auto fresh = LMRecentManager::installFreshForTesting();
    // The store's file on disk shows whether the store was made: it must be absent after a first
    // home loads and present after the first save.
    auto storeFile = base::Paths::documents() / LMRecentManager::kDatabaseFile;
    LMHomeRowRegistry::registerRow(K::_recent_project, [] { return base::makeRef<LMBaseListCell>(); });
    auto recentRows = [](LMHomeBaseVC& home) { return home.numberOfRows(homeTable(home), 0); };
    auto screen = makeHome(T::_VANTOR);
    screen->loadViewIfNeeded();
    // The identifier tells the main home from the maker tools' source screen, which is
    // "homeSourceView".
    ASSERT_EQ("homeView", screen->view().accessibilityIdentifier());
    EXPECT_EQ(0u, recentRows(*screen));
    // Counting recent rows must not create the database as a side effect, so this check has to
    // follow both the load and the count above.
    EXPECT_FALSE(std::filesystem::exists(storeFile));

    LMRecentManager::shared().saveRecentProject(
        "p1", std::nullopt, "https://example.invalid/p1.png", 10, 10, false, false);
    EXPECT_TRUE(std::filesystem::exists(storeFile));
    // A home already loaded is told to look again; the later home below gets the row from loading
    // its view, without this call.
    screen->refreshRecentProjectsRow();
    EXPECT_EQ(1u, recentRows(*screen));
    // A later home finds it in the store.
    auto later = makeHome(T::_VANTOR);
    later->loadViewIfNeeded();
    EXPECT_EQ(1u, recentRows(*later));
}

TEST_F(HomeScreenTest, LoadingRowText)
{
    LMHomeLoadingCell cell;
    EXPECT_EQ("Loading...", viewById<ui::Label>(cell, "lblLoading").text());
    cell.isFromStartPage = true;
    // Despite its name, updateTitleColor() also sets the text. The flags are plain fields, so
    // changing one shows nothing until this is called.
    cell.updateTitleColor();
    EXPECT_EQ("Loading templates", viewById<ui::Label>(cell, "lblLoading").text());
    cell.isGraphicMode = true;
    // isFromStartPage is still true here, so the expected text also shows that graphic mode wins
    // when both flags are set.
    cell.updateTitleColor();
    EXPECT_EQ("Loading graphics", viewById<ui::Label>(cell, "lblLoading").text());
}

TEST_F(HomeScreenTest, ToolStripPerEdition)
{
    struct Case {
        T target;
        std::vector<LM_Home_TOOL_TYPE> tools;
    };
    using H = LM_Home_TOOL_TYPE;
    const Case cases[] = {
        { T::_VANTOR,
            { H::_MAGIC_AI, H::_EDIT_PHOTO_VIDEO, H::_BACKGROUND_ERASER, H::_BLANK_CANVAS, H::_COLLAGE, H::_MEME,
                H::_EMOJI, H::_APP_ICON, H::_COVER, H::_STICKER } },
        { T::_NONE, {} },
        { T::_Decalio,
            { H::_MAGIC_AI, H::_BLANK_CANVAS, H::_BACKGROUND_ERASER, H::_EDIT_PHOTO, H::_APP_ICON, H::_EMOJI } },
        { T::_Facette, { H::_BLANK_CANVAS, H::_BACKGROUND_ERASER, H::_EDIT_PHOTO, H::_MAGIC_AI } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.target)));
        // The strip takes its tools from the shared edition when it is created, so this has to be
        // set first.
        AppData::shared().appTarget = c.target;
        auto strip = LMHomeToolListView::create();
        std::vector<H> tools;
        for (auto& item : strip->toolList)
            tools.push_back(item->toolType);
        EXPECT_EQ(c.tools, tools);
        // Each tool takes 75 points and the strip adds 10 once: ten tools give 760, four give 310,
        // and an empty strip still measures 10.
        EXPECT_EQ(double(c.tools.size()) * 75 + 10, strip->toolCollectionWidth);
    }
    // The loop left _Facette as the edition, and the checks below are about _VANTOR's strip, whose
    // first tool is the A.I. one.
    AppData::shared().appTarget = T::_VANTOR;
    auto strip = LMHomeToolListView::create();
    EXPECT_EQ("Magic A.I.\nImage Maker", strip->toolList.front()->title);
    EXPECT_TRUE(strip->toolList.front()->isNew);
    // Each tool's icon is drawn from the bundle when its cell first shows it.
    for (auto& item : strip->toolList) {
        auto icon = item->icon();
        ASSERT_TRUE(icon) << item->iconName;
        EXPECT_EQ(icon->size(), (gfx::Size { 60, 60 })) << item->iconName;
    }
    // A number outside the known tool types gives no value instead of being cast to a type that
    // does not exist.
    EXPECT_EQ(std::nullopt, homeToolTypeForTesting(12));
}

TEST_F(HomeScreenTest, AToolGridThatOutlivesItsStripNoLongerCallsIt)
{
    Ref<ui::CollectionView> grid;
    {
        auto strip = LMHomeToolListView::create();
        // viewById returns a plain reference, so the test takes a shared one of its own; without
        // it the grid would be destroyed with the strip and there would be nothing left to check.
        grid = std::dynamic_pointer_cast<ui::CollectionView>(viewById(*strip, "toolCollectionView").shared_from_this());
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->dataSource(), strip.get());
    }
    // The grid does not keep the strip alive, so both links have to be null once the strip is
    // gone. A link left behind would make the grid call a destroyed object the next time it asks
    // for cells.
    EXPECT_EQ(grid->dataSource(), nullptr);
    EXPECT_EQ(grid->delegate(), nullptr);
}

TEST_F(HomeScreenTest, MakerToolsPushTheSiblingEditionsHome)
{
    registerShellScenes();
    auto screen = makeHome(T::_VANTOR);
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    navigation->loadViewIfNeeded();
    auto strip = LMHomeToolListView::create();
    strip->homeBaseVC = screen;
    // In _VANTOR's strip the item at index 5 is the meme tool: A.I., photo or video, eraser, blank
    // canvas and collage fill 0 to 4. Reordering that strip means changing this index.
    strip->didSelectTool({ 0, 5 });
    auto* source = dynamic_cast<LMHomeToolSourceVC*>(navigation->topViewController());
    ASSERT_TRUE(source);
    // It lists the sibling edition's rows, as a source screen.
    auto categoryRow = registerEveryRow();
    // The rows were registered after the screen was pushed, so the list is built again to take
    // them in.
    source->reloadHomeList(true);
    // This is the loading list RowsPerEdition expects of _Jestora, although the shared edition is
    // still _VANTOR.
    EXPECT_EQ((std::vector<K> { K::_meme_image, K::_stock_image, K::_tenor_gif, K::_loading, K::_collage, K::_canvas }),
        kinds(source->shownCategoryListForTesting()));
    EXPECT_EQ("homeSourceView", source->view().accessibilityIdentifier());
    // A stale index does nothing.
    strip->didSelectTool({ 0, 99 });
    // Two screens are the home and the source pushed earlier; an index past the end pushes
    // nothing.
    EXPECT_EQ(2u, navigation->viewControllers().size());
}

TEST_F(HomeScreenTest, SuggestionsWaitForAPauseInTyping)
{
    auto screen = makeHome(T::_VANTOR);
    screen->loadViewIfNeeded();
    auto& bar = searchBar(*screen);
    std::string text;
    // Twenty characters, 0.05 seconds apart, make a second of typing. Each keystroke has to
    // restart the wait: a timer that kept running from an early one could fire before the end and
    // break the zero below.
    for (int i = 0; i < 20; ++i) {
        text += char('a' + i);
        screen->searchBarTextDidChange(bar, text);
        loop.advance(0.05);
    }
    EXPECT_EQ(0u, screen->suggestionRequestCountForTesting());
    // Together with the last 0.05 seconds in the loop, this makes 0.35 seconds since the last
    // keystroke. A wait longer than that fails here, and one of less than 0.05 fails above.
    loop.advance(0.3);
    EXPECT_EQ(1u, screen->suggestionRequestCountForTesting());

    // One character sends nothing and clears the list.
    auto& suggestions = viewById<ui::TableView>(*screen, "tblSearchResult");
    // Puts one row in the list by hand, so that there is something for the short text to clear.
    screen->didLoadTagSuggestions(std::vector<std::string> { "x" });
    ASSERT_EQ(1u, screen->numberOfRows(suggestions, 0));
    screen->searchBarTextDidChange(bar, "a");
    // A full second is well past the wait, so a request that was merely delayed would have been
    // counted by now.
    loop.advance(1);
    EXPECT_EQ(1u, screen->suggestionRequestCountForTesting());
    EXPECT_EQ(0u, screen->numberOfRows(suggestions, 0));
}

TEST_F(HomeScreenTest, ShortSearchesCountCharactersAsTheUserSeesThem)
{
    std::vector<std::string> searched;
    auto applier = recordSearches(searched);
    // Online, so a search that goes ahead opens the template list instead of the offline alert.
    net::Reachability online { [] { return true; } };
    // Forces the answer, so the test does not depend on the machine's network.
    online.setForcedStatus(true);
    std::vector<std::string> alerts;
    services::WebServiceEnvironment environment;
    environment.reachability = &online;
    // Records the alert's title instead of showing it. It captures the local vector by reference,
    // so that has to outlive the installed environment.
    environment.presentAlert = [&](ui::ViewController*, AlertRequest alert) {
        alerts.push_back(alert.title);
        return true;
    };
    // Declared after the reachability and the alert list, which the environment points to, so it
    // is destroyed before them.
    auto installedEnvironment = services::WebServiceEnvironment::install(environment);

    struct Case {
        const char* name;
        std::string text;
        bool searches;
    };
    // One visible character may be several bytes and code points: the letter with a combining
    // accent is two code points, the flag also two, and the family three emoji held together by
    // two joiners. Counting bytes or code points would wrongly let these through. Two plain
    // letters are the shortest text that searches.
    const Case cases[] = {
        { "nothing", "", false },
        { "a letter", "a", false },
        { "an accented letter", "é", false },
        { "a letter and a combining accent", "e\u0301", false },
        { "a CJK character", "猫", false },
        { "an emoji", "🐱", false },
        { "a flag", "🇫🇷", false },
        { "a family emoji", "👨‍👩‍👧", false },
        { "two letters", "ab", true },
        { "two accented letters", "éè", true },
        { "two CJK characters", "猫猫", true },
        { "two emoji", "🐱🐶", true },
    };
    auto screen = makeHome(T::_VANTOR);
    screen->loadViewIfNeeded();
    auto& bar = searchBar(*screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same screen serves each case and its counter keeps running, so the check is on the
        // difference.
        auto requests = screen->suggestionRequestCountForTesting();
        screen->searchBarTextDidChange(bar, c.text);
        // Longer than the typing pause, so a request that is due has been counted before the
        // check.
        loop.advance(1);
        EXPECT_EQ(requests + (c.searches ? 1 : 0), screen->suggestionRequestCountForTesting());

        searched.clear();
        // The typing handler is given the text, but the search button's handler is given the bar
        // alone, so the text has to be in the bar.
        bar.setText(c.text);
        screen->searchBarSearchButtonClicked(bar);
        // A search that goes ahead hands on the text unchanged; a short one hands on nothing, and
        // the check below shows that it raises no alert either.
        EXPECT_EQ(c.searches ? std::vector<std::string> { c.text } : std::vector<std::string> {}, searched);
        EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(HomeScreenTest, SearchHints)
{
    EXPECT_EQ("meme classic", LMHomeBaseVC::searchHint(T::_VANTOR));
    EXPECT_EQ("dark icon", LMHomeBaseVC::searchHint(T::_Glyphor));
    EXPECT_EQ("Instagram post", LMHomeBaseVC::searchHint(T::_LUMETTO));
    auto screen = makeHome(T::_VANTOR);
    screen->loadViewIfNeeded();
    // The placeholder wraps the edition's hint in Try and quotation marks, and is there once the
    // view has loaded.
    EXPECT_EQ("Try \"meme classic\"", searchBar(*screen).placeholder());
}

TEST_F(HomeScreenTest, DeepLinkSearchIsAppliedOnce)
{
    std::vector<std::string> searched;
    auto applier = recordSearches(searched);
    auto screen = makeHome(T::_VANTOR);
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    navigation->loadViewIfNeeded();
    screen->loadViewIfNeeded();
    // The word travels in the shared data and the notification only announces it, so it has to be
    // stored before the post.
    AppData::shared().deepLinkSearchWord = "birthday cake";
    base::NotificationCenter::defaultCenter().post(didUpdateDeepLinkSearchNotification);
    EXPECT_TRUE(searched.empty()) << "applied on a later turn of the main queue";
    loop.runUntilIdle();
    EXPECT_EQ(std::vector<std::string> { "birthday cake" }, searched);
    // The two screens are the home and the template list that the search pushed.
    EXPECT_EQ(2u, navigation->viewControllers().size());
    // The word is cleared when it is used. That is what makes the direct call below do nothing, so
    // the count stays at one.
    EXPECT_FALSE(AppData::shared().deepLinkSearchWord);
    screen->applyDeepLinkSearch();
    EXPECT_EQ(1u, searched.size());
}

TEST_F(HomeScreenTest, StartScreenTabs)
{
    registerShellScenes();
    auto start = ui::Storyboard::named("Main")->instantiate<MNStartVC>("MNStartVC");
    ASSERT_TRUE(start);
    auto navigation = base::makeRef<ui::NavigationController>(start);
    navigation->loadViewIfNeeded();
    start->loadViewIfNeeded();
    // A tab is selected when its page shows and the other's does not.
    auto selectedTab = [&start] {
        // Gives 0 for the home page and 1 for the projects page. If both pages show, or neither
        // does, it gives -1, so a half-finished switch fails the checks too.
        bool home = !viewById(*start, "viewHome").isHidden();
        bool projects = !viewById(*start, "viewProjects").isHidden();
        return home && !projects ? 0 : projects && !home ? 1 : -1;
    };
    EXPECT_EQ(0, selectedTab());
    const auto& pages = start->children();
    ASSERT_TRUE(std::any_of(pages.begin(), pages.end(), [](const Ref<ui::ViewController>& page) {
        return dynamic_cast<LMHomeBaseVC*>(page.get());
    })) << "the home page is embedded";
    // The selected tab's icon is blue, the other's grey.
    auto isBlue = [](const ui::ImageView& icon) {
        auto image = icon.image();
        for (int y = 0; image && y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                if (auto pixel = image->pixelAt(x, y); pixel.a == 255)
                    return pixel.b > pixel.r + 100;
            }
        }
        ADD_FAILURE() << "no icon shown";
        return false;
    };
    auto& createIcon = viewById<ui::ImageView>(*start, "igvCreate");
    auto& projectsIcon = viewById<ui::ImageView>(*start, "igvProjects");
    EXPECT_TRUE(isBlue(createIcon));
    EXPECT_FALSE(isBlue(projectsIcon));
    start->selectTab(1);
    EXPECT_EQ(1, selectedTab());
    EXPECT_FALSE(isBlue(createIcon));
    EXPECT_TRUE(isBlue(projectsIcon));
    // The tab is changed in three ways here: by index, by the tap handler and, below, by a
    // notification.
    start->homeTabTapped();
    EXPECT_EQ(0, selectedTab());
    base::NotificationCenter::defaultCenter().post(showProjectsPageNotification);
    // The projects notification takes effect during the post, whereas going home is checked only
    // after the loop has run.
    EXPECT_EQ(1, selectedTab());

    // Going home pops whatever was pushed over the start screen.
    navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
    base::NotificationCenter::defaultCenter().post(gotoHomeScreenNotification);
    loop.runUntilIdle();
    EXPECT_EQ(1u, navigation->viewControllers().size());
}

} // namespace

namespace {

// Registered under the editing screen's scene name. The inputs start at their defaults and are
// replaced when the home hands some over, so tests compare them with values the home must have
// set.
class RecordingEditor final : public ui::ViewController, public shell::LMEditorInputReceiver {
public:
    void applyEditorInputs(const shell::LMEditorInputs& given) override { inputs = given; }
    shell::LMEditorInputs inputs;
};

// A due rating prompt is shown once the start screen is in a window (presenting while it loads fails), once
// per load, and not over a screen something else already presented.
TEST_F(HomeScreenTest, DueRatingPromptWaitsUntilTheStartScreenIsShown)
{
    registerShellScenes();
    auto& usage = UsageDataManager::shared();
    // The usage counts are shared and stored beyond this test, so they are reset both here and at
    // the end.
    usage.reset();
    shell::LMRaterSettings dueAfterThree;
    // With a limit of three uses, the four launches counted below are past it whether the limit
    // itself counts or not.
    dueAfterThree.usesUntilPrompt = 3;
    auto settings = LMRater::settingsSlot().install(dueAfterThree);
    for (int launch = 0; launch < 4; ++launch)
        LMRater::shared().incrementUsageCount();
    // Confirms the prompt is due before any screen exists; otherwise its absence during loading
    // would prove nothing.
    ASSERT_TRUE(usage.ratingConditionsHaveBeenMet());

    auto start = ui::Storyboard::named("Main")->instantiate<MNStartVC>("MNStartVC");
    ASSERT_TRUE(start);
    auto navigation = base::makeRef<ui::NavigationController>(start);
    // Loads the view with no window yet, which is the moment at which a presentation would fail
    // and the prompt be lost.
    start->loadViewIfNeeded();
    EXPECT_FALSE(start->presentedViewController()) << "nothing is presented while the screen loads";
    auto window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    loop.advance(1.0);
    // The alert is found on the navigation controller that holds the start screen, not on the
    // start screen itself.
    auto* alert = dynamic_cast<ui::AlertController*>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Rate App", alert->alertTitle().value_or("")) << "without a name the app is called App";
    navigation->dismiss(false);
    loop.advance(1.0);

    // Shown again, the same load does not ask twice.
    navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
    // Pushing a screen and popping it makes the start screen appear again while its view stays
    // loaded, so asking on each appearance would show a second alert.
    navigation->popViewController(false);
    loop.advance(1.0);
    EXPECT_FALSE(navigation->presentedViewController());
    usage.reset();
}

TEST_F(HomeScreenTest, EmojiHomeBlankCanvasIsAFixedSquare)
{
    registerShellScenes();
    ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
    auto screen = ui::Storyboard::named("Main")->instantiate<MNEmojiHomeVC>("MNEmojiHomeVC");
    ASSERT_TRUE(screen);
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    navigation->loadViewIfNeeded();
    screen->loadViewIfNeeded();
    screen->onEmojiBlank();
    auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(LM_MODE::_DESIGN, editor->inputs.editMode);
    // The emoji canvas is 1500 points square, unlike the 1800 of the tool strip's blank canvas,
    // and the design item has to be built from the same size.
    EXPECT_EQ((gfx::Size { 1500, 1500 }), editor->inputs.canvasSize);
    EXPECT_EQ(AppData::customCanvasSize(false, 1500, 1500), editor->inputs.designItem);
}

// Searches depth first, the root included, and returns the first match. It gives null when there
// is none, so tests can use it to check that a view is absent, where viewById returns a reference.
ui::View* findById(ui::View& root, std::string_view identifier)
{
    if (root.accessibilityIdentifier() == identifier)
        return &root;
    for (auto& subview : root.subviews()) {
        if (auto* found = findById(*subview, identifier))
            return found;
    }
    return nullptr;
}

// The inputs are optional so that a chooser opened without being handed any can be told from one
// handed default values.
class RecordingPhotoChooser final : public ui::ViewController, public shell::LMSelectPhotoInputReceiver {
public:
    void applySelectPhotoInputs(const shell::LMSelectPhotoInputs& given) override { inputs = given; }
    std::optional<shell::LMSelectPhotoInputs> inputs;
};

// Keeps its inputs as optional for the same reason as the photo chooser above.
class RecordingAICreator final : public ui::ViewController, public shell::LMAICreateInputReceiver {
public:
    void applyAICreateInputs(const shell::LMAICreateInputs& given) override { inputs = given; }
    std::optional<shell::LMAICreateInputs> inputs;
};

// The icon edition's main home shows its three-button header instead of the strip; its source screen, opened by
// the app-icon maker tool, shows neither.
TEST_F(HomeScreenTest, IconEditionHomeHasItsThreeButtonHeader)
{
    registerShellScenes();
    ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
    ui::Storyboard::registerScene(
        "SelectPhoto", "LMPhotoPickerVC", [] { return base::makeRef<RecordingPhotoChooser>(); });
    ui::Storyboard::registerScene("MagicAI", "LMAICreateVC", [] { return base::makeRef<RecordingAICreator>(); });
    // The window is needed for Start Photo, which presents its screen; the two other buttons push
    // theirs.
    auto window = ui::Window::create();
    auto screen = makeHome(T::_Glyphor);
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    loop.advance(0.1);
    EXPECT_FALSE(findById(screen->view(), "homeToolList"));
    auto* header = dynamic_cast<LMHomeAppIconToolsView*>(findById(screen->view(), "homeAppIconTools"));
    ASSERT_TRUE(header);
    // The header has to sit directly in the table header's content view, not merely somewhere
    // below the home's view.
    EXPECT_EQ(header->superview(), &viewById(*screen, "tableHeaderContentView"));

    header->onMagicAI();
    auto* creator = dynamic_cast<RecordingAICreator*>(navigation->topViewController());
    ASSERT_TRUE(creator) << "Magic A.I. pushes the image creator";
    ASSERT_TRUE(creator->inputs);
    EXPECT_TRUE(creator->inputs->isFromStartPage);
    // Back to the home, so that the later look at the top of the stack cannot find a screen from
    // this step.
    navigation->popToRootViewController(false);

    header->onStartPhoto();
    loop.advance(1.0);
    auto* chooser = dynamic_cast<RecordingPhotoChooser*>(navigation->presentedViewController());
    ASSERT_TRUE(chooser) << "Start Photo presents the photo chooser";
    ASSERT_TRUE(chooser->inputs);
    EXPECT_TRUE(chooser->inputs->isFromStartPage);
    // The icon edition asks for a plain picture: cropping, cut-out and video are switched off.
    EXPECT_FALSE(chooser->inputs->isEnableCropCutout);
    EXPECT_FALSE(chooser->inputs->isEnableVideo);
    navigation->dismiss(false);
    // Lets the dismissal finish before the next button is tried.
    loop.advance(1.0);

    header->onBlankCanvas();
    auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
    ASSERT_TRUE(editor) << "Blank Canvas opens the blank app-icon project";
    // The flag is optional, and one left unset counts as a failure here.
    EXPECT_TRUE(editor->inputs.isAppIconEditMode.value_or(false));
    EXPECT_TRUE(editor->inputs.isEditTemplate);
    // The blank icon canvas is opened as a template with project information, unlike the other
    // homes' blank canvas, which is given a size and a design item.
    EXPECT_TRUE(editor->inputs.webProjectInfo);

    // Every other edition keeps the strip.
    for (auto target : { T::_VANTOR, T::_Facette }) {
        // Neither home is put in a window; loading the view is enough to build the header.
        auto other = makeHome(target);
        other->loadViewIfNeeded();
        EXPECT_TRUE(findById(other->view(), "homeToolList")) << rawValue(target);
        EXPECT_FALSE(findById(other->view(), "homeAppIconTools")) << rawValue(target);
    }
    auto source = LMHomeToolSourceVC::instantiate();
    ASSERT_TRUE(source);
    // The source screen is given the icon edition before its view loads, so the missing header
    // comes from the kind of screen and not from the edition.
    source->setAppTarget(T::_Glyphor);
    source->loadViewIfNeeded();
    EXPECT_FALSE(findById(source->view(), "homeAppIconTools"));
}

// Until the design chooser is registered, "Blank Canvas" opens a square design on the editing screen.
TEST_F(HomeScreenTest, BlankCanvasOpensASquareDesignUntilTheChooserExists)
{
    registerShellScenes();
    ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
    auto screen = makeHome(T::_VANTOR);
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    navigation->loadViewIfNeeded();
    auto strip = LMHomeToolListView::create();
    strip->homeBaseVC = screen;
    // Finds the tool by its type, so the test holds if the strip's order changes.
    auto at = std::find_if(strip->toolList.begin(), strip->toolList.end(),
        [](auto& tool) { return tool->toolType == LM_Home_TOOL_TYPE::_BLANK_CANVAS; });
    ASSERT_NE(at, strip->toolList.end());
    // The path's item is the tool's offset in the list. The check above keeps a missing tool from
    // turning into an index one past the end.
    ui::IndexPath path { 0, size_t(at - strip->toolList.begin()) };
    strip->didSelectTool(path);
    auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(LM_MODE::_DESIGN, editor->inputs.editMode);
    EXPECT_EQ((gfx::Size { 1800, 1800 }), editor->inputs.canvasSize);
    EXPECT_EQ(AppData::customCanvasSize(false, 1800, 1800), editor->inputs.designItem);
    // A blank canvas must not carry a picture.
    EXPECT_FALSE(editor->inputs.image);

    // The registered chooser wins.
    navigation->popToRootViewController(false);
    ui::Storyboard::registerScene(
        "Design", "LMDesignTemplateListVC", [] { return base::makeRef<ui::ViewController>(); });
    ui::Storyboard::setInitialScene("Design", "LMDesignTemplateListVC");
    // The chooser is presented, not pushed, so the window is set up before the same tool is used
    // again.
    auto window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    strip->didSelectTool(path);
    loop.advance(1.0);
    // The stack still holds the home alone: the chooser was shown over it and no editor was
    // pushed.
    EXPECT_EQ(1u, navigation->viewControllers().size());
    EXPECT_TRUE(navigation->presentedViewController());
}

// "Edit Photo" and the emoji home's "From Photo" present the library picker while the photo chooser is not
// registered; a pick opens the editing screen on it, a cancel opens nothing.
TEST_F(HomeScreenTest, PhotoToolsPickFromTheLibraryAndOpenTheEditor)
{
    auto photos = base::Paths::photos();
    std::filesystem::create_directories(photos);
    // The sides differ, 90 by 60, so a swapped width and height would show in the sizes checked at
    // the end.
    auto bitmap = gfx::BitmapContext::create({ 90, 60 }, 1).value();
    bitmap->context().setFillColor(gfx::Color::fromRGBA8(200, 40, 40));
    bitmap->context().fillRect({ 0, 0, 90, 60 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    std::ofstream(photos / "photo.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    // This form of copy_file throws if the target exists, so the photos directory must not already
    // hold an anim.gif.
    std::filesystem::copy_file(
        testing_support::fixturePath("editor/documents/collage/project/data/DF20F3F4-D930-43D4-9A72-3C689BF156B9.gif"),
        photos / "anim.gif");
    // A movie as the picker judges one: an MPEG-4 "ftyp" box.
    std::ofstream(photos / "clip.mp4", std::ios::binary)
        .write("\0\0\0\x18"
               "ftypmp42\0\0\0\0mp42isom",
            24);

    enum class Home { Main, Emoji };
    enum class Answer { Photo, Movie, Gif, Cancel };
    // The filter is what the picker must have been set up with, and opensEditor tells whether the
    // answer leads to the editing screen.
    struct Case {
        const char* name;
        Home home;
        LM_Home_TOOL_TYPE tool;
        photos::PhotoPickerFilter filter;
        Answer answer;
        bool opensEditor;
    };
    // The filter decides what becomes of a file. The same movie opens the editor under Any and is
    // refused under Images; the same GIF stays animated under Any and becomes a still picture
    // under Images. The emoji home has no tool to name, so its case says _NONE.
    const Case cases[] = {
        { "photo or video: a photo", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO, photos::PhotoPickerFilter::Any,
            Answer::Photo, true },
        { "photo or video: a movie", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO, photos::PhotoPickerFilter::Any,
            Answer::Movie, true },
        { "photo only", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO, photos::PhotoPickerFilter::Images, Answer::Photo,
            true },
        { "photo only refuses a movie", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO, photos::PhotoPickerFilter::Images,
            Answer::Movie, false },
        { "photo or video: a GIF", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO, photos::PhotoPickerFilter::Any,
            Answer::Gif, true },
        { "photo only: a GIF is a still picture", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO,
            photos::PhotoPickerFilter::Images, Answer::Gif, true },
        { "cancel", Home::Main, LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO, photos::PhotoPickerFilter::Any, Answer::Cancel,
            false },
        { "emoji from photo", Home::Emoji, LM_Home_TOOL_TYPE::_NONE, photos::PhotoPickerFilter::Images, Answer::Photo,
            true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shell's scenes are registered without the media screens, which leaves the photo
        // chooser out and makes the home fall back to the library picker.
        ui::Storyboard::removeAll();
        registerShellScenes();
        ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
        Ref<LMHomeBaseVC> screen = c.home == Home::Main
            ? Ref<LMHomeBaseVC>(makeHome(T::_VANTOR))
            : ui::Storyboard::named("Main")->instantiate<MNEmojiHomeVC>("MNEmojiHomeVC");
        auto navigation = base::makeRef<ui::NavigationController>(screen);
        // True selects the strip's second tool, Start with Photo, which is what the _EDIT_PHOTO
        // cases use. It is also true for the emoji case, where takePhotoWay does not look at it.
        auto window = shell_testing::takePhotoWay(navigation, screen, c.tool != LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO);
        loop.advance(1.0);
        auto* picker = dynamic_cast<photos::PhotoPicker*>(navigation->presentedViewController());
        ASSERT_TRUE(picker);
        EXPECT_EQ(c.filter, picker->configuration().filter);
        // Each answer goes through the picker's own methods, so its filter is applied as it would
        // be to a file chosen by hand.
        switch (c.answer) {
        case Answer::Photo:
            picker->openFile(photos / "photo.png");
            break;
        case Answer::Movie:
            picker->openFile(photos / "clip.mp4");
            break;
        case Answer::Gif:
            picker->openFile(photos / "anim.gif");
            break;
        case Answer::Cancel:
            picker->cancel();
            break;
        }
        loop.advance(1.0);
        auto* editor = dynamic_cast<RecordingEditor*>(navigation->topViewController());
        // After a cancel or a refused file the top of the stack is still the home, so the cast
        // gives null.
        EXPECT_EQ(c.opensEditor, editor != nullptr);
        if (!editor)
            continue;
        EXPECT_EQ(nullptr, navigation->presentedViewController()) << "the picker is gone";
        // Telling the branches apart takes the filter as well as the answer. Cancel would satisfy
        // this condition too, but it opens no editor and has left the loop body above.
        bool animated = c.filter == photos::PhotoPickerFilter::Any && c.answer != Answer::Photo;
        if (animated) {
            EXPECT_EQ(LM_MODE::_PHOTO, editor->inputs.editMode);
            EXPECT_EQ(c.answer == Answer::Gif ? LM_EDIT_SOURCE_TYPE::_GIF : LM_EDIT_SOURCE_TYPE::_VIDEO,
                editor->inputs.editSourceType);
            ASSERT_TRUE(editor->inputs.editVideoURL);
            // The editor is given the address of the picked file itself, and no image beside it.
            EXPECT_EQ(base::Url::fileUrl(photos / (c.answer == Answer::Gif ? "anim.gif" : "clip.mp4")),
                *editor->inputs.editVideoURL);
            EXPECT_FALSE(editor->inputs.image);
        } else if (c.answer == Answer::Gif) {
            // Under the Images filter a GIF is handled like a photo: a design with an image and no
            // video address.
            EXPECT_EQ(LM_MODE::_DESIGN, editor->inputs.editMode);
            ASSERT_TRUE(editor->inputs.image) << "the GIF's first frame";
            EXPECT_FALSE(editor->inputs.editVideoURL);
        } else {
            EXPECT_EQ(LM_MODE::_DESIGN, editor->inputs.editMode);
            ASSERT_TRUE(editor->inputs.image);
            EXPECT_EQ((gfx::Size { 90, 60 }), editor->inputs.image->size());
            // The canvas takes the picture's own size, 90 by 60, and the design item is made from
            // the same numbers.
            EXPECT_EQ((gfx::Size { 90, 60 }), editor->inputs.canvasSize);
            EXPECT_EQ(AppData::customCanvasSize(false, 90, 60), editor->inputs.designItem);
        }
    }
}

} // namespace
