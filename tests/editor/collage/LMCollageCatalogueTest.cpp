/*
 * Checks how collage layouts are addressed, described, fetched and opened, from a catalogue's
 * category records to the cells a view builds. A base address, an item number and a category
 * record give the layout, background and thumbnail addresses, and the layout address then goes to
 * the loader, whose callback reports success and text. Tests that load set up a temporary home and
 * a manual main loop first, because loaded layouts are kept on disk and network answers arrive
 * while the loop runs. The last test applies the same address rules to the bundle's own
 * catalogues, so a wrong count, name or file there fails here.
 */
#include <gtest/gtest.h>

#include "editor/LMProgressHUD.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "editor/collage/LMCollageUtils.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace {

// Two rectangles side by side, each half of the 100 wide drawing. The fake server sends this text
// and the test compares it unchanged with what the loader hands back.
const std::string kLayout = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='50' "
                            "height='100'/><rect x='50' width='50' height='100'/></svg>";

// Outcome of one load, filled in by its callback. A separate done flag is needed because success
// is false both before an answer and after a refusal.
struct Fetch {
    bool done { false };
    bool success { false };
    std::optional<std::string> data;
};

}

TEST(LMCollageCatalogueTest, AddressesAreBuiltFromTheCategoryRecord)
{
    auto base = *base::Url::parse("https://cdn.example.com/collages/");
    struct Case {
        const char* name;
        base::Json category;
        int index;
        std::string svg, background, thumbnail;
    };
    // In the first case item 7 with three digits becomes 007 for the layout and background, while
    // the thumbnail stays thumb7 because its padding comes from ThumbnailDigits, not PathDigits.
    // An empty record falls back to the names collage and thumb, no padding and png pictures.
    const Case cases[] = {
        { "padded", { { "PathPrefix", "collage" }, { "PathDigits", 3 }, { "Path", "grid/" } }, 7,
            "https://cdn.example.com/collages/grid/collage007.svg",
            "https://cdn.example.com/collages/grid/collage007.png",
            "https://cdn.example.com/collages/grid/thumb7.png" },
        { "defaults", base::Json::object(), 12, "https://cdn.example.com/collages/collage12.svg",
            "https://cdn.example.com/collages/collage12.png", "https://cdn.example.com/collages/thumb12.png" },
        // Without its separator the folder joins the name; the thumbnail still gets one.
        { "no separator", { { "PathDigits", 3 }, { "Path", "grid" } }, 7,
            "https://cdn.example.com/collages/gridcollage007.svg",
            "https://cdn.example.com/collages/gridcollage007.png", "https://cdn.example.com/collages/grid/thumb7.png" },
        { "thumbnail keys",
            { { "Path", "s/" }, { "ThumbnailPrefix", "t_" }, { "ThumbnailDigits", 2 }, { "ThumbnailExt", "jpg" } }, 3,
            "https://cdn.example.com/collages/s/collage3.svg", "https://cdn.example.com/collages/s/collage3.png",
            "https://cdn.example.com/collages/s/t_03.jpg" },
        // Keys of the wrong type take their defaults.
        { "wrong types", { { "PathPrefix", 5 }, { "PathDigits", "3" } }, 4,
            "https://cdn.example.com/collages/collage4.svg", "https://cdn.example.com/collages/collage4.png",
            "https://cdn.example.com/collages/thumb4.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto addresses = LMCollageListBaseVC::collageAddresses(base, c.index, &c.category);
        EXPECT_EQ(addresses.svg, c.svg);
        EXPECT_EQ(addresses.background, c.background);
        auto thumbnail = LMCollageListBaseVC::collageThumbnailURL(c.index, &c.category, base);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->absoluteString(), c.thumbnail);
    }
    // A null record is not the same as an empty one: the empty object above still gave
    // thumb12.png, while null gives no address. A missing base gives none either.
    EXPECT_FALSE(LMCollageListBaseVC::collageThumbnailURL(1, nullptr, base));
    EXPECT_FALSE(LMCollageListBaseVC::collageThumbnailURL(1, &cases[0].category, std::nullopt));
}

