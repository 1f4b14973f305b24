// The graphic list against the fake web API: which tab opens first and what each tab asks the services, the
// forms a pick hands to the canvas, the emoji parts' kept lists, and the ways the screen closes or fails.
#include <algorithm>

#include <gtest/gtest.h>

#include "catalogues/screens/LMGraphicListVC.h"
#include "platform/base/Bundle.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Color.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/StackView.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMBingAPI.h"
#include "services/LMBingDB.h"
#include "services/LMGiphyEngine.h"
#include "shell/HexColor.h"
#include "tests/catalogues/graphics/GraphicsTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::FakeRoute;
using testing_support::viewById;

// Opens the graphic list with chosen inputs and observes it from outside: the requests the fake
// service received, the item counts of its grids, the posted picks, the alerts and the analytics
// events.
class LMGraphicListVCTest : public graphics_testing::GraphicsScreenTest {
protected:
    LMGraphicListVCTest()
    {
        // The kept emoji lists are static and outlive a screen. Without clearing them here and in
        // the destructor, a list fetched by one test would spare another test its request.
        LMGraphicListVC::emojiGraphicCache().clear();
        bingStore = services::LMBingDB::installFreshForTesting();
    }
    ~LMGraphicListVCTest() override { LMGraphicListVC::emojiGraphicCache().clear(); }

    // The two assets of the fake's search answer: the first has the "color" feature, the second not.
    shell::LMAssetList foundAssets() const
    {
        // The list is parsed from the body of the route the fake has installed, so handed-in items
        // match what a search would find. A missing route or an unreadable body gives an empty
        // list, not a failure.
        auto route = service.installedRoute("GET", "/apiv2/lumettoAsset/search/");
        auto json = base::parseJson(route ? route->body : "");
        auto list = json ? shell::LMAssetList::initWithJSON(&*json) : std::nullopt;
        return list.value_or(shell::LMAssetList {});
    }

    Ref<LMGraphicListVC> make(const shell::LMGraphicListInputs& inputs)
    {
        // The inputs are applied before the screen is shown or its view is loaded, because the
        // first tab, the background and the emoji mode all follow from them.
        auto screen = LMPhotoEditBaseVC::instantiate<LMGraphicListVC>();
        screen->applyGraphicListInputs(inputs);
        return screen;
    }

    // As the sticker browser shows it over the editor: in a navigation stack presented from the root.
    Ref<LMGraphicListVC> presentInBrowser(const shell::LMGraphicListInputs& inputs)
    {
        auto screen = make(inputs);
        // The stack is kept in a member so that tests can tell whether it is still the presented
        // controller after a pick or a failure.
        browser = base::makeRef<ui::NavigationController>(screen);
        navigation().present(browser, false);
        host->settle();
        return screen;
    }

    // Requests other than thumbnail and GIF downloads.
    size_t apiRequests() const
    {
        auto all = service.requests();
        return size_t(std::count_if(
            all.begin(), all.end(), [](const auto& request) { return !request.path.starts_with("/downloads/"); }));
    }
    // The last argument makes the path a prefix. The own search carries its term in the path, so
    // ".../search/" also counts ".../search/dog & bone".
    size_t requestsTo(const char* path) const { return service.requestsTo("GET", path, true).size(); }

    static ui::CollectionView& grid(LMGraphicListVC& screen, const char* identifier)
    {
        return viewById<ui::CollectionView>(screen, identifier);
    }
    static ui::CollectionView& gridOf(LMGraphicListVC& screen, LM_PHOTO_SOURCE tab)
    {
        // The own tab's grid is the fallback for a source that is neither BING nor GIPHY_GIF.
        return grid(screen,
            tab == LM_PHOTO_SOURCE::BING            ? "webGraphicCollectionView"
                : tab == LM_PHOTO_SOURCE::GIPHY_GIF ? "giphyStickerCollectionView"
                                                    : "graphicCollectionView");
    }
    static size_t itemsIn(LMGraphicListVC& screen, const char* identifier)
    {
        return grid(screen, identifier).numberOfItems(0);
    }
    // The category the last pick of the own tab was logged under.
    std::string lastStickerCategory() const
    {
        // Each matching event overwrites the one before, so the latest wins. The result is empty
        // when no sticker was logged or the event has no category.
        std::string category;
        for (const auto& event : analytics->events()) {
            if (event.name == "content_sticker")
                category = event.parameters.value("content_category", "");
        }
        return category;
    }

