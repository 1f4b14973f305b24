// Scrolling a sticker pack panel through four pages of thumbnails while they load: SVG thumbnails drawn at the
// cell's pixel size off the main thread, against the same grid of PNG thumbnails of that size, in the same run.
// The counters are the main thread's frame times (one 60 Hz frame each) from a cold memory cache; the files
// sit in the disk cache, as after a first visit.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"
#include "catalogues/screens/LMStickerSubmenuCell.h"
#include "catalogues/screens/StickerCatalogueScreens.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/support/ViewById.h"

namespace {

constexpr int kStickers = 40;
constexpr int kStepsPerPage = 8;
constexpr int kSettleFrames = 20;
constexpr const char* kBase = "https://stickers.invalid/bench";

// A sticker of some detail: a face of a dozen shapes with a gradient, as the catalogue's stickers are.
std::string stickerSvg(int number)
{
    int hue = (number * 37) % 360;
    return base::formatted(
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="72" viewBox="0 0 72 72">)svg"
        R"svg(<defs><radialGradient id="g"><stop offset="0" stop-color="hsl(%d,90%%,70%%)"/>)svg"
        R"svg(<stop offset="1" stop-color="hsl(%d,80%%,40%%)"/></radialGradient></defs>)svg"
        R"svg(<circle cx="36" cy="36" r="32" fill="url(#g)" stroke="#000" stroke-width="2"/>)svg"
        R"svg(<ellipse cx="25" cy="30" rx="5" ry="7"/><ellipse cx="47" cy="30" rx="5" ry="7"/>)svg"
        R"svg(<path d="M20 44 Q36 62 52 44" fill="none" stroke="#000" stroke-width="3" stroke-linecap="round"/>)svg"
        R"svg(<path d="M10 20 L18 8 L26 20 Z M46 20 L54 8 L62 20 Z" fill="#fff" stroke="#000"/>)svg"
        R"svg(<circle cx="14" cy="50" r="4" fill="#f66" opacity="0.6"/><circle cx="58" cy="50" r="4" fill="#f66"/>)svg"
        R"svg(</svg>)svg",
        hue, hue);
}

std::string fileUrl(const char* folder, int number, const char* extension)
{
    return std::string(kBase) + "/" + folder + "/s" + std::to_string(number) + "." + extension;
}

// The stored files of both grids: SVG documents, and PNGs of the same drawings at the pixel size a phone
// cell shows.
void storeThumbnails(gfx::IntSize pngSize)
{
    auto& cache = kit::ImageCache::shared();
    auto& downloader = kit::ImageDownloader::shared();
    for (int number = 1; number <= kStickers; ++number) {
        auto svg = stickerSvg(number);
        (void)cache.storeDataToDisk(svg, kit::ImageCache::cacheKey(fileUrl("svg", number, "svg")));
        auto drawn = downloader.decode(svg, pngSize).value();
        auto png = gfx::encodePng(*drawn).value();
        (void)cache.storeDataToDisk(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
            kit::ImageCache::cacheKey(fileUrl("png", number, "png")));
    }
}

void scrollPack(benchmark::State& state, const char* kind)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop scope(loop);
    benchsupport::BenchHome home;
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    ui::Storyboard::removeAll();
    registerStickerCatalogueScreens();
    kit::ImageDownloader::shared().setSvgDecodingEnabled(true);

    auto window = ui::Window::create();
    auto root = base::makeRef<ui::ViewController>();
    auto tools = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    host::HeadlessHost host(loop, clock, *window);
    auto screen = ui::Screen::main().bounds();
    tools->view().setFrame({ 0, screen.height() - 220, screen.width(), 220 });
    root->view().addSubview(tools->view().shared_from_this());
    auto panel = controls::LMToolBaseVC::instantiate<LMStickerDetailsSubmenuVC>(LMStickerDetailsSubmenuVC::kClassName);
    panel->setStickerSet({ { "ItemCount", kStickers }, { "Path", kind }, { "PathPrefix", "s" }, { "PathExt", kind },
                             { "ThumbnailPrefix", "s" }, { "ThumbnailExt", kind } },
        kBase);
    tools->pushViewController(panel, false);
    host.advance(0.5);
    auto* row = dynamic_cast<LMStickerSubmenuCell*>(
        testing_support::viewById<ui::TableView>(*panel, "tblStickerPages").cellForRow({ 0, 0 }));
    if (!row) {
        state.SkipWithError("the pack panel shows no row");
        return;
    }
    auto strip = row->collectionView;
    double width = strip->bounds().width();
    auto* cell = strip->cellForItem({ 0, 0 });
    double side = cell ? cell->bounds().width() : 60;
    storeThumbnails({ int(side * ui::Screen::main().scale()), int(side * ui::Screen::main().scale()) });

    std::vector<double> frames;
    for (auto _ : state) {
        kit::ImageCache::shared().clearMemory();
        strip->setContentOffset({ 0, 0 });
        strip->reloadData();
        for (int step = 0; step < 4 * kStepsPerPage + kSettleFrames; ++step) {
            if (step < 3 * kStepsPerPage)
                strip->setContentOffset({ width * double(step + 1) / kStepsPerPage, 0 });
            auto start = std::chrono::steady_clock::now();
            host.advance(1.0 / 60);
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // Off-thread drawing goes on between frames, as it would while the display waits for its next one.
            loop.runUntil([] { return false; }, 0.002);
        }
    }
    // The thumbnails on the last page are drawn by the end of each pass (a pass that drew nothing would be cheap).
    int shown = 0;
    for (size_t item = 30; item < 40; ++item) {
        auto* thumb = strip->cellForItem({ 0, item });
        auto* image = thumb
            ? dynamic_cast<ui::ImageView*>(thumb->viewWithTag(LMStickerDetailsSubmenuVC::kThumbImageTag))
            : nullptr;
        shown += image && image->image() ? 1 : 0;
    }
    state.counters["last_page_thumbnails_shown"] = shown;
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double frame : frames)
        sum += frame;
    state.counters["frame_ms_mean"] = frames.empty() ? 0 : sum / double(frames.size());
    state.counters["frame_ms_p95"] = frames.empty() ? 0 : frames[frames.size() * 95 / 100];
    state.counters["frame_ms_max"] = frames.empty() ? 0 : frames.back();
    tools->view().removeFromSuperview();
    window->setRootViewController(nullptr);
    ui::Application::shared().reset();
    ui::Storyboard::removeAll();
    kit::ImageDownloader::shared().setSvgDecodingEnabled(false);
}

void BM_StickerPackScrollSvgThumbnails(benchmark::State& state)
{
    scrollPack(state, "svg");
}
BENCHMARK(BM_StickerPackScrollSvgThumbnails)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StickerPackScrollPngThumbnails(benchmark::State& state)
{
    scrollPack(state, "png");
}
BENCHMARK(BM_StickerPackScrollPngThumbnails)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
