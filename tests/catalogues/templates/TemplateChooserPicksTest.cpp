// What a picked item of each grid opens, with its analytics event, and how failed downloads end.
#include <gtest/gtest.h>

#include "TemplateChooserTestSupport.h"
#include "online/OnlineMediaSupport.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/lists/CollectionView.h"
#include "projects/store/LMRecentImage.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppEnumerations.h"

namespace catalogues_testing {
namespace {

    using testing_support::FakeRoute;

    // Picks items in the chooser's grids and checks what opens, in which mode, and which event is
    // logged. The fake service supplies the search results and the downloads, and the fixture
    // records each opened screen and each alert, so a pick is followed from the grid to one of
    // those two records. The first test takes a new chooser for each case. The second keeps one
    // chooser for failing pictures, failing GIFs and picks under the HUD, and therefore clears the
    // records between its steps.
    TEST_F(TemplateChooserTest, EachGridHandsItsOpenerWhatItNeedsAndLogsIt)
    {
        using Mode = shell::LM_MODE;
        struct Case {
            LM_DESIGN_SOURCE source;
            bool memeMode;
            size_t item;
            // Empty: nothing opens.
            std::string opened;
            std::optional<Mode> mode;
            std::string event;
            std::string eventKey;
            std::string eventValue;
        };
        const Case cases[] = {
            { LM_DESIGN_SOURCE::_TEMPLATE, false, 0, "editor", Mode::_DESIGN, "content_template", "content_category",
                "Search" },
            // A template opens in design mode, also in meme mode.
            { LM_DESIGN_SOURCE::_TEMPLATE, true, 0, "editor", Mode::_DESIGN, "content_template", "content_category",
                "Search" },
            { LM_DESIGN_SOURCE::_PIXABAY, false, 0, "imageWizard", Mode::_DESIGN, "content_stock_image",
                "content_source", "pixabay" },
            { LM_DESIGN_SOURCE::_PIXABAY, true, 0, "imageWizard", Mode::_MEME, "content_stock_image", "content_source",
                "pixabay" },
            { LM_DESIGN_SOURCE::_UNSPLASH, false, 0, "imageWizard", Mode::_DESIGN, "content_stock_image",
                "content_source", "unsplash" },
            { LM_DESIGN_SOURCE::_BACKGROUND, true, 0, "imageWizard", Mode::_MEME, "content_stock_image",
                "content_category", "Search" },
            // The editor takes every mode but meme as photo mode.
            { LM_DESIGN_SOURCE::_TENOR_GIF, false, 0, "editor", Mode::_PHOTO, "content_gif", "content_type", "tenor" },
            { LM_DESIGN_SOURCE::_TENOR_GIF, true, 1, "editor", Mode::_MEME, "content_gif", "content_type", "tenor" },
            // A sticker starts a new design whatever the mode.
            { LM_DESIGN_SOURCE::_STICKER, true, 0, "graphicEditor", Mode::_DESIGN, "content_sticker",
                "content_category", "Search" },
        };
        for (auto& c : cases) {
            auto name = std::string(rawValue(c.source)) + (c.memeMode ? " meme" : "") + " #" + std::to_string(c.item);
            auto screen = openChooser("cat", c.memeMode);
            showSource(*screen, c.source);
            ASSERT_TRUE(waitFor([&] { return itemCount(*screen, c.source) > 0; })) << name;
            // Drops the requests made while the chooser was loading, so the count of download
            // reports below covers this pick alone.
            service.clearRequests();
            screen->collectionViewDidSelectItem(*screen->gridOf(c.source), { 0, c.item });
            if (!c.opened.empty())
                ASSERT_TRUE(waitFor([&] { return !opened.empty(); })) << name;
            else
                drain();
            ASSERT_EQ(opened.size(), c.opened.empty() ? 0u : 1u) << name;
            if (!c.opened.empty()) {
                EXPECT_EQ(opened[0].what, c.opened) << name;
                // The record holds the mode as a plain number, so the expected mode is converted
                // before the two optionals are compared.
                EXPECT_EQ(opened[0].mode, c.mode ? std::optional(int(*c.mode)) : std::nullopt) << name;
            }
            auto event = lastEvent(c.event);
            // Checked before the event's fields are read: without a logged event there is no
            // object to read them from.
            ASSERT_TRUE(event.is_object()) << name;
            EXPECT_EQ(event.value(c.eventKey, ""), c.eventValue) << name;
            if (c.source == LM_DESIGN_SOURCE::_TENOR_GIF && !c.opened.empty()) {
                EXPECT_EQ(opened[0].sourceType, int(shell::LM_EDIT_SOURCE_TYPE::_GIF)) << name;
            }
            if (c.source == LM_DESIGN_SOURCE::_STICKER) {
                // The address has to arrive with its query still attached.
                EXPECT_EQ(opened[0].url, service.url("/downloads/thumb.png?a=1")) << name;
            }
            if (c.source == LM_DESIGN_SOURCE::_UNSPLASH) {
                // The download is told to the service on its own, after the picture opens.
                EXPECT_TRUE(waitFor([&] { return !service.requestsTo("GET", "/photos/abc/download").empty(); }))
                    << name;
                // The wait ends at the first report; this line then makes sure that the pick was
                // not reported twice.
                EXPECT_EQ(service.requestsTo("GET", "/photos/abc/download").size(), 1u) << name;
            }
            if (c.opened == "imageWizard") {
                // The picture is kept as a recent image.
                auto recent = LMRecentManager::shared().getRecentImages(std::nullopt);
                // Matched by the address of the picture that was just opened, so recent images
                // left by earlier cases cannot satisfy it.
                EXPECT_TRUE(std::any_of(recent.begin(), recent.end(), [&](auto& image) {
                    return image->url == opened[0].url;
                })) << name;
            }
            // The next case expects exactly one opened item, so this one's must be gone before it
            // starts.
            closeAll();
        }
    }

