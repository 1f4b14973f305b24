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

#include "platform/gfx/GifReader.h"
#include "platform/gfx/GifWriter.h"
#include "platform/gfx/Image.h"

namespace {

constexpr int kFrameCount = 60;
constexpr int kSide = 480;

// A moving gradient with a bouncing disc: smooth areas and sharp edges, different in every frame.
Ref<gfx::Image> drawFrame(int index)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(surface);
    double phase = 2 * std::numbers::pi * index / kFrameCount;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kSide, kSide);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.5 + 0.5 * std::sin(phase), 0.2, 0.6);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.5 + 0.5 * std::cos(phase), 0.3);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgb(cr, 1, 0.85, 0.1);
    cairo_arc(
        cr, kSide / 2 + 150 * std::cos(phase), kSide / 2 + 150 * std::sin(2 * phase), 60, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return gfx::Image::adoptSurface(surface, 1, gfx::ImageOrientation::Up, false);
}

const std::vector<Ref<gfx::Image>>& frames()
{
    static const std::vector<Ref<gfx::Image>> frames = [] {
        std::vector<Ref<gfx::Image>> result;
        if (const char* folder = std::getenv("VANTOR_GIF_BENCH_FRAMES")) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                if (entry.path().extension() == ".png")
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
                if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
                    result.push_back(gfx::Image::copySurface(surface).valueOrFixme());
                cairo_surface_destroy(surface);
            }
        }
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
BENCHMARK(BM_GifWriterEncode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_GifReaderDecodeAllFrames(benchmark::State& state)
{
    std::vector<uint8_t> encoded = encodeAll();
    for (auto _ : state) {
        auto reader = gfx::GifReader::create(encoded).valueOrFixme();
        for (size_t i = 0; i < reader->frameCount(); ++i)
            benchmark::DoNotOptimize(reader->frameAt(i).valueOrFixme().get());
    }
    state.counters["frames"] = static_cast<double>(frames().size());
}
BENCHMARK(BM_GifReaderDecodeAllFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
