// GIF media: the first frame of a long GIF as a still against decoding frame 0 alone, and a GIF turned into
// a video by GifMP4Writer (its peer, ffmpeg to libx264 with the same preset and rate factor, is timed by
// bench/peers/gif-video-peers.sh).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "media/GIF.h"
#include "media/GifMP4Writer.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"

namespace {

// Frames of moving stripes, so that every frame differs from the one before.
std::vector<uint8_t> makeGif(int frames, int side)
{
    gfx::GifWriter writer;
    for (int i = 0; i < frames; ++i) {
        auto bitmap = gfx::BitmapContext::create({ double(side), double(side) }, 1).value();
        auto& context = bitmap->context();
        context.setFillColor({ 0.1, 0.2, 0.6, 1 });
        context.fillRect({ 0, 0, double(side), double(side) });
        context.setFillColor({ 0.9, 0.7, 0.1, 1 });
        for (int x = (i * 7) % 40; x < side; x += 40)
            context.fillRect({ double(x), 0, 12, double(side) });
        (void)writer.addFrame(bitmap->makeImage(), 0.1);
    }
    return writer.encode().value();
}

const std::vector<uint8_t>& longGif()
{
    static const auto gif = makeGif(300, 240);
    return gif;
}

const std::vector<uint8_t>& videoGif()
{
    // VANTOR_GIF_VIDEO_BENCH_GIF names a GIF shared with the peer script, so both encode the same pixels.
    static const auto gif = [] {
        if (const char* file = std::getenv("VANTOR_GIF_VIDEO_BENCH_GIF")) {
            std::ifstream in(file, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
        return makeGif(60, 480);
    }();
    return gif;
}

void BM_GetStaticGifFrom300Frames(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(media::getStaticGifFrom(longGif()));
}
BENCHMARK(BM_GetStaticGifFrom300Frames)->Unit(benchmark::kMillisecond);

void BM_DecodeFrameZeroAlone(benchmark::State& state)
{
    for (auto _ : state) {
        auto reader = gfx::GifReader::create(longGif()).value();
        benchmark::DoNotOptimize(reader->frameAt(0));
    }
}
BENCHMARK(BM_DecodeFrameZeroAlone)->Unit(benchmark::kMillisecond);

void BM_GifMP4Writer60Frames480(benchmark::State& state)
{
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop installed { loop };
    auto output = std::filesystem::temp_directory_path() / "vantor-gif-video-bench.mp4";
    for (auto _ : state) {
        auto writer = media::GifMP4Writer::create(videoGif());
        bool done = false;
        writer->convert(output, [&](bool) { done = true; });
        loop.runUntil([&] { return done; }, 120);
    }
    std::filesystem::remove(output);
}
BENCHMARK(BM_GifMP4Writer60Frames480)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