    Ref<ui::NavigationController> browser;
    base::SharedInstance<services::LMBingDB>::Registration bingStore;
};

TEST_F(LMGraphicListVCTest, FirstTabAndTheSearchEachTabSendsOncePerTerm)
{
    // Items handed in: the own tab comes first and is selected; nothing is asked until another tab is chosen.
    shell::LMGraphicListInputs inputs;
    // Handing in a list makes the own tab count as already searched for "cat", which is why its
    // search route still has no request at the end of this test.
    inputs.graphicList = foundAssets();
    inputs.searchTag = "cat";
    auto screen = presentInBrowser(inputs);
    auto& own = viewById<ui::Button>(*screen, "btnTabLumetto");
    EXPECT_TRUE(own.isSelected());
    EXPECT_FALSE(viewById<ui::Button>(*screen, "btnTabGiphy").isSelected());
    EXPECT_FALSE(grid(*screen, "graphicCollectionView").isHidden());
    EXPECT_EQ(viewById<ui::StackView>(*screen, "viewTabStackView").arrangedSubviews().front().get(), &own);
    EXPECT_EQ(itemsIn(*screen, "graphicCollectionView"), 2u);
    // Draining first lets a request that was wrongly started reach the fake, so that the zero
    // below means something.
    drain();
    EXPECT_EQ(apiRequests(), 0u);

    screen->onWeb();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "webGraphicCollectionView") > 0; }));
    auto web = service.requestsTo("GET", "/v7.0/images/search");
    ASSERT_EQ(web.size(), 1u);
    services_testing::expectQueryItems(
        web[0], { { "q", "cat" }, { "count", "50" }, { "offset", "0" }, { "imageType", "Transparent" } });

    screen->onGiphy();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "giphyStickerCollectionView") > 0; }));
    auto stickers = service.requestsTo("GET", "/v1/stickers/search");
    ASSERT_EQ(stickers.size(), 1u);
    services_testing::expectQueryItems(stickers[0], { { "q", "cat" }, { "limit", "20" }, { "rating", "g" } });
    // The first sticker request leaves the offset out altogether, while the web search sends 0.
    // The next page, asked for at the end of the test, carries 2.
    EXPECT_FALSE(stickers[0].queryItem("offset"));

    // Back to searched tabs, and the current tab again: nothing more is sent.
    screen->onWeb();
    // The second call chooses the tab that is already current, which must not send a search
    // either.
    screen->onLumetto();
    screen->onLumetto();
    drain();
    EXPECT_EQ(requestsTo("/v7.0/images/search"), 1u);
    EXPECT_EQ(requestsTo("/v1/stickers/search"), 1u);
    EXPECT_EQ(requestsTo("/apiv2/lumettoAsset/search/"), 0u);
    // The footer asks for the next page at the offset of the last answer.
    screen->loadMoreStickers();
    ASSERT_TRUE(waitFor([&] { return requestsTo("/v1/stickers/search") == 2; }));
    EXPECT_EQ(service.requestsTo("GET", "/v1/stickers/search")[1].queryItem("offset"), "2");
}

