// The GIF pickers against the fake web service: what each opens on, paging to the end of a list, answers of
// an earlier search dropped, and where a pick goes.
#include <gtest/gtest.h>

#include "OnlineScreensTestSupport.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/InterfaceStyle.h"
#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"
#include "services/screens/FeaturedGifs.h"
#include "services/screens/LMSelectGIFVC.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "services/screens/LMSelectTenorGifVC.h"
#include "tests/services/GifServicesReset.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    using testing_support::FakeRoute;

    // Keeps the bytes and the address of each GIF handed to it. A pick without an address is
    // recorded with an empty string.
    class RecordingGifDelegate final : public LMSelectGIFDelegate {
    public:
        void didChooseGIF(const std::string& data, const std::optional<base::Url>& url) override
        {
            picks.push_back({ data, url ? url->absoluteString() : "" });
        }
        std::vector<std::pair<std::string, std::string>> picks;
    };

    class GifPickersTest : public OnlineScreensTest {
    protected:
        // Creates the picker but does not show it, so a test can still set its delegate or its
        // list before the push.
        template<typename Screen> Ref<Screen> open(bool fromStartPage)
        {
            auto screen = controls::LMSelectPhotoBaseVC::instantiate<Screen>(Screen::kClassName);
            screen->isFromStartPage = fromStartPage;
            return screen;
        }
        // The search action receives the bar and not the text, so the text has to be set first.
        void search(LMGifPickerBaseVC& screen, const std::string& text)
        {
            auto* bar = &viewById<ui::SearchBar>(screen, "gifSearchBar");
            bar->setText(text);
            screen.searchBarSearchButtonClicked(*bar);
        }
        // Builds a Tenor answer with `count` items whose files are addressed on the fake service.
        // A value in `next` names the following page, an empty string writes "next":"" and no
        // value leaves the key out, so both ways of ending a list can be produced. The p= numbers
        // make the small previews distinct, while the larger GIF and the video are the same for
        // all items.
        std::string tenorPage(int count, std::optional<std::string> next)
        {
            std::string items;
            for (int n = 0; n < count; ++n) {
                items += std::string(n ? "," : "") + R"({"media":[{"tinygif":{"url":")"
                    + service.url("/downloads/anim.gif?p=" + std::to_string(n)) + R"(","dims":[220,124]},)"
                    + R"("mediumgif":{"url":")" + service.url("/downloads/anim.gif") + R"("},"mp4":{"url":")"
                    + service.url("/downloads/clip.mp4") + R"("}}]})";
            }
            return "{\"results\":[" + items + "]" + (next ? ",\"next\":\"" + *next + "\"" : std::string()) + "}";
        }
        // The grid must already have its footer, since the pointer is used without a check.
        static bool footerOn(ui::CollectionView& grid) { return kit::InfiniteScrollFooter::of(grid)->isEnabled(); }
    };

    TEST_F(GifPickersTest, TenorPickerPagesUntilAnAnswerWithoutNext)
    {
        struct Case {
            const char* name;
            std::optional<std::string> lastNext;
        };
        const Case cases[] = { { "no next", std::nullopt }, { "empty next", std::string() } };
        for (auto& c : cases) {
            auto first = FakeRoute::json("GET", "/v1/search", tenorPage(2, "p2"));
            first.query = { { "q", "cat" } };
            service.addRoute(first);
            auto last = FakeRoute::json("GET", "/v1/search", tenorPage(1, c.lastNext));
            // This route also names pos=p2, so it answers the request for the second page, while
            // the first request, which has no pos, is answered by the route above.
            last.query = { { "q", "cat" }, { "pos", "p2" } };
            service.addRoute(last);
            // Both cases use the same service. Without this the searches of the first case would
            // be counted in the second, which expects exactly two.
            service.clearRequests();
            auto screen = open<LMSelectTenorGifVC>(false);
            push(screen);
            // The picker opens on the trending list. Its answer is awaited here, so that it is in
            // before the search begins.
            ASSERT_TRUE(waitFor([&] { return !screen->pages.list.empty(); })) << c.name;
            EXPECT_FALSE(viewById<ui::View>(*screen, "viewTrendingLabel").isHidden());
            search(*screen, "cat");
            ASSERT_TRUE(waitFor([&] { return screen->pages.list.size() == 2; })) << c.name;
            EXPECT_EQ(screen->pages.next, "p2");
            auto* grid = &viewById<ui::CollectionView>(*screen, "gifCollectionView");
            // Passing true asks for the page after those already shown, so the list grows from 2
            // to 3 instead of being replaced.
            screen->loadGIFs(true);
            ASSERT_TRUE(waitFor([&] { return screen->pages.list.size() == 3; })) << c.name;
            // An empty next in the answer is stored as no value, just like a missing one, and this
            // is what switches the footer off.
            EXPECT_FALSE(screen->pages.next) << c.name;
            EXPECT_FALSE(footerOn(*grid)) << c.name;
            // Asking again sends nothing: no first page appended a second time.
            screen->loadGIFs(true);
            drain();
            EXPECT_EQ(screen->pages.list.size(), 3u) << c.name;
            // Of the three loads of this search two reached the service: the first without pos,
            // the second with the p2 taken from the first answer.
            auto searches = service.requestsTo("GET", "/v1/search");
            ASSERT_EQ(searches.size(), 2u) << c.name;
            EXPECT_FALSE(searches[0].queryItem("pos"));
            EXPECT_EQ(searches[1].queryItem("pos"), "p2");
            // A new search switches the footer on again.
            search(*screen, "cat");
            // The size falls from 3 back to 2, so a new search replaces the list instead of adding
            // to it.
            ASSERT_TRUE(waitFor([&] { return screen->pages.list.size() == 2; })) << c.name;
            EXPECT_TRUE(footerOn(*grid)) << c.name;
            // Takes the picker off the stack and lets half a second pass, so that the next case
            // starts from the home screen.
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

    // A picker opened while its home row's trending page is on its way shows that page once it comes, even when
    // a page asked for again would fail at once: the row and the picker wait for the same page.
    TEST_F(GifPickersTest, PickerOpenedWhileTheRowsTrendingPageIsOnItsWayShowsIt)
    {
        using Ask = std::function<void(std::function<void(std::size_t)>)>;
        struct Case {
            const char* path;
            const char* grid;
            std::function<Ref<LMGifPickerBaseVC>()> open;
            // Asks the shared engine in the row's place and passes on only the number of items,
            // which lets one type serve both engines although their lists differ.
            Ask row;
        };
        const Case cases[] = {
            { "/v1/trending", "gifCollectionView", [&] { return open<LMSelectTenorGifVC>(true); },
                [](auto heard) {
                    services::LMTenorEngine::shared().getTrendingGIFs(
                        false, [heard](const auto& list) { heard(list.size()); });
                } },
            { "/v1/stickers/trending", "stickerCollectionView", [&] { return open<LMSelectGiphyGifVC>(true); },
                [](auto heard) {
                    services::LMGiphyEngine::shared().getTrendingStickers(
                        false, [heard](const auto& list) { heard(list.size()); });
                } },
        };
        // The request is held while a picker is opened and time is advanced, so it must not reach
        // its time-out meanwhile. This comes before any request is made.
        holdPatiently();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            // The engines are shared objects that outlive a case. They are reset so that a list
            // already loaded cannot answer in place of a request, which would leave nothing to
            // hold.
            resetGifServices();
            holdEndpoint(c.path);
            std::optional<std::size_t> rowHeard;
            c.row([&](std::size_t size) { rowHeard = size; });
            // The row's request has to be at the service before the failure is injected, or the
            // failure could strike that request instead of a second one.
            ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
            // A picker that asked for the page itself would now get this error and stay empty, so
            // items in its grid prove that it waited for the row's request.
            service.injectFailure(
                "GET", c.path, testing_support::WebFailure::of(testing_support::WebFailure::Kind::ErrorText));
            auto screen = c.open();
            push(screen);
            host->advance(0.5);
            service.releaseRequestsHeldNow();
            ASSERT_TRUE(waitFor([&] { return rowHeard.has_value(); }));
            drain();
            auto& grid = viewById<ui::CollectionView>(*screen, c.grid);
            // The grid has as many items as the row heard of and the service saw a single request,
            // so one answer served both.
            EXPECT_EQ(grid.numberOfItems(0), *rowHeard);
            EXPECT_FALSE(grid.visibleCells().empty());
            EXPECT_EQ(service.requestsTo("GET", c.path).size(), 1u);
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
            // No request has met the injected failure, so the route is installed again instead of
            // being left with it.
            service.addRoute(*service.installedRoute("GET", c.path));
        }
    }

    TEST_F(GifPickersTest, AnswersOfAnEarlierSearchAreDropped)
    {
        // The two answers differ in length and in next, 5 items and "s" against 1 item and "f", so
        // the list shows whose answer it holds.
        auto slow = FakeRoute::json("GET", "/v1/search", tenorPage(5, "s"));
        slow.query = { { "q", "slow" } };
        slow.failure = FakeRoute::Failure::HoldUntilReleased;
        service.addRoute(slow);
        holdPatiently();
        auto fast = FakeRoute::json("GET", "/v1/search", tenorPage(1, "f"));
        fast.query = { { "q", "fast" } };
        service.addRoute(fast);
        auto screen = open<LMSelectTenorGifVC>(false);
        push(screen);
        search(*screen, "slow");
        // The slow request must have reached the service before the second search starts.
        // Otherwise it might never be sent, and there would be no late answer to test.
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        search(*screen, "fast");
        ASSERT_TRUE(waitFor([&] { return screen->pages.next == "f"; }));
        // The older search's answer comes after the newer one's.
        service.releaseRequestsHeldNow();
        drain();
        // Two requests show that the slow search was really sent. The list still holding one item
        // therefore means that its answer was dropped, not that it was never asked for.
        EXPECT_EQ(service.requestsTo("GET", "/v1/search").size(), 2u);
        EXPECT_EQ(screen->pages.list.size(), 1u);
        EXPECT_EQ(screen->pages.next, "f");
    }

    TEST_F(GifPickersTest, PickGoesToTheRowAsBytesOrFromTheStartPageAsVideo)
    {
        for (bool fromStartPage : { false, true }) {
            // The log is shared by both rounds and has to be empty again, because the wait below
            // ends as soon as it has an entry.
            opened.clear();
            auto delegate = std::make_shared<RecordingGifDelegate>();
            auto screen = open<LMSelectTenorGifVC>(fromStartPage);
            screen->gifDelegate = delegate;
            push(screen);
            ASSERT_TRUE(waitFor([&] { return !screen->pages.list.empty(); }));
            analytics->clear();
            screen->collectionViewDidSelectItem(viewById<ui::CollectionView>(*screen, "gifCollectionView"), { 0, 0 });
            // Waits for either outcome, so that a pick sent to the wrong place ends the wait and
            // fails the checks below, which say where it went.
            ASSERT_TRUE(waitFor([&] { return !delegate->picks.empty() || !opened.empty(); }));
            if (fromStartPage) {
                ASSERT_EQ(opened.size(), 1u);
                EXPECT_EQ(opened[0].what, "editor");
                EXPECT_EQ(opened[0].sourceType, int(shell::LM_EDIT_SOURCE_TYPE::_GIF));
                // The delegate is set in this round too, but from the start page the pick goes to
                // the editor and the delegate must hear nothing.
                EXPECT_TRUE(delegate->picks.empty());
            } else {
                // The delegate gets the contents of the file, not its address: GIF files begin
                // with GIF87a or GIF89a, so the first four bytes are GIF8.
                EXPECT_EQ(delegate->picks.front().first.substr(0, 4), "GIF8");
                EXPECT_TRUE(opened.empty());
            }
            EXPECT_EQ(eventNames(), std::vector<std::string> { "content_gif" });
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

    // The pickers are black in either appearance; their search field and its hint must stand out from that, not
    // take the light appearance's dark grey.
    TEST_F(GifPickersTest, TheSearchFieldReadsOnTheDarkPickerInEitherAppearance)
    {
        auto screen = open<LMSelectTenorGifVC>(false);
        push(screen);
        auto& field = viewById<ui::SearchBar>(*screen, "gifSearchBar").searchTextField();
        // Luminance of a colour laid over an opaque one.
        auto over = [](gfx::Color top, double below) { return top.alpha * top.red + (1 - top.alpha) * below; };
        ASSERT_TRUE(field.backgroundColor());
        // The picker is black, hence the 0 below the field's colour. `over` reads only the red
        // part, which gives the brightness as long as the colours are greys: white with alpha 0.2
        // over black gives 0.2 x 1 + 0.8 x 0 = 0.2.
        double ground = over(*field.backgroundColor(), 0);
        for (auto style : { ui::InterfaceStyle::Light, ui::InterfaceStyle::Dark }) {
            SCOPED_TRACE(style == ui::InterfaceStyle::Light ? "light" : "dark");
            // The hint and the text are resolved for each appearance in turn, so both are checked
            // whatever the current one is. The ground is taken once, outside the loop.
            double hint = over(field.placeholderColor().resolved(style), ground);
            double text = over(field.textColor().resolved(style), ground);
            EXPECT_GT(ground, 0.05) << "the field shows on black";
            // This is the usual contrast ratio, lighter plus 0.05 over darker plus 0.05. On a
            // ground of 0.1 the hint has to be brighter than 0.4, as 0.45 / 0.15 = 3, and the text
            // brighter than 0.625, as 0.675 / 0.15 = 4.5.
            EXPECT_GT((hint + 0.05) / (ground + 0.05), 3.0) << "the hint reads on the field";
            EXPECT_GT((text + 0.05) / (ground + 0.05), 4.5) << "the text reads on the field";
        }
    }

    TEST_F(GifPickersTest, GiphyPickerShowsTheFeaturedListWithoutAskingTheService)
    {
        auto delegate = std::make_shared<RecordingGifDelegate>();
        auto screen = open<LMSelectGiphyGifVC>(false);
        // Handed over before the push, so that the picker already has its list when it appears and
        // has no reason to load the trending stickers.
        screen->setFeaturedList(FeaturedGifs::shared());
        screen->gifDelegate = delegate;
        push(screen);
        auto* stickers = &viewById<ui::CollectionView>(*screen, "stickerCollectionView");
        EXPECT_FALSE(stickers->isHidden());
        EXPECT_TRUE(viewById<ui::CollectionView>(*screen, "gifCollectionView").isHidden());
        EXPECT_TRUE(viewById(*screen, "viewTabContainer").isHidden());
        EXPECT_EQ(stickers->numberOfItems(0), 99u);
        // The 99 items are the whole list. With no next page to fetch, the footer has to be off.
        EXPECT_FALSE(footerOn(*stickers));
        // The loop is run until idle first, so that a request sent late would also be counted.
        drain();
        EXPECT_EQ(service.requestsTo("GET", "/v1/stickers/trending").size(), 0u);
        screen->collectionViewDidSelectItem(*stickers, { 0, 1 });
        ASSERT_TRUE(waitFor([&] { return !delegate->picks.empty(); }));
        EXPECT_EQ(delegate->picks[0].first.substr(0, 4), "GIF8");
        // The pick at { 0, 1 } is the second entry, and the address handed on is the one in the
        // featured list itself.
        EXPECT_EQ(delegate->picks[0].second, FeaturedGifs::shared()[1]->url);
        // The screen view may or may not have been logged by now, so both are accepted. What must
        // not appear is an event for the pick, such as the content_gif of the Tenor picker.
        EXPECT_TRUE(eventNames().empty() || eventNames() == std::vector<std::string> { "screen_view" });
    }

    // The tab buttons' actions: each selects its button, shows its own grid alone and fills it from its own
    // service.
    TEST_F(GifPickersTest, TabActionsShowTheirGridAndFillItOnce)
    {
        auto giphy = open<LMSelectGiphyGifVC>(false);
        push(giphy);
        auto& stickers = viewById<ui::CollectionView>(*giphy, "stickerCollectionView");
        auto& gifs = viewById<ui::CollectionView>(*giphy, "gifCollectionView");
        ASSERT_TRUE(waitFor([&] { return stickers.numberOfItems(0) > 0; }));
        // A further page of stickers may still be on its way. It is let finish so that its request
        // does not land among those recorded after the clearing.
        settle();
        service.clearRequests();
        // Sent through the button rather than by calling the handler, so the link between button
        // and action is tested too.
        viewById<ui::Button>(*giphy, "btnGIFs").sendActions(ui::ControlEvent::TouchUpInside);
        EXPECT_TRUE(viewById<ui::Button>(*giphy, "btnGIFs").isSelected());
        EXPECT_TRUE(stickers.isHidden());
        EXPECT_FALSE(gifs.isHidden());
        ASSERT_TRUE(waitFor([&] { return gifs.numberOfItems(0) > 0; }));
        auto trending = service.requestsTo("GET", "/v1/gifs/trending");
        ASSERT_FALSE(trending.empty());
        // The first page is asked for without an offset, so the new tab does not carry on from the
        // place reached in the stickers.
        EXPECT_FALSE(trending[0].queryItem("offset"));
        giphy->onTabStickers();
        EXPECT_FALSE(stickers.isHidden());
        EXPECT_TRUE(gifs.isHidden());

        auto both = open<LMSelectGIFVC>(false);
        push(both);
        // This screen opens on its Tenor grid, and it answers for its three grids itself, so the
        // grid is passed along with the question.
        ASSERT_TRUE(waitFor(
            [&] { return both->numberOfItems(viewById<ui::CollectionView>(*both, "tenorCollectionView"), 0) > 0; }));
        settle();
        service.clearRequests();
        struct Case {
            const char* button;
            const char* grid;
        };
        // The Tenor tab comes last because the screen opens on it: by then another tab is
        // selected, and its button has something to change.
        for (auto c : { Case { "btnGiphy", "gifCollectionView" }, Case { "btnStickers", "stickerCollectionView" },
                 Case { "btnTenor", "tenorCollectionView" } }) {
            SCOPED_TRACE(c.button);
            viewById<ui::Button>(*both, c.button).sendActions(ui::ControlEvent::TouchUpInside);
            auto& grid = viewById<ui::CollectionView>(*both, c.grid);
            EXPECT_TRUE(viewById<ui::Button>(*both, c.button).isSelected());
            EXPECT_FALSE(grid.isHidden());
            ASSERT_TRUE(waitFor([&] { return grid.numberOfItems(0) > 0; }));
        }
    }

    TEST_F(GifPickersTest, GiphySearchOfSpacesShowsNothingAndSendsNothing)
    {
        auto screen = open<LMSelectGiphyGifVC>(true);
        push(screen);
        auto& stickers = viewById<ui::CollectionView>(*screen, "stickerCollectionView");
        ASSERT_TRUE(waitFor([&] { return stickers.numberOfItems(0) > 0; }));
        // A next page asked for meanwhile reaches the service before the count starts again.
        settle();
        service.clearRequests();
        search(*screen, "   ");
        drain();
        // A blank search still counts as a search: trending mode ends, the stickers are removed
        // and the label is hidden. Only the request is left out, as there is nothing to look for.
        EXPECT_FALSE(screen->isTrendingMode);
        EXPECT_EQ(stickers.numberOfItems(0), 0u);
        EXPECT_TRUE(viewById<ui::View>(*screen, "viewTrendingLabel").isHidden());
        EXPECT_EQ(service.requestCount(), 0u);
        // No answer will come to end a wait, so the footer must not be left loading.
        EXPECT_FALSE(kit::InfiniteScrollFooter::of(stickers)->isLoading());
    }

    TEST_F(GifPickersTest, GifAndStickerScreenSearchesEveryTabAndHandsVideosToTheChooser)
    {
        // The chooser lies below the picker on the stack, and it is where a pick goes when the
        // picker was not opened from the start page.
        push(base::makeRef<RecordingChooser>(opened));
        auto screen = open<LMSelectGIFVC>(false);
        push(screen);
        auto items = [&](const char* grid) { return viewById<ui::CollectionView>(*screen, grid).numberOfItems(0); };
        EXPECT_TRUE(viewById<ui::Button>(*screen, "btnTenor").isSelected());
        EXPECT_FALSE(viewById(*screen, "tenorCollectionView").isHidden());
        ASSERT_TRUE(waitFor([&] { return items("tenorCollectionView") > 0; }));
        search(*screen, "dog");
        ASSERT_TRUE(waitFor([&] { return items("tenorCollectionView") > 0; }));
        // The search fills only the tab that is shown. The other grids stay empty until their tab
        // is selected.
        EXPECT_EQ(items("gifCollectionView"), 0u);
        // Whatever the Tenor tab still has on its way is let finish, so that the requests counted
        // below are those caused by the change of tab.
        settle();
        service.clearRequests();
        // Nothing is typed again: the new tab takes over the text "dog" and asks once for its own
        // first page, hence the single request without an offset.
        screen->selectTab(LM_GIF_TYPE_TAB::stickers);
        ASSERT_TRUE(waitFor([&] { return items("stickerCollectionView") > 0; }));
        auto searches = service.requestsTo("GET", "/v1/stickers/search");
        ASSERT_EQ(searches.size(), 1u);
        EXPECT_EQ(searches[0].queryItem("q"), "dog");
        EXPECT_FALSE(searches[0].queryItem("offset"));
        analytics->clear();
        screen->collectionViewDidSelectItem(viewById<ui::CollectionView>(*screen, "stickerCollectionView"), { 0, 0 });
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        // Without a GIF delegate the pick reaches the chooser as a video, and the is_sticker entry
        // of the event keeps the fact that it was a sticker.
        EXPECT_EQ(opened[0].what, "chooser.video");
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(analytics->events()[0].parameters["is_sticker"], true);
    }

} // namespace
} // namespace services_testing