TEST(LMCollageCatalogueTest, CollageInformationCarriesTheCategoryFlags)
{
    // nonRectangle lists item numbers exempt from the category's isRectangle flag. Item 3 is
    // listed, so its SVG_EDIT_LAYOUT is false; item 4 is not, so it stays true.
    base::Json grid = { { "Name", "Grid" }, { "isRectangle", true }, { "nonRectangle", { 3, 5 } } };
    LMCollageAddresses addresses { "https://h/c.svg", "https://h/c.png" };
    auto third = LMCollageListBaseVC::collageInfo(3, &grid, addresses);
    auto fourth = LMCollageListBaseVC::collageInfo(4, &grid, addresses);
    EXPECT_EQ(third["SVG_EDIT_LAYOUT"], false);
    EXPECT_EQ(fourth["SVG_EDIT_LAYOUT"], true);
    // The key is the unpadded item number followed directly by the category name. A record without
    // a name leaves the number alone, as with 7 further down.
    EXPECT_EQ(fourth["key"], "4Grid");
    EXPECT_EQ(fourth["src"], "https://h/c.svg");
    EXPECT_EQ(fourth["icon"], "https://h/c.svg");
    // HasBackground is written even when the category lacks it, but the background path is left
    // out. The addresses always carry a background, so the flag decides whether it is passed on.
    EXPECT_EQ(fourth["HasBackground"], false);
    EXPECT_FALSE(fourth.contains("SVG_BACKGROUND_PATH"));
    base::Json shaped = { { "HasBackground", true } };
    auto withBackground = LMCollageListBaseVC::collageInfo(7, &shaped, addresses);
    EXPECT_EQ(withBackground["SVG_BACKGROUND_PATH"], "https://h/c.png");
    EXPECT_EQ(withBackground["key"], "7");
    // The second argument is a minimum width filled with leading zeros, so widths 1 and 0 both
    // leave a single digit as it is.
    EXPECT_EQ(LMCollageListBaseVC::itemNumberText(7, 3), "007");
    EXPECT_EQ(LMCollageListBaseVC::itemNumberText(7, 1), "7");
    EXPECT_EQ(LMCollageListBaseVC::itemNumberText(7, 0), "7");

    // The catalogue's Path is appended to CDNPath and gains a closing slash here. A category's
    // Path gets no such help when layout addresses are built.
    base::Json assets = { { "CDNPath", "https://cdn.example.com/" }, { "Collages", { { "Path", "collages" } } } };
    auto catalogueBase = LMCollageListBaseVC::catalogueBaseURLForTesting(assets, "Collages");
    ASSERT_TRUE(catalogueBase);
    EXPECT_EQ(catalogueBase->absoluteString(), "https://cdn.example.com/collages/");
    // A catalogue absent from the assets gives no base at all, instead of falling back to the bare
    // CDNPath.
    EXPECT_FALSE(LMCollageListBaseVC::catalogueBaseURLForTesting(assets, "CoverCollages"));
}

