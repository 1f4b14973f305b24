// The road a person takes, as one row: the whole program, headless, runs a UI script that opens a 12 MP
// photo, adds ten stickers and four texts, shares and saves the picture, adds an animated text, shares again
// and saves the video. Its CPU time and peak memory are held against the work no program can skip: decoding
// the photo, the saved picture's PNG, the project thumbnail's PNG and the video's H.264, each at the size the
// program wrote it, done alone in a child process. Each side is the run of median CPU of three.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/BenchPictures.h"
#include "bench/table/TableSupport.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetTrack.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/VideoFrame.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace table {

namespace {

    // The road's goals: at most this many times its encodes' CPU, and this many times their peak memory.
    constexpr double kCpuGoal = 10;
    constexpr double kPeakGoal = 2;
    constexpr int kRuns = 3;

    struct Written {
        std::filesystem::path picture;
        std::filesystem::path thumbnail;
        std::filesystem::path video;
    };

    // The first file under `folder` (recursively) named `name`, or with extension `extension`.
    std::filesystem::path findFile(
        const std::filesystem::path& folder, const std::string& name, const std::string& extension = {})
    {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            if (!it->is_regular_file())
                continue;
            auto path = it->path();
            if ((!name.empty() && path.filename() == name) || (!extension.empty() && path.extension() == extension))
                return path;
        }
        return {};
    }

    // The frames the encodes-alone child feeds the video encoder: the saved picture at the video's size with a
    // block the size of a text line moving across it, as the animated text does.
    void drawVideoFrame(gfx::GraphicsContext& context, const gfx::Image& picture, gfx::Size size, int frame)
    {
        context.drawImage(picture, { { 0, 0 }, size });
        context.setFillColor(gfx::Color(1, 1, 1, 0.9));
        double x = std::fmod(frame * size.width / 45, size.width);
        context.fillRect({ x, size.height / 2, size.width / 3, size.height / 12 });
    }

} // namespace

int roadEncodesMain(char** arguments)
{
    std::filesystem::path photo = arguments[0];
    gfx::IntSize pictureSize { std::atoi(arguments[1]), std::atoi(arguments[2]) };
    gfx::IntSize thumbnailSize { std::atoi(arguments[3]), std::atoi(arguments[4]) };
    int videoWidth = std::atoi(arguments[5]), videoHeight = std::atoi(arguments[6]);
    int frames = std::atoi(arguments[7]);
    double frameRate = std::atof(arguments[8]);
    std::filesystem::path output = arguments[9];

    auto decoded = gfx::decodeImageFile(photo);
    if (!decoded.hasValue())
        return 1;
    auto scaled = [&](gfx::IntSize size) {
        auto bitmap = gfx::BitmapContext::createWithPixels(size).value();
        bitmap->context().drawImage(*decoded.value(), { 0, 0, double(size.width), double(size.height) });
        return bitmap->makeImage();
    };
    auto picture = scaled(pictureSize);
    if (!gfx::encodePng(*picture).hasValue() || !gfx::encodePng(*scaled(thumbnailSize)).hasValue())
        return 1;

    auto video = startVideo(output, videoWidth, videoHeight);
    if (!video)
        return 1;
    auto& [writer, input] = *video;
    gfx::Size size { double(videoWidth), double(videoHeight) };
    auto frame = gfx::BitmapContext::createWithPixels({ videoWidth, videoHeight }, gfx::Opaque::Yes).value();
    std::vector<uint8_t> pixels(size_t(videoWidth) * size_t(videoHeight) * 4);
    for (int index = 0; index < frames; ++index) {
        drawVideoFrame(frame->context(), *picture, size, index);
        frame->makeImage()->copyRGBA(pixels.data(), size_t(videoWidth) * 4, gfx::AlphaFormat::Premultiplied);
        (void)input->appendPixels(pixels.data(), videoWidth * 4, { videoWidth, videoHeight },
            av::VideoPixelFormat::RGBA, av::Time(int64_t(index) * 600 / int64_t(std::lround(frameRate)), 600));
    }
    return writer->finishWriting().hasValue() ? 0 : 1;
}

