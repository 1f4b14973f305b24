// The crop screen's result: a 4032 x 3024 photo turned 7 degrees about its centre and cut to the largest
// upright box inside, drawn with bilinear filtering. `vips similarity` with the same angle and bilinear
// interpolation on the same picture is the peer (bench/peers/crop-peer.sh).

#include <cmath>

#include <benchmark/benchmark.h>

#include "bench/support/GradientPhoto.h"
#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/gfx/Image.h"

namespace {

constexpr int kWidth = 4032;
constexpr int kHeight = 3024;
constexpr int kAngle = 7;

Ref<gfx::Image> photo()
{
    return benchsupport::gradientPhoto(kWidth, kHeight);
}

void BM_CroppedImageStraightened(benchmark::State& state)
{
    auto image = photo();
    // The box the straighten zoom leaves: the picture scaled down by its cover factor, centred.
    double radians = kAngle * M_PI / 180;
    double cover = (kWidth * std::sin(radians) + kHeight * std::cos(radians)) / kHeight;
    gfx::Size size { std::floor(kWidth / cover), std::floor(kHeight / cover) };
    gfx::Rect frame { (kWidth - size.width) / 2, (kHeight - size.height) / 2, size.width, size.height };
    for (auto _ : state) {
        auto result = photoedit::croppedImageWithFrame(*image, frame, kAngle, false);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CroppedImageStraightened)->Unit(benchmark::kMillisecond);

} // namespace