    TEST_F(TemplateChooserTest, DownloadsMustBringSomethingAndPicksWaitForTheHud)
    {
        const char* svg
            = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40000" height="20000"><rect width="40000" height="20000" fill="red"/></svg>)";
        service.addRoute(FakeRoute::bytes("/pics/shape.svg", svg, "image/svg+xml"));
        // The missing picture has a body, so its alert cannot come from an empty answer. Compare
        // the noise route, which sends unreadable bytes with a normal status and ends without an
        // alert.
        auto missing = FakeRoute::bytes("/pics/gone.png", "<html>gone</html>", "text/html");
        missing.status = 404;
        service.addRoute(missing);
        service.addRoute(FakeRoute::bytes("/pics/empty.png", "", "image/png"));
        service.addRoute(FakeRoute::bytes("/pics/noise.png", "not a picture", "image/png"));
        struct ImageCase {
            const char* path;
            bool opens;
            bool alert;
        };
        const ImageCase images[] = {
            // Drawn from memory and kept within the editor's size.
            { "/pics/shape.svg", true, false },
            { "/pics/gone.png", false, true },
            { "/pics/empty.png", false, true },
            // Bytes that are no picture end quietly.
            { "/pics/noise.png", false, false },
        };
        auto screen = openChooser("cat");
        // The chooser's first search may still have the HUD up, and the downloads should start
        // from an idle screen.
        waitFor([] { return !kit::ProgressHud::isVisible(); });
        for (auto& c : images) {
            screen->downloadAndOpenImage(base::Url::parse(service.url(c.path)));
            // Waits on the gate and not on a result, because the noise picture gives neither an
            // opened screen nor an alert to wait for.
            ASSERT_TRUE(waitFor([&] { return !onlinemedia::PickGate::isBusy(); })) << c.path;
            drain();
            ASSERT_EQ(opened.size(), c.opens ? 1u : 0u) << c.path;
            if (c.opens) {
                EXPECT_TRUE(opened[0].hasImage);
            }
            ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u) << c.path;
            if (c.alert) {
                EXPECT_EQ(alerts[0].title, "Failed!");
                EXPECT_EQ(alerts[0].message, "Can not get image now. Try again!");
            }
            opened.clear();
            alerts.clear();
            // Takes away whatever was opened over the chooser but keeps the chooser itself, which
            // the rest of the test goes on using.
            navigation->setViewControllers({ home, screen }, false);
            host->advance(0.5);
        }

