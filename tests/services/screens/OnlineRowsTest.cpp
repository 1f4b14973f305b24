// The home GIF rows and the stock row against the fake web service: what they list, where a tapped item
// goes, and the downloads they refuse.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "OnlineScreensTestSupport.h"
#include "online/OnlineMediaSupport.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMTenorEngine.h"
#include "services/screens/FeaturedGifs.h"
#include "services/screens/LMFeaturedGifListCell.h"
#include "services/screens/LMGiphyGifListCell.h"
#include "services/screens/LMStockImagesCell.h"
#include "services/screens/LMTenorGifListCell.h"
#include "shell/AppData.h"
#include "shell/HexColor.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    using testing_support::FakeRoute;

    constexpr gfx::Rect kRowFrame { 0, 100, 390, 190 };

    // Stands in for the receiver that a row hands its GIF to when it is not on the start page.
    class RecordingTenorDelegate final : public LMTenorGifListCellDelegate {
    public:
        void didPickGIF(const std::string& data, const std::optional<base::Url>& url) override
        {
            // A pick without a URL is kept with an empty string, so the log holds an entry for it
            // all the same.
            picks.push_back({ data, url ? url->absoluteString() : "" });
        }
        // First the GIF's bytes, then its URL as text, in the order picked.
        std::vector<std::pair<std::string, std::string>> picks;
    };

    class OnlineRowsTest : public OnlineScreensTest { };

    // Where a pick ends up depends on the row's two flags: on the start page the GIF's video is
    // fetched to the temporary file and the editor or the meme styles open, and elsewhere the
    // GIF's own bytes go to the delegate.
    TEST_F(OnlineRowsTest, TenorRowHandsItsPickOnByWhereItIsShown)
    {
        struct Case {
            bool fromStartPage;
            bool memeMode;
            std::string opened;
            std::optional<int> sourceType;
        };
        const Case cases[] = {
            { true, false, "editor", int(shell::LM_EDIT_SOURCE_TYPE::_GIF) },
            { true, true, "memeStyles", int(shell::LM_EDIT_SOURCE_TYPE::_GIF) },
            { false, false, "delegate", std::nullopt },
        };
        // The cases share one fixture, so the log is emptied and a new row made for each;
        // otherwise an entry left by the case before would end the wait below at once.
        for (auto& c : cases) {
            opened.clear();
            auto row = LMTenorGifListCell::create();
            // The test keeps its own pointer, as it reads the picks after the row has taken the
            // delegate.
            auto delegate = std::make_shared<RecordingTenorDelegate>();
            row->delegate = delegate;
            // Both flags are set before the pick, which is routed by them.
            row->isFromStartPage = c.fromStartPage;
            row->isMemeMode = c.memeMode;
            showOnHome(row, kRowFrame);
            ASSERT_TRUE(waitFor([&] { return !row->gifList.empty(); }));
            EXPECT_EQ(row->itemCollectionView->numberOfItems(0), 2u);
            row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 0 });
            // Waits for either outcome, since the case decides whether a screen opens or the
            // delegate is called.
            ASSERT_TRUE(waitFor([&] { return !opened.empty() || !delegate->picks.empty(); })) << c.opened;
            if (c.opened == "delegate") {
                // GIF87a and GIF89a files both start with these four characters, so this shows
                // that the file's bytes were handed on.
                EXPECT_EQ(delegate->picks.front().first.substr(0, 4), "GIF8");
                EXPECT_TRUE(opened.empty());
            } else {
                EXPECT_EQ(opened.front().what, c.opened);
                EXPECT_EQ(opened.front().sourceType, c.sourceType);
                // An MP4 file names its first box "ftyp", so finding it shows that the video
                // itself was written, not a GIF or an error page.
                auto video = base::readFile(shell::AppData::tempVideoPath());
                ASSERT_TRUE(video.hasValue());
                EXPECT_NE(video.value().find("ftyp"), std::string::npos);
            }
            row->removeFromSuperview();
        }
        // The alerts are not cleared between cases, so this one check covers all three.
        EXPECT_TRUE(alerts.empty());
    }

    // A download is refused for its status, for an empty body or for bytes of the wrong kind, and
    // each refusal has to end the same way: one alert, no screen, no leftover file and a free
    // gate. On the start page the Tenor row fetches a video and the Giphy row the GIF, hence the
    // two kinds of row.
    TEST_F(OnlineRowsTest, RefusedDownloadsShowTheGifAlertAndOpenNothing)
    {
        struct Case {
            const char* name;
            int status;
            std::string body;
            bool startPageVideo;
        };
        // The third case sends the eight bytes of the PNG signature with status 200 and the type
        // image/gif, so only the body gives it away.
        const Case cases[] = {
            { "error page", 404, "<html>missing</html>", false },
            { "empty body", 200, "", false },
            { "not a GIF", 200, std::string("\x89PNG\r\n\x1a\n", 8), false },
            { "video error page", 500, "<html>oops</html>", true },
            { "empty video", 200, "", true },
        };
        for (auto& c : cases) {
            opened.clear();
            alerts.clear();
            // Five cases share two paths, so the route is added anew to make the path answer with
            // this case's body and status.
            auto route = FakeRoute::bytes(c.startPageVideo ? "/downloads/clip.mp4" : "/downloads/anim.gif", c.body,
                c.startPageVideo ? "video/mp4" : "image/gif");
            route.status = c.status;
            service.addRoute(route);
            // Held as the common base so that the end of the loop can take either kind of row
            // down; the typed pointers inside the branches reach the lists.
            Ref<LMOnlineListCell> row;
            if (c.startPageVideo) {
                auto tenor = LMTenorGifListCell::create();
                tenor->isFromStartPage = true;
                row = tenor;
                showOnHome(row, kRowFrame);
                ASSERT_TRUE(waitFor([&] { return !tenor->gifList.empty(); }));
                // A pick while the first is in flight is ignored: one temporary video at a time.
                tenor->collectionViewDidSelectItem(*tenor->itemCollectionView, { 0, 0 });
                tenor->collectionViewDidSelectItem(*tenor->itemCollectionView, { 0, 1 });
            } else {
                auto giphy = LMGiphyGifListCell::create();
                giphy->isFromStartPage = true;
                row = giphy;
                showOnHome(row, kRowFrame);
                ASSERT_TRUE(waitFor([&] { return !giphy->gifList.empty(); }));
                giphy->collectionViewDidSelectItem(*giphy->itemCollectionView, { 0, 0 });
            }
            ASSERT_TRUE(waitFor([&] { return !alerts.empty(); })) << c.name;
            // Gives a second alert time to arrive, so that the count of one also shows that the
            // ignored second pick raised none.
            drain();
            EXPECT_EQ(alerts.size(), 1u) << c.name;
            EXPECT_EQ(alerts.front().title, "Loading GIF Data Failed!") << c.name;
            EXPECT_FALSE(alerts.front().message) << c.name;
            EXPECT_TRUE(opened.empty()) << c.name;
            // This is the path where a successful start-page pick leaves its video, so a refused
            // body must not remain there.
            EXPECT_FALSE(std::filesystem::exists(shell::AppData::tempVideoPath())) << c.name;
            // A failure has to free the gate as a success does, or the next pick would be turned
            // away.
            EXPECT_FALSE(onlinemedia::PickGate::isBusy());
            row->removeFromSuperview();
        }
    }

    TEST_F(OnlineRowsTest, StickerRowOpensTheGraphicEditorAndLogsAStickerPick)
    {
        auto row = LMGiphyGifListCell::create();
        row->isFromStartPage = true;
        showOnHome(row, kRowFrame);
        ASSERT_TRUE(waitFor([&] { return !row->gifList.empty(); }));
        // Drops what was logged while the row was made and filled, so that the single event
        // counted below is the pick's.
        analytics->clear();
        row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, 0 });
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        EXPECT_EQ(opened.front().what, "graphicEditor");
        // Missing data becomes an empty string here, which fails the comparison instead of
        // throwing.
        EXPECT_EQ(opened.front().data.value_or("").substr(0, 4), "GIF8");
        EXPECT_NE(opened.front().url.value_or("").find("/downloads/anim.gif"), std::string::npos);
        auto events = analytics->events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "content_gif");
        EXPECT_EQ(events[0].parameters["content_type"], "giphy");
        EXPECT_EQ(events[0].parameters["is_sticker"], true);
    }

    // A GIF's shape is unknown until the GIF has been loaded, so its cell starts as a sliver one
    // point wide and takes its real width afterwards.
    TEST_F(OnlineRowsTest, FeaturedRowShowsFifteenAndLearnsSizesEveryoneSees)
    {
        auto row = LMFeaturedGifListCell::create();
        ASSERT_EQ(row->gifList.size(), 99u);
        auto& strip = *row->itemCollectionView;
        auto& layout = strip.collectionViewLayout();
        // Asked before the row is shown, while the first record has no size yet.
        EXPECT_EQ(row->collectionViewSizeForItem(strip, layout, { 0, 0 })->width, 1);
        showOnHome(row, kRowFrame);
        // The row holds all 99 records but lists only the first fifteen.
        EXPECT_EQ(strip.numberOfItems(0), 15u);
        ASSERT_TRUE(waitFor([&] { return row->gifList[0]->isSetSize; }));
        // The width and height are dereferenced below, so this has to follow the wait for
        // isSetSize.
        auto& first = *row->gifList[0];
        double height = strip.bounds().height();
        // The cell fills the strip's height and keeps the GIF's proportions: in a strip 100 high,
        // a GIF of 200 by 100 would get a cell 200 wide.
        EXPECT_NEAR(row->collectionViewSizeForItem(strip, layout, { 0, 0 })->width,
            height * *first.width / *first.height, 1e-6);
        // The records are shared: a later row or picker lays the GIF out at once.
        EXPECT_EQ(FeaturedGifs::shared()[0].get(), row->gifList[0].get());
        // This row is never shown and nothing is waited for, so its size can only come from the
        // shared record.
        auto later = LMFeaturedGifListCell::create();
        EXPECT_TRUE(later->gifList[0]->isSetSize);
    }

    // A row plays a GIF's small copy and learns its shape from it; a pick takes the GIF itself, as a canvas shows
    // it large. A GIF without a small copy is played itself.
    TEST_F(OnlineRowsTest, FeaturedRowPlaysTheSmallCopyAndPicksTheGifItself)
    {
        // The bytes served under each name, kept to compare with what a pick hands over.
        std::map<std::string, std::string> files;
        // Builds a two-frame GIF of the given size, serves it under /downloads/ and returns its
        // URL. The frames differ in colour, so the file is a real animation.
        auto serve = [&](const std::string& name, gfx::IntSize size) {
            gfx::GifWriter writer;
            for (int frame = 0; frame < 2; ++frame) {
                auto bitmap = gfx::BitmapContext::createWithPixels(size).value();
                bitmap->context().setFillColor(gfx::Color(frame, 0, 1, 1));
                bitmap->context().fillRect({ 0, 0, double(size.width), double(size.height) });
                // An EXPECT, because the ASSERT macros return without a value and cannot be used
                // in a lambda that returns the URL.
                EXPECT_TRUE(writer.addFrame(bitmap->makeImage(), 0.1).hasValue());
            }
            auto bytes = writer.encode().value();
            files[name] = std::string(bytes.begin(), bytes.end());
            service.addRoute(FakeRoute::bytes("/downloads/" + name, files[name], "image/gif"));
            return service.url("/downloads/" + name);
        };
        // The copy has half the size of the GIF but the same shape, so the width learnt tells
        // which file was measured: 20 for the copy, 40 for the GIF itself.
        auto withCopy = base::makeRef<shell::LMGifAsset>();
        withCopy->url = serve("cat.gif", { 40, 20 });
        withCopy->thumbnailUrl = serve("cat_thumb.gif", { 20, 10 });
        auto without = base::makeRef<shell::LMGifAsset>();
        without->url = serve("dog.gif", { 30, 30 });

        auto row = LMFeaturedGifListCell::create();
        row->isFromStartPage = true;
        // Replaces the row's list, leaving the shared featured records as they are.
        row->gifList = { withCopy, without };
        showOnHome(row, kRowFrame);
        // The list was swapped after the row was created, so the strip is told to read it again.
        row->itemCollectionView->reloadData();
        ASSERT_TRUE(waitFor([&] { return withCopy->isSetSize && without->isSetSize; }));
        EXPECT_EQ(withCopy->width, 20);
        EXPECT_EQ(without->width, 30);
        // One request for the copy: playing it and measuring it share a single download.
        EXPECT_EQ(service.requestsTo("GET", "/downloads/cat_thumb.gif").size(), 1u);
        EXPECT_EQ(service.requestsTo("GET", "/downloads/cat.gif").size(), 0u) << "the large GIF waits for a pick";

        // The item is an index into the list assigned above, and the name is that of the full GIF
        // expected, never of the thumbnail.
        struct Case {
            size_t item;
            std::string placed;
        };
        const Case cases[] = { { 0, "cat.gif" }, { 1, "dog.gif" } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.placed);
            opened.clear();
            row->collectionViewDidSelectItem(*row->itemCollectionView, { 0, c.item });
            ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
            EXPECT_EQ(opened.front().what, "graphicEditor");
            EXPECT_EQ(opened.front().url, service.url("/downloads/" + c.placed));
            // Comparing all the bytes shows that the large GIF was fetched for the pick, not the
            // copy already loaded.
            EXPECT_EQ(opened.front().data, files[c.placed]);
        }
    }

    // The catalogue is plain JSON, so any field can be absent or out of range. A missing or
    // negative count gives an empty list, a huge one is held to the maximum, and without a folder
    // there is no URL.
    TEST_F(OnlineRowsTest, StockRowReadsItsCatalogueSafely)
    {
        struct Case {
            const char* name;
            base::Json stock;
            size_t count;
            // The URL expected for picture 7. With three digits, the prefix "s_" and the extension
            // "png" it ends in "s_007.png"; without a digit count the number stands unpadded, as
            // in "7.jpg".
            std::string seventh;
        };
        const std::string cdn = "https://cdn.example/content/";
        const Case cases[] = {
            { "padded",
                { { "Path", "stock" }, { "ItemCount", 12 }, { "PathPrefix", "s_" }, { "PathDigits", 3 },
                    { "PathExt", "png" } },
                12, cdn + "stock/s_007.png" },
            // No extension is stated, so none is added: the name ends in the dot.
            { "plain numbers, no extension", { { "Path", "stock" }, { "ItemCount", 8 } }, 8, cdn + "stock/7." },
            { "missing count", { { "Path", "stock" }, { "PathExt", "jpg" } }, 0, cdn + "stock/7.jpg" },
            { "negative count", { { "Path", "stock" }, { "ItemCount", -40 }, { "PathExt", "jpg" } }, 0,
                cdn + "stock/7.jpg" },
            { "absurd count", { { "Path", "stock" }, { "ItemCount", 1e12 }, { "PathExt", "jpg" } },
                size_t(onlinemedia::kMaximumItemCount), cdn + "stock/7.jpg" },
            { "no folder", { { "ItemCount", 3 } }, 3, "" },
        };
        for (auto& c : cases) {
            // The row is neither shown nor filled from the bundle; it gets only the catalogue
            // passed to loadItems.
            auto row = base::makeRef<LMStockImagesCell>();
            row->loadItems(base::Json { { "CDNPath", cdn }, { "StockImages", c.stock } });
            EXPECT_EQ(row->stockIndexList.size(), c.count) << c.name;
            // The number is not checked against the count, so even the cases with an empty list
            // build a URL for 7.
            auto url = row->stockImageURL(7);
            EXPECT_EQ(url ? url->absoluteString() : "", c.seventh) << c.name;
            // The list may come in any order, so a sorted copy is checked: it has to hold each
            // number from 1 to the count once. A count of 3 allows 3, 1, 2 but not 0, 1, 2.
            auto sorted = row->stockIndexList;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(sorted[i], std::int64_t(i + 1)) << c.name;
        }
    }

    // Section 0 holds the fixed entries, which only meme mode has, and section 1 the stock
    // pictures. The mode also decides the title, the inset before the pictures and the screen that
    // a pick opens.
    TEST_F(OnlineRowsTest, StockRowModesAndItsPickFromTheBundle)
    {
        struct Case {
            bool memeMode;
            std::string title;
            size_t fixedEntries;
            double pictureInset;
            std::string opened;
        };
        const Case cases[] = {
            { false, "Stock images", 0, 0, "imageWizard" },
            { true, "Your images and stock", 3, 10, "memeStyles" },
        };
        for (auto& c : cases) {
            opened.clear();
            auto row = LMStockImagesCell::create();
            row->isMemeMode = c.memeMode;
            // Called after the flag is set, so that the title and the sections follow the new
            // mode.
            row->updateMode();
            showOnHome(row, kRowFrame);
            auto& strip = *row->itemCollectionView;
            EXPECT_EQ(viewById<ui::Label>(*row, "lblTitle").text(), c.title);
            EXPECT_EQ(strip.numberOfItems(0), c.fixedEntries);
            // Read from the app's own catalogue instead of being written here, so the test still
            // holds when pictures are added.
            auto stockCount = shell::AppData::shared().featuredAssetsJSON["StockImages"]["ItemCount"].get<size_t>();
            EXPECT_GT(stockCount, 0u);
            EXPECT_EQ(strip.numberOfItems(1), stockCount);
            EXPECT_EQ(row->collectionViewInsetForSection(strip, strip.collectionViewLayout(), 1)->left, c.pictureInset);
            row->collectionViewDidSelectItem(strip, { 1, 0 });
            ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
            EXPECT_EQ(opened.front().what, c.opened);
            EXPECT_TRUE(opened.front().hasImage);
            // Only the start of the file name is checked, as the first item may carry any picture
            // number.
            EXPECT_NE(opened.front().url.value_or("").find("content/stock/stock_"), std::string::npos);
            row->removeFromSuperview();
        }
    }

} // namespace
} // namespace services_testing
