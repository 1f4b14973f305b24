/*
 * Tests the graphic catalogue screen from opening to leaving it: where its category rows come
 * from, how tag suggestions and searches behave, and what a pick posts. Most tests open the
 * catalogue in a presented navigation stack over the fake web service and call the screen's own
 * delegate methods. Results are read back from its tables, from the recorded requests,
 * notifications and opened lists, and from the analytics events. Time and pending answers are
 * moved on by hand, so the order of waiting, releasing and draining decides what each check means.
 */
#include "catalogues/screens/LMGraphicCategoryListVC.h"

#include <gtest/gtest.h>

#include <fstream>

#include "StickerCatalogueTestSupport.h"
#include "controls/LMListRows.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/IntSize.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/AlertController.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentSticker.h"
#include "services/WebServiceEnvironment.h"
#include "shell/LMAsset.h"
#include "shell/LMCameraOpener.h"
#include "shell/NotificationNames.h"
#include "tests/support/ViewById.h"

namespace {

using sticker_testing::StickerScreensTest;
using testing_support::FakeRoute;
using testing_support::viewById;
using Kind = controls::LM_LIST_CELL_TYPE;

// The suggestion cache is static and outlives a screen, so it is emptied before and after each
// test. Otherwise words fetched by one test would keep the next from asking for them.
class GraphicCategoryListTest : public StickerScreensTest {
protected:
    GraphicCategoryListTest() { LMGraphicCategoryListVC::suggestionCache().clear(); }
    ~GraphicCategoryListTest() override { LMGraphicCategoryListVC::suggestionCache().clear(); }

    // A catalogue presented as the editor presents it, once its rows have come.
    Ref<LMGraphicCategoryListVC> openCatalogue()
    {
        auto screen = LMPhotoEditBaseVC::instantiate<LMGraphicCategoryListVC>();
        navigation = presentInNavigation(screen);
        // Section 2 holds the category rows and section 0 the recent stickers. The check is an
        // EXPECT because the fatal ASSERT macros return without a value and cannot be used in a
        // function that returns a screen.
        EXPECT_TRUE(waitFor([&] { return table(*screen).numberOfRows(2) > 0; }));
        // What else it asks for has been answered, so counts of requests are final.
        settle();
        return screen;
    }

    static ui::TableView& table(LMGraphicCategoryListVC& screen)
    {
        return viewById<ui::TableView>(screen, "tblCategories");
    }
    static ui::SearchBar& searchBar(LMGraphicCategoryListVC& screen)
    {
        return viewById<ui::SearchBar>(screen, "searchBar");
    }
    static bool searchPanelHidden(LMGraphicCategoryListVC& screen)
    {
        return viewById(screen, "viewSearchResult").isHidden();
    }

    // The category rows as the screen makes them, in order: the category of each row the registry made, or
    // none for the featured GIF row.
    std::vector<std::optional<shell::LMAssetCategory>> madeRows(LMGraphicCategoryListVC& screen)
    {
        // Making a category row appends an entry to `categoryRows`, whereas the GIF row adds none.
        // Comparing the size before and after each call therefore tells the two kinds apart; as a
        // side effect `categoryRows` grows with each call of this function.
        auto& list = table(screen);
        std::vector<std::optional<shell::LMAssetCategory>> rows;
        for (size_t i = 0; i < list.numberOfRows(2); ++i) {
            auto before = categoryRows.size();
            list.dataSource()->cellForRow(list, { 2, i });
            if (categoryRows.size() > before)
                rows.push_back(categoryRows.back().category);
            else
                rows.push_back(std::nullopt);
        }
        return rows;
    }

    // The category section as names: "gif" for the featured GIF row, else the category's name.
    std::vector<std::string> rowNames(LMGraphicCategoryListVC& screen)
    {
        std::vector<std::string> names;
        for (auto& row : madeRows(screen))
            names.push_back(row ? row->name : "gif");
        return names;
    }

