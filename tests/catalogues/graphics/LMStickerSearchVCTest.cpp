// The sticker web search against the fake web API: the typed word travels as one encoded query value, the
// remembered last search, answers without items, and offline.
#include <gtest/gtest.h>

#include "catalogues/screens/LMStickerSearchVC.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "tests/catalogues/graphics/GraphicsTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using testing_support::FakeRoute;

// The last search lives in static storage on the screen class, so it outlasts any one screen. The
// fixture clears it before and after each test; otherwise a word searched in one test would be the
// starting text of the next.
class LMStickerSearchVCTest : public graphics_testing::GraphicsScreenTest {
protected:
    LMStickerSearchVCTest()
    {
        reset();
        // The three items are an object with a link, an object without one and a bare number. A
        // count of 3 in the tests therefore shows that unusable entries stay in the list and keep
        // their index.
        service.addRoute(FakeRoute::json("GET", "/google/search",
            "{\"items\":[{\"link\":\"" + service.url("/downloads/thumb.png?s=1") + "\"},{\"title\":\"no link\"},7]}"));
    }
    ~LMStickerSearchVCTest() override { reset(); }
    static void reset()
    {
        LMStickerSearchVC::lastSearchText().clear();
        LMStickerSearchVC::lastStickers().reset();
    }

    Ref<LMStickerSearchVC> open()
    {
        auto screen = LMPhotoEditBaseVC::instantiate<LMStickerSearchVC>();
        navigation().pushViewController(screen, false);
        host->settle();
        return screen;
    }

    std::vector<testing_support::RecordedRequest> searches() const
    {
        return service.requestsTo("GET", "/google/search");
    }
};

TEST_F(LMStickerSearchVCTest, TheWordTravelsAsOneQueryValue)
{
    const char* words[] = { "cat", "salt & pepper", "what?", "#1 fan", "a/b", "café 😀", "x=1&term=y", "100%" };
    auto screen = open();
    for (const char* word : words) {
        SCOPED_TRACE(word);
        // The service keeps its requests for the whole test, so the count is taken before each
        // word and the wait is for exactly one more.
        auto before = searches().size();
        screen->search(word);
        ASSERT_TRUE(waitFor([&] { return searches().size() == before + 1; }));
        auto sent = searches();
        const auto& request = sent.back();
        EXPECT_EQ(request.path, "/google/search");
        // This count catches missing escapes. An unescaped "&" in "x=1&term=y" would give a second
        // query item, and an unescaped "#" in "#1 fan" would end the query early.
        ASSERT_EQ(request.query.size(), 1u);
        EXPECT_EQ(request.queryItem("term"), std::string(word) + " transparent png");
    }
    // Each space as %20.
    EXPECT_EQ(searches().front().target, "/google/search?term=cat%20transparent%20png");
}

TEST_F(LMStickerSearchVCTest, AnAnsweredSearchIsRememberedForTheNextScreen)
{
    auto screen = open();
    screen->search("");
    // An absent request cannot be waited for, so pending work is run to the end before the check
    // for none.
    drain();
    EXPECT_TRUE(searches().empty()) << "an empty word sends nothing";

    screen->search("cat");
    ASSERT_TRUE(waitFor([&] { return screen->mStickers.has_value(); }));
    EXPECT_EQ(LMStickerSearchVC::lastSearchText(), "cat");
    ASSERT_TRUE(LMStickerSearchVC::lastStickers());
    EXPECT_EQ(LMStickerSearchVC::lastStickers()->size(), 3u);
    auto* grid = &viewById<ui::CollectionView>(*screen, "stickerCollectionView");
    EXPECT_EQ(grid->numberOfItems(0), 3u);
    // Items that are no object, or beyond the list, show no picture.
    EXPECT_FALSE(screen->cellForItem(*grid, { 0, 2 })->isHidden());
    EXPECT_TRUE(screen->cellForItem(*grid, { 0, 3 })->isHidden());

    // A failed search keeps the results while the label already shows the new word.
    service.addRoute(FakeRoute::json("GET", "/google/search", "{\"Error\":\"quota\"}"));
    screen->search("dog");
    // The total is 2 because "cat" was the first request and the empty word sent none. The failed
    // answer changes no state to wait for, so the drain that follows gives the screen time to
    // handle it.
    ASSERT_TRUE(waitFor([&] { return searches().size() == 2; }));
    drain();
    EXPECT_EQ(viewById<ui::Label>(*screen, "lblSearchText").text(), "dog");
    EXPECT_EQ(LMStickerSearchVC::lastSearchText(), "cat");
    EXPECT_EQ(screen->mStickers->size(), 3u);

    auto again = open();
    EXPECT_EQ(viewById<ui::Label>(*again, "lblSearchText").text(), "cat");
    EXPECT_EQ(viewById<ui::SearchBar>(*again, "searchBar").text(), "cat");
    // The new screen has sent nothing yet, so its list can only come from the remembered search.
    EXPECT_EQ(again->mStickers, LMStickerSearchVC::lastStickers());

    // An answer without an items list empties the grid and what is remembered.
    service.addRoute(FakeRoute::json("GET", "/google/search", "{\"kind\":\"none\"}"));
    again->search("bird");
    // The wait is on the remembered word, because the list already holds the "cat" results and
    // having a value would prove nothing.
    ASSERT_TRUE(waitFor([&] { return LMStickerSearchVC::lastSearchText() == "bird"; }));
    EXPECT_FALSE(again->mStickers);
    EXPECT_FALSE(LMStickerSearchVC::lastStickers());
}

TEST_F(LMStickerSearchVCTest, OfflineSendsNothingAndAPickWithoutCanvasOnlyReturns)
{
    auto screen = open();
    setOnline(false);
    screen->search("cat");
    drain();
    // The offline check comes before any request, and the user gets one alert instead.
    EXPECT_TRUE(searches().empty());
    ASSERT_EQ(alertTitles(), std::vector<std::string> { "Error" });
    EXPECT_EQ(alerts[0].message, "Oops you appear to be offline, this feature requires an internet connection");

    setOnline(true);
    screen->search("cat");
    ASSERT_TRUE(waitFor([&] { return screen->mStickers.has_value(); }));
    screen->collectionViewDidSelectItem(viewById<ui::CollectionView>(*screen, "stickerCollectionView"), { 0, 0 });
    host->advance(1);
    host->settle();
    // The screen was pushed onto a root, so a single remaining controller means the pick popped
    // it. The time advanced before this lets the pop finish.
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

} // namespace
