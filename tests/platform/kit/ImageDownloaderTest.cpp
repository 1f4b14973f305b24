/*
 * Drives the image downloader against a local fake web service, services installed inside the app
 * and files on disk. A load looks in memory, then on disk, then asks the network; what arrives is
 * decoded and, for web answers, stored in both levels of the cache. Request counts and cache
 * lookups after each load show which source answered. Completions arrive through the main loop, so
 * the helpers run it until a result is there, while the synchronous variant returns without it.
 * File URLs take a separate path that is confined to a local root and is not copied to disk.
 */
#include "platform/kit/ImageDownloader.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/IntSize.h"
#include "platform/kit/ImageCache.h"
#include "platform/net/LocalService.h"
#include "platform/net/Session.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using base::ErrorCode;
using kit::ImageCache;
using kit::ImageDownloader;
using testing_support::FakeRoute;

// Encodes a real PNG of the given size. The tests compare stored bytes with a second call, so the
// same size has to encode to the same bytes each time.
std::string pngBytes(int width, int height)
{
    auto image = gfx::Image::createTransparent(gfx::IntSize { width, height }).value();
    auto bytes = gfx::encodePng(*image).value();
    return std::string(bytes.begin(), bytes.end());
}

// What one completion delivered: an image on success, an error on failure, and the URL as the
// downloader passed it back.
struct Load {
    Ref<gfx::Image> image;
    std::optional<base::Error> error;
    std::string url;
};