    // The tag suggestions the search panel lists.
    static std::vector<std::string> tagsShown(LMGraphicCategoryListVC& screen)
    {
        // Rows are made through the data source, so the list is complete whether or not the panel
        // has been laid out.
        auto& list = viewById<ui::TableView>(screen, "tblSearchResult");
        std::vector<std::string> tags;
        for (size_t i = 0; i < list.numberOfRows(0); ++i)
            tags.push_back(list.dataSource()->cellForRow(list, { 0, i })->textLabel().text());
        return tags;
    }

    size_t featuredRequests() const { return service.requestCount("/apiv2/lumettoAsset/featured"); }
    // Each term has a path of its own, so requests are counted by the start of the path; `rfind`
    // with position 0 matches there and nowhere else. The count runs over the whole test.
    size_t tagRequests() const
    {
        size_t count = 0;
        for (auto& request : service.requests()) {
            if (request.path.rfind("/apiv2/lumettoAsset/searchTag/", 0) == 0)
                ++count;
        }
        return count;
    }

    // Sets the field first and then reports the change, so the field already holds the new text
    // when the screen reacts.
    void type(LMGraphicCategoryListVC& screen, const std::string& text)
    {
        searchBar(screen).setText(text);
        screen.searchBarTextDidChange(searchBar(screen), text);
    }

    // The stack that openCatalogue() presented last. Holding it here lets a test present the same
    // stack again after a pick has closed it.
    Ref<ui::NavigationController> navigation;
};

// The cases build on one another and must run in this order: the second finds the categories the
// first one fetched. Request counts add up over the cases, since the service is not cleared
// between them.
TEST_F(GraphicCategoryListTest, RowsComeFromTheAssetCatalogueAndAreAskedForOnce)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> rows;
        size_t requests;
        bool offlineAlert;
    };
    const Case cases[] = {
        { "the web's categories, after the featured GIFs", [] {}, { "gif", "Cats", "Dogs" }, 1, false },
        { "the categories the app keeps, without a request", [] {}, { "gif", "Cats", "Dogs" }, 1, false },
        { "offline with none kept: the GIF row alone",
            [&] {
                // Drops the kept categories, so the screen has to ask again and finds no network.
                // The count stays at 1 because no request reaches the service.
                appData->setCategoryList(shell::AppData::CategoryListField::Graphic, {});
                setOnline(false);
            },
            { "gif" }, 1, true },
        { "an empty answer: the GIF row alone",
            [&] {
                // The kept list is still empty from the case before, so this opening does ask, and
                // the total rises to 2.
                setOnline(true);
                service.addRoute(FakeRoute::json("GET", "/apiv2/lumettoAsset/featured", "[]"));
            },
            { "gif" }, 2, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts are cleared per case, unlike requests, so the offline alert is charged to the
        // case that raised it.
        alerts.clear();
        c.prepare();
        auto screen = openCatalogue();
        EXPECT_EQ(rowNames(*screen), c.rows);
        EXPECT_EQ(featuredRequests(), c.requests);
        EXPECT_EQ(!alerts.empty(), c.offlineAlert);
        if (c.offlineAlert) {
            EXPECT_EQ(alerts[0].message, "Oops you appear to be offline, this feature requires an internet connection");
        }
        EXPECT_EQ(table(*screen).numberOfRows(2), c.rows.size());
        EXPECT_EQ(table(*screen).numberOfRows(0), 0u) << "no recent sticker yet";
        // The old catalogue must be gone and its work finished before the next case changes the
        // network or the routes.
        root->dismiss(false);
        drain();
    }
    for (auto& request : service.requests()) {
        if (request.path == "/apiv2/lumettoAsset/featured") {
            EXPECT_EQ(request.queryItem("app"), "zovoz");
        }
    }
    auto names = eventNames();
    // One event for each of the four openings, including those that sent no request.
    EXPECT_EQ(std::count(names.begin(), names.end(), "screen_view"), 4);
}

