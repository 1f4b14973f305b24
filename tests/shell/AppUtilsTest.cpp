/*
 * Checks the helpers for reading numbers, fitting images to the screen, fetching videos and
 * images, and opening addresses. The number and size tests are plain tables of input and expected
 * result. Tests that deliver results through the main run loop share a fixture that installs one,
 * and must run it before they look at a result. Web requests go to a fake service inside the test,
 * and network state and browser launches are replaced for the length of a test.
 */
#include "shell/AppUtils.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "ShellTestSupport.h"

#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/WebPage.h"
#include "platform/gfx/Image.h"
#include "platform/net/Response.h"
#include "shell/AppData.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace {

using shell::AppUtils;

// Width and height are pixels. The size in points is that divided by the scale, so 500 x 1000 at
// scale 2 measures 250 x 500.
Ref<gfx::Image> transparentImage(int width, int height, double scale = 1)
{
    return gfx::Image::createTransparent({ width, height }, scale).valueOrFixme();
}

// The rectangle covers the whole document, so a document with a usable size has something to draw.
// std::to_string writes 100 as "100.000000", which is still a valid SVG length.
std::string svgOfSize(double width, double height)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\""
        + std::to_string(height) + "\"><rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>";
}

TEST(AppUtilsTest, FloatValueReadsTheWholeTextForm)
{
    struct Case {
        const char* name;
        std::optional<base::Json> value;
        float expected;
    };
    // Text counts only if all of it is a number: one blank on either side gives 0, yet an exponent
    // is accepted. A Boolean gives 0 and not 1. The fractions used, 1.5 and 2.25, are exact in
    // binary, so they can be compared with plain equality.
    const Case cases[] = {
        { "decimal text", base::Json("1.5"), 1.5f },
        { "blank before", base::Json(" 1.5"), 0 },
        { "blank after", base::Json("1.5 "), 0 },
        { "letters", base::Json("abc"), 0 },
        { "exponent text", base::Json("1e3"), 1000 },
        { "integer", base::Json(3), 3 },
        { "negative integer", base::Json(-12), -12 },
        { "floating point", base::Json(2.25), 2.25f },
        { "Boolean", base::Json(true), 0 },
        { "array", base::Json::array({ 1 }), 0 },
        { "null value", base::Json(), 0 },
        { "none", std::nullopt, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing value is passed as a null pointer, which is a different input from a JSON
        // null. Both must read as 0.
        EXPECT_EQ(c.expected, AppUtils::floatValue(c.value ? &*c.value : nullptr));
    }
}

TEST(AppUtilsTest, CgFloatValueWidensTheSinglePrecisionReading)
{
    base::Json value(0.1);
    // 0.1 has no exact binary form. Rounding it to a float and widening that gives about
    // 0.1000000015, which is not the double 0.1, so the two checks together prove that the value
    // passes through single precision.
    EXPECT_EQ(static_cast<double>(0.1f), AppUtils::cgFloatValue(&value));
    EXPECT_NE(0.1, AppUtils::cgFloatValue(&value));
}

TEST(AppUtilsTest, ImageSizeLimitsAtTheDefaultScreen)
{
    auto limits = AppUtils::imageSizeLimits(AppUtils::ScreenMetrics {});
    // The limit is three times the screen in pixels: 390 x 3 x 3 = 3510 and 844 x 3 x 3 = 7596.
    EXPECT_EQ(3510, limits.width);
    EXPECT_EQ(7596, limits.height);
    // The same screen on its side gives the same limits, so the shorter side sets the width limit
    // whichever way the device is held.
    auto landscape = AppUtils::imageSizeLimits({ { 844, 390 }, 3 });
    EXPECT_EQ(3510, landscape.width);
    EXPECT_EQ(7596, landscape.height);
}

TEST(AppUtilsTest, LimitImageSize)
{
    // A 100 x 200 point screen at scale 1 allows 300 x 600 points.
    AppUtils::ScreenMetrics screen { { 100, 200 }, 1 };
    struct Case {
        const char* name;
        int width, height;
        double scale;
        bool same;
        int expectedWidth, expectedHeight;
    };
    // Width is fitted first, then height, keeping the proportions. 400 x 2000 becomes 300 x 1500
    // and, still too tall, 120 x 600. An image must be below both limits to be returned as it is:
    // at exactly 300 wide it is drawn again at the same size.
    const Case cases[] = {
        { "within both limits", 299, 599, 1, true, 299, 599 },
        { "points count, not pixels", 500, 1000, 2, true, 250, 500 },
        { "exactly at the width limit is redrawn", 300, 100, 1, false, 300, 100 },
        { "twice as wide", 600, 100, 1, false, 300, 50 },
        { "too tall only", 100, 1200, 1, false, 50, 600 },
        { "width first, then height", 400, 2000, 1, false, 120, 600 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = transparentImage(c.width, c.height, c.scale);
        auto limited = AppUtils::limitImageSize(image, screen);
        ASSERT_TRUE(limited);
        // Compares the references and not the pixels, which is how a redrawn image of equal size
        // is told from the one passed in.
        EXPECT_EQ(c.same, limited == image);
        EXPECT_EQ(c.expectedWidth, limited->size().width);
        EXPECT_EQ(c.expectedHeight, limited->size().height);
        // A redrawn image has scale 1, so its points and pixels are the same number.
        if (!c.same) {
            EXPECT_EQ(1, limited->scale());
        }
    }
    EXPECT_FALSE(AppUtils::limitImageSize(nullptr, screen));
}

TEST(AppUtilsTest, LimitImageSizeAtTheDefaultScreen)
{
    // 7020 is twice the width limit of 3510, so both sides are halved and 100 becomes 50.
    auto limited = AppUtils::limitImageSize(transparentImage(7020, 100), AppUtils::ScreenMetrics {});
    ASSERT_TRUE(limited);
    EXPECT_EQ(3510, limited->size().width);
    EXPECT_EQ(50, limited->size().height);
}

TEST(AppUtilsTest, ImageFromSVGDataSizing)
{
    AppUtils::ScreenMetrics screen;
    struct Case {
        const char* name;
        double width, height;
        int expectedWidth, expectedHeight;
    };
    // Documents narrower than the screen are enlarged to its width: 100 x 50 grows by 3.9 to 390 x
    // 195. Wider ones keep their size until they pass the image limits. 5000 x 100000 is held to
    // 7596 high, which makes the width 379.8, rounded to 380.
    const Case cases[] = {
        { "narrow documents fill the screen width", 100, 50, 390, 195 },
        { "exactly the screen width", 390, 100, 390, 100 },
        { "wider documents keep their size", 2000, 1000, 2000, 1000 },
        { "downloaded giants are capped on both sides", 5000, 100000, 380, 7596 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = AppUtils::imageFromSVGData(svgOfSize(c.width, c.height), screen);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.expectedWidth, image->pixelWidth());
        EXPECT_EQ(c.expectedHeight, image->pixelHeight());
    }
}

TEST(AppUtilsTest, ImageFromSVGDataRefusals)
{
    AppUtils::ScreenMetrics screen;
    // No data, text that does not parse and a document without height each give no image.
    EXPECT_FALSE(AppUtils::imageFromSVGData(std::nullopt, screen));
    EXPECT_FALSE(AppUtils::imageFromSVGData(std::string("not an svg"), screen));
    EXPECT_FALSE(AppUtils::imageFromSVGData(svgOfSize(100, 0), screen));
}

class AppUtilsMainQueueTest : public testing::Test {
protected:
    // Order matters here: the loop is built from the clock and the scope from the loop, and
    // members are destroyed in reverse.
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
};

TEST_F(AppUtilsMainQueueTest, CompleteOnMain)
{
    struct Result {
        bool called { false };
        bool success { false };
        std::optional<std::string> data;
    };
    // Makes a callback that writes into the given Result by reference, so each Result must stay
    // alive until the loop has run the callback.
    auto record = [](Result& result) {
        return [&result](bool success, std::optional<std::string> data) {
            result = { true, success, std::move(data) };
        };
    };
    net::Response ok;
    ok.statusCode = 200;
    net::Response notFound;
    notFound.statusCode = 404;

    Result withError, success, errorPage;
    AppUtils::completeOnMain(
        std::string("partial"), nullptr, base::makeError(base::ErrorCode::Network, "x"), record(withError));
    AppUtils::completeOnMain(std::string("bytes"), &ok, std::nullopt, record(success));
    AppUtils::completeOnMain(std::string("<html>not found</html>"), &notFound, std::nullopt, record(errorPage));
    // Completion is queued even though the outcome is already known, so nothing has been called
    // before the loop runs.
    EXPECT_FALSE(withError.called);

    loop.runUntilIdle();
    EXPECT_TRUE(withError.called);
    EXPECT_FALSE(withError.success);
    // An error still hands over the bytes that arrived, next to a false success. An error status,
    // below, drops its body, so an error page cannot be taken for content.
    EXPECT_EQ("partial", withError.data);
    EXPECT_TRUE(success.success);
    EXPECT_EQ("bytes", success.data);
    EXPECT_FALSE(errorPage.success);
    EXPECT_FALSE(errorPage.data);
}

TEST_F(AppUtilsMainQueueTest, SaveDownloadedVideoReplacesTheTemporaryFile)
{
    auto path = shell::AppData::tempVideoPath();
    // Puts a file in the way, so that the save has to replace it and the call without data has to
    // remove it.
    ASSERT_TRUE(base::writeFile(path, "old").hasValue());

    std::optional<std::pair<bool, std::optional<base::Url>>> result;
    AppUtils::saveDownloadedVideo(std::string("new video"), [&](bool success, std::optional<base::Url> url) {
        result = { success, url };
    });
    // The loop has not been run: this callback is called before saveDownloadedVideo returns,
    // unlike the queued ones of completeOnMain.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->first);
    EXPECT_EQ(shell::AppData::tempVideoURL(), result->second);
    EXPECT_EQ("new video", base::readFile(path).valueOr(""));

    result.reset();
    AppUtils::saveDownloadedVideo(std::nullopt, [&](bool success, std::optional<base::Url> url) {
        result = { success, url };
    });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    EXPECT_FALSE(result->second);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AppUtilsMainQueueTest, DownloadVideo)
{
    testing_support::FakeWebService service;
    service.addRoute(shell_testing::closing(testing_support::FakeRoute::bytes("/clip.mp4", "mp4 bytes", "video/mp4")));
    auto gone = testing_support::FakeRoute::bytes("/gone.mp4", "error page", "text/html");
    gone.status = 404;
    service.addRoute(shell_testing::closing(gone));
    auto path = shell::AppData::tempVideoPath();

    struct Result {
        bool called { false };
        bool success { false };
        std::optional<base::Url> url;
    };
    auto download = [&](std::string url) {
        Result result;
        AppUtils::downloadVideo(url, [&](bool success, std::optional<base::Url> file) {
            result = { true, success, std::move(file) };
        });
        // Runs the loop until the callback has come. The callback writes to a local of this
        // lambda, so returning earlier would leave it a dangling reference.
        EXPECT_TRUE(loop.runUntil([&] { return result.called; }));
        return result;
    };

    auto fetched = download(service.url("/clip.mp4"));
    EXPECT_TRUE(fetched.success);
    EXPECT_EQ(shell::AppData::tempVideoURL(), fetched.url);
    EXPECT_EQ("mp4 bytes", base::readFile(path).valueOr(""));

    // An error answer is no video: the old file goes and nothing takes its place.
    auto missing = download(service.url("/gone.mp4"));
    EXPECT_FALSE(missing.success);
    EXPECT_FALSE(missing.url);
    EXPECT_FALSE(std::filesystem::exists(path));

    Result invalid;
    AppUtils::downloadVideo("not a url at all", [&](bool success, std::optional<base::Url> file) {
        invalid = { true, success, std::move(file) };
    });
    // An address that does not parse is refused before the call returns, so the loop is not needed
    // here.
    EXPECT_TRUE(invalid.called);
    EXPECT_FALSE(invalid.success);
    // Only the two earlier downloads reached the service.
    EXPECT_EQ(2u, service.requestCount());
}

TEST_F(AppUtilsMainQueueTest, LoadImageSynchronously)
{
    testing_support::FakeWebService service;
    auto png = base::readFile(base::Bundle::main().resourcePath() / "content" / "effects" / "border_film.png");
    ASSERT_TRUE(png.hasValue());
    service.addRoute(shell_testing::closing(testing_support::FakeRoute::bytes("/meme.png", png.value(), "image/png")));
    // The body is a valid PNG, so when this one is refused the cause is the 404 and not the
    // decoding.
    auto missing = testing_support::FakeRoute::bytes("/missing.png", png.value(), "image/png");
    missing.status = 404;
    service.addRoute(shell_testing::closing(missing));

    auto downloaded = AppUtils::loadImageSynchronously(base::Url::parse(service.url("/meme.png")));
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(600, downloaded->pixelWidth());
    EXPECT_FALSE(AppUtils::loadImageSynchronously(base::Url::parse(service.url("/missing.png"))));
    EXPECT_FALSE(AppUtils::loadImageSynchronously(std::nullopt));

    auto bundled
        = base::Url::fileUrl(base::Bundle::main().resourcePath() / "content" / "effects" / "border_rounded.png");
    ASSERT_TRUE(AppUtils::loadImageSynchronously(bundled));
    // The file holds the same bytes that decoded above, so the refusal depends on where it lies:
    // file addresses load from the bundle and not from here.
    auto outside = home.path() / "outside.png";
    ASSERT_TRUE(base::writeFile(outside, png.value()).hasValue());
    EXPECT_FALSE(AppUtils::loadImageSynchronously(base::Url::fileUrl(outside)));
    EXPECT_FALSE(AppUtils::loadImageSynchronously(
        base::Url::fileUrl(base::Bundle::main().resourcePath() / ".." / ".." / "outside.png")));
}

TEST(AppUtilsNetworkTest, IsConnectedToNetworkFollowsTheRoute)
{
    const char* previous = std::getenv("VANTOR_NETWORK");
    // setenv may invalidate the pointer getenv returned, so the text is copied first. Afterwards
    // the pointer only tells whether the variable was set, which keeps an empty value apart from
    // an absent one.
    std::string saved = previous ? previous : "";
    setenv("VANTOR_NETWORK", "offline", 1);
    EXPECT_FALSE(AppUtils::isConnectedToNetwork());
    setenv("VANTOR_NETWORK", "online", 1);
    EXPECT_TRUE(AppUtils::isConnectedToNetwork());
    if (previous)
        setenv("VANTOR_NETWORK", saved.c_str(), 1);
    else
        unsetenv("VANTOR_NETWORK");
}

TEST(AppUtilsOpenUrlTest, OpensOnlyWebAddresses)
{
    std::vector<std::vector<std::string>> launched;
    // Records the command line instead of starting a browser.
    cloud::WebPage::shared().setLauncherForTesting([&](const std::vector<std::string>& argv) -> base::Expected<void> {
        launched.push_back(argv);
        return {};
    });
    AppUtils::openURL("https://example.com/a?b=1");
    AppUtils::openURL("ftp://example.com/file");
    AppUtils::openURL("not a url");
    AppUtils::openURL("");
    // Of the four calls only the https address gets through, and it is the last argument of the
    // command.
    ASSERT_EQ(1u, launched.size());
    EXPECT_EQ("https://example.com/a?b=1", launched[0].back());
    // The recording launcher refers to a local of this test, and the shared WebPage outlives it,
    // so one that captures nothing takes its place.
    cloud::WebPage::shared().setLauncherForTesting(
        [](const std::vector<std::string>&) -> base::Expected<void> { return {}; });
}

} // namespace
