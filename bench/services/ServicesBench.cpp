// Web client benchmarks. Each pair runs in the same process so the ratio is fair:
//  - a 5 MB featured-template answer read into records, against reading the same bytes as JSON only
//    (goal: within 2x);
//  - the multipart upload of a 10 MB body streamed from a file (and of a body just below the in-memory
//    threshold), against one raw libcurl POST of the same form bytes to the same fake bucket (goal: at
//    least 0.8x the bytes per second), and a whole project of 20 sprites uploaded to the fake (bytes per
//    second of its sprite files);
//  - the 480-pixel JPEG thumbnail of a 4000x3000 picture (decode, redraw, encode), against ImageMagick's
//    convert making the same JPEG from the same file (its time includes starting the process).

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <random>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMProjectManager.h"
#include "services/LMAPIHelper.h"
#include "services/LMProjectUpload.h"
#include "services/WebServiceEnvironment.h"
#include "shell/LMTemplateCategory.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace {

// Builds a JSON array of categories with 40 photos each. The size is checked between categories,
// so the text ends at the first whole category past the target and is a little longer than asked.
std::string featuredTemplatesAnswer(std::size_t targetBytes)
{
    std::string text = "[";
    int category = 0;
    while (text.size() < targetBytes) {
        if (category > 0)
            text += ",";
        text += "{\"id\":" + std::to_string(category) + ",\"name\":\"Category " + std::to_string(category)
            + "\",\"tag\":\"tag" + std::to_string(category) + "\",\"sequence\":" + std::to_string(category % 7)
            + ",\"photoResponses\":[";
        for (int i = 0; i < 40; ++i) {
            if (i > 0)
                text += ",";
            // The values are mixed on purpose of the reader's work: "thumbnailWidth" is a number
            // while "thumbnailHeight" is a string. The sequence is scrambled, with i = 1, 2, 3
            // giving 37, 33, 29, and the 40 values in a category differ because 37 and 41 share no
            // factor.
            text += "{\"imageName\":\"tpl-" + std::to_string(category) + "-" + std::to_string(i)
                + "\",\"userName\":\"maker\",\"thumbnail\":\"https://cdn.test/t/" + std::to_string(i)
                + ".png\",\"src\":\"https://cdn.test/d/" + std::to_string(i) + ".json\",\"caption\":\"Caption number "
                + std::to_string(i) + "\",\"sequence\":" + std::to_string((i * 37) % 41)
                + ",\"tags\":[\"party\",\"Cute Emoji Pack\",\"my app icon\"],\"thumbnailWidth\":480,"
                  "\"thumbnailHeight\":\"640\",\"srcWidth\":1080,\"srcHeight\":1440}";
        }
        text += "]}";
        ++category;
    }
    return text + "]";
}