// Without a web service the bundle's sticker categories are the rows, whether or not a network is there; the
// network is not asked, so no offline alert.
TEST_F(GraphicCategoryListTest, WithoutAWebServiceTheBundleStickersAreTheRows)
{
    // An empty configuration file leaves the environment without a web service address. The second
    // path is for fetched values and is not created here.
    auto defaults = home.path() / "config" / "no-service.json";
    std::ofstream(defaults) << "{}";
    cloud::RemoteConfig noService({ defaults, home.path() / "config" / "no-service-fetched.json" });
    // Changes a copy of the environment. `noService` is declared before the installation that
    // points to it, so it is destroyed after it.
    auto withoutService = environment;
    withoutService.remoteConfig = &noService;
    auto installedWithoutService = services::WebServiceEnvironment::install(withoutService);
    appData->assetsJsonObj() = base::Json { { "CDNPath", "file:///bundle/content/" },
        { "StickersSVG",
            { { "Path", "stickers" },
                { "Categories",
                    base::Json::array({ { { "Name", "Shapes" }, { "Path", "shapes" }, { "ItemCount", 2 } },
                        { { "Name", "Faces" }, { "Path", "faces" }, { "ItemCount", 3 } } }) } } } };
    // Both network states must give the same rows, no alert and no request, because the bundle is
    // read instead.
    for (bool online : { true, false }) {
        SCOPED_TRACE(online ? "online" : "offline");
        setOnline(online);
        auto screen = openCatalogue();
        EXPECT_EQ(rowNames(*screen), (std::vector<std::string> { "gif", "Shapes", "Faces" }));
        // Index 2 is "Faces", after the GIF row and "Shapes". Its three stickers carry no
        // extension in the catalogue, so the first address ends in "1.".
        auto faces = madeRows(*screen)[2];
        ASSERT_TRUE(faces);
        ASSERT_EQ(faces->assetList.assets.size(), 3u);
        EXPECT_EQ(faces->assetList.assets[0]->url.absoluteString(), "file:///bundle/content/stickers/faces/1.");
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(featuredRequests(), 0u);
        root->dismiss(false);
        drain();
    }
}

// The sticker is added while the catalogue is already open, so the row must appear without
// reopening. The test polls for it because the row need not be there when the call returns.
TEST_F(GraphicCategoryListTest, FirstRecentStickerAddsItsRow)
{
    auto screen = openCatalogue();
    EXPECT_EQ(table(*screen).numberOfRows(0), 0u);
    auto png = gfx::encodePng(*gfx::Image::createTransparent(gfx::IntSize { 4, 4 }).value()).value();
    LMRecentManager::shared().addRecentSticker(
        std::span<const std::uint8_t>(png.data(), png.size()), std::string("https://cdn.example/a.png"), false);
    EXPECT_TRUE(waitFor([&] { return table(*screen).numberOfRows(0) == 1; }));
}