TEST(LMCollageCatalogueTest, OnlySvgAnswersAreKeptAsLayouts)
{
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    testing_support::FakeWebService service;
    service.addRoute(testing_support::FakeRoute::bytes("/grid/ok.svg", kLayout, "image/svg+xml"));
    service.addRoute(
        testing_support::FakeRoute::bytes("/grid/page.svg", "<html><body>Moved</body></html>", "text/html"));
    // This route sends a valid layout with the right content type, so the 503 status is the one
    // reason left to refuse it.
    auto failing = testing_support::FakeRoute::bytes("/grid/error.svg", kLayout, "image/svg+xml");
    failing.status = 503;
    service.addRoute(failing);
    struct Case {
        const char* path;
        bool kept;
    };
    // The last path has no route, which covers a layout the server does not know.
    for (const auto& c : { Case { "/grid/ok.svg", true }, Case { "/grid/page.svg", false },
             Case { "/grid/error.svg", false }, Case { "/grid/missing.svg", false } }) {
        SCOPED_TRACE(c.path);
        Fetch fetch;
        // The callback writes to fetch by reference, so the pass has to wait for the answer before
        // fetch goes out of scope.
        LMCollageUtils::loadSVG(service.url(c.path), [&](bool success, std::optional<std::string> data) {
            fetch = { true, success, std::move(data) };
        });
        ASSERT_TRUE(loop.loop().runUntil([&] { return fetch.done; }, 60));
        EXPECT_EQ(fetch.success, c.kept);
        // Refused answers must come without data, so a caller never receives the text of an error
        // page as a layout.
        EXPECT_EQ(fetch.data.has_value(), c.kept);
        if (c.kept) {
            EXPECT_EQ(*fetch.data, kLayout);
        }
    }
    // A kept layout opens again from the disk store, without the network.
    auto before = service.requestCount();
    Fetch again;
    LMCollageUtils::loadSVG(service.url("/grid/ok.svg"), [&](bool success, std::optional<std::string> data) {
        again = { true, success, std::move(data) };
    });
    // The loop has not run since the call, so a stored layout must be delivered before loadSVG
    // returns. The unchanged request count then shows that the server was not asked.
    EXPECT_TRUE(again.done);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(service.requestCount(), before);
    // Addresses that are neither the web nor the bundle are not read.
    Fetch local;
    LMCollageUtils::loadSVG("file:///etc/hostname", [&](bool success, std::optional<std::string>) {
        local = { true, success, {} };
    });
    // The refusal is reported through the callback as well, again before loadSVG returns, so a
    // caller is not left waiting.
    EXPECT_TRUE(local.done);
    EXPECT_FALSE(local.success);
}

TEST(LMCollageCatalogueTest, AFailedOpeningShowsTheAlertAndHidesTheHud)
{
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    testing_support::FakeWebService service;
    // The HUD's counts are shared by the whole process. Counts left by an earlier test could keep
    // it showing and spoil the checks below.
    LMProgressHUD::resetCountsForTesting();
    auto screen = std::make_shared<LMCollageListBaseVC>();
    auto window = ui::Window::create({ 0, 0, 390, 844 });
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // The service has no routes, so the layout request is bound to fail. The base is set directly,
    // which spares the test a catalogue.
    screen->collageBaseURL = base::Url::parse(service.url("/collages/"));
    base::Json category = { { "Path", "grid/" }, { "PathDigits", 3 } };
    screen->openCollage(1, &category);
    // The HUD must be up as soon as openCollage returns, before the loop has delivered any answer.
    EXPECT_TRUE(LMProgressHUD::isShowing());
    // The HUD going away marks the end of the opening. The alert is read straight after, so it
    // must be presented by then.
    ASSERT_TRUE(loop.loop().runUntil([&] { return !LMProgressHUD::isShowing(); }, 60));
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Sorry!"));
    EXPECT_EQ(alert->message(), std::optional<std::string>("Cannot load collage layout. Try again later"));
    // Exactly one request means a failed layout is not asked for again. The path also shows item 1
    // padded to 001 by the category's three digits.
    ASSERT_EQ(service.requestsTo("GET", "/collages/grid/collage001.svg").size(), 1u);
    // The application object is shared, so it is reset to keep this window and its alert out of
    // later tests.
    ui::Application::shared().reset();
}