// With neither a list nor a term there is nothing for the own tab to show, so the animated tab is
// selected at the start.
TEST_F(LMGraphicListVCTest, NoItemsAndNoTermOpensTheAnimatedTabWithoutAsking)
{
    auto screen = presentInBrowser({});
    EXPECT_TRUE(viewById<ui::Button>(*screen, "btnTabGiphy").isSelected());
    EXPECT_FALSE(viewById(*screen, "viewGiphySection").isHidden());
    EXPECT_TRUE(grid(*screen, "graphicCollectionView").isHidden());
    screen->onLumetto();
    drain();
    // This counts every request, downloads included, so it is stricter than apiRequests.
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(LMGraphicListVCTest, ASearchRearmsEveryTabButAsksOnlyTheCurrentOne)
{
    shell::LMGraphicListInputs inputs;
    inputs.graphicList = foundAssets();
    inputs.searchTag = "cat";
    inputs.graphicCategoryName = "Cats";
    auto screen = presentInBrowser(inputs);
    // The own tab is current because items were handed in, so only its search goes out now. The
    // term has spaces and an ampersand to test the escaping: a bare "&" in a query would end the q
    // parameter and leave just "dog ".
    screen->search(std::string("dog & bone"));
    ASSERT_TRUE(waitFor([&] { return requestsTo("/apiv2/lumettoAsset/search/") == 1; }));
    auto own = service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true);
    EXPECT_EQ(own[0].path, "/apiv2/lumettoAsset/search/dog & bone");

    // The other tabs ask again for the new term.
    screen->onWeb();
    ASSERT_TRUE(waitFor([&] { return requestsTo("/v7.0/images/search") == 1; }));
    EXPECT_EQ(service.requestsTo("GET", "/v7.0/images/search")[0].queryItem("q"), "dog & bone");
    screen->onGiphy();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "giphyStickerCollectionView") > 0; }));
    EXPECT_EQ(service.requestsTo("GET", "/v1/stickers/search")[0].queryItem("q"), "dog & bone");
    // A pick from the searched own tab is logged under the search, not the category handed in.
    screen->onLumetto();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "graphicCollectionView") > 0; }));
    // The list was handed in under "Cats", but the search replaced it, so the expected category
    // changes with it.
    screen->collectionViewDidSelectItem(grid(*screen, "graphicCollectionView"), { 0, 0 });
    drain();
    EXPECT_EQ(lastStickerCategory(), "Search");
}

TEST_F(LMGraphicListVCTest, AnEmptySearchClearsEveryTabAndSendsNothing)
{
    shell::LMGraphicListInputs inputs;
    inputs.graphicList = foundAssets();
    inputs.searchTag = "cat";
    auto screen = presentInBrowser(inputs);
    // Both other tabs are filled first, so that all three grids hold items before the empty
    // search. Otherwise their zero counts below would prove nothing about clearing.
    screen->onWeb();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "webGraphicCollectionView") > 0; }));
    screen->onGiphy();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "giphyStickerCollectionView") > 0; }));
    // The requests up to here form the baseline; the empty search and the tab changes after it
    // must not add to it.
    auto sent = apiRequests();
    screen->search(std::nullopt);
    drain();
    EXPECT_EQ(apiRequests(), sent);
    for (const char* identifier : { "graphicCollectionView", "webGraphicCollectionView", "giphyStickerCollectionView" })
        EXPECT_EQ(itemsIn(*screen, identifier), 0u) << identifier;
    // The cleared term: other tabs and more stickers ask nothing.
    screen->onWeb();
    screen->onLumetto();
    // Stickers had been loaded, so a next page could be asked for if the old term were still kept.
    screen->loadMoreStickers();
    drain();
    EXPECT_EQ(apiRequests(), sent);
}