// Each pick reaches the canvas as one notification of its form, posted while the picking stack is still up,
// and then the presented stack goes away and comes back at the catalogue.
TEST_F(GraphicCategoryListTest, EachPickPostsOneFormThenClosesTheWholeStack)
{
    // The size 6 x 4 serves as a mark by which the posted image is recognised at the end.
    auto image = gfx::Image::createTransparent(gfx::IntSize { 6, 4 }).value();
    auto sticker = base::makeRef<LMRecentSticker>();
    sticker->fileName = "7.svg";
    // `pick` makes the choice as the user's tap would, and `expectPosted` checks the type and
    // content of the notification's object.
    struct Case {
        const char* name;
        std::function<void(LMGraphicCategoryListVC&)> pick;
        std::function<void(const std::any&)> expectPosted;
    };
    // Captures the expected value by copy, since the returned check runs long after this call.
    // `any_cast` throws if the object holds another type, so the form is checked as well as the
    // content.
    auto json = [](base::Json expected) {
        return [expected](const std::any& object) { EXPECT_EQ(std::any_cast<base::Json>(object), expected); };
    };
    const Case cases[] = {
        { "a coloured category asset",
            [&](LMGraphicCategoryListVC&) {
                categoryRows.at(0).delegate->onSelectGraphic("https://cdn.example/s.svg", true);
            },
            json({ { "url", "https://cdn.example/s.svg" }, { "isBasicShape", true } }) },
        { "a plain category asset",
            [&](LMGraphicCategoryListVC&) {
                categoryRows.at(0).delegate->onSelectGraphic("https://cdn.example/p.png", false);
            },
            json({ { "url", "https://cdn.example/p.png" }, { "isBasicShape", false } }) },
        { "a featured GIF",
            [](LMGraphicCategoryListVC& screen) {
                screen.didSelectGIF("GIF89a", base::Url::parse("https://cdn.example/g.gif"));
            },
            json({ { "gifData", "GIF89a" }, { "url", "https://cdn.example/g.gif" } }) },
        { "a featured GIF without address",
            [](LMGraphicCategoryListVC& screen) { screen.didSelectGIF("GIF89a", std::nullopt); },
            json({ { "gifData", "GIF89a" }, { "url", nullptr } }) },
        { "a recent sticker", [&](LMGraphicCategoryListVC& screen) { screen.selectGraphicItem(sticker); },
            [&](const std::any& object) { EXPECT_EQ(std::any_cast<Ref<LMRecentSticker>>(object), sticker); } },
        { "a library photo through the image wizard",
            [&](LMGraphicCategoryListVC& screen) {
                // The opener delivers the photo at once. The wizard then stands on top of the
                // catalogue, and the test ends it by calling the screen's own callback with the
                // image the wizard was given.
                auto library = shell::libraryPhotoOpener().install(
                    [&](ui::ViewController&, std::shared_ptr<shell::LMCameraDelivery> delivery) {
                        delivery->deliverPhoto(image);
                    });
                screen.onYourImages();
                host->advance(0.5);
                // A failed ASSERT leaves just this lambda, not the test; the check for one posted
                // object in the loop then stops it.
                ASSERT_EQ(wizardImages.size(), 1u);
                ASSERT_EQ(navigation->viewControllers().size(), 2u);
                screen.imageWizardDidFinish(*navigation->topViewController(), wizardImages[0], std::nullopt);
            },
            [&](const std::any& object) {
                EXPECT_EQ(std::any_cast<Ref<gfx::Image>>(object)->pixelSize(), (gfx::IntSize { 6, 4 }));
            } },
    };
    // One catalogue serves all the cases, which also shows that a screen can be picked from again
    // after its stack was closed.
    auto screen = openCatalogue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        wizardImages.clear();
        // The pick before has dismissed the stack, so the same navigation controller is presented
        // again and given time to settle.
        if (!presented()) {
            root->present(navigation, false);
            host->advance(0.5);
        }
        ASSERT_FALSE(categoryRows.empty());
        // Notes for each posting whether the stack was still up. Comparing with a single `true`
        // checks the number of postings and their moment together.
        std::vector<bool> stackUpAtPost;
        auto observer = base::NotificationCenter::defaultCenter().addObserver(
            shell::selectedGraphicItemNotification, [&](auto&) { stackUpAtPost.push_back(presented() != nullptr); });
        c.pick(*screen);
        // Removed before the first check that can end the test, because the observer refers to a
        // local vector.
        base::NotificationCenter::defaultCenter().removeObserver(observer);
        ASSERT_EQ(posted.size(), 1u);
        c.expectPosted(posted[0]);
        EXPECT_EQ(stackUpAtPost, std::vector<bool> { true });
        // The closing runs on after the posting, so the stack is looked at once pending work is
        // done.
        drain();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the next showing starts at the catalogue";
    }
}

