// Online picture screen benchmarks, each pair in the same process so the ratio is fair:
//  - a waterfall grid of 120 animated GIF thumbnails scrolled for 10 s of frames while item sizes arrive in
//    bursts (each burst invalidates the layout once per item; the layout makes one pass of them), against
//    the same grid showing still thumbnails (goal: frame time within 2x); the frames the animated views
//    keep and the image cache's memory are reported against their limits;
//  - a 6000x4000 stock JPEG picked in an image list (downloaded from the loopback fake, decoded and brought
//    within the editor's limit off the main thread), reporting the longest stall of the main thread,
//    against a plain decode of the same bytes on the main thread.

#include <benchmark/benchmark.h>
#include <chrono>
#include <set>
#include <span>
#include <thread>

#include "online/GifThumbnailCell.h"
#include "online/LMImageListBaseVC.h"
#include "online/LMPhotoChooser.h"
#include "online/OnlineMediaSupport.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppUtils.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"

namespace {

constexpr size_t kItems = 120;
// Each frame advances the loop by 1/60 s, so 600 frames make the 10 seconds of scrolling.
constexpr int kFrames = 600;
// A burst every 12 frames gives 50 bursts in a run. The first 12 of them, at frames 0 to 132,
// cover the 120 items once; later ones go round again and only repeat the invalidation.
constexpr int kBurstEvery = 12;
constexpr size_t kBurstSize = 10;

std::vector<Ref<kit::AnimatedImage>> bundledGifs()
{
    std::vector<Ref<kit::AnimatedImage>> gifs;
    auto folder = base::Bundle::main().resourcePath() / "content/graphics/gifs";
    for (int n = 1; n <= 12; ++n) {
        // The number is padded to three digits, so n = 7 reads featured_gif_007.gif. A file that
        // cannot be read or decoded is passed over, so the result may hold fewer than 12 images or
        // none, which scrollGrid checks.
        auto bytes = base::readFile(folder / base::formatted("featured_gif_%03d.gif", n));
        if (!bytes.hasValue())
            continue;
        auto data = std::span(reinterpret_cast<const std::uint8_t*>(bytes.value().data()), bytes.value().size());
        if (auto gif = kit::AnimatedImage::create(data); gif.hasValue())
            gifs.push_back(gif.value());
    }
    return gifs;
}

// Serves the grid as data source and delegate and the layout as size delegate. The layout reads
// its sizes from m_sizes, which learnSizes fills during the scroll, and the grid fetches cells
// that show the GIFs in turn. The list of GIFs must not be empty, because items are mapped to it
// with a modulo.
class GridScreen final : public ui::ViewController,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegate,
                         public kit::WaterfallLayoutDelegate {
public:
    GridScreen(std::vector<Ref<kit::AnimatedImage>> gifs, bool animated)
        : m_gifs(std::move(gifs))
        , m_animated(animated)
        , m_sizes(kItems, gfx::Size { 1, 1 })
    {
    }
    ~GridScreen() override
    {
        // The grid and the layout are reference counted and can outlive the screen, so it
        // withdraws from them here. Both are null if loadView never ran; the layout is made first,
        // so a grid implies a layout.
        if (grid) {
            grid->setDataSource(nullptr);
            grid->setDelegate(nullptr);
            layout->setDelegate(nullptr);
        }
    }
    void loadView() override
    {
        layout = kit::WaterfallLayout::create();
        layout->setSectionInset({ 10, 5, 10, 5 });
        layout->setDelegate(this);
        grid = ui::CollectionView::create(ui::Screen::main().bounds(), layout);
        // The identifier must match the one in cellForItem. Since this is the only class
        // registered for it, the casts to GifThumbnailCell there and in cachedFrames hold.
        grid->registerClass<GifThumbnailCell>("gifCollectionCell");
        grid->setDataSource(this);
        grid->setDelegate(this);
        setView(grid);
    }
    size_t numberOfItems(ui::CollectionView&, size_t) override { return kItems; }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath path) override
    {
        auto cell = view.dequeueReusableCell("gifCollectionCell", path);
        auto& image = static_cast<GifThumbnailCell&>(*cell).animatedView();
        // With 12 GIFs, items 0, 12 and 24 show the same image, so ten items share each one.
        auto& gif = m_gifs[path.item % m_gifs.size()];
        if (m_animated) {
            image.setAnimatedImage(gif);
            image.startAnimating();
        } else {
            // Cells are reused, so the animated image is cleared before the still one is set. This
            // also keeps cachedFrames at zero in the still run.
            image.setAnimatedImage(nullptr);
            image.setImage(gif->posterImage());
        }
        return cell;
    }
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path) override
    {
        return m_sizes[path.item];
    }
    // A burst of thumbnails arrived: each learned size asks for a new layout.
    void learnSizes(size_t from)
    {
        // The upper bound stops at the last item. The scroll loop passes multiples of ten below
        // 120, so the highest burst covers 110 to 119.
        for (size_t i = from; i < std::min(kItems, from + kBurstSize); ++i) {
            auto& gif = m_gifs[i % m_gifs.size()];
            m_sizes[i] = gif->size();
            layout->invalidateLayout();
        }
    }
    // Needs a loaded view, and looks only at the cells visible at the moment of the call.
    size_t cachedFrames() const
    {
        // Cells showing one GIF share its kept frames: each image counts once.
        std::set<const kit::AnimatedImage*> images;
        size_t total = 0;
        for (auto* cell : grid->visibleCells()) {
            auto& image = static_cast<GifThumbnailCell*>(cell)->animatedView().animatedImage();
            // insert() reports true only the first time a pointer is added, so a GIF shown by
            // three visible cells adds its frames once.
            if (image && images.insert(image.get()).second)
                total += image->keptFrameCount();
        }
        return total;
    }

    Ref<ui::CollectionView> grid;
    Ref<kit::WaterfallLayout> layout;

