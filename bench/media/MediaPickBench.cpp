// What the photo chooser does with a pick before the editor sees it.
// - Picker load: a 4032 x 3024 JPEG decoded and brought to the size limit of a phone screen (3510 points
//   wide), as LMImagePickerController does off the main thread. Peer: `vips thumbnail` of the same file to the
//   same box (bench/peers/media-peers.sh).
// - Trim export: 10 s cut from a 1080 x 1920 clip with the trim screen's export (libx264 fast, rate factor 18).
//   Peer: `ffmpeg -ss 2 -to 12` with the same settings. The clip comes from the peer script
//   (VANTOR_MEDIA_BENCH_CLIP); without it the trim benchmark is skipped.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "bench/support/GradientPhoto.h"
#include "media/screens/LMImagePickerController.h"
#include "platform/av/Asset.h"
#include "platform/av/ExportSession.h"
#include "platform/av/Time.h"
#include "platform/av/TimeRange.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

constexpr int kWidth = 4032;
constexpr int kHeight = 3024;

std::vector<std::uint8_t> photoJpeg()
{
    if (const char* file = std::getenv("VANTOR_MEDIA_BENCH_JPEG")) {
        std::vector<std::uint8_t> bytes(std::filesystem::file_size(file));
        std::FILE* in = std::fopen(file, "rb");
        if (in) {
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
            std::fclose(in);
        }
        return bytes;
    }
    auto image = benchsupport::gradientPhoto(kWidth, kHeight);
    return gfx::encodeJpeg(*image, 0.9).value();
}

void BM_PickerLoad4032x3024Jpeg(benchmark::State& state)
{
    auto jpeg = photoJpeg();
    shell::AppUtils::ScreenMetrics phone;
    for (auto _ : state) {
        auto decoded = gfx::decodeImage(jpeg);
        if (!decoded.hasValue()) {
            state.SkipWithError("the JPEG does not decode");
            return;
        }
        auto limited = LMImagePickerController::shared().limitedImage(decoded.value(), phone);
        benchmark::DoNotOptimize(limited);
    }
}
BENCHMARK(BM_PickerLoad4032x3024Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrimExport10sOf1080x1920(benchmark::State& state)
{
    const char* clip = std::getenv("VANTOR_MEDIA_BENCH_CLIP");
    if (!clip) {
        state.SkipWithError("VANTOR_MEDIA_BENCH_CLIP is not set (bench/peers/media-peers.sh makes the clip)");
        return;
    }
    auto output = std::filesystem::temp_directory_path() / "vantor-bench-trim.mp4";
    for (auto _ : state) {
        auto asset = av::Asset::open(clip);
        if (!asset.hasValue()) {
            state.SkipWithError("the clip does not open");
            return;
        }
        std::filesystem::remove(output);
        auto session = av::ExportSession::create(asset.value(), av::ExportSession::Preset::HighestQuality);
        session->setOutputUrl(output);
        session->setTimeRange(av::TimeRange::fromStartToEnd(av::Time::fromSeconds(2), av::Time::fromSeconds(12)));
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        session->exportAsynchronously([&] {
            std::lock_guard guard(lock);
            done = true;
            finished.notify_one();
        });
        std::unique_lock wait(lock);
        finished.wait(wait, [&] { return done; });
        if (session->status() != av::ExportSession::Status::Completed) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["output_bytes"] = double(std::filesystem::file_size(output));
    std::filesystem::remove(output);
}
BENCHMARK(BM_TrimExport10sOf1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