// The row hands over its list, name and tag, and the graphic list must get them unchanged: two
// assets, "Cats" as its title and "cat" as its search tag. A row with neither name nor tag opens a
// list with an empty tag.
TEST_F(GraphicCategoryListTest, SeeAllOpensTheGraphicListWithTheWholeCategory)
{
    auto screen = openCatalogue();
    ASSERT_FALSE(categoryRows.empty());
    auto& row = categoryRows[0];
    EXPECT_EQ(row.category.name, "Cats");
    row.delegate->onSeeAllGraphics(row.category.assetList, row.category.name, row.category.tag);
    row.delegate->onSeeAllGraphics(shell::LMAssetList {}, std::nullopt, std::nullopt);
    ASSERT_EQ(graphicListsOpened.size(), 2u);
    EXPECT_EQ(graphicListsOpened[0].graphicList->assets.size(), 2u);
    EXPECT_EQ(graphicListsOpened[0].graphicCategoryName, "Cats");
    EXPECT_EQ(graphicListsOpened[0].searchTag, "cat");
    EXPECT_EQ(graphicListsOpened[1].searchTag, "") << "a row without category";
    EXPECT_TRUE(posted.empty());
}

// Typing asks for tags once the typing pauses, and only the answer to what the field holds now is shown.
TEST_F(GraphicCategoryListTest, TagSuggestionsWaitForAPauseAndDropStaleAnswers)
{
    // A held answer goes out once the test releases it.
    auto tags = [](const std::string& word, const std::string& body, bool held) {
        // The word includes the asterisk, because the screen adds one to what was typed and it
        // becomes part of the path.
        auto route = FakeRoute::json("GET", "/apiv2/lumettoAsset/searchTag/" + word, body);
        if (held)
            route.failure = FakeRoute::Failure::HoldUntilReleased;
        return route;
    };
    // "dog" and "owl" are held so their answers can come too late, "dogs" is answered at once, and
    // "zz" fails. Each word then covers one way an answer can end.
    service.addRoute(tags("dog*", R"(["dog-old"])", true));
    service.addRoute(tags("dogs*", R"(["dogs"])", false));
    service.addRoute(tags("owl*", R"(["owl"])", true));
    service.addRoute(FakeRoute::json("GET", "/apiv2/lumettoAsset/searchTag/zz*", R"({"Error":"down"})", 500));
    holdPatiently();
    // True once a single request is being held, which proves the pause has ended and the question
    // is on its way.
    auto held = [&] { return service.waitUntil([&] { return service.heldRequestCount() == 1; }); };

    auto screen = openCatalogue();
    EXPECT_TRUE(screen->searchBarShouldBeginEditing(searchBar(*screen)));
    EXPECT_FALSE(searchPanelHidden(*screen));

    // Typing "Cat" a letter at a time sends one request, for the last text, lower-cased with an asterisk.
    for (const char* text : { "C", "Ca", "Cat" }) {
        // Letters follow one another after 0.1 s, which is shorter than the pause, so no request
        // may have gone out by the end of the loop.
        type(*screen, text);
        loop.advance(0.1);
    }
    settle();
    EXPECT_EQ(tagRequests(), 0u) << "still typing";
    loop.advance(LMGraphicCategoryListVC::kTagSearchDelay);
    ASSERT_TRUE(waitFor([&] { return !tagsShown(*screen).empty(); }));
    EXPECT_EQ(tagRequests(), 1u);
    EXPECT_EQ(service.requests().back().path, "/apiv2/lumettoAsset/searchTag/cat*");
    EXPECT_EQ(tagsShown(*screen), (std::vector<std::string> { "cat", "cats", "catwalk" }));

    // One character empties the table at once.
    type(*screen, "c");
    EXPECT_TRUE(tagsShown(*screen).empty());

    // "dog" is answered after "dogs": its late answer is dropped.
    type(*screen, "dog");
    // 0.3 s is enough for the pause to end.
    loop.advance(0.3);
    ASSERT_TRUE(held());
    // "dogs" is typed while "dog" is still held, so two questions are open and the older one is
    // answered last.
    type(*screen, "dogs");
    loop.advance(0.3);
    ASSERT_TRUE(waitFor([&] { return !tagsShown(*screen).empty(); }));
    service.releaseRequestsHeldNow();
    drain();
    // The total so far: "cat", "dog" and "dogs".
    EXPECT_EQ(tagRequests(), 3u);
    EXPECT_EQ(tagsShown(*screen), std::vector<std::string> { "dogs" });

    // A failed answer keeps the tags shown.
    type(*screen, "zz");
    loop.advance(0.3);
    // Waits for the request instead of the table, because the table is expected not to change. The
    // drain then lets the failed answer arrive before the tags are compared.
    ASSERT_TRUE(waitFor([&] { return tagRequests() == 4; }));
    drain();
    EXPECT_EQ(tagsShown(*screen), std::vector<std::string> { "dogs" });

    // Closing the panel drops the answer still on its way.
    type(*screen, "owl");
    loop.advance(0.3);
    ASSERT_TRUE(held());
    EXPECT_EQ(tagRequests(), 5u);
    // The request is already held when the panel closes, so its release afterwards tests the
    // dropping of the answer and not the cancelling of a pending question.
    screen->searchBarCancelButtonClicked(searchBar(*screen));
    service.releaseRequestsHeldNow();
    drain();
    EXPECT_TRUE(tagsShown(*screen).empty());
    EXPECT_TRUE(searchPanelHidden(*screen));
}