        struct GifCase {
            int status;
            std::string body;
        };
        // An error status with a body, a normal status with an empty body, and an error page must
        // all end in the same alert, which has a title but no message.
        const GifCase gifs[] = { { 404, "missing" }, { 200, "" }, { 500, "<html>oops</html>" } };
        // Builds one search result. Without a video the "mp4" entry is still there but has no
        // address, so the item is listed in the grid and can be picked, yet has nothing to
        // download.
        auto gif = [&](bool withVideo) {
            return std::string(R"({"media":[{"tinygif":{"url":")") + service.url("/downloads/anim.gif")
                + R"(","dims":[220,124]},"mediumgif":{"url":")" + service.url("/downloads/anim.gif") + "\"}"
                + (withVideo ? R"(,"mp4":{"url":")" + service.url("/downloads/clip.mp4") + "\"}" : R"(,"mp4":{})")
                + "}]}";
        };
        // Item 0 is the GIF without a video and item 1 the one with it. The route is added before
        // the GIF grid is shown, so that the grid's search gets these two.
        service.addRoute(FakeRoute::json("GET", "/v1/search", R"({"results":[)" + gif(false) + "," + gif(true) + "]}"));
        showSource(*screen, LM_DESIGN_SOURCE::_TENOR_GIF);
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_TENOR_GIF) == 2; }));
        // A GIF without a video does nothing, but its pick is still counted.
        analytics->clear();
        screen->collectionViewDidSelectItem(*screen->gridOf(LM_DESIGN_SOURCE::_TENOR_GIF), { 0, 0 });
        drain();
        EXPECT_TRUE(opened.empty());
        // A pick that opens nothing must not leave the HUD up, or the picks after it would be
        // ignored.
        EXPECT_FALSE(kit::ProgressHud::isVisible());
        EXPECT_EQ(lastEvent("content_gif").value("content_type", ""), "tenor");
        for (auto& c : gifs) {
            auto clip = FakeRoute::bytes("/downloads/clip.mp4", c.body, "video/mp4");
            clip.status = c.status;
            service.addRoute(clip);
            screen->collectionViewDidSelectItem(*screen->gridOf(LM_DESIGN_SOURCE::_TENOR_GIF), { 0, 1 });
            ASSERT_TRUE(waitFor([&] { return !alerts.empty(); })) << c.status;
            EXPECT_EQ(alerts[0].title, "Loading GIF Data Failed!");
            EXPECT_FALSE(alerts[0].message);
            EXPECT_TRUE(opened.empty());
            // The wait in the next round looks for any alert, so one left over would end it before
            // the new download had failed.
            alerts.clear();
        }

        // While the HUD is up, picks are ignored.
        showSource(*screen, LM_DESIGN_SOURCE::_STICKER);
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_STICKER) > 0; }));
        // Shown by the test itself, with no download behind it, so the HUD is the only thing that
        // can hold the pick back.
        kit::ProgressHud::show();
        screen->collectionViewDidSelectItem(*screen->gridOf(LM_DESIGN_SOURCE::_STICKER), { 0, 0 });
        drain();
        EXPECT_TRUE(opened.empty());
        kit::ProgressHud::dismiss();
        host->advance(0.5);
        // The same pick as before, now with the HUD gone. That it opens the editor shows that the
        // first one failed because of the HUD and not because of the item.
        screen->collectionViewDidSelectItem(*screen->gridOf(LM_DESIGN_SOURCE::_STICKER), { 0, 0 });
        ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
        EXPECT_EQ(opened[0].what, "graphicEditor");
    }

} // namespace
} // namespace catalogues_testing