void roadRow(const std::string& self)
{
#if defined(VANTOR_PROGRAM) && defined(VANTOR_ROAD_SCRIPT)
    std::filesystem::path photo = workFolder() / "road-photo.jpg";
    {
        auto bytes = gfx::encodeJpeg(*benchsupport::drawPicture(int(kWidth), int(kHeight), false), 0.9).value();
        std::ofstream(photo, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    // Each run in a fresh home whose photo library holds the one photo; the run of median CPU is kept, with the
    // files it saved.
    std::vector<std::pair<ChildResult, Written>> runs;
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::path home = workFolder() / ("road-" + std::to_string(run));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "photos");
        std::filesystem::copy_file(photo, home / "photos" / "IMG_0001.jpg");
        ChildResult result = measured(self, { VANTOR_PROGRAM, "--headless", "--script", VANTOR_ROAD_SCRIPT },
            { "VANTOR_HOME=" + home.string(), "VANTOR_PHOTOS=" + (home / "photos").string(),
                "VANTOR_THREADS=" + threads,
                // Every frame painted, as on a person's machine, even from a shell that set the tests' switch.
                "VANTOR_PAINT_ONLY_LOOKED_AT=0" });
        Written files { findFile(home / "photos", "", ".png"), findFile(home, "thumbnail.png"),
            findFile(home / "photos", "", ".mp4") };
        if (!result.ok || files.picture.empty() || files.thumbnail.empty() || files.video.empty()) {
            std::printf("road run %d: %s\n", run,
                result.ok ? "a file the road saves is missing"
                          : "the program failed (run it with --headless --script to see the line)");
            std::filesystem::remove_all(home);
            continue;
        }
        std::filesystem::path kept = workFolder() / ("road-kept-" + std::to_string(run));
        std::filesystem::create_directories(kept);
        Written copies { kept / "picture.png", kept / "thumbnail.png", kept / "video.mp4" };
        std::filesystem::copy_file(files.picture, copies.picture);
        std::filesystem::copy_file(files.thumbnail, copies.thumbnail);
        std::filesystem::copy_file(files.video, copies.video);
        runs.emplace_back(result, copies);
        std::filesystem::remove_all(home);
    }
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.first.cpuMs < b.first.cpuMs; });
    ChildResult road = runs.empty() ? ChildResult {} : runs[runs.size() / 2].first;
    Written written = runs.empty() ? Written {} : runs[runs.size() / 2].second;
    if (!road.ok) {
        printRow("road: 12 MP photo, 14 objects, Share, video", "-", "-", NAN, "<= 10x its encodes", false);
        return;
    }
    auto picture = gfx::decodeImageFile(written.picture);
    auto thumbnail = gfx::decodeImageFile(written.thumbnail);
    auto asset = av::Asset::open(written.video);
    auto videoTrack = asset.hasValue() ? asset.value()->firstTrack(av::MediaType::Video) : std::nullopt;
    if (!picture.hasValue() || !thumbnail.hasValue() || !videoTrack) {
        std::printf("road: the saved files could not be read back\n");
        return;
    }
    const auto& track = *videoTrack;
    double frameRate = track.nominalFrameRate > 0 ? track.nominalFrameRate : 30;
    int frames = int(std::lround(asset.value()->duration().seconds() * frameRate));
    auto pictureSize = picture.value()->pixelSize(), thumbnailSize = thumbnail.value()->pixelSize();
    auto number = [](double value) { return std::to_string(int(std::lround(value))); };
    std::vector<ChildResult> encodeRuns;
    for (int run = 0; run < kRuns; ++run) {
        ChildResult result = measured(self,
            { self, "--road-encodes", photo.string(), number(pictureSize.width), number(pictureSize.height),
                number(thumbnailSize.width), number(thumbnailSize.height), number(track.naturalSize.width),
                number(track.naturalSize.height), std::to_string(frames), format("%.3f", frameRate),
                (workFolder() / "road-encodes.mp4").string() },
            { "VANTOR_THREADS=" + threads });
        if (result.ok)
            encodeRuns.push_back(result);
    }
    std::sort(encodeRuns.begin(), encodeRuns.end(), [](auto& a, auto& b) { return a.cpuMs < b.cpuMs; });
    ChildResult encodes = encodeRuns.empty() ? ChildResult {} : encodeRuns[encodeRuns.size() / 2];
    std::printf("road: saved a %dx%d PNG, a %dx%d thumbnail and a %.0fx%.0f video of %d frames at %.0f fps; "
                "road wall %.1f s\n",
        pictureSize.width, pictureSize.height, thumbnailSize.width, thumbnailSize.height, track.naturalSize.width,
        track.naturalSize.height, frames, frameRate, road.wallMs / 1000);
    if (!encodes.ok) {
        printRow("road: CPU", format("%.2f CPU-s", road.cpuMs / 1000), "- (encodes failed)", NAN, "", false);
        return;
    }
    double cpuRatio = road.cpuMs / encodes.cpuMs, peakRatio = road.peakMegabytes / encodes.peakMegabytes;
    printRow("road: 12 MP photo to saved video, CPU", format("%.2f CPU-s", road.cpuMs / 1000),
        format("%.2f CPU-s encodes alone", encodes.cpuMs / 1000), cpuRatio, "<= 10x its encodes", cpuRatio <= kCpuGoal);
    printRow("road: 12 MP photo to saved video, peak", format("%.0f MB", road.peakMegabytes),
        format("%.0f MB encodes alone", encodes.peakMegabytes), peakRatio, "<= 2x its encodes' peak",
        peakRatio <= kPeakGoal);
#else
    (void)self;
    printRow("road: 12 MP photo to saved video", "-", "- (no program or script)", NAN, "<= 10x its encodes", false);
#endif
}

} // namespace table