TEST_F(GraphicCategoryListTest, TermSearchesOpenTheGraphicList)
{
    struct Case {
        const char* name;
        std::function<void(LMGraphicCategoryListVC&)> act;
        // Empty when the action must not open a list. `assets` is empty when the list opens
        // without results of its own, as it does offline or when the search finds nothing.
        std::optional<std::string> opensWithTag;
        std::optional<size_t> assets;
        bool panelOpenAfter;
    };
    const Case cases[] = {
        { "a picked tag",
            [](LMGraphicCategoryListVC& screen) {
                // Hands the tags to the screen directly, without typing or a request; row 1 is
                // then "kitten".
                screen.onTagListLoaded(true, base::Json::array({ "cat", "kitten" }));
                screen.tableViewDidSelectRow(viewById<ui::TableView>(screen, "tblSearchResult"), { 0, 1 });
            },
            "kitten", 2, false },
        { "a picked suggestion",
            [](LMGraphicCategoryListVC& screen) {
                // Fills the shared cache so that item 1 is "love". Unlike a picked tag, a picked
                // suggestion leaves the search panel open.
                LMGraphicCategoryListVC::suggestionCache() = { "party", "love" };
                screen.collectionViewDidSelectItem(
                    viewById<ui::CollectionView>(screen, "suggestionCollectionView"), { 0, 1 });
            },
            "love", 2, true },
        { "one character and the search key",
            [](LMGraphicCategoryListVC& screen) {
                searchBar(screen).setText("c");
                screen.searchBarSearchButtonClicked(searchBar(screen));
            },
            std::nullopt, std::nullopt, true },
        { "two spaces and the search key",
            [](LMGraphicCategoryListVC& screen) {
                // The length is counted without trimming, so two spaces pass where one letter does
                // not, and they reach the graphic list unchanged.
                searchBar(screen).setText("  ");
                screen.searchBarSearchButtonClicked(searchBar(screen));
            },
            "  ", std::nullopt, false },
        { "offline",
            [&](LMGraphicCategoryListVC& screen) {
                // The search still opens the graphic list when offline, with the term but without
                // assets.
                setOnline(false);
                searchBar(screen).setText("owl");
                screen.searchBarSearchButtonClicked(searchBar(screen));
            },
            "owl", std::nullopt, false },
    };
    auto screen = openCatalogue();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the network back after a case that switched it off, and clears the lists and
        // events so each case counts its own.
        setOnline(true);
        graphicListsOpened.clear();
        analytics->clear();
        screen->searchBarShouldBeginEditing(searchBar(*screen));
        c.act(*screen);
        // The result of the wait is not checked here; a list that never opens is reported by the
        // size check below. Where no list may open, the drain gives a wrong one the time to
        // appear.
        if (c.opensWithTag)
            waitFor([&] { return !graphicListsOpened.empty(); });
        else
            drain();
        EXPECT_EQ(searchPanelHidden(*screen), !c.panelOpenAfter);
        // A term that is too short must leave no trace in the analytics either.
        if (!c.opensWithTag) {
            EXPECT_TRUE(graphicListsOpened.empty());
            EXPECT_TRUE(eventNames().empty());
            continue;
        }
        ASSERT_EQ(graphicListsOpened.size(), 1u);
        auto& opened = graphicListsOpened[0];
        EXPECT_EQ(opened.searchTag, *c.opensWithTag);
        // Picking a tag or suggestion also writes it into the search field, so the field and the
        // opened list agree.
        EXPECT_EQ(searchBar(*screen).text(), *c.opensWithTag);
        EXPECT_FALSE(opened.graphicCategoryName.has_value());
        EXPECT_EQ(opened.graphicList.has_value(), c.assets.has_value());
        // The check above does not stop the test, so both values are tested again before the list
        // is read.
        if (c.assets && opened.graphicList) {
            EXPECT_EQ(opened.graphicList->assets.size(), *c.assets);
        }
        auto events = analytics->events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0].name, "content_search_query");
        EXPECT_EQ(events[0].parameters.value("content_category", ""), "Sticker");
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        // Takes the graphic list off again, since the next case needs the catalogue on top and a
        // stack of one.
        navigation->popToRootViewController(false);
        host->advance(0.5);
    }
}

