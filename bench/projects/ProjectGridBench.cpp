// Reloading the project grid over 1,000 stored projects: the grid configures only the cells it shows, and
// their thumbnails come through the small cache keyed by path, modification time and size. The floor is
// decoding the visible thumbnails alone, once per reload.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/ScratchFolder.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectListVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"

namespace {

constexpr int kProjects = 1000;

// A temporary home holding kProjects stored projects with 270 x 480 thumbnails, made once for the run.
class GridHome {
public:
    static GridHome& shared()
    {
        static GridHome home;
        return home;
    }
    ~GridHome() { m_stores.clear(); }

    // Points the stores at this home again (the other project benchmarks switch homes).
    void activate()
    {
        setenv("VANTOR_HOME", m_folder.path().c_str(), 1);
        base::HookRegistrations stores;
        stores.add(LMProjectFolderManager::installFreshForTesting());
        stores.add(LMRecentManager::installFreshForTesting());
        stores.add(LMProjectManager::installFreshForTesting());
        m_stores = std::move(stores);
        LMProjectManager::shared().appGroupID = "group.com.vantor.bench";
        LMProjectManager::shared().setup();
    }

private:
    GridHome()
    {
        activate();
        auto& store = LMProjectManager::shared();
        auto& database = LMProjectFolderManager::shared();
        for (int i = 0; i < kProjects; ++i) {
            auto id = store.createNewProjectFolderForTesting();
            if (!id)
                std::abort();
            double height = 360 + (i % 5) * 60;
            auto bitmap = gfx::BitmapContext::create(gfx::Size(270, height), 1).valueOrFixme();
            bitmap->context().setFillColor(gfx::Color::fromHSB((i % 37) / 37.0, 0.6, 0.9));
            bitmap->context().fillRect({ 0, 0, 270, height });
            bitmap->context().setFillColor(gfx::Color::fromHSB((i % 11) / 11.0, 0.8, 0.6));
            bitmap->context().fillEllipseIn({ 40, 60, 190, height - 120 });
            auto image = bitmap->makeImage();
            store.saveProject(*id, base::Json { { "id", *id } }, image);
            database.saveProject(*id, image->size(), false, false);
        }
    }

    base::HookRegistrations m_stores;
    benchsupport::ScratchFolder m_folder { "vantor-grid-bench" };
    base::ScopedLogCapture m_quiet { [](std::string_view) {} };
    base::ManualClock m_clock;
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_main { m_loop };
};

// The grid screen laid out at phone size, as the projects tab shows it.
struct Grid {
    Grid()
    {
        GridHome::shared().activate();
        shell::AppData::shared().iphoneFlag = true;
        screen = base::makeRef<LMProjectListVC>();
        screen->view().setFrame(ui::Screen::main().bounds());
        grid = screen->projectsCollectionView.lock();
        grid->layoutIfNeeded();
    }
    Ref<LMProjectListVC> screen;
    Ref<ui::CollectionView> grid;
};

void BM_ReloadProjectGrid(benchmark::State& state)
{
    Grid grid;
    size_t cells = 0;
    for (auto _ : state) {
        grid.screen->reloadProjectList();
        grid.grid->layoutIfNeeded();
        cells = grid.grid->visibleCells().size();
        benchmark::DoNotOptimize(cells);
    }
    state.counters["visible"] = double(cells);
    state.counters["projects"] = double(grid.screen->projectList.size());
}
BENCHMARK(BM_ReloadProjectGrid)->Unit(benchmark::kMillisecond);

void BM_DecodeVisibleThumbnails(benchmark::State& state)
{
    Grid grid;
    std::vector<std::filesystem::path> files;
    for (auto path : grid.grid->indexPathsForVisibleItems()) {
        if (auto file = LMProjectManager::shared().thumbnailURL(grid.screen->projectList[path.item]->projectId))
            files.push_back(*file);
    }
    for (auto _ : state) {
        for (auto& file : files)
            benchmark::DoNotOptimize(gfx::decodeImageFile(file));
    }
    state.counters["visible"] = double(files.size());
}
BENCHMARK(BM_DecodeVisibleThumbnails)->Unit(benchmark::kMillisecond);

// Every reload decodes again: the cache is emptied before each one, to show what it saves.
void BM_ReloadProjectGridColdCache(benchmark::State& state)
{
    Grid grid;
    for (auto _ : state) {
        projectscreens::ThumbnailCache::shared().clear();
        grid.screen->reloadProjectList();
        grid.grid->layoutIfNeeded();
    }
}
BENCHMARK(BM_ReloadProjectGridColdCache)->Unit(benchmark::kMillisecond);

} // namespace
