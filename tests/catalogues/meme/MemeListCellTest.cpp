// The home meme row against the fake web service: the web backgrounds asked once a run, the catalogue's
// numbered meme images as the fallback, and where a tapped picture goes.
#include "catalogues/screens/LMMemeListCell.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "online/OnlineMediaSupport.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/IntSize.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/screens/LMBackgroundImagesVC.h"
#include "shell/AppData.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    using testing_support::FakeRoute;

    constexpr gfx::Rect kRowFrame { 0, 100, 390, 172 };
    constexpr const char* kSearchPath = "/apiv2/lumettoAsset/search/meme";

    // The background list is held by the shared AppData, which outlives the rows. It is cleared
    // before and after each test, so that every test starts with a run in which nothing has been
    // asked yet.
    class MemeListCellTest : public OnlineScreensTest {
    protected:
        MemeListCellTest() { shell::AppData::shared().setMemeBackgroundList(std::nullopt); }
        ~MemeListCellTest() override { shell::AppData::shared().setMemeBackgroundList(std::nullopt); }

        // `count` backgrounds; the first two share one thumbnail.
        void answerBackgrounds(size_t count)
        {
            auto assets = base::Json::array();
            for (size_t i = 0; i < count; ++i) {
                // For three assets the thumbnails end in n=0, n=0 and n=2, while the full pictures
                // end in 0, 1 and 2. Assets 0 and 1 can thus be told apart by picture but not by
                // thumbnail.
                auto thumbnail = service.url("/downloads/thumb.png?n=" + std::to_string(i < 2 ? 0 : i));
                assets.push_back({ { "type", "background" }, { "thumbnail", thumbnail },
                    { "url", service.url("/downloads/thumb.png?full=" + std::to_string(i)) }, { "tags", { "meme" } } });
            }
            service.addRoute(FakeRoute::json("GET", kSearchPath, assets.dump()));
        }
        size_t searches() const { return service.requestsTo("GET", kSearchPath).size(); }
    };

    TEST_F(MemeListCellTest, CatalogueImagesAreReadLooselyAndNeverBreakTheStrip)
    {
        // Offline, a row made by create() takes the catalogue images at once, and no web answer
        // can replace them during the test.
        setOnline(false);
        const std::string cdn = "https://cdn.example.test/";
        struct Case {
            const char* name;
            base::Json memes;
            size_t count;
            std::string fifth;
        };
        // Each case gives the expected count and the address of image 5. In the padded case the
        // number 5 filled to three digits is "005", which with prefix and extension becomes
        // meme005.jpg. Without "PathDigits" the number is written plainly, and without "PathExt"
        // the address ends in the dot. A count that is missing, negative, text or fractional reads
        // as 0, while a huge one is cut to kMaximumItemCount, as the index list holds one entry
        // per image.
        const Case cases[] = {
            { "padded",
                { { "Path", "memes" }, { "ItemCount", 12 }, { "PathPrefix", "meme" }, { "PathDigits", 3 },
                    { "PathExt", "jpg" } },
                12, cdn + "memes/meme005.jpg" },
            { "one image", { { "Path", "memes" }, { "ItemCount", 1 }, { "PathExt", "png" } }, 1, cdn + "memes/5.png" },
            { "no extension", { { "Path", "memes" }, { "ItemCount", 3 } }, 3, cdn + "memes/5." },
            { "missing count", { { "Path", "memes" } }, 0, cdn + "memes/5." },
            { "zero count", { { "Path", "memes" }, { "ItemCount", 0 } }, 0, cdn + "memes/5." },
            { "negative count", { { "Path", "memes" }, { "ItemCount", -4 } }, 0, cdn + "memes/5." },
            { "count as text", { { "Path", "memes" }, { "ItemCount", "12" } }, 0, cdn + "memes/5." },
            { "fractional count", { { "Path", "memes" }, { "ItemCount", 2.5 } }, 0, cdn + "memes/5." },
            { "absurd count", { { "Path", "memes" }, { "ItemCount", std::int64_t(1) << 40 } },
                size_t(onlinemedia::kMaximumItemCount), cdn + "memes/5." },
            { "no folder", { { "ItemCount", 2 } }, 2, "" },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto row = base::makeRef<LMMemeListCell>();
            row->loadLocalMemeImages(base::Json { { "CDNPath", cdn }, { "MemeImages", c.memes } });
            EXPECT_TRUE(row->isLocalMemeBackground);
            EXPECT_EQ(row->numberOfItems(*row->itemCollectionView, 0), c.count);
            // A sorted copy is compared, so the row may keep its indices in any order. Sorted,
            // they must run from 1 to the count without gaps or repeats.
            auto sorted = row->memeIndexList;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(sorted[i], std::int64_t(i + 1));
            // Image 5 is asked for even where the count is 0 or 1: the address is built from the
            // number alone and is not checked against the count.
            auto url = row->memeImageURL(5);
            EXPECT_EQ(url ? url->absoluteString() : "", c.fifth);
        }
        // Without "MemeImages" the strip stays empty.
        auto bare = base::makeRef<LMMemeListCell>();
        bare->loadLocalMemeImages(base::Json { { "CDNPath", cdn } });
        EXPECT_TRUE(bare->memeIndexList.empty());

        // A shown row whose catalogue turns out to have no images shows an empty strip.
        auto row = LMMemeListCell::create();
        showOnHome(row, kRowFrame);
        // The strip must hold something first, or the zero after the reload would prove nothing.
        EXPECT_GT(row->itemCollectionView->numberOfItems(0), 0u) << "the bundle's catalogue, offline";
        row->loadLocalMemeImages(base::Json { { "CDNPath", cdn }, { "MemeImages", { { "ItemCount", 0 } } } });
        row->itemCollectionView->reloadData();
        host->advance(0.2);
        EXPECT_EQ(row->itemCollectionView->numberOfItems(0), 0u);
    }

    TEST_F(MemeListCellTest, WebBackgroundsAreAskedOnceARunAndShowFifteenSizedByTheirThumbnails)
    {
        answerBackgrounds(40);
        auto row = LMMemeListCell::create();
        // Creating the row already starts the request, so it need not be on screen for the list to
        // arrive.
        ASSERT_TRUE(waitFor([&] { return row->memeBackgroundList.has_value(); }));
        EXPECT_FALSE(row->isLocalMemeBackground);
        EXPECT_EQ(row->memeBackgroundList->assets.size(), 40u);
        EXPECT_TRUE(viewById<ui::ActivityIndicator>(*row, "indicatorView").isHidden());
        auto request = service.requestsTo("GET", kSearchPath).at(0);
        EXPECT_EQ(request.queryItem("type"), "Background");
        auto& strip = *row->itemCollectionView;
        auto& layout = strip.collectionViewLayout();
        double height = strip.bounds().height();
        // Until a thumbnail's size is known its item gets a fixed width of 100.
        EXPECT_EQ(row->collectionViewSizeForItem(strip, layout, { 0, 0 })->width, 100) << "before its thumbnail";

        // Shown, the strip holds fifteen; one loaded thumbnail sizes both assets that share it.
        showOnHome(row, kRowFrame);
        EXPECT_EQ(strip.numberOfItems(0), 15u);
        auto& first = *row->memeBackgroundList->assets[0];
        // Thumbnails load once the strip shows its cells, so the wait comes after showOnHome.
        ASSERT_TRUE(waitFor([&] { return first.isSetSize; }));
        EXPECT_GT(first.thumbnailHeight, 0);
        // Sizes are matched by thumbnail address, so the load for asset 0 also fills in asset 1.
        EXPECT_TRUE(row->memeBackgroundList->assets[1]->isSetSize);
        // The height is read again because putting the row on the home screen can change the
        // strip's layout, and every expected width below depends on it.
        height = strip.bounds().height();
        for (size_t item : { 0u, 1u }) {
            EXPECT_DOUBLE_EQ(row->collectionViewSizeForItem(strip, layout, { 0, item })->width,
                height * first.thumbnailWidth / first.thumbnailHeight);
        }

        // A thumbnail of 300 x 200 makes its picture one and a half times as wide as the strip is high.
        auto thumbnail = gfx::Image::createTransparent(gfx::IntSize { 300, 200 }).value();
        // The thumbnail is handed over directly, as if asset 5 had just loaded. 300 / 200 is 1.5,
        // so the width is the strip's height times 1.5. Asset 6 has another address and keeps its
        // 100.
        row->didLoadThumbnail(thumbnail, row->memeBackgroundList->assets[5]->thumbnail.absoluteString());
        EXPECT_DOUBLE_EQ(row->collectionViewSizeForItem(strip, layout, { 0, 5 })->width, height * 1.5);
        EXPECT_EQ(row->collectionViewSizeForItem(strip, layout, { 0, 6 })->width, 100);

        // A later row uses the run's list without asking.
        auto later = LMMemeListCell::create();
        // The later row has loaded no thumbnail of its own, yet item 5 is already sized. The
        // measured sizes are stored in the shared assets, not in the row.
        EXPECT_DOUBLE_EQ(later->collectionViewSizeForItem(strip, layout, { 0, 5 })->width, height * 1.5);
        drain();
        EXPECT_EQ(searches(), 1u);
    }

    TEST_F(MemeListCellTest, OfflineOrFailedRequestsFallBackToTheCatalogueImages)
    {
        setOnline(false);
        auto offline = LMMemeListCell::create();
        // The fallback is in place as soon as create() returns; no wait is needed when offline.
        EXPECT_TRUE(offline->isLocalMemeBackground);
        EXPECT_TRUE(alerts.empty()) << "said once the row is shown";
        showOnHome(offline, kRowFrame);
        // The alert is held back until the row is on screen, so it can be expected only after
        // showOnHome.
        ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "Oops you appear to be offline, this feature requires an internet connection");
        EXPECT_EQ(alerts[0].title, "Error");
        setOnline(true);

        // The offline row left the shared list unset, so this new row asks the web and meets the
        // failure.
        service.injectFailure("GET", kSearchPath, testing_support::WebFailure::withStatus(500));
        auto failed = LMMemeListCell::create();
        ASSERT_TRUE(waitFor([&] { return failed->isLocalMemeBackground; }));
        // The one alert counted here is still the offline one from above.
        EXPECT_EQ(alerts.size(), 1u) << "a failed request says nothing";
        // A failure must not store a list, not even an empty one, because a stored list stops
        // later rows from asking.
        EXPECT_FALSE(shell::AppData::shared().memeBackgroundList());
        auto count = shell::AppData::shared().featuredAssetsJSON["MemeImages"]["ItemCount"].get<size_t>();
        EXPECT_EQ(failed->memeIndexList.size(), count);
    }

    TEST_F(MemeListCellTest, TappedPictureOpensTheStyleChooserOrSaysItCannotLoad)
    {
        answerBackgrounds(3);
        // This path gets its own 404 answer, so the last part of the test has a picture that
        // cannot load.
        service.addRoute(FakeRoute::json("GET", "/downloads/missing.png", "{}", 404));
        auto row = LMMemeListCell::create();
        ASSERT_TRUE(waitFor([&] { return row->memeBackgroundList.has_value(); }));
        showOnHome(row, kRowFrame);
        auto& strip = *row->itemCollectionView;
        row->collectionViewDidSelectItem(strip, { 0, 2 });
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        EXPECT_EQ(opened[0].what, "memeStyles");
        EXPECT_TRUE(opened[0].hasImage);
        // Item 2 opens its full picture, not the smaller thumbnail shown in the strip.
        EXPECT_EQ(opened[0].url, service.url("/downloads/thumb.png?full=2"));

        row->collectionViewDidSelectItem(strip, { 0, 9 });
        drain();
        // The list has three assets, so index 9 is ignored. The drain before this gives a wrongly
        // started load the time to show itself.
        EXPECT_EQ(opened.size(), 1u) << "nothing beyond the list";

        // The address is passed in directly because every listed background points to a picture
        // that loads.
        row->openMemeImage(base::Url::parse(service.url("/downloads/missing.png")));
        ASSERT_TRUE(waitFor([&] { return !alerts.empty(); }));
        EXPECT_EQ(alerts[0].title, "Sorry!");
        EXPECT_EQ(alerts[0].message, "Cannot load MEME Image now. Please check your internet and Try again later");
        EXPECT_EQ(opened.size(), 1u);
    }

    TEST_F(MemeListCellTest, SeeAllInTheFlagshipOpensTheBackgroundGridOnTheRowsPictures)
    {
        auto& app = shell::AppData::shared();
        // The app target is shared by the whole process, so the old value is kept and put back
        // after the tap.
        auto previous = app.appTarget;
        app.appTarget = shell::LM_APP_TARGET::_LUMETTO;
        answerBackgrounds(3);
        auto row = LMMemeListCell::create();
        ASSERT_TRUE(waitFor([&] { return row->memeBackgroundList.has_value(); }));
        showOnHome(row, kRowFrame);
        row->isMemeMode = true;
        row->onSeeAll();
        auto* grid = dynamic_cast<LMBackgroundImagesVC*>(topScreen());
        // The target is restored before the assertions: a failing ASSERT returns from the test at
        // once and would otherwise leave the changed target to later tests.
        app.appTarget = previous;
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->backgroundImageList.has_value());
        // The grid takes over the three assets the row already holds.
        EXPECT_EQ(grid->backgroundImageList->assets.size(), 3u);
        EXPECT_FALSE(grid->isMemeImages);
        EXPECT_TRUE(grid->isFromStartPage);
        EXPECT_EQ(grid->editMode, shell::LM_MODE::_MEME);
    }

} // namespace
} // namespace services_testing