void BM_FeaturedTemplatesToRecords(benchmark::State& state)
{
    // Built before the loop, so the time covers parsing and conversion only.
    // BM_FeaturedTemplatesJsonOnly builds the identical text, which makes the two rates directly
    // comparable.
    auto answer = featuredTemplatesAnswer(5 * 1024 * 1024);
    for (auto _ : state) {
        auto json = base::parseJson(answer);
        // The step that the JSON-only benchmark leaves out; the difference between the two is the
        // cost of making records.
        auto list = services::LMAPIHelper::parseCategoryList<shell::LMTemplateCategory>(*json);
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_FeaturedTemplatesToRecords)->Unit(benchmark::kMillisecond);

void BM_FeaturedTemplatesJsonOnly(benchmark::State& state)
{
    auto answer = featuredTemplatesAnswer(5 * 1024 * 1024);
    for (auto _ : state) {
        auto json = base::parseJson(answer);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_FeaturedTemplatesJsonOnly)->Unit(benchmark::kMillisecond);

// A home, the fake on every host, a real clock on the main loop and the client's environment.
class UploadFixture {
public:
    UploadFixture()
    {
        // The web API is installed on the fake before its address is written into the
        // configuration and before a benchmark can send a request.
        m_service.installWebApi();
        auto defaults = m_home.path() / "remote-config-defaults.json";
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete when RemoteConfig is given its path.
        std::ofstream(defaults) << base::Json {
            { "api_base_url", m_service.baseUrl() },
            { "storage_endpoint", m_service.baseUrl() },
            { "images_bucket", "images-bucket" },
            { "thumbnails_bucket", "thumbnails-bucket" },
        }.dump();
        // Both configuration files lie in the temporary home, so nothing is read from or written
        // to the user's own settings.
        m_config = std::make_unique<cloud::RemoteConfig>(
            cloud::RemoteConfig::Configuration { defaults, m_home.path() / "remote-config.json" });
        (void)m_credentials.setToken("userAccessToken", "legacy");
        (void)m_credentials.setToken("userNewAccessToken", "bearer");
        // Fixes the status, so the result does not depend on whether the machine has a network;
        // the fake is local.
        m_reachability.setForcedStatus(true);
        services::WebServiceEnvironment environment;
        // The environment holds plain pointers to members of this fixture. They stay valid because
        // m_environment is declared last and is therefore destroyed first, ending the registration
        // before the objects go.
        environment.remoteConfig = m_config.get();
        environment.credentials = &m_credentials;
        environment.session = &m_session;
        environment.reachability = &m_reachability;
        m_environment = services::WebServiceEnvironment::install(environment);
    }

    // The order of declaration is the order of construction: the loop takes the clock, the
    // main-loop scope takes the loop, and the credentials take a path from the home. Moving a
    // member above one it uses would hand it an object that does not exist yet.
    base::RealClock m_clock;
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    testing_support::TempHome m_home;
    testing_support::FakeWebService m_service;
    cloud::Credentials m_credentials { m_home.path() / "credentials.json" };
    std::unique_ptr<cloud::RemoteConfig> m_config;
    net::Reachability m_reachability { [] { return true; } };
    net::Session m_session;
    services::WebServiceEnvironment::Registration m_environment;
};

std::shared_ptr<const std::string> randomBytes(std::size_t size)
{
    // The seed is fixed, so the client and the raw libcurl benchmark send the same bytes for the
    // same size.
    std::mt19937_64 random(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return std::make_shared<const std::string>(std::move(bytes));
}

constexpr std::size_t kLargeBody = 10 * 1000 * 1000;

// Argument 1: the 10 MB body (streamed from a file); 0: just below the threshold (built in memory).
std::size_t bodySize(const benchmark::State& state)
{
    // Derived from the client's own constant, so the small case stays below the threshold if that
    // value changes.
    return state.range(0) ? kLargeBody : services::LMAPIHelper::kMultipartMemoryThreshold - 1000;
}

void BM_BucketUpload(benchmark::State& state)
{
    UploadFixture fixture;
    auto body = randomBytes(bodySize(state));
    // The name is looked up in the remote configuration written by the fixture, so the fixture has
    // to exist first. It leads to the same "/images-bucket" that the raw benchmark addresses
    // directly.
    auto bucket = services::LMAPIHelper::bucketURL("images_bucket");
    // These values and the status 200 below reappear as form fields in BM_RawCurlPostSameBytes.
    // Changing one side alone would make the two requests differ.
    base::Json policy { { "policy", "p" }, { "signature", "s" }, { "access_key", "a" }, { "filename", "big.png" } };
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        services::LMAPIHelper::uploadToBucket(
            bucket, body, "image/png", policy, 200, [&](bool success, std::optional<std::string>) {
                // The outcome is stored before `done` is set, so a finished wait finds a valid
                // `ok`.
                ok = success;
                done = true;
            });
        // Runs the main loop on this thread until the callback has come, for at most 60 seconds. A
        // timeout and a reported failure both mark the benchmark as failed.
        if (!fixture.m_loop.runUntil([&] { return done; }, 60) || !ok)
            state.SkipWithError("upload failed");
        // Drops what the fake has recorded, so bodies of 10 MB do not pile up over the iterations.
        fixture.m_service.clearRequests();
    }
    // Counts the body without the form around it. The raw benchmark counts the same way, so the
    // rates can be divided by each other.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body->size()));
}
// Wall time is used because much of an upload is waiting and work on other threads, which this
// thread's CPU time would miss.
BENCHMARK(BM_BucketUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    // libcurl treats any other return value as a write error and aborts the transfer. Without a
    // callback it would print the answer to standard output.
    return size * count;
}

void BM_RawCurlPostSameBytes(benchmark::State& state)
{
    UploadFixture fixture;
    auto body = randomBytes(bodySize(state));
    auto url = fixture.m_service.url("/images-bucket");
    // The same form the client sends, so the fake does the same work for both.
    const std::string boundary = "vantor-bench-boundary";
    std::string form;
    auto field = [&](const std::string& name, const std::string& value) {
        // Each part is a boundary line, a header, an empty line and the value, with CRLF line ends
        // as multipart form data requires.
        form += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    field("AWSAccessKeyId", "a");
    field("Content-Type", "image/png");
    field("acl", "public-read");
    field("key", "big.png");
    field("policy", "p");
    field("signature", "s");
    field("success_action_status", "200");
    field("x-amz-storage-class", "REDUCED_REDUNDANCY");
    // The file part comes last, and the final boundary carries two more dashes that mark the end
    // of the form.
    form += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.png\"\r\n"
        + "Content-Type: image/png\r\n\r\n" + *body + "\r\n--" + boundary + "--\r\n";
    // Streamed from a file for the large body, as the client streams it; from memory otherwise.
    auto file = fixture.m_home.path() / "raw-form.bin";
    // The temporary stream closes here, so the whole form is on disk before the loop opens it.
    std::ofstream(file, std::ios::binary) << form;
    // The boundary in the header must be the one used in the form, or the receiver cannot split
    // the parts.
    auto contentType = "Content-Type: multipart/form-data; boundary=" + boundary;
    curl_slist* headers = curl_slist_append(nullptr, contentType.c_str());
    // One handle serves the whole run, which lets libcurl keep the connection open between
    // iterations.
    CURL* curl = curl_easy_init();
    for (auto _ : state) {
        // Opened again for each iteration so that reading starts at the first byte. A null pointer
        // selects the form in memory.
        FILE* input = state.range(0) ? std::fopen(file.c_str(), "rb") : nullptr;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // With no read callback set, libcurl reads from the given FILE itself. In the other branch
        // it does not copy the data, so `form` has to stay alive and unchanged during the
        // transfer.
        if (input)
            curl_easy_setopt(curl, CURLOPT_READDATA, input);
        else
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.data());
        // The size is given explicitly because the random body can contain zero bytes, at which a
        // length taken from the string would stop. For the file it lets the request carry its
        // length.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("raw POST failed");
        if (input)
            std::fclose(input);
        fixture.m_service.clearRequests();
    }
    curl_easy_cleanup(curl);
    // The handle refers to this list without owning it, so it is freed only after the last
    // transfer.
    curl_slist_free_all(headers);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body->size()));
}
BENCHMARK(BM_RawCurlPostSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class SignedIn final : public LMAccountProvider {
public:
    std::optional<std::string> accountID() const override { return "bench"; }
};

std::string noisePng(int width, int height, int seed)
{
    // Random colours hardly compress, so the PNG stays large and the upload moves a realistic
    // number of bytes. A different seed gives a different picture.
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    // Every fourth byte is the alpha value, set to 255. With full opacity, premultiplied and plain
    // colours are the same, so any random colour is valid.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 4 == 3) ? 255 : static_cast<std::uint8_t>(random() & 0xff);
    auto image = gfx::Image::fromRGBA(
        pixels.data(), { width, height }, static_cast<std::size_t>(width * 4), gfx::AlphaFormat::Premultiplied)
                     .value();
    auto png = gfx::encodePng(*image).value();
    return std::string(png.begin(), png.end());
}

void BM_ProjectOfTwentySprites(benchmark::State& state)
{
    UploadFixture fixture;
    // A fresh store is installed after the fixture has made its home and main loop. The app group
    // is set before setup(), and only then is a project folder created.
    auto projectStore = LMProjectManager::installFreshForTesting();
    LMProjectManager::shared().appGroupID = "group.com.vantor.bench";
    LMProjectManager::shared().setup();
    // Kept in a local until the function returns, so the account remains available to the uploads.
    auto account = LMAccountProvider::install(std::make_shared<SignedIn>());
    auto& store = LMProjectManager::shared();
    auto id = store.createProjectFolder("1700000000000").value();
    auto folder = *store.baseURL() / id;
    base::Json children = base::Json::array();
    std::int64_t spriteBytes = 0;
    // The loop index is the seed, so the 20 sprites have different contents. Only their sizes go
    // into spriteBytes; the thumbnail and the documents are uploaded as overhead outside the rate.
    for (int i = 0; i < 20; ++i) {
        auto png = noisePng(400, 400, i);
        spriteBytes += static_cast<std::int64_t>(png.size());
        auto name = "sprite" + std::to_string(i) + ".png";
        std::ofstream(folder / "data" / name, std::ios::binary) << png;
        // The address is relative to the project folder and must name the file just written under
        // "data".
        children.push_back({ { "type", "Sprite" }, { "dataUrl", "data/" + name } });
    }
    std::ofstream(folder / "thumbnail.png", std::ios::binary) << noisePng(1080, 1350, 99);
    // Both documents get the same stage, so `children` is copied here and is still whole for the
    // second file.
    std::ofstream(folder / "web-project.lumetto")
        << base::Json { { "id", id }, { "stage", { { "children", children } } } }.dump();
    std::ofstream(folder / "project.lumetto")
        << base::Json { { "id", id }, { "stage", { { "children", children } } } }.dump();
    for (auto _ : state) {
        // An empty value means "not finished", which a plain bool could not tell apart from a
        // failure. The value is read only after runUntil has succeeded.
        std::optional<bool> result;
        services::LMProjectUpload::uploadProjectToWeb(id, [&](bool success) { result = success; });
        if (!fixture.m_loop.runUntil([&] { return result.has_value(); }, 120) || !*result)
            state.SkipWithError("project upload failed");
        fixture.m_service.clearRequests();
    }
    state.SetBytesProcessed(state.iterations() * spriteBytes);
}
BENCHMARK(BM_ProjectOfTwentySprites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A 4000x3000 photo-like JPEG in a temporary folder, shared by the thumbnail pair.
const std::filesystem::path& photoFile()
{
    // Runs once, at the first call from either thumbnail benchmark, so both work on the same file.
    // The process id in the folder name keeps simultaneous runs apart.
    static std::filesystem::path path = [] {
        auto folder = std::filesystem::temp_directory_path() / ("vantor-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // JPEG has no transparency, so the bitmap is opaque from the start.
        auto bitmap = gfx::BitmapContext::create({ 4000, 3000 }, 1, gfx::Opaque::Yes).value();
        std::mt19937 random(3);
        for (int i = 0; i < 400; ++i) {
            bitmap->context().setFillColor(gfx::Color::fromRGBA8(
                static_cast<int>(random() % 256), static_cast<int>(random() % 256), static_cast<int>(random() % 256)));
            // Origins lie on the canvas and sizes range from 100 to 999, so shapes overlap and
            // some are cut off at the edges.
            bitmap->context().fillEllipseIn(
                { static_cast<double>(random() % 4000), static_cast<double>(random() % 3000),
                    static_cast<double>(100 + random() % 900), static_cast<double>(100 + random() % 900) });
        }
        auto jpeg = gfx::encodeJpeg(*bitmap->makeImage(), 0.9).value();
        auto file = folder / "photo.jpg";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        return file;
    }();
    return path;
}

void BM_Thumbnail480Jpeg(benchmark::State& state)
{
    // Fetched before the loop, so making the photo is not timed even if this call is the first.
    auto file = photoFile();
    for (auto _ : state) {
        // Decodes from the file in each iteration, because the ImageMagick command also starts
        // from the file.
        auto picture = gfx::decodeImageFile(file).value();
        auto thumbnail = services::LMAPIHelper::thumbnail480(picture);
        // Quality 0.8 corresponds to the "-quality 80" passed to convert.
        auto jpeg = gfx::encodeJpeg(*thumbnail, 0.8);
        benchmark::DoNotOptimize(jpeg);
    }
}
BENCHMARK(BM_Thumbnail480Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageMagickThumbnail480Jpeg(benchmark::State& state)
{
    auto file = photoFile();
    // Prefers the usual system path and otherwise leaves the search to the shell.
    const char* convert = std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    auto output = file.parent_path() / "magick.jpg";
    // "480x" sets the width only and the height follows the proportions: 4000x3000 becomes
    // 480x360. The quotes keep paths with spaces in one piece.
    auto command = std::string(convert) + " '" + file.string() + "' -resize 480x -quality 80 '" + output.string()
        + "' 2>/dev/null";
    // Tries the program once before timing, since a missing command would otherwise be measured as
    // a very fast one.
    if (std::system((std::string(convert) + " -version >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("convert failed");
    }
}
// Wall time is essential here: convert runs in a child process, whose work does not appear in this
// thread's CPU time.
BENCHMARK(BM_ImageMagickThumbnail480Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
