/*
 * Runs the cut-out helper against a fake web service: a photo and a type go in, a network session
 * carries the request to the matting route, and the picture that comes back, or nothing, reaches a
 * completion. The fixture joins the parts by installing an environment that points at its
 * configuration and session, and the shared helper works from that. A test first sets the route or
 * the configuration, then sends, and pumps the main loop by hand until the completion has run. The
 * test of the progress display needs none of this and calls a static function directly.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cutout/LMCutoutProAPIHelper.h"
#include "platform/base/Clock.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Progress.h"
#include "platform/net/Session.h"
#include "services/WebServiceEnvironment.h"
#include "tests/cutout/support/CutoutScreenTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/RemoteConfigDefaults.h"
#include "tests/support/TempHome.h"

namespace {

using cutout_test::mattingRoute;

// One text is configured as the key, expected in the request header and searched for in the log,
// so it has to be distinctive enough not to turn up in a log line by chance.
constexpr const char* kKey = "cutout-secret-key";

// `size` counts pixels, not points; `scale` only changes how many points they stand for. Every
// byte is 200, the alpha too, so the photo is an even, partly transparent grey.
Ref<gfx::Image> photo(gfx::IntSize size, double scale = 1)
{
    std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4, 200);
    return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight, scale).value();
}

std::string pngBytes(gfx::IntSize size)
{
    // The bytes are copied by range, because a PNG holds zero bytes that would end a C string
    // early.
    auto png = gfx::encodePng(*photo(size)).value();
    return std::string(png.begin(), png.end());
}

// The main loop comes from the base class, so it exists before the members below and outlives
// them.
class LMCutoutProAPIHelperTest : public testing::Test, protected testing_support::ManualMainLoop {
protected:
    LMCutoutProAPIHelperTest()
    {
        net::Session::Configuration sessionConfiguration;
        // Without room for a cache, no answer can be reused from an earlier request to the same
        // address.
        sessionConfiguration.cacheCapacityBytes = 0;
        m_session = std::make_unique<net::Session>(sessionConfiguration);
        // The session must exist by now, since `configure` hands its raw pointer to the
        // environment.
        configure(base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", m_service.baseUrl() } });
        // The default answer is 7 x 5, a size that no photo here has, so a test can tell the
        // answer from what it sent. A test that adds its own matting route counts on the later one
        // answering.
        m_service.addRoute(mattingRoute(pngBytes({ 7, 5 }), "image/png"));
    }
    ~LMCutoutProAPIHelperTest() override
    {
        // Held requests are let go first, so the service is not still sitting on one when the
        // session is torn down.
        m_service.releaseHeldRequests();
        m_session.reset();
        m_environment.reset();
    }

    // May be called again within a test. Each call builds a configuration from `values` alone: a
    // host given earlier does not carry over when it is left out, which the cases without an
    // address rely on.
    void configure(const base::Json& values, double timeoutSeconds = 5)
    {
        m_config = testing_support::remoteConfigWithDefaults(m_home.path(), values);
        services::WebServiceEnvironment environment;
        environment.remoteConfig = m_config.get();
        environment.session = m_session.get();
        environment.timeoutSeconds = timeoutSeconds;
        m_environment = services::WebServiceEnvironment::install(environment);
    }

    struct Outcome {
        bool called { false };
        // True when the completion ran before the helper's call returned, as it does for a request
        // refused at once.
        bool calledInside { false };
        Ref<gfx::Image> image;
    };
    // Sends and waits for the completion.
    Outcome removeBackground(std::string_view type, const Ref<gfx::Image>& image)
    {
        auto outcome = std::make_shared<Outcome>();
        bool inside = true;
        LMCutoutProAPIHelper::shared().removeBackground(type, image, [outcome, &inside](Ref<gfx::Image> result) {
            // Fails on a second completion for the same call.
            EXPECT_FALSE(outcome->called);
            outcome->called = true;
            outcome->calledInside = inside;
            outcome->image = result;
        });
        inside = false;
        // The result of the wait is not looked at here: if the time runs out, `called` stays false
        // and the tests check that.
        loop.runUntil([&] { return outcome->called; }, 60);
        // Drains what is still queued, so that a second completion would show up before the
        // outcome is returned.
        loop.runUntilIdle();
        return *outcome;
    }

    // Declared first and therefore destroyed last, so the folder outlives the configuration made
    // in it.
    testing_support::TempHome m_home;
    testing_support::FakeWebService m_service;
    std::unique_ptr<net::Session> m_session;
    std::unique_ptr<cloud::RemoteConfig> m_config;
    services::WebServiceEnvironment::Registration m_environment;
};

TEST_F(LMCutoutProAPIHelperTest, SendsThePhotoAsALabelledJpegPartWithTheKey)
{
    struct Case {
        std::string_view type;
        gfx::IntSize pixels;
        double scale;
        const char* target;
    };
    // The preview flag goes with the shorter side: 400 x 3000 and 800 x 20 have it, 501 x 501 does
    // not, so 500 is the last size that gets it. The area does not decide, as 400 x 3000 holds far
    // more pixels than 501 x 501.
    const Case cases[] = {
        { LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, { 400, 3000 }, 1,
            "/api/v1/matting?mattingType=6&crop=true&preview=true" },
        { LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, { 501, 501 }, 1,
            "/api/v1/matting?mattingType=6&crop=true" },
        // 250 x 250 points at scale 2 are 500 pixels a side.
        { LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, { 500, 500 }, 2,
            "/api/v1/matting?mattingType=6&crop=true&preview=true" },
        { LMCutoutProAPIHelper::API_TYPE_FACE_CUTOUT, { 800, 600 }, 1, "/api/v1/matting?mattingType=3&crop=true" },
        { LMCutoutProAPIHelper::API_TYPE_FACE_CUTOUT, { 800, 20 }, 1,
            "/api/v1/matting?mattingType=3&crop=true&preview=true" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.target);
        // Forgets the previous case's request, so the count of one below is this case's own.
        m_service.clearRequests();
        auto outcome = removeBackground(testCase.type, photo(testCase.pixels, testCase.scale));
        ASSERT_TRUE(outcome.called);
        EXPECT_FALSE(outcome.calledInside);
        ASSERT_TRUE(outcome.image);
        EXPECT_EQ(outcome.image->pixelSize(), (gfx::IntSize { 7, 5 }));

        // The lookup goes by path alone; the query is compared through `target`.
        auto requests = m_service.requestsTo("POST", "/api/v1/matting");
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests[0];
        EXPECT_EQ(request.target, testCase.target);
        EXPECT_EQ(request.header("APIKEY"), kKey);
        ASSERT_EQ(request.parts.size(), 1u);
        const auto* part = request.part("file");
        ASSERT_TRUE(part);
        EXPECT_EQ(part->fileName, "lm_image.jpg");
        EXPECT_EQ(part->contentType, "image/jpeg");
        std::span bytes(reinterpret_cast<const uint8_t*>(part->content.data()), part->content.size());
        // The content itself is examined, because the part's label alone would not show that the
        // bytes are a JPEG.
        EXPECT_EQ(gfx::sniffImageFormat(bytes), gfx::ImageFormat::Jpeg);
        auto sent = gfx::decodeImage(bytes);
        ASSERT_TRUE(sent.hasValue());
        // The photo is sent at its full pixel size: the 3000 pixel side is not shrunk, and the
        // photo at scale 2 goes as 500 pixels, not 250.
        EXPECT_EQ(sent.value()->pixelSize(), testCase.pixels);
    }
}

TEST_F(LMCutoutProAPIHelperTest, AnswersThatAreNoPictureGiveNothing)
{
    struct Case {
        const char* name;
        testing_support::FakeRoute route;
        bool picture;
    };
    // The photo has 360,000 pixels and the 700 x 600 answer 420,000. The 14142 x 14142 one
    // declares about 200 million, some 800 MB at four bytes each, although the file itself is
    // small.
    const Case cases[] = {
        { "png", mattingRoute(pngBytes({ 3, 3 }), "image/png"), true },
        // The picture counts, not the label; but an error page is no cut-out, whatever its bytes.
        { "png labelled as text", mattingRoute(pngBytes({ 3, 3 }), "text/plain"), true },
        { "png with an error status", mattingRoute(pngBytes({ 3, 3 }), "image/png", 500), false },
        { "png with a status of no answer", mattingRoute(pngBytes({ 3, 3 }), "image/png", 404), false },
        // A cut-out is never larger than its photo (600 x 600): more pixels are refused from the header.
        { "png larger than the photo", mattingRoute(testing_support::flatBlackPng(700, 600), "image/png"), false },
        { "0.8 MB png declaring 14142x14142",
            mattingRoute(testing_support::flatBlackPng(14142, 14142, 600000), "image/png"), false },
        { "json", mattingRoute(R"({"code": 1001, "msg": "insufficient balance"})", "application/json"), false },
        { "html", mattingRoute("<html><body>Bad gateway</body></html>", "text/html", 502), false },
        { "empty", mattingRoute("", "image/png"), false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        m_service.addRoute(testCase.route);
        auto outcome = removeBackground(LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, photo({ 600, 600 }));
        ASSERT_TRUE(outcome.called);
        EXPECT_EQ(outcome.image != nullptr, testCase.picture);
    }
}

TEST_F(LMCutoutProAPIHelperTest, AServiceThatStallsOrCannotBeReachedGivesNothing)
{
    // Half a second in place of the fixture's 5 keeps the wait for the held request short.
    configure(base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", m_service.baseUrl() } }, 0.5);
    auto held = mattingRoute(pngBytes({ 3, 3 }), "image/png");
    held.failure = testing_support::FakeRoute::Failure::HoldUntilReleased;
    m_service.addRoute(held);
    auto outcome = removeBackground(LMCutoutProAPIHelper::API_TYPE_FACE_CUTOUT, photo({ 600, 600 }));
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.image);
    m_service.releaseHeldRequests();

    // Nothing listens on this port, so the connection itself fails. The object has to stay in
    // scope until the request has ended.
    testing_support::ClosedLoopbackPort closed;
    configure(base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", closed.url("") } });
    outcome = removeBackground(LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, photo({ 600, 600 }));
    EXPECT_TRUE(outcome.called);
    EXPECT_FALSE(outcome.image);
}

// The key and the photo go to the service and nowhere else: a redirect to another origin ends the request
// before anything is sent on.
TEST_F(LMCutoutProAPIHelperTest, ARedirectElsewhereTakesNeitherKeyNorPhoto)
{
    testing_support::FakeWebService elsewhere;
    // The other service would answer with a good picture, so a redirect that was followed would
    // show in the image as well as in the request count.
    elsewhere.addRoute(mattingRoute(pngBytes({ 3, 3 }), "image/png"));
    // 307 and 308 repeat the POST with its body, which would pass on the photo. After 301 and 302
    // many clients switch to GET, which drops the body but can still carry the key's header.
    for (int status : { 301, 302, 307, 308 }) {
        SCOPED_TRACE(status);
        auto moved = mattingRoute("", "text/plain", status);
        moved.headers = { { "Location", elsewhere.url("/api/v1/matting?mattingType=6") } };
        m_service.addRoute(moved);
        auto outcome = removeBackground(LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, photo({ 600, 600 }));
        ASSERT_TRUE(outcome.called);
        EXPECT_FALSE(outcome.image);
    }
    EXPECT_EQ(elsewhere.requestCount(), 0u);
}

// An answer that keeps a byte coming now and then never stalls, so only the deadline (on the main loop's
// clock) ends it.
TEST_F(LMCutoutProAPIHelperTest, AnAnswerThatDripsEndsAtTheDeadline)
{
    auto drip = mattingRoute(pngBytes({ 3, 3 }), "image/png");
    drip.failure = testing_support::FakeRoute::Failure::Drip;
    m_service.addRoute(drip);
    // The fixture's own `removeBackground` would wait without moving the clock, so this test sends
    // by itself and advances the time in between.
    auto outcome = std::make_shared<Outcome>();
    LMCutoutProAPIHelper::shared().removeBackground(
        LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, photo({ 600, 600 }), [outcome](Ref<gfx::Image> result) {
            outcome->called = true;
            outcome->image = result;
        });
    // The clock moves only once the service has the request, so the deadline falls on one that is
    // under way.
    ASSERT_TRUE(m_service.waitForRequests(1));
    loop.advance(LMCutoutProAPIHelper::kDeadlineSeconds);
    ASSERT_TRUE(loop.runUntil([&] { return outcome->called; }, 15));
    EXPECT_FALSE(outcome->image);
}

TEST_F(LMCutoutProAPIHelperTest, WithoutKeyAddressOrPhotoNothingIsSent)
{
    struct Case {
        const char* name;
        base::Json config;
        Ref<gfx::Image> image;
    };
    const Case cases[] = {
        { "no key", base::Json { { "cutoutpro_api_host", m_service.baseUrl() } }, photo({ 9, 9 }) },
        { "empty key", base::Json { { "cutoutpro_api_key", "" }, { "cutoutpro_api_host", m_service.baseUrl() } },
            photo({ 9, 9 }) },
        { "no address", base::Json { { "cutoutpro_api_key", kKey } }, photo({ 9, 9 }) },
        { "address that is not https",
            base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", "http://example.com" } },
            photo({ 9, 9 }) },
        { "no photo", base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", m_service.baseUrl() } },
            nullptr },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        configure(testCase.config);
        auto outcome = removeBackground(LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, testCase.image);
        EXPECT_TRUE(outcome.called);
        // A refusal is reported before the call returns, unlike the answer to a request that was
        // sent. For the example.com case this is the telling check, as the count below covers only
        // the fake service.
        EXPECT_TRUE(outcome.calledInside);
        EXPECT_FALSE(outcome.image);
    }
    EXPECT_EQ(m_service.requestCount(), 0u);
}

TEST_F(LMCutoutProAPIHelperTest, AddressesFollowTheConfiguredHost)
{
    auto& helper = LMCutoutProAPIHelper::shared();
    // The slash at the end of the host is not doubled in the addresses. The same helper gives new
    // ones after each `configure`, so they follow the current configuration.
    configure(base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", "https://cut.example/" } });
    EXPECT_EQ(helper.API_BASE_URL(), "https://cut.example/api/v1/matting?mattingType=");
    EXPECT_EQ(helper.API_BASE_URL_2(), "https://cut.example/api/v1/mattingByUrl?mattingType=");
    configure(base::Json { { "cutoutpro_api_key", kKey }, { "cutoutpro_api_host", "http://cut.example" } });
    EXPECT_FALSE(helper.API_BASE_URL_2());
    configure(base::Json { { "cutoutpro_api_key", kKey } });
    EXPECT_FALSE(helper.API_BASE_URL_2());
}

TEST_F(LMCutoutProAPIHelperTest, NeverLogsTheKeyOrTheAddress)
{
    std::vector<std::string> lines;
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    m_service.addRoute(mattingRoute("{\"error\": \"bad key\"}", "application/json", 401));
    EXPECT_FALSE(removeBackground(LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND, photo({ 600, 600 })).image);
    // With no lines at all the loop below would pass without checking anything.
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        // The word is part of the request's path, so finding it would mean that the address was
        // logged.
        EXPECT_EQ(line.find("matting"), std::string::npos) << line;
    }
}

TEST(LMCutoutProAPIHelperHudTest, ShowsTheUploadThenProcessing)
{
    struct Case {
        net::Progress progress;
        std::optional<double> fraction;
        const char* status;
    };
    // Percentages are rounded down: 999 of 1000 is 99.9 and shows as 99%. A total of 0 counts as
    // nothing sent yet, and a finished upload has no fraction, only the processing text.
    const Case cases[] = {
        { { 0, 0 }, 0.0, "0% Complete" },
        { { 333, 1000 }, 0.333, "33% Complete" },
        { { 999, 1000 }, 0.999, "99% Complete" },
        { { 1000, 1000 }, std::nullopt, "Processing..." },
    };
    for (const auto& testCase : cases) {
        auto state = LMCutoutProAPIHelper::hudState(testCase.progress);
        // An exact comparison works here: 333 / 1000 divided as doubles rounds to the same value
        // as the literal 0.333.
        EXPECT_EQ(state.fraction, testCase.fraction);
        EXPECT_EQ(state.status, testCase.status);
    }
}

} // namespace