TEST_F(LMGraphicListVCTest, APickPostsItsFormOnceAndClosesTheBrowser)
{
    auto base = service.baseUrl();
    struct Case {
        const char* name;
        LM_PHOTO_SOURCE tab;
        size_t item;
        base::Json posted;
    };
    // A real GIF from the bundle replaces the fake's download, because the posted form must carry
    // exactly these bytes under "gifData".
    auto gif = base::readFile(base::Bundle::main().resourcePath() / "content/graphics/gifs/featured_gif_007.gif");
    ASSERT_TRUE(gif.hasValue());
    service.addRoute(FakeRoute::bytes("/downloads/anim.gif", gif.value(), "image/gif"));
    // An own asset's isBasicShape follows its "color" feature, and a web image has it false. The
    // animated sticker's form has no such key but carries the GIF's data beside its address.
    const Case cases[] = {
        { "own asset with the colour feature", LM_PHOTO_SOURCE::LUMETTO, 0,
            { { "url", base + "/downloads/thumb.png?a=1" }, { "isBasicShape", true } } },
        { "own asset without it", LM_PHOTO_SOURCE::LUMETTO, 1,
            { { "url", base + "/downloads/thumb.png?a=2" }, { "isBasicShape", false } } },
        { "web image", LM_PHOTO_SOURCE::BING, 0,
            { { "url", base + "/downloads/thumb.png?c=1" }, { "isBasicShape", false } } },
        { "animated sticker", LM_PHOTO_SOURCE::GIPHY_GIF, 0,
            { { "gifData", gif.value() }, { "url", base + "/downloads/anim.gif?g=1" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture gathers notifications across the cases, so the list is emptied for each;
        // otherwise the count of one would fail from the second case on.
        posted.clear();
        bingStore = services::LMBingDB::installFreshForTesting();
        shell::LMGraphicListInputs inputs;
        inputs.graphicList = foundAssets();
        inputs.searchTag = "cat";
        auto screen = presentInBrowser(inputs);
        // For the own tab this selects the tab that is already current, and its handed-in items
        // are there at once.
        screen->selectTab(c.tab);
        auto& tabGrid = gridOf(*screen, c.tab);
        // The grid must hold more items than the index picked: item 1 needs a count of at least 2.
        ASSERT_TRUE(waitFor([&] { return tabGrid.numberOfItems(0) > c.item; }));
        screen->collectionViewDidSelectItem(tabGrid, { 0, c.item });
        ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
        // The wait ends at the first notification. Draining afterwards gives a second one time to
        // arrive, so the exact count shows that a pick posts just once.
        drain();
        ASSERT_EQ(posted.size(), 1u);
        // The cast also checks the type: any_cast throws if the notification's object is not a
        // base::Json.
        EXPECT_EQ(std::any_cast<base::Json>(posted[0]), c.posted);
        EXPECT_EQ(navigation().presentedViewController(), nullptr) << "the sticker browser closed";
    }
}

TEST_F(LMGraphicListVCTest, TapsBeyondTheListsAndWebImagesWithoutAddressDoNothing)
{
    // The only web result has empty addresses and a width of 0, so it can be listed but not used.
    service.addRoute(FakeRoute::json("GET", "/v7.0/images/search",
        "{\"value\":[{\"thumbnailUrl\":\"\",\"contentUrl\":\"\",\"width\":0,\"height\":480}]}"));
    shell::LMGraphicListInputs inputs;
    inputs.graphicList = foundAssets();
    inputs.searchTag = "cat";
    auto screen = presentInBrowser(inputs);
    screen->onWeb();
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "webGraphicCollectionView") > 0; }));
    auto& web = grid(*screen, "webGraphicCollectionView");
    auto& layout = web.collectionViewLayout();
    // With a width of 0 no proportion can be worked out from the result, and the cell's size comes
    // out as 1 by 1.
    EXPECT_EQ(screen->collectionViewSizeForItem(web, layout, { 0, 0 }), (gfx::Size { 1, 1 }));
    screen->collectionViewDidSelectItem(web, { 0, 0 });
    // Item 5 lies past the two handed-in assets. The sticker tab was never chosen here, so its
    // grid has no items at all.
    screen->collectionViewDidSelectItem(grid(*screen, "graphicCollectionView"), { 0, 5 });
    screen->collectionViewDidSelectItem(grid(*screen, "giphyStickerCollectionView"), { 0, 5 });
    drain();
    EXPECT_TRUE(posted.empty());
    // The browser is still presented, so a tap that picks nothing does not close it either.
    EXPECT_EQ(navigation().presentedViewController(), browser.get());
}

