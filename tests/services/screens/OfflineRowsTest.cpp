// What the home's web rows say when the device is offline: a row left with nothing to show says so with the
// offline alert once a screen shows it, as the meme images row does; what the run fetched before still shows
// and says nothing.
#include <gtest/gtest.h>

#include "OnlineScreensTestSupport.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/screens/LMTenorGifListCell.h"

namespace services_testing {
namespace {

    constexpr gfx::Rect kRowFrame { 0, 100, 390, 190 };
    constexpr const char* kOfflineMessage
        = "Oops you appear to be offline, this feature requires an internet connection";

    class OfflineRowsTest : public OnlineScreensTest {
    protected:
        // Offline, the trending request fails as it does without a connection.
        void goOffline()
        {
            setOnline(false);
            service.injectFailure("GET", "/v1/trending",
                testing_support::WebFailure::of(testing_support::WebFailure::Kind::ClosedConnection));
        }
    };

    TEST_F(OfflineRowsTest, EmptyTrendingRowSaysItIsOfflineOnceShown)
    {
        goOffline();
        auto row = LMTenorGifListCell::create();
        ASSERT_TRUE(waitFor([&] { return !service.requestsTo("GET", "/v1/trending").empty(); }));
        drain();
        EXPECT_TRUE(row->gifList.empty());
        EXPECT_TRUE(alerts.empty()) << "said once the row is shown";

        showOnHome(row, kRowFrame);
        ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
        drain();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Error");
        EXPECT_EQ(alerts[0].message, kOfflineMessage);
        EXPECT_EQ(row->itemCollectionView->numberOfItems(0), 0u);

        // Laid out again, the row does not say it twice.
        row->setFrame({ 0, 100, 380, 190 });
        host->advance(0.5);
        EXPECT_EQ(alerts.size(), 1u);
    }

    TEST_F(OfflineRowsTest, TrendingGifsFetchedEarlierShowOfflineWithoutAWord)
    {
        auto first = LMTenorGifListCell::create();
        ASSERT_TRUE(waitFor([&] { return !first->gifList.empty(); }));

        goOffline();
        auto later = LMTenorGifListCell::create();
        showOnHome(later, kRowFrame);
        drain();
        EXPECT_EQ(later->itemCollectionView->numberOfItems(0), first->gifList.size());
        EXPECT_TRUE(alerts.empty());
    }

    TEST_F(OfflineRowsTest, ARowThatFailsOnlineSaysNothing)
    {
        service.injectFailure(
            "GET", "/v1/trending", testing_support::WebFailure::of(testing_support::WebFailure::Kind::ErrorText));
        auto row = LMTenorGifListCell::create();
        showOnHome(row, kRowFrame);
        ASSERT_TRUE(waitFor([&] { return !service.requestsTo("GET", "/v1/trending").empty(); }));
        drain();
        EXPECT_TRUE(row->gifList.empty());
        EXPECT_TRUE(alerts.empty()) << "the offline alert is for offline only";
    }

} // namespace
} // namespace services_testing
