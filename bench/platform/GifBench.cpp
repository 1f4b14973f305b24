// GifWriter on 60 frames of 480x480 (and reading them back). Set VANTOR_GIF_BENCH_FRAMES to a folder of
// PNG frames (sorted by name) to encode the same frames as bench/peers/gif-peers.sh gives the other tools;
// otherwise the frames are drawn here.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

#include "bench/support/MovingFrame.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"

namespace {

// Times GifWriter encoding a list of frames and GifReader decoding the result. The frames come
// from a folder of PNG files or are drawn, and are kept in a function static that both benchmarks
// share. The same encoding helper is the timed work of the first benchmark and the untimed
// preparation of the second.
constexpr int kFrameCount = 60;
constexpr int kSide = 480;

Ref<gfx::Image> drawFrame(int index)
{
    return benchsupport::movingFrame({ kSide, kSide }, index, kFrameCount, { 150, 150, 60 });
}

const std::vector<Ref<gfx::Image>>& frames()
{
    static const std::vector<Ref<gfx::Image>> frames = [] {
        std::vector<Ref<gfx::Image>> result;
        if (const char* folder = std::getenv("VANTOR_GIF_BENCH_FRAMES")) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                // The match is exact, so a name ending in .PNG is passed over.
                if (entry.path().extension() == ".png")
                    files.push_back(entry.path());
            }
            // Directory order is unspecified, and this sort compares text: 10.png comes before
            // 2.png, so numbered names need leading zeros.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
                if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
                    result.push_back(gfx::Image::copySurface(surface).valueOrFixme());
                // Cairo returns a surface object even when loading fails, so it is released on
                // both paths. An unreadable file is just left out.
                cairo_surface_destroy(surface);
            }
        }
        // Also reached when the folder gave no usable picture. A folder with some other number of
        // frames is used at that number.
        if (result.empty()) {
            for (int i = 0; i < kFrameCount; ++i)
                result.push_back(drawFrame(i));
        }
        return result;
    }();
    return frames;
}

std::vector<uint8_t> encodeAll()
{
    gfx::GifWriter writer;
    for (const auto& frame : frames())
        (void)writer.addFrame(frame, 0.1);
    return writer.encode().valueOrFixme();
}

void BM_GifWriterEncode(benchmark::State& state)
{
    // Fills the static before timing starts; otherwise the first iteration would include loading
    // or drawing the frames.
    frames();
    size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = encodeAll();
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.counters["frames"] = static_cast<double>(frames().size());
    state.counters["output_bytes"] = static_cast<double>(bytes);
}
// CPU time is taken for the whole process, so work on other threads shows up beside the wall time.
BENCHMARK(BM_GifWriterEncode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_GifReaderDecodeAllFrames(benchmark::State& state)
{
    std::vector<uint8_t> encoded = encodeAll();
    for (auto _ : state) {
        // A new reader each time, so opening the GIF is timed along with decoding its frames from
        // first to last.
        auto reader = gfx::GifReader::create(encoded).valueOrFixme();
        for (size_t i = 0; i < reader->frameCount(); ++i)
            benchmark::DoNotOptimize(reader->frameAt(i).valueOrFixme().get());
    }
    state.counters["frames"] = static_cast<double>(frames().size());
}
BENCHMARK(BM_GifReaderDecodeAllFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