TEST_F(LMGraphicListVCTest, CancelAndBackCloseTheScreen)
{
    shell::LMGraphicListInputs search;
    search.searchTag = "cat";
    shell::LMGraphicListInputs emoji;
    emoji.emojiGraphicMode = int(LM_EMOJI_GRAPHIC_MODE::_BODY);
    struct Case {
        const char* name;
        shell::LMGraphicListInputs inputs;
        bool presented;
    };
    const Case cases[] = {
        { "pushed on a stack (the home's or the sticker browser's): popped", search, false },
        { "an emoji part's screen, presented over the editor: dismissed", emoji, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = make(c.inputs);
        // Both ways of showing the screen get the same cancel call, and the screen has to find the
        // matching way out itself.
        if (c.presented)
            navigation().present(screen, false);
        else
            navigation().pushViewController(screen, false);
        host->settle();
        screen->searchBarCancelButtonClicked(viewById<ui::SearchBar>(*screen, "searchBar"));
        // Moving the host's time on lets the closing finish before the stack is checked.
        host->advance(1);
        host->settle();
        // A dismissed screen leaves nothing presented, while a popped one leaves just the plain
        // root, hence the size of 1.
        if (c.presented)
            EXPECT_EQ(navigation().presentedViewController(), nullptr);
        else
            EXPECT_EQ(navigation().viewControllers().size(), 1u);
    }
}

// Each part is opened twice with a new screen. The first use fetches its list and the second must
// fill the grid without another request.
TEST_F(LMGraphicListVCTest, EmojiPartsSearchTheirTagOnceForTheRun)
{
    struct Case {
        LM_EMOJI_GRAPHIC_MODE mode;
        const char* tag;
    };
    const Case cases[] = {
        { LM_EMOJI_GRAPHIC_MODE::_BODY, "emoji body" },
        { LM_EMOJI_GRAPHIC_MODE::_MOUTH, "emoji mouth" },
        { LM_EMOJI_GRAPHIC_MODE::_NOSE, "emoji nose" },
        { LM_EMOJI_GRAPHIC_MODE::_HAND, "emoji hands" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(LMGraphicListVC::emojiTag(c.mode), c.tag);
        // The prefix also matches the searches of the parts before, so the count is taken anew for
        // each part. For the third part it starts at 2 and must end at 3, although the screen is
        // opened twice.
        auto sent = requestsTo("/apiv2/lumettoAsset/search/");
        for (int use = 0; use < 2; ++use) {
            shell::LMGraphicListInputs inputs;
            inputs.emojiGraphicMode = int(c.mode);
            auto screen = make(inputs);
            navigation().present(screen, false);
            host->settle();
            ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "graphicCollectionView") > 0; }));
            // A part's screen offers only its own list, so the tabs are hidden and the emoji
            // background is used.
            EXPECT_TRUE(viewById(*screen, "viewTabContainer").isHidden());
            EXPECT_EQ(screen->view().backgroundColor(), shell::colorFromHexString(LMGraphicListVC::kBackgroundHex));
            // A pick is logged under the part's tag and closes the part's screen.
            screen->collectionViewDidSelectItem(grid(*screen, "graphicCollectionView"), { 0, 0 });
            host->advance(1);
            host->settle();
            EXPECT_EQ(lastStickerCategory(), c.tag);
            EXPECT_EQ(navigation().presentedViewController(), nullptr);
        }
        // A new screen for the same part takes the kept list.
        auto paths = service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true);
        // One request for two uses. The last path shows that it asked for this part's tag.
        ASSERT_EQ(paths.size(), sent + 1);
        EXPECT_EQ(paths.back().path, std::string("/apiv2/lumettoAsset/search/") + c.tag);
    }
    // An empty kept list is fetched again; a raw value beyond the parts names none.
    LMGraphicListVC::emojiGraphicCache()[LM_EMOJI_GRAPHIC_MODE::_BODY] = {};
    shell::LMGraphicListInputs inputs;
    inputs.emojiGraphicMode = int(LM_EMOJI_GRAPHIC_MODE::_BODY);
    auto again = make(inputs);
    navigation().present(again, false);
    // The cache holds an entry for the body, but an empty one. If that were taken as a kept list,
    // the grid would stay empty and this wait would fail.
    ASSERT_TRUE(waitFor([&] { return itemsIn(*again, "graphicCollectionView") > 0; }));
    again->dismiss(false);
    host->settle();
    // The value 9 matches no part, so the screen acts as an ordinary graphic list, with its tabs
    // shown and without the emoji background.
    inputs.emojiGraphicMode = 9;
    auto none = make(inputs);
    // Loading the view is enough for these checks; the screen is never presented.
    none->loadViewIfNeeded();
    EXPECT_FALSE(viewById(*none, "viewTabContainer").isHidden());
    EXPECT_NE(none->view().backgroundColor(), shell::colorFromHexString(LMGraphicListVC::kBackgroundHex));
}

