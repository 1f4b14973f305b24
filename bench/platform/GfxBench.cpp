// PNG encoding and decoding of a 3240x3240 RGBA image, JPEG decoding of a 12-megapixel photo and a blurred
// shadow of a 1080x1080 layer. Set VANTOR_GFX_BENCH_INPUTS to a folder holding input.png, photo.jpg and
// layer.png (bench/peers/gfx-peers.sh makes them) to measure the pictures the peer tools get; otherwise
// similar pictures are drawn here.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "bench/support/BenchPictures.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

using namespace gfx;

using benchsupport::drawPicture;

// A sticker: an opaque rounded shape on a transparent square.
Ref<Image> drawLayer(int side)
{
    auto bitmap = BitmapContext::createWithPixels({ side, side }).valueOrFixme();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color(0.9, 0.3, 0.2));
    context.fillPath(Path::roundedRect({ side * 0.15, side * 0.15, side * 0.7, side * 0.7 }, side * 0.12));
    context.setFillColor(Color(1, 0.9, 0.2));
    context.fillEllipseIn({ side * 0.3, side * 0.3, side * 0.4, side * 0.4 });
    return bitmap->makeImage();
}

std::vector<uint8_t> readInput(const char* name)
{
    const char* folder = std::getenv("VANTOR_GFX_BENCH_INPUTS");
    if (!folder)
        return {};
    std::ifstream file(std::filesystem::path(folder) / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Ref<Image> inputOrDrawn(const char* name, const std::function<Ref<Image>()>& draw)
{
    std::vector<uint8_t> bytes = readInput(name);
    if (!bytes.empty())
        return decodeImage(bytes).valueOrFixme();
    return draw();
}

const Ref<Image>& pngSource()
{
    static Ref<Image> image = inputOrDrawn("input.png", [] { return drawPicture(3240, 3240, true); });
    return image;
}

void BM_PngEncode3240(benchmark::State& state)
{
    const Ref<Image>& image = pngSource();
    size_t size = 0;
    for (auto _ : state) {
        auto encoded = encodePng(*image);
        size = encoded.value().size();
        benchmark::DoNotOptimize(encoded);
    }
    state.counters["bytes"] = double(size);
    state.SetBytesProcessed(int64_t(state.iterations()) * image->pixelWidth() * image->pixelHeight() * 4);
}
BENCHMARK(BM_PngEncode3240)->Unit(benchmark::kMillisecond)->UseRealTime();

void decodeEachIteration(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        auto image = decodeImage(bytes);
        benchmark::DoNotOptimize(image);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_PngDecode3240(benchmark::State& state)
{
    std::vector<uint8_t> bytes = readInput("input.png");
    if (bytes.empty())
        bytes = encodePng(*pngSource()).valueOrFixme();
    decodeEachIteration(state, bytes);
}
BENCHMARK(BM_PngDecode3240)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegDecode12Megapixels(benchmark::State& state)
{
    std::vector<uint8_t> bytes = readInput("photo.jpg");
    if (bytes.empty())
        bytes = encodeJpeg(*drawPicture(4000, 3000, false), 0.9).valueOrFixme();
    decodeEachIteration(state, bytes);
}
BENCHMARK(BM_JpegDecode12Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer drawn with a drop shadow whose blur is the argument (points; sigma is half of it).
void BM_ShadowOf1080Layer(benchmark::State& state)
{
    static Ref<Image> layer = inputOrDrawn("layer.png", [] { return drawLayer(1080); });
    auto bitmap = BitmapContext::createWithPixels(layer->pixelSize()).valueOrFixme();
    GraphicsContext& context = bitmap->context();
    Rect bounds { {}, layer->size() };
    for (auto _ : state) {
        context.clearRect(bounds);
        GraphicsStateSaver saver(context);
        context.setShadow({ { 10, 10 }, double(state.range(0)), Color::black().withAlpha(0.7) });
        context.drawImage(*layer, bounds);
    }
    benchmark::DoNotOptimize(bitmap->readPixel(540, 540));
}
BENCHMARK(BM_ShadowOf1080Layer)->Arg(8)->Arg(20)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
