// The image list base (numbered addresses, download, hand-on) and the stock image and GIF search screen.
#include <gtest/gtest.h>

#include "OnlineScreensTestSupport.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "projects/store/LMRecentManager.h"
#include "services/LMPixabayObject.h"
#include "services/screens/LMImageListVC.h"
#include "shell/AppData.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    using testing_support::FakeRoute;

    // Draws a 6 by 4 picture in one flat colour. It serves as the picked picture and, encoded by
    // pngOf, as the body of the fake download.
    Ref<gfx::Image> smallImage()
    {
        auto bitmap = gfx::BitmapContext::create({ 6, 4 }, 1).value();
        bitmap->context().setFillColor(gfx::Color(0.9, 0.3, 0.2));
        bitmap->context().fillRect({ 0, 0, 6, 4 });
        return bitmap->makeImage();
    }

    // The encoded bytes are copied by range, so zero bytes inside the PNG stay in the string that
    // the fake route sends as its body.
    std::string pngOf(const Ref<gfx::Image>& image)
    {
        auto bytes = gfx::encodePng(*image).value();
        return std::string(bytes.begin(), bytes.end());
    }

    // How many items the source's grid lists (none before the screen's view has loaded).
    size_t listedIn(LMImageListVC& screen, LM_PHOTO_SOURCE source)
    {
        auto grid = screen.gridOf(source);
        return grid ? grid->numberOfItems(0) : 0;
    }

    // Finds the wheel by its view id, so the tests here call it only after the screen has been
    // pushed.
    controls::WheelPickerView& pickerOf(LMImageListVC& screen)
    {
        return testing_support::viewById<controls::WheelPickerView>(screen, "toolPickerView");
    }

    // Adds the search screen's set-up to the shared fixture. The tests also lean on state
    // inherited from it: `service` answers and counts requests, `opened` and `alerts` collect what
    // the screens did, and `navigation`, `home` and `host` carry the screens.
    class ImageListTest : public OnlineScreensTest {
    protected:
        // Fills in the three inputs before the caller pushes the screen, because the first search
        // starts with the push and depends on them. Changing them after the push would be too late
        // for that search.
        Ref<LMImageListVC> makeSearch(const std::optional<std::string>& text, bool fromStartPage, bool enableGIF)
        {
            auto screen = controls::LMSelectPhotoBaseVC::instantiate<LMImageListVC>(LMImageListVC::kClassName);
            screen->searchText = text;
            screen->isFromStartPage = fromStartPage;
            screen->isEnableGIF = enableGIF;
            return screen;
        }
        // Reads the raw values of the sources in mTools, in their order. These are not always the
        // words on the wheel: a tab answered by the bundle is shown as "Photos & Art", which the
        // bundle test reads through titleForItem instead.
        std::vector<std::string> titles(LMImageListVC& screen)
        {
            std::vector<std::string> names;
            for (auto source : screen.mTools)
                names.emplace_back(rawValue(source));
            return names;
        }
    };

    // Each row gives a JSON entry and a zero-based index, and expects the picture and thumbnail
    // addresses built from them. File numbers start at one, so index 0 with three digits and the
    // prefix "m_" becomes m_001.jpg.
    TEST_F(ImageListTest, NumberedPictureAndThumbnailAddresses)
    {
        auto base = base::Url::parse("https://cdn.example/content/");
        struct Case {
            base::Json entry;
            std::int64_t index;
            std::string picture;
            std::string thumbnail;
        };
        // Digits are a minimum width: index 8 with two digits gives 09, while index 99 gives 100
        // uncut. Without its own settings a thumbnail is "thumb", an unpadded number and "jpg". In
        // the last row PathDigits is the text "3" rather than a number, so it is not applied and
        // index 6 gives 7.png; PathExt changes the picture alone, and the thumbnail stays t_7.jpg.
        const Case cases[] = {
            { { { "Path", "memes" }, { "PathPrefix", "m_" }, { "PathDigits", 3 } }, 0,
                "https://cdn.example/content/memes/m_001.jpg", "https://cdn.example/content/memes/thumb1.jpg" },
            { { { "Path", "memes" }, { "PathDigits", 2 }, { "ThumbnailDigits", 2 }, { "ThumbnailExt", "png" } }, 8,
                "https://cdn.example/content/memes/09.jpg", "https://cdn.example/content/memes/thumb09.png" },
            { { { "Path", "memes" }, { "PathDigits", 2 } }, 99, "https://cdn.example/content/memes/100.jpg",
                "https://cdn.example/content/memes/thumb100.jpg" },
            { { { "Path", "m" }, { "PathExt", "png" }, { "PathDigits", "3" }, { "ThumbnailPrefix", "t_" } }, 6,
                "https://cdn.example/content/m/7.png", "https://cdn.example/content/m/t_7.jpg" },
        };
        // No view is needed for this. imageURL takes the base address from the screen's field,
        // whereas thumbnailURL is static and is handed the base with each call.
        LMImageListBaseVC screen;
        screen.baseURL = base;
        for (auto& c : cases) {
            EXPECT_EQ(screen.imageURL(c.index, &c.entry)->absoluteString(), c.picture);
            EXPECT_EQ(LMImageListBaseVC::thumbnailURL(&c.entry, c.index, base)->absoluteString(), c.thumbnail);
        }
        // A missing entry or a missing base gives no address at all, rather than a partial one.
        EXPECT_FALSE(LMImageListBaseVC::thumbnailURL(nullptr, 0, base));
        EXPECT_FALSE(LMImageListBaseVC::thumbnailURL(&cases[0].entry, 0, std::nullopt));
        screen.baseURL.reset();
        EXPECT_FALSE(screen.imageURL(0, &cases[0].entry));
    }

    // Each row builds a navigation stack, hands the screen a picture as if it had been picked, and
    // compares the one thing opened with the row's expectation. An empty `opened` text means that
    // nothing may open.
    TEST_F(ImageListTest, PickedPictureGoesWhereTheRulesSay)
    {
        struct Case {
            const char* name;
            bool fromStartPage;
            bool iconEdition;
            bool memeImages;
            bool memeMode;
            bool cutout;
            bool chooserBelow;
            std::string opened;
        };
        // The rows fix the order of the rules. Off the start page, the picture goes to the chooser
        // below even with the meme and cut-out flags set, and nowhere if there is no chooser. From
        // the start page the icon edition comes first, then meme pictures or meme mode, then the
        // cut-out, and the image wizard takes the rest. The last row has a chooser below and still
        // expects the wizard, so the chooser counts only off the start page.
        const Case cases[] = {
            { "back to the chooser", false, false, true, true, true, true, "chooser.image" },
            { "no chooser below", false, false, false, false, false, false, "" },
            { "icon edition wins", true, true, true, true, true, true, "appIconEditor" },
            { "meme pictures", true, false, true, false, true, false, "memeStyles" },
            { "meme mode", true, false, false, true, true, false, "memeStyles" },
            { "cut-out", true, false, false, false, true, false, "cutoutEditor" },
            { "image wizard", true, false, false, false, false, true, "imageWizard" },
        };
        for (auto& c : cases) {
            opened.clear();
            // The target lives in the shared AppData, so it outlasts a row. Setting it in both
            // cases keeps the icon edition from leaking into the rows after it.
            shell::AppData::shared().appTarget
                = c.iconEdition ? shell::LM_APP_TARGET::_Glyphor : shell::LM_APP_TARGET::_VANTOR;
            // The chooser has to be pushed before the screen, so that it lies directly below it
            // when the picture is handed on.
            if (c.chooserBelow)
                push(base::makeRef<RecordingChooser>(opened));
            auto screen = base::makeRef<LMImageListBaseVC>();
            screen->isFromStartPage = c.fromStartPage;
            screen->isMemeImages = c.memeImages;
            screen->editMode = c.memeMode ? shell::LM_MODE::_MEME : shell::LM_MODE::_DESIGN;
            push(screen);
            screen->didSelectImage(smallImage(), base::Url::parse("https://cdn.example/p.png"), c.cutout);
            drain();
            if (c.opened.empty()) {
                EXPECT_TRUE(opened.empty()) << c.name;
            } else {
                // Stops the test here if the count is wrong, as the next checks read the first
                // element.
                ASSERT_EQ(opened.size(), 1u) << c.name;
                EXPECT_EQ(opened[0].what, c.opened) << c.name;
                EXPECT_TRUE(opened[0].hasImage) << c.name;
            }
            // Goes back to the home screen so that no chooser or list from this row lies under the
            // next one. The "no chooser below" row follows one that pushed a chooser and depends
            // on this.
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

    // Serves good, unreadable, missing and empty files, and follows each download through to what
    // opens, what is alerted and what enters the recent images.
    TEST_F(ImageListTest, DownloadHandsOnThenRecordsAndRefusesFailures)
    {
        service.addRoute(FakeRoute::bytes("/pics/red.png", pngOf(smallImage()), "image/png"));
        // The same drawing is served under two paths that differ only in the case of the
        // extension, so a different outcome can come only from the address.
        const char* svg
            = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="red"/></svg>)";
        service.addRoute(FakeRoute::bytes("/pics/shape.svg", svg, "image/svg+xml"));
        service.addRoute(FakeRoute::bytes("/pics/shape.SVG", svg, "image/svg+xml"));
        // A 404 that still carries a body, so the download has to be refused by its status and not
        // for lack of bytes.
        auto missing = FakeRoute::bytes("/pics/gone.png", "<html>gone</html>", "text/html");
        missing.status = 404;
        service.addRoute(missing);
        service.addRoute(FakeRoute::bytes("/pics/empty.png", "", "image/png"));
        // `opens` and `alert` are separate because they are not opposites: the bytes of
        // /pics/shape.SVG arrive but give no picture, and that row expects neither a screen nor an
        // alert.
        struct Case {
            const char* path;
            bool opens;
            bool alert;
        };
        const Case cases[] = {
            { "/pics/red.png", true, false },
            { "/pics/shape.svg", true, false },
            // Only the lower-case extension goes through the SVG renderer; the bytes decode as no image.
            { "/pics/shape.SVG", false, false },
            { "/pics/gone.png", false, true },
            { "/pics/empty.png", false, true },
        };
        // Runs across all the rows, since the recent images are kept between them: 1 after
        // red.png, 2 after shape.svg, and still 2 after the three that open nothing.
        size_t recorded = 0;
        for (auto& c : cases) {
            opened.clear();
            alerts.clear();
            auto screen = base::makeRef<LMImageListBaseVC>();
            // From the start page, with no meme or cut-out setting, a picture goes to the image
            // wizard, which is the screen expected below.
            screen->isFromStartPage = true;
            push(screen);
            screen->downloadAndOpen(base::Url::parse(service.url(c.path)));
            // A second pick while the first is on its way is ignored.
            screen->downloadAndOpen(base::Url::parse(service.url("/pics/red.png")));
            // The gate is static and so shared by all screens. Waiting until it is free shows that
            // failures release it too; were it still held, the next row's pick would be ignored.
            ASSERT_TRUE(waitFor([&] { return !onlinemedia::PickGate::isBusy(); })) << c.path;
            drain();
            // Also proves that the second pick was dropped: in the failing rows red.png would
            // otherwise have opened, and in the others there would be two entries.
            EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.path;
            if (c.opens) {
                EXPECT_EQ(opened[0].what, "imageWizard");
                EXPECT_EQ(opened[0].url, service.url(c.path));
                ++recorded;
            }
            ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u) << c.path;
            if (c.alert) {
                EXPECT_EQ(alerts[0].title, "Failed!");
                EXPECT_EQ(alerts[0].message, "Can not get image now. Try again!");
            }
            // Checked in each row, so a refused download that still got recorded would show up at
            // once.
            EXPECT_EQ(LMRecentManager::shared().getRecentImages(std::nullopt).size(), recorded) << c.path;
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

    // Checks which sources the wheel offers and what the first load does. The GIF source appears
    // if the screen came from the start page or GIFs are enabled; either one is enough, as the
    // first two rows show.
    TEST_F(ImageListTest, SourcesAndTheFirstLoad)
    {
        struct Case {
            std::optional<std::string> text;
            bool fromStartPage;
            bool enableGIF;
            std::vector<std::string> tools;
            LM_PHOTO_SOURCE shown;
            size_t backgroundRequests;
        };
        const Case cases[] = {
            { "cat", true, false, { "Backgrounds", "Pixabay", "Unsplash", "Tenor GIFs" }, LM_PHOTO_SOURCE::LUMETTO, 1 },
            { "cat", false, true, { "Backgrounds", "Pixabay", "Unsplash", "Tenor GIFs" }, LM_PHOTO_SOURCE::LUMETTO, 1 },
            { "cat", false, false, { "Backgrounds", "Pixabay", "Unsplash" }, LM_PHOTO_SOURCE::LUMETTO, 1 },
            // Nothing to search: the empty first background answer moves the screen to Pixabay.
            { "   ", false, false, { "Backgrounds", "Pixabay", "Unsplash" }, LM_PHOTO_SOURCE::PIXABAY, 0 },
            { std::string(), false, false, { "Backgrounds", "Pixabay", "Unsplash" }, LM_PHOTO_SOURCE::PIXABAY, 0 },
        };
        for (auto& c : cases) {
            // Requests pile up in the fake service over the whole test, so they are cleared to
            // make the counts below belong to this row alone.
            service.clearRequests();
            auto screen = makeSearch(c.text, c.fromStartPage, c.enableGIF);
            push(screen);
            drain();
            waitFor([] { return !kit::ProgressHud::isVisible(); });
            EXPECT_EQ(titles(*screen), c.tools);
            EXPECT_EQ(screen->mPhotoSource, c.shown);
            // With `true` the path is matched by its beginning, so a background search for
            // whatever text is counted. Together with the exact match on /search/cat it shows that
            // the single request was the right one.
            EXPECT_EQ(service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true).size(), c.backgroundRequests);
            if (c.shown == LM_PHOTO_SOURCE::LUMETTO) {
                EXPECT_EQ(service.requestsTo("GET", "/apiv2/lumettoAsset/search/cat", false).size(), 1u);
                EXPECT_EQ(screen->lumettoImageList.assets.size(), 2u);
            } else {
                auto grid = screen->gridOf(LM_PHOTO_SOURCE::PIXABAY);
                EXPECT_FALSE(grid->isHidden());
                // Reloading makes the grid ask for its items again, so the zero count and the
                // background view reflect the state after the switch to Pixabay.
                grid->reloadData();
                EXPECT_EQ(grid->numberOfItems(0), 0u);
                EXPECT_TRUE(grid->backgroundView());
                // Moving to Pixabay with blank text must not start a search there either; three
                // spaces count as nothing to search, just like an empty text.
                EXPECT_EQ(service.requestsTo("GET", "/pixabay/search").size(), 0u);
            }
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

    // A stock source whose service is not configured is answered by the bundle's pictures: its tab and credit
    // line say so, and the bundle's pictures are not listed a second time under the other service's name.
    TEST_F(ImageListTest, StockTabsAnsweredByTheBundleSayWhatTheyShow)
    {
        environment.bundledContent = services::WebServiceEnvironment::BundledContent::WhenUnconfigured;
        struct Case {
            bool pixabayConfigured;
            bool unsplashConfigured;
            std::vector<std::string> titles;
            std::string pixabayCredit;
            std::string unsplashCredit;
        };
        // With both services unconfigured the two stock tabs fold into a single "Photos & Art".
        // With one configured, the other keeps its own place in the order under that title.
        const Case cases[] = {
            { false, false, { "Backgrounds", "Photos & Art" }, "Picture Credits", "Picture Credits" },
            { true, false, { "Backgrounds", "Pixabay", "Photos & Art" }, "Photos by Pixabay", "Picture Credits" },
            { false, true, { "Backgrounds", "Photos & Art", "Unsplash" }, "Picture Credits", "Photos by Unsplash" },
            { true, true, { "Backgrounds", "Pixabay", "Unsplash" }, "Photos by Pixabay", "Photos by Unsplash" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.pixabayConfigured << c.unsplashConfigured);
            // Holds settings only for the services this row leaves out. With both flags true it
            // stays an empty object and the fixture's configuration applies as it is.
            base::Json overrides = base::Json::object();
            if (!c.pixabayConfigured)
                overrides["api_base_url"] = "";
            if (!c.unsplashConfigured) {
                overrides["unsplash_api_host"] = "";
                overrides["unsplash_client_id"] = "";
            }
            configure(overrides);
            auto screen = makeSearch("nature", false, false);
            push(screen);
            drain();
            auto& picker = pickerOf(*screen);
            std::vector<std::string> shown;
            // Asks the screen the same questions the wheel asks it, so the comparison covers the
            // titles shown and not the raw source names.
            for (size_t item = 0; item < screen->numberOfItemsInPickerView(picker); ++item)
                shown.push_back(screen->titleForItem(picker, item).value_or(""));
            EXPECT_EQ(c.titles, shown);
            // Both credit buttons are checked in each row, even where a source has no tab of its
            // own, as with Unsplash in the first row.
            EXPECT_EQ(c.pixabayCredit, viewById<ui::Button>(*screen, "btnPixabayLogo").currentTitle());
            EXPECT_EQ(c.unsplashCredit, viewById<ui::Button>(*screen, "btnUnsplashLogo").currentTitle());
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }

        // Both answered by the bundle: each picture is credited to its author and licence alone, and the
        // credit line opens the picture credits.
        configure({ { "api_base_url", "" }, { "unsplash_api_host", "" }, { "unsplash_client_id", "" } });
        auto screen = makeSearch("nature", false, false);
        push(screen);
        drain();
        screen->selectSource(LM_PHOTO_SOURCE::PIXABAY);
        ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::PIXABAY) > 0; }));
        // What the bundle answers the screen's search.
        std::optional<std::vector<Ref<services::LMPixabayObject>>> pictures;
        // Runs the same search directly through the client to learn which pictures to expect. The
        // optional tells an answer that has not come yet from one that came back empty.
        services::LMPixabayObject::search("nature", [&](auto answer) { pictures = std::move(answer); });
        ASSERT_TRUE(waitFor([&] { return pictures && !pictures->empty(); }));
        auto grid = screen->gridOf(LM_PHOTO_SOURCE::PIXABAY);
        // Lays the grid out first, so that the cell for the first item exists when it is asked
        // for.
        grid->layoutIfNeeded();
        auto* cell = dynamic_cast<LMWebPhotoCell*>(grid->cellForItem({ 0, 0 }));
        ASSERT_TRUE(cell);
        // The label must equal the creator text exactly, with no service name put before or after
        // it.
        EXPECT_EQ((*pictures)[0]->creatorName, cell->creditLabelForTesting().text());
        EXPECT_EQ(std::string::npos, cell->creditLabelForTesting().text().find("Pixabay"));
        // Wrapped, not cut off.
        EXPECT_GE(cell->creditLabelForTesting().frame().height(),
            cell->creditLabelForTesting().sizeThatFits({ cell->creditLabelForTesting().frame().width(), 1000 }).height);
        screen->onPixabayLogo();
        drain();
        auto* page = dynamic_cast<ui::Label*>(host->findView("#lblPictureCredits"));
        ASSERT_TRUE(page);
        // It names the wallpaper pictures' authors and licences as their cells do.
        auto photo = std::ranges::find_if(
            *pictures, [](const auto& image) { return !image->creatorName.starts_with("Drawn"); });
        // Guards the dereference below. The search above skips pictures whose creator text starts
        // with "Drawn", as the check is about the wallpaper pictures.
        ASSERT_NE(photo, pictures->end());
        EXPECT_NE(std::string::npos, page->text().find(" by " + (*photo)->creatorName)) << (*photo)->creatorName;
        // All of it can be read and the page closed, however tall it is.
        auto* scroll = dynamic_cast<ui::ScrollView*>(host->findView("#creditsScrollView"));
        ASSERT_TRUE(scroll);
        // The scrollable height must reach the label's lower edge; if it were shorter, the end of
        // the credits could not be scrolled into view.
        EXPECT_GE(scroll->contentSize().height, page->frame().maxY());
        auto* done = host->findView("#btnCreditsDone");
        ASSERT_TRUE(done);
        host->tap(host->centerOf(*done));
        drain();
        EXPECT_FALSE(host->findView("#lblPictureCredits"));
        // The credits page is no hand-on: neither opening nor closing it may leave an entry among
        // the opened screens.
        EXPECT_TRUE(opened.empty());
    }

    // Without a connection the first search fails before anything is sent, and the screen moves on
    // to Pixabay just as it does after an empty first answer.
    TEST_F(ImageListTest, OfflineBackgroundSearchAlertsAndSendsNothing)
    {
        // Must come before the push, because pushing the screen starts the background search.
        setOnline(false);
        auto screen = makeSearch("cat", false, false);
        push(screen);
        drain();
        // The background search alerts, and so does the stock-photo client of the source it then moves to.
        ASSERT_FALSE(alerts.empty());
        for (auto& alert : alerts) {
            EXPECT_EQ(alert.title, "Error");
            EXPECT_EQ(alert.message, "Oops you appear to be offline, this feature requires an internet connection");
        }
        EXPECT_EQ(service.requestCount(), 0u);
        EXPECT_EQ(screen->mPhotoSource, LM_PHOTO_SOURCE::PIXABAY);
    }

    // Walks one screen through its sources: two pages of Unsplash, a GIF list that ends after its
    // first page, then back to the backgrounds. The steps build on each other, as each source
    // keeps its results and its paging position.
    TEST_F(ImageListTest, EachSourceIsSearchedOnceAndPagesUntilItsEnd)
    {
        // Coming from the start page adds the GIF source, which gives the wheel the order
        // Backgrounds, Pixabay, Unsplash, Tenor GIFs. The indices 2, 3 and 0 used below depend on
        // that order.
        auto screen = makeSearch("cat", true, false);
        push(screen);
        ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::LUMETTO) > 0; }));
        auto* picker = &pickerOf(*screen);
        // Unsplash: the fake has two pages of 30.
        auto photoPages = [&] { return service.requestsTo("GET", "/search/photos"); };
        picker->selectItem(2, false, true, false);
        ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::UNSPLASH) > 0; }));
        EXPECT_EQ(photoPages().back().queryItem("page"), "1");
        // Kept so that the wait after loading more can tell a grown list from the first page still
        // standing there.
        auto firstPage = listedIn(*screen, LM_PHOTO_SOURCE::UNSPLASH);
        auto unsplash = screen->gridOf(LM_PHOTO_SOURCE::UNSPLASH);
        screen->loadMoreUnsplash();
        ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::UNSPLASH) > firstPage; }));
        EXPECT_EQ(photoPages().back().queryItem("page"), "2");
        // The second page is the last, so the footer has to be off or scrolling would go on asking
        // for more.
        EXPECT_FALSE(kit::InfiniteScrollFooter::of(*unsplash)->isEnabled());
        // GIFs: a page without a next position ends the list instead of starting over.
        auto page = std::string(R"({"results":[{"media":[{"tinygif":{"url":")") + service.url("/downloads/anim.gif")
            + R"(","dims":[220,124]},"mediumgif":{"url":")" + service.url("/downloads/anim.gif")
            + R"("},"mp4":{"url":")" + service.url("/downloads/clip.mp4") + R"("}}]}]})";
        service.addRoute(FakeRoute::json("GET", "/v1/search", page));
        picker->selectItem(3, false, true, false);
        ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::TENOR_GIF) > 0; }));
        // Counted before the next call, so that any further request shows as a difference.
        auto requests = service.requestsTo("GET", "/v1/search").size();
        // Called directly and not through the footer, so the method itself has to refuse once
        // there is no next position. Otherwise it would fetch the first page again and the list
        // would grow to 2.
        screen->loadMoreTenor();
        drain();
        EXPECT_EQ(service.requestsTo("GET", "/v1/search").size(), requests);
        EXPECT_EQ(listedIn(*screen, LM_PHOTO_SOURCE::TENOR_GIF), 1u);
        EXPECT_FALSE(kit::InfiniteScrollFooter::of(*screen->gridOf(LM_PHOTO_SOURCE::TENOR_GIF))->isEnabled());
        // Going back to a source searched before sends nothing again.
        auto backgroundRequests = service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true).size();
        picker->selectItem(0, false, true, false);
        drain();
        EXPECT_EQ(service.requestsTo("GET", "/apiv2/lumettoAsset/search/", true).size(), backgroundRequests);
    }

    // Calls each stock search directly, without choosing its tab, and checks the request it sends,
    // the grid it fills and whether the progress follows its argument.
    TEST_F(ImageListTest, StockSearchesFillTheirGridsWithOrWithoutTheProgress)
    {
        struct Case {
            const char* name;
            // A pointer to the member function lets both searches share one test body. `textItem`
            // differs because the services name the search text differently: "q" for Pixabay and
            // "query" for Unsplash.
            void (LMImageListVC::*search)(bool);
            const char* path;
            const char* textItem;
            LM_PHOTO_SOURCE source;
            bool progress;
        };
        const Case cases[] = {
            { "pixabay", &LMImageListVC::searchPixabay, "/pixabay/search", "q", LM_PHOTO_SOURCE::PIXABAY, true },
            { "unsplash", &LMImageListVC::searchUnsplash, "/search/photos", "query", LM_PHOTO_SOURCE::UNSPLASH, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = makeSearch("cat", false, false);
            push(screen);
            ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::LUMETTO) > 0; }));
            // The first background search shows the progress as well. It has to be gone before the
            // call below, or the Unsplash row, which expects none, would see the earlier one.
            waitFor([] { return !kit::ProgressHud::isVisible(); });
            service.clearRequests();
            (screen.get()->*c.search)(c.progress);
            // Read straight after the call with no waiting in between, so the progress must be up
            // by the time the search method returns.
            EXPECT_EQ(kit::ProgressHud::isVisible(), c.progress);
            ASSERT_TRUE(waitFor([&] { return listedIn(*screen, c.source) > 0; }));
            ASSERT_EQ(service.requestsTo("GET", c.path).size(), 1u);
            EXPECT_EQ(service.requestsTo("GET", c.path)[0].queryItem(c.textItem), "cat");
            // In the Pixabay row this shows that the progress is taken down again once the answer
            // is in.
            EXPECT_TRUE(waitFor([] { return !kit::ProgressHud::isVisible(); }));
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

    // Picks the same GIF twice, once for a chooser and once from the start page, and compares what
    // is handed on: the GIF's bytes or an editor opened with the GIF source type.
    TEST_F(ImageListTest, PickedGifGoesToTheChooserOrAsVideoToTheEditor)
    {
        for (bool fromStartPage : { false, true }) {
            opened.clear();
            // The chooser lies below the screen in both rounds, so the start-page round also shows
            // that it is passed over in favour of the editor.
            push(base::makeRef<RecordingChooser>(opened));
            // GIFs are enabled in both rounds, which keeps the GIF source at index 3 whether or
            // not the screen came from the start page.
            auto screen = makeSearch("cat", fromStartPage, true);
            push(screen);
            ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::LUMETTO) > 0; }));
            pickerOf(*screen).selectItem(3, false, true, false);
            ASSERT_TRUE(waitFor([&] { return listedIn(*screen, LM_PHOTO_SOURCE::TENOR_GIF) > 0; }));
            auto grid = screen->gridOf(LM_PHOTO_SOURCE::TENOR_GIF);
            // Calls the selection handler directly in place of a tap; the wait above makes sure
            // that the first item exists.
            screen->collectionViewDidSelectItem(*grid, { 0, 0 });
            ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
            if (fromStartPage) {
                EXPECT_EQ(opened[0].what, "editor");
                EXPECT_EQ(opened[0].sourceType, int(shell::LM_EDIT_SOURCE_TYPE::_GIF));
            } else {
                EXPECT_EQ(opened[0].what, "chooser.gif");
                // Both GIF signatures, GIF87a and GIF89a, begin with these four characters. If no
                // data came along, the fallback text makes the comparison fail instead of
                // throwing.
                EXPECT_EQ(opened[0].data.value_or("").substr(0, 4), "GIF8");
            }
            navigation->setViewControllers({ home }, false);
            host->advance(0.5);
        }
    }

} // namespace
} // namespace services_testing