// Opens the catalogue three times: the first answer fails, the second brings words, and the third
// opening must take them from the cache. That makes two requests in all.
TEST_F(GraphicCategoryListTest, SuggestedWordsAreAskedForUntilAnAnswerHasSome)
{
    auto failing
        = FakeRoute::json("GET", "/apiv2/lumettoTemplate/search/stickersuggestion", R"({"Error":"down"})", 500);
    service.addRoute(failing);
    auto suggestionRequests = [&] { return service.requestCount("/apiv2/lumettoTemplate/search/stickersuggestion"); };

    auto first = openCatalogue();
    ASSERT_TRUE(waitFor([&] { return suggestionRequests() == 1; }));
    drain();
    // A failure must leave the cache empty, because an empty cache is what makes the next opening
    // ask again.
    EXPECT_TRUE(LMGraphicCategoryListVC::suggestionCache().empty());
    root->dismiss(false);
    drain();

    // Takes the place of the failing answer on the same path. The cached words come from
    // "caption"; the "src" addresses are not kept in the cache.
    service.addRoute(FakeRoute::json("GET", "/apiv2/lumettoTemplate/search/stickersuggestion",
        R"([{"src":"https://cdn.example/1.json","caption":"party"},{"src":"https://cdn.example/2.json","caption":"love"}])"));
    auto second = openCatalogue();
    ASSERT_TRUE(waitFor([&] { return !LMGraphicCategoryListVC::suggestionCache().empty(); }));
    EXPECT_EQ(LMGraphicCategoryListVC::suggestionCache(), (std::vector<std::string> { "party", "love" }));
    EXPECT_EQ(viewById<ui::CollectionView>(*second, "suggestionCollectionView").numberOfItems(0), 2u);
    root->dismiss(false);
    drain();

    auto third = openCatalogue();
    drain();
    EXPECT_EQ(suggestionRequests(), 2u) << "a later catalogue reuses the words";
    EXPECT_EQ(viewById<ui::CollectionView>(*third, "suggestionCollectionView").numberOfItems(0), 2u);
}

TEST_F(GraphicCategoryListTest, HeaderButtons)
{
    auto screen = openCatalogue();
    screen->onCamera();
    host->advance(0.5);
    // The alert is presented by the navigation controller, not by the catalogue itself. If
    // something else or nothing was presented, the cast gives null and the test stops.
    auto* alert = dynamic_cast<ui::AlertController*>(navigation->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "Camera roll is not available right now.");
    // The alert has to be closed first, so that the buttons tried next act on the catalogue alone.
    alert->dismiss(false);
    host->advance(0.5);

    // The AI sticker screen is not part of this program: nothing opens and nothing is posted.
    screen->onMagicAI();
    host->advance(0.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(posted.empty());

    // Back closes the presented stack.
    screen->onBack();
    drain();
    EXPECT_EQ(presented(), nullptr);
}

} // namespace