// The cache and the session are declared before the downloader that is built from them, and so are
// destroyed after it. The home folder comes from a base class and therefore exists before the
// cache path is made from it.
class ImageDownloaderTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    // SVG decoding is a setting of the downloader; one test switches it off again to see an SVG
    // refused.
    ImageDownloaderTest() { m_downloader.setSvgDecodingEnabled(true); }

    // Starts an asynchronous load and runs the main loop until its completion, or until the limit
    // of 60 is reached. An empty result means that no completion came. The url inside the lambda
    // is the callback's own argument, so the tests can check what was passed back.
    std::optional<Load> load(const std::optional<std::string>& url)
    {
        std::optional<Load> result;
        m_downloader.loadImage(
            url, [&](Ref<gfx::Image> image, std::optional<base::Error> error, const std::string& url) {
                result = Load { std::move(image), std::move(error), url };
            });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
        return result;
    }

    // Like load, but asks for an SVG to be drawn at the given pixel size.
    std::optional<Load> loadAt(const std::string& url, gfx::IntSize svgPixelSize)
    {
        std::optional<Load> result;
        m_downloader.loadImage(url, svgPixelSize, [&](Ref<gfx::Image> image, auto error, const std::string& url) {
            result = Load { std::move(image), std::move(error), url };
        });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
        return result;
    }

    // Looks under the plain URL in both levels; an image kept under the memoryKey of a particular
    // size is not seen here.
    bool isCached(const std::string& url) { return m_cache.imageFromMemory(url) || m_cache.diskData(url).has_value(); }

    testing_support::FakeWebService m_service;
    net::Session m_session;
    ImageCache m_cache { ImageCache::Configuration { home.path() / "Library" / "Caches" / "images" } };
    // The values are a 64 KiB limit on a download, a limit of 10,000 pixels on a drawn SVG, and a
    // timeout of 5 seconds.
    ImageDownloader m_downloader { m_cache, m_session, ImageDownloader::Configuration { 64 * 1024, 10'000, 5 } };
};

TEST_F(ImageDownloaderTest, DownloadsOnceThenServesFromMemoryAndDisk)
{
    m_service.addRoute(FakeRoute::bytes("/thumb.png", pngBytes(8, 6), "image/png"));
    auto url = m_service.url("/thumb.png");

    auto first = load(url);
    // The streamed message is evaluated only when the assertion fails, which is when there is an
    // error to read.
    ASSERT_TRUE(first->image) << first->error->toString();
    EXPECT_EQ(first->image->pixelSize(), (gfx::IntSize { 8, 6 }));
    EXPECT_EQ(first->url, url);
    EXPECT_TRUE(m_cache.imageFromMemory(url));
    EXPECT_EQ(m_cache.diskData(url), pngBytes(8, 6));

    // Answered from memory; after clearMemory the next load has to come from the disk copy. The
    // request count of 1 proves that neither reached the service.
    EXPECT_TRUE(load(url)->image);
    m_cache.clearMemory();
    EXPECT_TRUE(load(url)->image);
    EXPECT_EQ(m_service.requestCount("/thumb.png"), 1u);
}

// The catalogues' content lies in the app bundle, named by file URL: it is read in place, and no other file is.
TEST_F(ImageDownloaderTest, BundleFilesAreReadInPlace)
{
    auto bundle = base::Bundle::main().resourcePath();
    // File URLs are refused until a root is set, and afterwards are served from below it.
    m_downloader.setLocalRoot(bundle);
    auto inBundle = base::Url::fileUrl(bundle / "content" / "effects" / "halftone_dots.png").absoluteString();
    struct Case {
        const char* name;
        std::string url;
        std::optional<ErrorCode> code;
    };
    // An empty code means that the load must succeed. A file missing under the root gives
    // NotFound, whereas a path outside it is refused as InvalidArgument, even when it begins with
    // the bundle's own path and leaves through "..".
    const Case cases[] = {
        { "a picture of the bundle", inBundle, std::nullopt },
        { "missing from the bundle", base::Url::fileUrl(bundle / "content" / "none.png").absoluteString(),
            ErrorCode::NotFound },
        { "out of the bundle by ..", base::Url::fileUrl(bundle / ".." / "outside.png").absoluteString(),
            ErrorCode::InvalidArgument },
        { "not in the bundle", std::string("file:///etc/hostname"), ErrorCode::InvalidArgument },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = load(c.url);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(!c.code, result->image != nullptr);
        if (c.code) {
            ASSERT_TRUE(result->error);
            EXPECT_EQ(*c.code, result->error->code) << result->error->toString();
        }
        std::optional<base::Expected<std::string>> data;
        // The raw data call has to accept and refuse the same URLs as the image call, so each case
        // goes through both.
        m_downloader.loadImageData(c.url, [&](base::Expected<std::string> bytes, const std::string&) { data = bytes; });
        ASSERT_TRUE(loop.runUntil([&] { return data.has_value(); }, 60));
        EXPECT_EQ(!c.code, data->hasValue());
    }
    EXPECT_EQ(256, load(inBundle)->image->pixelWidth());
    EXPECT_FALSE(m_cache.diskData(ImageCache::cacheKey(inBundle)).has_value()) << "bundle files are not copied";
}

// A service inside the app (the bundle's catalogue) answers as cheaply as a disk copy would be read back: its
// pictures are kept in memory only, whichever way they are asked for, and asked of it again once memory lets go.
TEST_F(ImageDownloaderTest, AnswersMadeInsideTheAppAreNotCopiedToDisk)
{
    // Atomic, so the handler can count from whichever thread calls it.
    std::atomic<int> answers { 0 };
    auto served = net::LocalService::install("pictures.test", [&](const net::Request&) {
        ++answers;
        return net::Response { 200, {}, pngBytes(7, 3), {} };
    });
    std::string url = "https://pictures.test/files/thumb.png";
    // A copy an older version kept on disk is stale: the answer made now is shown.
    ASSERT_TRUE(m_cache.storeDataToDisk(pngBytes(2, 2), ImageCache::cacheKey(url)).hasValue());

    // The stale disk copy is 2x2 and the service answers 7x3, so the size tells which of the two
    // was used.
    auto first = load(url);
    ASSERT_TRUE(first->image) << first->error->toString();
    EXPECT_EQ(first->image->pixelSize(), (gfx::IntSize { 7, 3 }));
    EXPECT_TRUE(m_cache.imageFromMemory(url));
    EXPECT_TRUE(load(url)->image);
    EXPECT_EQ(answers, 1);

    // With memory empty, the synchronous load asks the service a second time. The data call then
    // asks a third time, since memory holds a decoded image rather than the bytes. That makes 3
    // answers.
    m_cache.clearMemory();
    auto again = m_downloader.loadImageSynchronously(url);
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(again.value()->pixelSize(), (gfx::IntSize { 7, 3 }));
    std::optional<base::Expected<std::string>> data;
    m_downloader.loadImageData(url, [&](base::Expected<std::string> bytes, const std::string&) { data = bytes; });
    ASSERT_TRUE(loop.runUntil([&] { return data.has_value(); }, 60));
    EXPECT_EQ(data->value(), pngBytes(7, 3));
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(m_cache.diskData(ImageCache::cacheKey(url)), pngBytes(2, 2)) << "nothing is written over it";

    // The same picture from the web is kept on disk as before.
    m_service.addRoute(FakeRoute::bytes("/thumb.png", pngBytes(7, 3), "image/png"));
    // The contrast case: the same picture over the web path does get a disk entry.
    ASSERT_TRUE(load(m_service.url("/thumb.png"))->image);
    EXPECT_TRUE(m_cache.diskData(ImageCache::cacheKey(m_service.url("/thumb.png"))).has_value());
}

TEST_F(ImageDownloaderTest, FailuresCompleteWithErrorsAndLeaveNoEntry)
{
    testing_support::ClosedLoopbackPort closedPort;
    std::string png = pngBytes(4, 4);
    auto truncated = FakeRoute::bytes("/truncated.png", pngBytes(64, 64), "image/png");
    // The connection closes before the whole body has arrived, so the error is Network and not
    // Decode: the partial bytes are not treated as a picture.
    truncated.failure = FakeRoute::Failure::CloseMidBody;
    auto held = FakeRoute::bytes("/slow.png", png, "image/png");
    held.failure = FakeRoute::Failure::HoldUntilReleased;
    auto missing = FakeRoute::bytes("/missing.png", png, "image/png");
    // The body is still a valid PNG here and in the 500 route, so the failure can come only from
    // the status.
    missing.status = 404;
    auto broken = FakeRoute::bytes("/broken.png", png, "image/png");
    broken.status = 500;
    // The corrupt file keeps the first 16 bytes of a PNG, its signature and the start of its
    // header chunk, so it looks like a PNG until it is decoded. The huge one is 100 KiB against
    // the 64 KiB limit; it is not an image either, but has to fail as TooLarge before decoding is
    // tried.
    for (const auto& route :
        { truncated, held, missing, broken, FakeRoute::json("GET", "/data.json", R"({"not":"an image"})"),
            FakeRoute::bytes("/corrupt.png", png.substr(0, 16) + std::string(200, '\x7f'), "image/png"),
            FakeRoute::bytes("/huge.png", std::string(100 * 1024, '\0'), "image/png"),
            FakeRoute::bytes("/empty.png", "", "image/png") })
        m_service.addRoute(route);

    struct Case {
        const char* name;
        std::optional<std::string> url;
        ErrorCode code;
    };
    // Bad URLs fail as InvalidArgument, transport and status failures as Network, and complete
    // bodies that are not pictures as Decode.
    const Case cases[] = {
        { "no URL", std::nullopt, ErrorCode::InvalidArgument },
        { "empty URL", std::string(), ErrorCode::InvalidArgument },
        { "malformed URL", std::string("http://exa mple.com/x.png"), ErrorCode::InvalidArgument },
        { "local file", std::string("file:///etc/hostname"), ErrorCode::InvalidArgument },
        { "unreachable host", closedPort.url("/x.png"), ErrorCode::Network },
        { "not found", m_service.url("/missing.png"), ErrorCode::Network },
        { "server error", m_service.url("/broken.png"), ErrorCode::Network },
        { "not an image", m_service.url("/data.json"), ErrorCode::Decode },
        { "corrupt image", m_service.url("/corrupt.png"), ErrorCode::Decode },
        { "empty body", m_service.url("/empty.png"), ErrorCode::Decode },
        { "truncated body", m_service.url("/truncated.png"), ErrorCode::Network },
        { "over the size limit", m_service.url("/huge.png"), ErrorCode::TooLarge },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = load(c.url);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->image);
        ASSERT_TRUE(result->error.has_value());
        EXPECT_EQ(result->error->code, c.code) << result->error->toString();
        // The URL comes back on failure too, and neither cache level keeps anything for it. The
        // case without a URL has nothing to compare.
        if (c.url) {
            EXPECT_EQ(result->url, *c.url);
            EXPECT_FALSE(isCached(*c.url));
        }
    }

    // A second downloader on the same cache and session, with a timeout of 0.2 seconds so that the
    // held route runs out quickly.
    ImageDownloader impatient(m_cache, m_session, ImageDownloader::Configuration { 64 * 1024, 10'000, 0.2 });
    std::optional<Load> timedOut;
    impatient.loadImage(m_service.url("/slow.png"), [&](auto image, auto error, const auto& url) {
        timedOut = Load { image, error, url };
    });
    ASSERT_TRUE(loop.runUntil([&] { return timedOut.has_value(); }, 60));
    EXPECT_EQ(timedOut->error->code, ErrorCode::Timeout);
    EXPECT_FALSE(isCached(m_service.url("/slow.png")));
}

TEST_F(ImageDownloaderTest, SvgRendersAtItsSizeWithinThePixelLimit)
{
    m_service.addRoute(FakeRoute::bytes("/bubble.svg",
        R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
        R"(<rect width="40" height="20" fill="red"/></svg>)",
        "image/svg+xml"));
    m_service.addRoute(FakeRoute::bytes("/poster.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="2000"><rect width="10" height="10"/></svg>)",
        "image/svg+xml"));

    auto bubble = load(m_service.url("/bubble.svg"));
    ASSERT_TRUE(bubble->image) << bubble->error->toString();
    EXPECT_EQ(bubble->image->pixelSize(), (gfx::IntSize { 40, 20 }));

    auto poster = load(m_service.url("/poster.svg"));
    ASSERT_TRUE(poster->image) << poster->error->toString();
    // The document asks for 4000x2000, 8,000,000 pixels, and must be drawn smaller to fit 10,000.
    // The product is widened to 64 bits so that it cannot overflow an int when the limit is not
    // kept.
    EXPECT_LE(static_cast<std::int64_t>(poster->image->pixelWidth()) * poster->image->pixelHeight(), 10'000);

    m_downloader.setSvgDecodingEnabled(false);
    // Both levels are emptied so that the SVG has to be fetched and decoded again; an image left
    // from the first load could otherwise be returned without decoding.
    m_cache.clearMemory();
    m_cache.clearDisk();
    auto refused = load(m_service.url("/bubble.svg"));
    EXPECT_FALSE(refused->image);
    EXPECT_EQ(refused->error->code, ErrorCode::Decode);
    EXPECT_FALSE(isCached(m_service.url("/bubble.svg")));
}

// Thumbnails ask for the pixel size they are shown at: an SVG is drawn to fill that box, each size kept apart in
// memory, all from one download.
TEST_F(ImageDownloaderTest, SvgDrawsAtTheAskedPixelSize)
{
    m_service.addRoute(FakeRoute::bytes("/star.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
        R"(<rect width="40" height="20" fill="#ff0000"/></svg>)",
        "image/svg+xml"));
    m_service.addRoute(FakeRoute::bytes("/photo.png", pngBytes(8, 6), "image/png"));
    auto star = m_service.url("/star.svg");

    struct Case {
        const char* name;
        std::string url;
        gfx::IntSize asked;
        gfx::IntSize drawn;
    };
    // An empty width or height falls back to the document's own size. 400x200 is 80,000 pixels,
    // eight times the limit, so each side shrinks by the square root of 8: 141.4 by 70.7, cut to
    // 141x70 = 9,870. Rounding up to 142x71 would give 10,082, over the limit. The size applies to
    // SVG alone, so the PNG stays 8x6.
    const Case cases[] = {
        { "own size", star, {}, { 40, 20 } },
        { "twice as large", star, { 80, 40 }, { 80, 40 } },
        { "a square box", star, { 64, 64 }, { 64, 64 } },
        { "half a side empty means own size", star, { 0, 50 }, { 40, 20 } },
        { "over the pixel limit", star, { 400, 200 }, { 141, 70 } },
        { "a raster image keeps its size", m_service.url("/photo.png"), { 64, 64 }, { 8, 6 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = loadAt(c.url, c.asked);
        ASSERT_TRUE(result->image) << result->error->toString();
        EXPECT_EQ(result->image->pixelSize(), c.drawn) << result->image->pixelSize().toString();
        EXPECT_EQ(result->url, c.url);
    }
    // The document fills the middle of a box of another shape, aspect kept.
    auto boxed = loadAt(star, { 64, 64 })->image;
    // 40x20 scaled by 1.6 is 64x32, so the red rectangle covers rows 16 to 47: the centre is red
    // and row 2 stays transparent.
    EXPECT_EQ(boxed->pixelAt(32, 32).r, 255);
    EXPECT_EQ(boxed->pixelAt(32, 2).a, 0);

    EXPECT_EQ(m_service.requestCount("/star.svg"), 1u);
    // Images of different sizes must not share a key, or a thumbnail could receive one drawn for
    // another box.
    EXPECT_NE(m_cache.imageFromMemory(star), m_cache.imageFromMemory(ImageDownloader::memoryKey(star, { 80, 40 })));
    m_cache.clearMemory();
    // With memory empty this is drawn from the SVG bytes on disk, so the request count stays at 1.
    EXPECT_EQ(loadAt(star, { 80, 40 })->image->pixelSize(), (gfx::IntSize { 80, 40 }));
    EXPECT_EQ(m_service.requestCount("/star.svg"), 1u) << "a new size is drawn from the stored bytes";
}

TEST_F(ImageDownloaderTest, CancelledLoadNeverCompletes)
{
    auto held = FakeRoute::bytes("/cell.png", pngBytes(4, 4), "image/png");
    held.failure = FakeRoute::Failure::HoldUntilReleased;
    m_service.addRoute(held);

    bool completed = false;
    auto token = m_downloader.loadImage(m_service.url("/cell.png"), [&](auto, auto, const auto&) { completed = true; });
    // Waits until the request has reached the service, so that the cancel hits a load that is
    // under way rather than one not yet sent.
    ASSERT_TRUE(m_service.waitForRequests(1));
    token->cancel();
    // Lets the held answer go out after the cancel, which gives a late completion its chance to
    // appear.
    m_service.releaseHeldRequests();

    // The next load for the reused cell completes; the cancelled one stays silent and stores nothing.
    m_service.addRoute(FakeRoute::bytes("/next.png", pngBytes(2, 2), "image/png"));
    EXPECT_TRUE(load(m_service.url("/next.png"))->image);
    // Runs whatever is still queued, so a completion of the cancelled load would have been seen
    // before the check.
    loop.runUntilIdle();
    EXPECT_FALSE(completed);
    EXPECT_TRUE(token->isCancelled());
}

TEST_F(ImageDownloaderTest, DamagedDiskEntryIsFetchedAgain)
{
    auto url = m_service.url("/photo.png");
    // An entry that exists but cannot be decoded counts as a miss: the load goes on to the
    // network, and the good bytes replace the damaged ones.
    ASSERT_TRUE(m_cache.storeDataToDisk("not a png", url).hasValue());
    m_service.addRoute(FakeRoute::bytes("/photo.png", pngBytes(3, 3), "image/png"));

    auto result = load(url);
    ASSERT_TRUE(result->image);
    EXPECT_EQ(m_service.requestCount("/photo.png"), 1u);
    EXPECT_EQ(m_cache.diskData(url), pngBytes(3, 3));
}

TEST_F(ImageDownloaderTest, SynchronousLoadUsesDiskThenNetwork)
{
    auto cachedUrl = m_service.url("/border.png");
    ASSERT_TRUE(m_cache.storeDataToDisk(pngBytes(5, 5), cachedUrl).hasValue());
    // Runs on the calling thread without the loop being turned. No route exists for this URL and
    // the total request count stays 0, so the picture can only have come from disk.
    auto fromDisk = m_downloader.loadImageSynchronously(cachedUrl);
    ASSERT_TRUE(fromDisk.hasValue());
    EXPECT_EQ(fromDisk.value()->pixelSize(), (gfx::IntSize { 5, 5 }));
    EXPECT_EQ(m_service.requestCount(), 0u);

    m_service.addRoute(FakeRoute::bytes("/effect.png", pngBytes(6, 2), "image/png"));
    auto fromNetwork = m_downloader.loadImageSynchronously(m_service.url("/effect.png"));
    ASSERT_TRUE(fromNetwork.hasValue());
    EXPECT_TRUE(m_cache.diskData(m_service.url("/effect.png")).has_value());

    // No route was added for this path, so the load fails, and the failure leaves no entry.
    auto missing = m_downloader.loadImageSynchronously(m_service.url("/nothing.png"));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_FALSE(isCached(m_service.url("/nothing.png")));
}

// Has no web service and no ready-made downloader, since each case below needs a local root of its
// own.
class ImageDownloaderLocalFilesTest : public ::testing::Test, protected testing_support::HomeAndLoop { };

TEST_F(ImageDownloaderLocalFilesTest, FileUrlsAreReadOnlyInsideTheLocalRoot)
{
    net::Session session;
    ImageCache cache { ImageCache::Configuration { home.path() / "cache" } };
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "content");
    std::ofstream(root / "content" / "pic.png", std::ios::binary) << pngBytes(5, 4);
    // The same valid PNG as the one inside the root, so a refusal is due to where the file lies
    // and not to what it holds.
    std::ofstream(home.path() / "outside.png", std::ios::binary) << pngBytes(5, 4);
    // The link lies inside the root but its target does not, so comparing path text alone would
    // let it through.
    std::filesystem::create_symlink(home.path() / "outside.png", root / "content" / "link.png");

    struct Case {
        std::filesystem::path root;
        std::filesystem::path file;
        bool loads;
    };
    // Only the plain file below the root loads. The last case asks for that same file with no root
    // set, and must be refused.
    const Case cases[] = {
        { root, root / "content" / "pic.png", true },
        { root, root / "content" / ".." / ".." / "outside.png", false },
        { root, root / "content" / "link.png", false },
        { root, home.path() / "outside.png", false },
        { root, root / "content" / "missing.png", false },
        { {}, root / "content" / "pic.png", false },
    };
    for (auto& c : cases) {
        ImageDownloader downloader { cache, session };
        downloader.setLocalRoot(c.root);
        auto url = base::Url::fileUrl(c.file).absoluteString();
        std::optional<bool> imageLoaded;
        std::optional<bool> dataLoaded;
        downloader.loadImage(url, [&](Ref<gfx::Image> image, auto, auto&) { imageLoaded = bool(image); });
        downloader.loadImageData(url, [&](base::Expected<std::string> data, auto&) { dataLoaded = data.hasValue(); });
        // Both calls run at once on one URL, so the loop runs until each has reported.
        ASSERT_TRUE(loop.runUntil([&] { return imageLoaded && dataLoaded; }, 60)) << c.file;
        EXPECT_EQ(*imageLoaded, c.loads) << c.file;
        EXPECT_EQ(*dataLoaded, c.loads) << c.file;
        // The cases share one cache. Without this, the picture loaded in the first case could
        // answer the last one, where the load has to fail.
        cache.clearMemory();
    }
    // Files stay where they are: nothing is copied into the disk cache.
    EXPECT_FALSE(cache.diskData(base::Url::fileUrl(root / "content" / "pic.png").absoluteString()));
}

} // namespace
