// Re-rendering the canvas photo chain while a slider is dragged: a four-step effect (one of them an overlay
// blend) and three adjustments on the display copy of a 12-megapixel photo, against the same seven filters
// chained by hand and run alone. One iteration is one displayed frame of the drag.

#include <benchmark/benchmark.h>

#include <vector>

#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuExposureFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "gpu/filters/LMGpuScreenBlendFilter.h"
#include "gpu/filters/LMGpuSharpenFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "gpu/filters/LMGpuWhiteBalanceFilter.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/support/TempHome.h"

namespace {

// Times one redraw of a seven-filter photo pipeline in two ways: through LMPhotoEffectChain with
// the effect strength changing on each iteration, and through the same filter types linked by hand
// with fixed parameters. Both draw on one generated photo and one overlay picture, held in
// function statics so that they are made once, and both end in a view that just counts the
// textures it gets. The effect and adjustment values are written once for the chain and again for
// the hand-linked filters, so the two sets must change together or the times stop being
// comparable.
constexpr int kPhotoWidth = 4032;
constexpr int kPhotoHeight = 3024;
// The phone canvas: 390 x 292.5 points at scale 3.
constexpr gfx::Size kContainer { 390, 292.5 };
constexpr double kScreenScale = 3;

// Ends a filter chain without drawing or keeping anything, so no display work is added to the
// measured time.
class NullView final : public LMGpuImageConsumer {
public:
    void addSource(const Ref<LMGpuImageSource>&) override { }
    void removeSource(const LMGpuImageSource&) override { }
    void newTextureAvailable(const LMGpuTexture&, LMGpuImageSource&) override { ++frames; }
    int frames { 0 };
};

const Ref<gfx::Image>& photo()
{
    static Ref<gfx::Image> image = [] {
        std::vector<std::uint8_t> pixels(std::size_t(kPhotoWidth) * kPhotoHeight * 4);
        std::uint32_t state = 12345;
        for (int y = 0; y < kPhotoHeight; ++y) {
            for (int x = 0; x < kPhotoWidth; ++x) {
                state = state * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, so the noise runs from -8 to 7. The fixed seed
                // makes the picture the same in each run.
                int noise = int(state >> 28) - 8;
                auto* p = &pixels[(std::size_t(y) * kPhotoWidth + x) * 4];
                // The noise can leave the byte range, hence the clamp: at x = 4031 the ramp gives
                // 254, and 254 + 7 = 261 becomes 255.
                p[0] = std::uint8_t(std::clamp(x * 255 / kPhotoWidth + noise, 0, 255));
                p[1] = std::uint8_t(std::clamp(y * 255 / kPhotoHeight + noise, 0, 255));
                p[2] = std::uint8_t(std::clamp((x + y) * 255 / (kPhotoWidth + kPhotoHeight) + noise, 0, 255));
                p[3] = 255;
            }
        }
        return gfx::Image::fromRGBA(
            pixels.data(), { kPhotoWidth, kPhotoHeight }, std::size_t(kPhotoWidth) * 4, gfx::AlphaFormat::Straight)
            .value();
    }();
    return image;
}

const Ref<gfx::Image>& leakTexture()
{
    static Ref<gfx::Image> texture
        = gfx::decodeImageFile(testing_support::bundlePath() / "content" / "effects" / "light_leak_warm.png").value();
    return texture;
}

base::Json fourStepEffect()
{
    return { { "Name", "Bench" },
        { "Effect",
            { { { "filter", "contrast" }, { "value", 1.2 } }, { { "filter", "saturation" }, { "value", 0.8 } },
                { { "filter", "vignette" }, { "value", 0.6 } },
                { { "filter", "screenBlend" }, { "value", "light_leak_warm.png" } } } } };
}

// Selects three adjustments with the values the hand-linked exposure, white balance and sharpen
// filters get below. The other items reach the continue and keep their selected flag as it was.
void selectAdjustments(LMPhotoEffectChain& chain)
{
    for (auto& item : chain.mAdjustList) {
        if (item->type == LM_ADJUST_TYPE::_EXPOSURE)
            item->value = 0.5;
        else if (item->type == LM_ADJUST_TYPE::_TEMPERATURE)
            item->value = 6000;
        else if (item->type == LM_ADJUST_TYPE::_SHARPEN)
            item->value = 1;
        else
            continue;
        item->selected = true;
    }
}

// Every texture at once, the same picture.
class InstantTextures final : public LMEffectTextureLoader::Source {
public:
    std::optional<base::Url> baseURL() const override { return base::Url::parse("https://content.example/effects/"); }
    void fetch(
        const base::Url&, LMEffectTextureLoader::FetchLimits, LMEffectTextureLoader::Completion completion) override
    {
        // The completion runs before fetch returns, so this source adds no wait between applying
        // the effect and checking the filter count.
        completion(leakTexture());
    }
};

// The canvas chain, rendered once per frame with the strength the slider is at.
void BM_CanvasPhotoChainStrengthDrag(benchmark::State& state)
{
    LMEffectTextureLoader::Configuration configuration;
    configuration.source = std::make_shared<InstantTextures>();
    // Declared before the chain, which is given its address, so that it is destroyed after this
    // function lets go of the chain.
    LMEffectTextureLoader loader(std::move(configuration));
    auto view = std::make_shared<NullView>();
    auto chain = LMPhotoEffectChain::create(nullptr, &loader);
    chain->setOutputView(view);
    chain->setDisplayContainer(kContainer, kScreenScale);
    chain->setImage(photo());
    selectAdjustments(*chain);
    chain->setupPhotoSource();
    chain->applyEffect(fourStepEffect(), false, 1);
    // Four effect steps plus three adjustments make seven. With fewer the drag would time a
    // lighter chain, so the error is set before the loop, which then runs no iterations.
    if (chain->mEffectFilters.size() != 7)
        state.SkipWithError("the chain is not complete");
    int frame = 0;
    // The strength differs from one frame to the next: 0.501 on the first, 0.599 on the 99th, back
    // to 0.5 on the 100th.
    for (auto _ : state)
        chain->setEffectStrength(0.5 + 0.001 * (++frame % 100));
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["display_megapixels"]
        = double(chain->displayImageForTesting()->pixelWidth()) * chain->displayImageForTesting()->pixelHeight() / 1e6;
}
BENCHMARK(BM_CanvasPhotoChainStrengthDrag)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same seven filters with the same parameters, chained by hand: one send of the display copy, with the
// overlay faded once outside the loop.
void BM_SameFiltersAlone(benchmark::State& state)
{
    // 390 x 292.5 points at scale 3 come to 1170 x 877.5 pixels, passed as the size at scale 1.
    auto context
        = gfx::BitmapContext::create({ kContainer.width * kScreenScale, kContainer.height * kScreenScale }, 1).value();
    context->context().drawImage(*photo(), { { 0, 0 }, context->size() });
    auto source = LMGpuStaticImageSource::create(context->makeImage());
    // The first three filters stand at half strength, where the drag starts: contrast 1.1 is
    // halfway from 1 to 1.2, saturation 0.9 halfway from 1 to 0.8, and 0.3 is half of the
    // vignette's 0.6. The order matters, because the overlay is attached to index 3 below.
    std::vector<Ref<LMGpuBaseFilter>> filters {
        std::make_shared<LMGpuContrastFilter>(1.1f),
        std::make_shared<LMGpuSaturationFilter>(0.9f),
        std::make_shared<LMGpuVignetteFilter>(LMGpuPosition { 0.5f, 0.5f }, gpu::Float3(0, 0, 0), 0.3f, 0.675f),
        std::make_shared<LMGpuScreenBlendFilter>(),
        std::make_shared<LMGpuExposureFilter>(0.5f),
        std::make_shared<LMGpuWhiteBalanceFilter>(6000.0f, 0.0f),
        std::make_shared<LMGpuSharpenFilter>(1.0f),
    };
    Ref<LMGpuImageSource> previous = source;
    // Links each filter to the one before it, so the display copy enters at contrast and leaves at
    // sharpen.
    for (auto& filter : filters) {
        filter->setRunSynchronously(true);
        previous->addConsumer(filter);
        previous = filter;
    }
    auto view = std::make_shared<NullView>();
    filters.back()->addConsumer(view);
    auto overlay = LMGpuStaticImageSource::create(leakTexture());
    overlay->addConsumer(filters[3]);
    // The overlay is sent first in each iteration, ahead of the picture that has to be blended
    // with it.
    for (auto _ : state) {
        overlay->transmitTexture();
        source->transmitTexture();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SameFiltersAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