// Every layout the bundle lists opens offline, gives the editor one cell per shape and has a thumbnail (and a
// background where its category says so) that decodes. The meme collages lie directly below "CDNPath".
TEST(LMCollageCatalogueTest, TheBundleCataloguesOpenOffline)
{
    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
    auto text = base::readFile(testing_support::bundlePath() / "mobileassets.json");
    ASSERT_TRUE(text.hasValue());
    auto assets = base::parseJson(text.value());
    ASSERT_TRUE(assets);
    // The bundle's content folder stands where the web host would be.
    (*assets)["CDNPath"] = base::Url::fileUrl(testing_support::bundlePath() / "content", true).absoluteString();
    // Holds a reference into the parsed assets, which must therefore outlive the table and stay
    // unchanged while it is in use.
    struct Catalogue {
        const char* key;
        std::optional<base::Url> base;
        const base::Json& categories;
    };
    // The first two catalogues keep their categories under "items", while the meme entry is the
    // array itself and uses CDNPath as its base.
    const Catalogue catalogues[] = {
        { "Collages", LMCollageListBaseVC::catalogueBaseURLForTesting(*assets, "Collages"),
            (*assets)["Collages"]["items"] },
        { "CoverCollages", LMCollageListBaseVC::catalogueBaseURLForTesting(*assets, "CoverCollages"),
            (*assets)["CoverCollages"]["items"] },
        { "MemeCollages", base::Url::parse((*assets)["CDNPath"].get<std::string>()), (*assets)["MemeCollages"] },
    };
    for (const auto& catalogue : catalogues) {
        SCOPED_TRACE(catalogue.key);
        ASSERT_TRUE(catalogue.base);
        // The loop reads each category by key, which needs objects, so a wrong shape stops the
        // test here.
        ASSERT_TRUE(base::isArrayOfObjects(catalogue.categories));
        EXPECT_FALSE(catalogue.categories.empty());
        for (const auto& category : catalogue.categories) {
            auto name = category.value("Name", std::string());
            SCOPED_TRACE(name);
            EXPECT_FALSE(name.empty());
            auto count = category["ItemCount"].get<int>();
            EXPECT_GT(count, 0);
            // Items are numbered from 1 to the count. An exemption outside that range would match
            // no layout and have no effect.
            for (auto item : category.value("nonRectangle", std::vector<int>()))
                EXPECT_TRUE(item >= 1 && item <= count) << item;
            // The folder holds the listed layouts and no others.
            auto first = base::Url::parse(LMCollageListBaseVC::collageAddresses(*catalogue.base, 1, &category).svg);
            ASSERT_TRUE(first);
            // The folder is found from the address of item 1. Adding an svg without raising
            // ItemCount fails the comparison, as does raising the count without adding the file.
            int layouts = 0;
            for (const auto& entry :
                std::filesystem::directory_iterator(std::filesystem::path(first->path()).parent_path()))
                layouts += entry.path().extension() == ".svg";
            EXPECT_EQ(count, layouts);
            for (int item = 1; item <= count; ++item) {
                auto addresses = LMCollageListBaseVC::collageAddresses(*catalogue.base, item, &category);
                Fetch fetch;
                LMCollageUtils::loadSVG(addresses.svg, [&](bool success, std::optional<std::string> data) {
                    fetch = { true, success, std::move(data) };
                });
                // Bundle layouts also have to answer before loadSVG returns, since the loop is not
                // run. A failure is noted and the loop goes on, so one run reports every bad
                // layout.
                EXPECT_TRUE(fetch.done && fetch.success) << addresses.svg;
                if (fetch.data) {
                    // Shapes are counted by searching the text for opening tags, independently of
                    // the view's own reading of it. The two-rectangle layout at the top would
                    // count as 2.
                    size_t shapes = 0;
                    for (const char* tag : { "<rect", "<polygon", "<circle", "<ellipse", "<path" }) {
                        for (auto at = fetch.data->find(tag); at != std::string::npos;
                             at = fetch.data->find(tag, at + 1))
                            ++shapes;
                    }
                    auto collage = CollageView::create({ 0, 0, 360, 360 });
                    EXPECT_TRUE(collage->setLayoutData(*fetch.data)) << addresses.svg;
                    // Layout is forced before the cells are counted, since no window or running
                    // loop does it for this view.
                    collage->layoutIfNeeded();
                    EXPECT_EQ(shapes, collage->arrayMaskViews().size()) << addresses.svg;
                }
                auto thumbnail = LMCollageListBaseVC::collageThumbnailURL(item, &category, catalogue.base);
                ASSERT_TRUE(thumbnail);
                // Decoding the picture, instead of checking that the file exists, also catches a
                // damaged one.
                EXPECT_TRUE(gfx::decodeImageFile(thumbnail->path()).hasValue()) << thumbnail->path();
                if (category.value("HasBackground", false)) {
                    auto background = base::Url::parse(addresses.background);
                    ASSERT_TRUE(background);
                    EXPECT_TRUE(gfx::decodeImageFile(background->path()).hasValue()) << background->path();
                }
            }
        }
    }
}
