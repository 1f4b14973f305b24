// The background category row and the background grid: counts, learned thumbnail sizes shared by both, the
// numbered meme pictures of the catalogue, and where a picked background goes.
#include <gtest/gtest.h>

#include "OnlineScreensTestSupport.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "online/OnlineMediaSupport.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/screens/LMBackgroundCategoryCell.h"
#include "services/screens/LMBackgroundImagesVC.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    // The photo chooser as the row sees it: an image list screen that is the rows' delegate.
    class ChooserHost final : public LMImageListBaseVC, public LMBackgroundCategoryCellDelegate, public LMPhotoChooser {
    public:
        explicit ChooserHost(std::vector<Opened>& log)
            : m_log(log)
        {
        }
        void didPickImage(const Ref<gfx::Image>&, const std::optional<std::string>& url) override
        {
            // Logged under a name of its own, so that a pick handed back to the chooser can be
            // told from one that opens another screen, such as "imageWizard".
            m_log.push_back(Opened("chooser.image", url));
        }
        // The tests here pick pictures, so these two only complete the interface.
        void didPickGIF(const std::string&, const std::optional<base::Url>&) override { }
        void didPickVideo(const base::Url&, bool) override { }

    private:
        // The log belongs to the test and has to outlive this host, which only refers to it.
        std::vector<Opened>& m_log;
    };

    class BackgroundImagesTest : public OnlineScreensTest {
    protected:
        // Builds the category "Sky" with `count` assets. The numbers in the queries make the
        // addresses distinct while the path stays the same, so asset 3 can be recognised by
        // thumb.png?full=3.
        shell::LMAssetCategory category(size_t count)
        {
            base::Json assets = base::Json::array();
            for (size_t n = 0; n < count; ++n) {
                assets.push_back({ { "thumbnail", service.url("/downloads/thumb.png?t=" + std::to_string(n)) },
                    { "url", service.url("/downloads/thumb.png?full=" + std::to_string(n)) } });
            }
            return *shell::LMAssetCategory::initWithJSON({ { "name", "Sky" }, { "lumettoAssets", assets } });
        }
        // Creates the grid without showing it, so that a test can set its inputs before the push
        // or call loadData itself.
        Ref<LMBackgroundImagesVC> grid()
        {
            return controls::LMSelectPhotoBaseVC::instantiate<LMBackgroundImagesVC>(LMBackgroundImagesVC::kClassName);
        }
    };

    TEST_F(BackgroundImagesTest, RowShowsFifteenGridShowsAllAndBothLearnTheSameSizes)
    {
        auto sky = category(40);
        auto chooser = base::makeRef<ChooserHost>(opened);
        push(chooser);
        auto row = LMBackgroundCategoryCell::create();
        row->delegate = std::static_pointer_cast<LMBackgroundCategoryCellDelegate>(chooser);
        row->configure(sky);
        auto& strip = *row->itemCollectionView;
        EXPECT_EQ(row->lblCategory->text(), "Sky");
        EXPECT_EQ(strip.numberOfItems(0), 15u);
        // The width is 100 until a thumbnail has told the proportions. This is read before the row
        // is shown and the loop runs, which is when sizes are learned.
        EXPECT_EQ(row->collectionViewSizeForItem(strip, strip.collectionViewLayout(), { 0, 0 })->width, 100);
        chooser->view().addSubview(row);
        row->setFrame({ 0, 100, 390, 190 });
        // The row was given the category, and yet the size it learns shows up in the test's own
        // `sky`: the assets are shared objects, not copies. The grid below relies on the same
        // sharing.
        ASSERT_TRUE(waitFor([&] { return sky.assetList.assets[0]->isSetSize; }));
        // The item's width is the strip's height times the proportions of the thumbnail, so a
        // square picture gives a width equal to this height.
        double height = strip.bounds().height();
        // The fake's thumbnail is 1 x 1.
        EXPECT_NEAR(row->collectionViewSizeForItem(strip, strip.collectionViewLayout(), { 0, 0 })->width, height, 1e-6);

        row->onSeeAll();
        auto* screen = dynamic_cast<LMBackgroundImagesVC*>(topScreen());
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->isFromStartPage);
        EXPECT_EQ(screen->mItemCount, 40);
        auto* bgGrid = &viewById<ui::CollectionView>(*screen, "bgListCollectionView");
        EXPECT_EQ(bgGrid->numberOfItems(0), 40u);
        // The row has already learned the size of asset 0, so the grid uses 1 x 1 at once. Asset
        // 39 lies beyond the fifteen that the row offers and still has the size of an unloaded
        // item, 100 x 75. Both are read before the loop runs again, which could bring the grid's
        // own thumbnails.
        EXPECT_EQ(
            screen->collectionViewSizeForItem(*bgGrid, bgGrid->collectionViewLayout(), { 0, 0 }), (gfx::Size { 1, 1 }));
        EXPECT_EQ(screen->collectionViewSizeForItem(*bgGrid, bgGrid->collectionViewLayout(), { 0, 39 }),
            (gfx::Size { 100, 75 }));

        // Not from the start page, a picked background goes back to the chooser.
        analytics->clear();
        screen->collectionViewDidSelectItem(*bgGrid, { 0, 3 });
        // The chooser hears of the pick later, from the loop, and gets the address of the full
        // picture, not of the thumbnail.
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        EXPECT_EQ(opened[0].what, "chooser.image");
        EXPECT_EQ(opened[0].url, service.url("/downloads/thumb.png?full=3"));
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(analytics->events()[0].parameters["content_category"], "Sky");
    }

    TEST_F(BackgroundImagesTest, RowWithoutAHostOnlyLogs)
    {
        auto row = LMBackgroundCategoryCell::create();
        // No delegate is set on this row, so neither the pick nor See all has a screen to go to,
        // and the home screen stays on top.
        row->configure(category(3));
        showOnHome(row, { 0, 100, 390, 190 });
        row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 0 });
        row->onSeeAll();
        drain();
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(topScreen(), home.get());
        // Three requests are the thumbnails of the three assets. The full pictures share this
        // path, so a fourth request would mean that the pick had fetched one with nobody to take
        // it.
        EXPECT_EQ(service.requestsTo("GET", "/downloads/thumb.png").size(), 3u);
        // The pick and See all leave one event between them, and it names the category.
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(analytics->events()[0].parameters["content_category"], "Sky");
    }

    TEST_F(BackgroundImagesTest, GridModesFromItsInputs)
    {
        const std::string cdn = "https://cdn.example/content/";
        struct Case {
            const char* name;
            bool withList;
            base::Json memes;
            std::int64_t count;
            std::string firstThumbnail;
            std::string lastThumbnail;
        };
        // A count below zero becomes 0 and 1e15 is cut to kMaximumItemCount, so a wrong catalogue
        // cannot ask for an endless grid. Names are numbered from 1: with prefix m and two digits,
        // item 0 is m01.jpg and item 11 is m12.jpg. Without these entries the first name is
        // thumb1.jpg, with no zeros in front.
        const Case cases[] = {
            { "meme pictures", false,
                { { "Path", "memes" }, { "ItemCount", 12 }, { "ThumbnailPrefix", "m" }, { "ThumbnailDigits", 2 } }, 12,
                cdn + "memes/m01.jpg", cdn + "memes/m12.jpg" },
            { "negative count", false, { { "Path", "memes" }, { "ItemCount", -3 } }, 0, cdn + "memes/thumb1.jpg", "" },
            { "absurd count", false, { { "Path", "memes" }, { "ItemCount", 1e15 } }, onlinemedia::kMaximumItemCount,
                cdn + "memes/thumb1.jpg", "" },
            { "missing entry", false, nullptr, 0, "", "" },
            { "handed list", true, nullptr, 2, "", "" },
        };
        for (auto& c : cases) {
            auto screen = grid();
            // The handed list and the meme pictures are alternative inputs to the same loadData,
            // and of the two the list is what marks the screen as featured.
            if (c.withList)
                screen->backgroundImageList = category(2).assetList;
            else
                screen->isMemeImages = true;
            base::Json catalogue { { "CDNPath", cdn } };
            // A null entry is left out instead of being written as null, so that case tests a
            // catalogue without the key.
            if (!c.memes.is_null())
                catalogue["Memes"] = c.memes;
            screen->loadData(catalogue);
            EXPECT_EQ(screen->mItemCount, c.count) << c.name;
            EXPECT_EQ(screen->isFeaturedBackground, c.withList) << c.name;
            // An empty expectation skips the address check. The negative count still has one,
            // because the address follows from the index and not from the number of items.
            if (!c.firstThumbnail.empty()) {
                auto* info = screen->backgroundInfo ? &*screen->backgroundInfo : nullptr;
                EXPECT_EQ(
                    LMImageListBaseVC::thumbnailURL(info, 0, screen->baseURL)->absoluteString(), c.firstThumbnail);
                if (!c.lastThumbnail.empty()) {
                    EXPECT_EQ(LMImageListBaseVC::thumbnailURL(info, c.count - 1, screen->baseURL)->absoluteString(),
                        c.lastThumbnail);
                }
            }
        }
    }

    TEST_F(BackgroundImagesTest, HandedListWithoutCategoryLogsFeatured)
    {
        auto screen = grid();
        // Only the asset list is handed over, without the name "Sky", which is why the event falls
        // back to "Featured".
        screen->backgroundImageList = category(2).assetList;
        // Decides where the pick goes: from the start page it opens the image wizard instead of
        // returning to a chooser.
        screen->isFromStartPage = true;
        push(screen);
        analytics->clear();
        screen->collectionViewDidSelectItem(viewById<ui::CollectionView>(*screen, "bgListCollectionView"), { 0, 1 });
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        EXPECT_EQ(opened[0].what, "imageWizard");
        // Only the first event is examined, so others may follow the pick.
        ASSERT_FALSE(analytics->events().empty());
        EXPECT_EQ(analytics->events()[0].parameters["content_category"], "Featured");
    }

} // namespace
} // namespace services_testing