private:
    std::vector<Ref<kit::AnimatedImage>> m_gifs;
    bool m_animated;
    std::vector<gfx::Size> m_sizes;
};

void scrollGrid(benchmark::State& state, bool animated)
{
    // Loaded at the first call and shared by the animated and the still run, so both show the same
    // pictures.
    static auto gifs = bundledGifs();
    if (gifs.empty()) {
        state.SkipWithError("no bundled GIFs");
        // SkipWithError does not leave the function. Without the return, the modulo in GridScreen
        // would divide by zero.
        return;
    }
    // Set before the screen is made, because loadView takes the grid's size from the main screen.
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    // Frame time is summed by hand, so that building the window and learning sizes stay out of
    // "frame_ms". The benchmark's own time covers the whole iteration.
    double frameSeconds = 0;
    size_t frames = 0;
    size_t cachedFrames = 0;
    for (auto _ : state) {
        // Declared first and so destroyed last: the host made below is handed this loop and clock.
        testing_support::ManualMainLoop mainLoop;
        auto screen = base::makeRef<GridScreen>(gifs, animated);
        auto window = ui::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        host::HeadlessHost host(mainLoop.loop, mainLoop.clock, *window);
        // Draws once before the scroll, so the cost of the first picture is not counted as a
        // frame.
        host.snapshot();
        double offset = 0;
        double direction = 1;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame % kBurstEvery == 0)
                screen->learnSizes(size_t(frame / kBurstEvery) * kBurstSize % kItems);
            // Read anew for each frame because learned sizes change the content height. The lower
            // bound of zero covers content shorter than the grid and keeps the range given to
            // clamp valid.
            double maximum = std::max(0.0, screen->grid->contentSize().height - screen->grid->bounds().height());
            offset += direction * 12;
            // Turns round at both ends. With a maximum of 1000, an offset of 996 becomes 1008, is
            // brought back to 1000, and the next frame goes to 988. With a maximum of 0 the offset
            // stays at 0.
            if (offset > maximum || offset < 0) {
                direction = -direction;
                offset = std::clamp(offset, 0.0, maximum);
            }
            screen->grid->setContentOffset({ 0, offset });
            // Real time is taken around one step of simulated time, so the sum shows what the work
            // of a frame costs, not how long a frame is displayed.
            auto start = std::chrono::steady_clock::now();
            mainLoop.loop.advance(1.0 / 60);
            benchmark::DoNotOptimize(host.snapshot());
            frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++frames;
        }
        // Taken while the screen is still in the window, since the count depends on visible cells.
        cachedFrames = screen->cachedFrames();
        window->setRootViewController(nullptr);
        ui::Application::shared().reset();
    }
    // The mean over the frames: 3 seconds spent on 600 frames give 5 ms.
    state.counters["frame_ms"] = frames ? 1000 * frameSeconds / double(frames) : 0;
    state.counters["cached_frames"] = double(cachedFrames);
    state.counters["kept_frames_budget_kb_per_image"] = double(kit::AnimatedImage::kKeptFramesBudget / 1024);
}