TEST_F(LMGraphicListVCTest, OfflineSearchesAndAFailedGifLeaveTheListsAndSayWhy)
{
    shell::LMGraphicListInputs inputs;
    // A term without a list opens the animated tab, which searches straight away, so the stickers
    // arrive without a tab being chosen.
    inputs.searchTag = "cat";
    auto screen = presentInBrowser(inputs);
    ASSERT_TRUE(waitFor([&] { return itemsIn(*screen, "giphyStickerCollectionView") > 0; }));
    // The GIF behind the first sticker is no GIF.
    service.addRoute(FakeRoute::bytes("/downloads/anim.gif", "<html>gone</html>", "text/html"));
    // The address was listed while it was good, so the failure appears only when the pick
    // downloads the data. It must then post nothing and keep the browser open for another choice.
    screen->collectionViewDidSelectItem(grid(*screen, "giphyStickerCollectionView"), { 0, 0 });
    ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
    EXPECT_EQ(alertTitles(), std::vector<std::string> { "Loading GIF Data Failed!" });
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(navigation().presentedViewController(), browser.get());

    setOnline(false);
    // The GIF's alert is removed so that the next comparison sees only what being offline causes.
    alerts.clear();
    // The own tab has not been searched for "cat" yet, so choosing it would normally send a
    // request. Offline, it ends in the alert instead.
    screen->onLumetto();
    drain();
    EXPECT_EQ(alertTitles(), std::vector<std::string> { "Error" });
    EXPECT_EQ(alerts[0].message, "Oops you appear to be offline, this feature requires an internet connection");
    // The two stickers loaded earlier stay in their grid after both failures.
    EXPECT_EQ(itemsIn(*screen, "giphyStickerCollectionView"), 2u);
}

TEST_F(LMGraphicListVCTest, AnEmojiTermOutsideEmojiModeGivesTheYellowBackground)
{
    struct Case {
        const char* term;
        bool yellow;
    };
    // The term must begin with "emoji" in either case: "Emoji faces" matches, while "my emoji" has
    // the word only later and does not. An empty term does not match either.
    const Case cases[] = { { "Emoji faces", true }, { "emoji", true }, { "my emoji", false }, { "", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        shell::LMGraphicListInputs inputs;
        inputs.searchTag = c.term;
        auto screen = make(inputs);
        screen->loadViewIfNeeded();
        EXPECT_EQ(
            screen->view().backgroundColor() == shell::colorFromHexString(LMGraphicListVC::kBackgroundHex), c.yellow);
        // Only the background follows the term. The tabs stay visible, unlike on an emoji part's
        // screen.
        EXPECT_FALSE(viewById(*screen, "viewTabContainer").isHidden());
    }
}

} // namespace
