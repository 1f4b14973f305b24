// The template chooser's grids scrolled for 10 s of frames, each pair in one process so the ratio is fair:
//  - the backgrounds grid filled from a 200-asset answer whose thumbnail sizes arrive in bursts of 10 (each
//    size invalidates the layout; the grid must prepare its layout at most once per frame), against the same
//    grid with every size known from the start (goal: frame time within 2x);
//  - the template grid filled from a 200-template answer (sizes come with the answer), for reference.
// Thumbnails are asked of a loopback fake that has none, so no picture decoding skews the frames.

#include <benchmark/benchmark.h>
#include <chrono>

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/LMTemplatesVC.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/LMAsset.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"

namespace {

constexpr size_t kItems = 200;
constexpr int kFrames = 600;
constexpr int kBurstEvery = 12;
constexpr size_t kBurstSize = 10;

// Stands between a grid's waterfall layout and the chooser: counts the layout's passes (it asks the column
// count once per pass) and forwards everything.
class CountingLayoutDelegate final : public kit::WaterfallLayoutDelegate {
public:
    explicit CountingLayoutDelegate(LMTemplatesVC& screen)
        : m_screen(screen)
    {
    }
    gfx::Size collectionViewSizeForItem(
        ui::CollectionView& view, ui::CollectionViewLayout& layout, ui::IndexPath path) override
    {
        return m_screen.collectionViewSizeForItem(view, layout, path);
    }
    size_t collectionViewColumnCountForSection(
        ui::CollectionView& view, ui::CollectionViewLayout& layout, size_t section) override
    {
        ++passes;
        return m_screen.collectionViewColumnCountForSection(view, layout, section);
    }
    size_t passes { 0 };

private:
    // The chooser outlives this proxy: the run below lets go of the proxy first.
    LMTemplatesVC& m_screen;
};

enum class Filling { BackgroundSizesInBursts, BackgroundSizesKnown, TemplatesFromAnswer };

gfx::Size sizeOf(size_t item)
{
    return { 300 + double(item % 7) * 40, 200 + double(item % 5) * 90 };
}

void scrollChooser(benchmark::State& state, Filling filling)
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    shell::AppData::shared().iphoneFlag = true;
    testing_support::FakeWebService service;
    double frameSeconds = 0;
    size_t frames = 0;
    size_t passes = 0;
    size_t worstPassesInAFrame = 0;
    size_t invalidations = 0;
    for (auto _ : state) {
        testing_support::ManualMainLoop mainLoop;
        auto registrations = registerTemplateChooserScreens();
        auto screen = LMTemplatesVC::instantiate();
        // The first content is a category already in hand, so nothing is asked of a service.
        shell::LMTemplateCategory category;
        category.name = "Bench";
        category.tag = "bench";
        for (size_t i = 0; i < kItems; ++i) {
            shell::LMTemplate item;
            item.src = service.url("/t.json");
            item.thumbnail = service.url("/thumbs/t" + std::to_string(i) + ".png");
            item.thumbnailWidth = sizeOf(i).width;
            item.thumbnailHeight = sizeOf(i).height;
            category.templateList.templates.push_back(item);
        }
        screen->applyInputs({ .isMemeMode = false, .templateCategory = category, .templateSearchWord = std::nullopt });
        auto navigation = base::makeRef<ui::NavigationController>(screen);
        auto window = ui::Window::create();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        host::HeadlessHost host(mainLoop.loop, mainLoop.clock, *window);
        host.snapshot();
        auto source
            = filling == Filling::TemplatesFromAnswer ? LM_DESIGN_SOURCE::_TEMPLATE : LM_DESIGN_SOURCE::_BACKGROUND;
        // The backgrounds are handed over as an answer instead of asked for.
        shell::LMAssetList backgrounds;
        if (source == LM_DESIGN_SOURCE::_BACKGROUND) {
            for (size_t i = 0; i < kItems; ++i) {
                auto asset = base::makeRef<shell::LMAsset>(
                    *base::Url::parse(service.url("/thumbs/b" + std::to_string(i) + ".png")),
                    *base::Url::parse(service.url("/b.png")));
                if (filling == Filling::BackgroundSizesKnown) {
                    asset->isSetSize = true;
                    asset->thumbnailWidth = sizeOf(i).width;
                    asset->thumbnailHeight = sizeOf(i).height;
                }
                backgrounds.assets.push_back(asset);
            }
            screen->showBackgroundList(backgrounds);
            screen->selectSource(LM_DESIGN_SOURCE::_BACKGROUND);
        }
        auto grid = screen->gridOf(source);
        auto& layout = static_cast<kit::WaterfallLayout&>(grid->collectionViewLayout());
        auto counter = std::make_unique<CountingLayoutDelegate>(*screen);
        layout.setDelegate(counter.get());
        grid->reloadData();
        host.snapshot();
        counter->passes = 0;
        std::vector<Ref<gfx::Image>> thumbnails;
        for (size_t i = 0; i < kItems; ++i)
            thumbnails.push_back(
                gfx::Image::createTransparent({ int(sizeOf(i).width / 10), int(sizeOf(i).height / 10) }).value());
        double offset = 0;
        double direction = 1;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (filling == Filling::BackgroundSizesInBursts && frame % kBurstEvery == 0) {
                size_t from = size_t(frame / kBurstEvery) * kBurstSize % kItems;
                for (size_t i = from; i < std::min(kItems, from + kBurstSize); ++i) {
                    // Only a size not known yet changes anything (the grid goes round again after 20 bursts).
                    invalidations += backgrounds.assets[i]->isSetSize ? 0 : 1;
                    screen->onBackgroundThumbnailLoaded(
                        thumbnails[i], backgrounds.assets[i]->thumbnail.absoluteString());
                }
            }
            double maximum = std::max(0.0, grid->contentSize().height - grid->bounds().height());
            offset += direction * 12;
            if (offset > maximum || offset < 0) {
                direction = -direction;
                offset = std::clamp(offset, 0.0, maximum);
            }
            grid->setContentOffset({ 0, offset });
            size_t before = counter->passes;
            auto start = std::chrono::steady_clock::now();
            mainLoop.loop.advance(1.0 / 60);
            benchmark::DoNotOptimize(host.snapshot());
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worstPassesInAFrame = std::max(worstPassesInAFrame, counter->passes - before);
            ++frames;
        }
        passes = counter->passes;
        layout.setDelegate(screen.get());
        counter.reset();
        window->setRootViewController(nullptr);
        ui::Application::shared().reset();
    }
    state.counters["frame_ms"] = frames ? 1000 * frameSeconds / double(frames) : 0;
    state.counters["layout_passes"] = double(passes);
    state.counters["sizes_learned"] = double(invalidations);
    state.counters["max_passes_per_frame"] = double(worstPassesInAFrame);
}

void BM_ChooserBackgroundsOf200SizesInBurstsScrolled10s(benchmark::State& state)
{
    scrollChooser(state, Filling::BackgroundSizesInBursts);
}
BENCHMARK(BM_ChooserBackgroundsOf200SizesInBurstsScrolled10s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChooserBackgroundsOf200SizesKnownScrolled10s(benchmark::State& state)
{
    scrollChooser(state, Filling::BackgroundSizesKnown);
}
BENCHMARK(BM_ChooserBackgroundsOf200SizesKnownScrolled10s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChooserTemplatesOf200FromAnAnswerScrolled10s(benchmark::State& state)
{
    scrollChooser(state, Filling::TemplatesFromAnswer);
}
BENCHMARK(BM_ChooserTemplatesOf200FromAnAnswerScrolled10s)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