void BM_WaterfallOf120AnimatedGifsScrolled10s(benchmark::State& state)
{
    scrollGrid(state, true);
}
// One iteration is enough because it already averages 600 frames.
BENCHMARK(BM_WaterfallOf120AnimatedGifsScrolled10s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WaterfallOf120StillThumbnailsScrolled10s(benchmark::State& state)
{
    scrollGrid(state, false);
}
BENCHMARK(BM_WaterfallOf120StillThumbnailsScrolled10s)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string stockJpeg()
{
    auto bitmap = gfx::BitmapContext::create({ 6000, 4000 }, 1).value();
    bitmap->context().drawLinearGradient(
        gfx::Gradient({ gfx::Color(0.9, 0.5, 0.2), gfx::Color(0.1, 0.3, 0.8) }), { 0, 0 }, { 6000, 4000 });
    auto jpeg = gfx::encodeJpeg(*bitmap->makeImage(), 0.85).value();
    return std::string(jpeg.begin(), jpeg.end());
}

// Lies under the image list in the navigation stack and receives its result. A non-null `picked`
// ends the wait in longestStall; a GIF or video pick leaves it null.
class Chooser final : public LMImageListBaseVC, public LMPhotoChooser {
public:
    void didPickImage(const Ref<gfx::Image>& image, const std::optional<std::string>&) override { picked = image; }
    void didPickGIF(const std::string&, const std::optional<base::Url>&) override { }
    void didPickVideo(const base::Url&, bool) override { }
    Ref<gfx::Image> picked;
};

// The longest span the main queue stayed busy (unable to draw a frame) while `work` ran to `done`: each
// pass runs what is posted, and a pass is one uninterrupted stretch of main-thread work.
double longestStall(base::RunLoop& loop, const std::function<void()>& work, const std::function<bool()>& done)
{
    using Clock = std::chrono::steady_clock;
    // Only starts the job. Its own running time is not part of the result, which covers the loop
    // passes that follow.
    work();
    double longest = 0;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    // Gives up after 60 seconds and returns the longest pass so far, so the caller has to check
    // for itself whether the work finished.
    while (!done() && Clock::now() < deadline) {
        auto start = Clock::now();
        loop.runUntilIdle();
        // Keeps the maximum, not the sum: passes of 3, 40 and 5 ms yield 0.040.
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        // Leaves time for the download and decoding on other threads and avoids a busy loop. The
        // pause lies outside the measured span.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return longest;
}

void BM_StockJpegPickedMainThreadStall(benchmark::State& state)
{
    static const std::string jpeg = stockJpeg();
    testing_support::TempHome home;
    testing_support::FakeWebService service;
    service.addRoute(testing_support::FakeRoute::bytes("/stock/big.jpg", jpeg, "image/jpeg"));
    double stall = 0;
    gfx::Size kept;
    for (auto _ : state) {
        testing_support::ManualMainLoop mainLoop;
        auto chooser = base::makeRef<Chooser>();
        auto list = base::makeRef<LMImageListBaseVC>();
        auto navigation = base::makeRef<ui::NavigationController>(chooser);
        navigation->pushViewController(list, false);
        // Overwritten in each iteration, so the counter shows the last of the three picks.
        stall = longestStall(
            mainLoop.loop, [&] { list->downloadAndOpen(base::Url::parse(service.url("/stock/big.jpg"))); },
            [&] { return bool(chooser->picked); });
        // If the wait ran out there is no image, and a "kept_width" of 0 shows that the stall
        // figure belongs to an unfinished pick.
        kept = chooser->picked ? chooser->picked->size() : gfx::Size {};
        onlinemedia::PickGate::end();
    }
    state.counters["main_stall_ms"] = 1000 * stall;
    state.counters["kept_width"] = kept.width;
}
BENCHMARK(BM_StockJpegPickedMainThreadStall)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StockJpegPlainDecodeOnMain(benchmark::State& state)
{
    // A separate copy from the one in the benchmark above, but the drawing has no random part, so
    // both decode the same picture.
    static const std::string jpeg = stockJpeg();
    double stall = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Covers the decode alone, with no download and no reduction to the editor's limit, as the
        // baseline for the stall above.
        auto image = gfx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()));
        benchmark::DoNotOptimize(image);
        stall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["main_stall_ms"] = 1000 * stall;
}
BENCHMARK(BM_StockJpegPlainDecodeOnMain)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
