// The project stores on real files and SQLite databases in a temporary home: the editor's save of a project
// with 50 objects, the project lists over 10,000 projects and the recent-item lists.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchHome.h"
#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/store/Database.h"
#include "platform/store/Transaction.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentSticker.h"

namespace {

// A fresh $VANTOR_HOME with fresh stores and a main loop for one benchmark; removed afterwards. The stores'
// console lines are dropped so they do not drown the figures.
class BenchHome {
private:
    // Members are built from top to bottom and destroyed in reverse, so the order matters: the log
    // capture is in place before the home is made and lasts until the home is gone, and the home
    // is torn down while the main loop is still registered.
    base::ScopedLogCapture m_quiet { [](std::string_view) {} };
    base::RunLoop m_loop;
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    benchsupport::BenchHome m_home;
};

// A canvas-like picture: soft gradient with a few shapes, as a snapshot of the editor looks.
Ref<gfx::Image> drawPicture(double width, double height, double scale)
{
    auto bitmap = gfx::BitmapContext::create(gfx::Size(width, height), scale).valueOrFixme();
    auto& context = bitmap->context();
    context.setFillColor(gfx::Color(0.9, 0.85, 0.8));
    context.fillRect(gfx::Rect(0, 0, width, height));
    // The fixed seed gives the same shapes on repeated runs of one build, so the size of the
    // encoded picture does not drift between measurements.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 12; ++i) {
        context.setFillColor(gfx::Color(unit(random), unit(random), unit(random), 0.8));
        // The origin can fall anywhere on the canvas while the shape is a quarter of its size, so
        // some shapes run over the edge: at width 390 an origin of 351 ends at 448.5.
        context.fillEllipseIn(gfx::Rect(unit(random) * width, unit(random) * height, width / 4, height / 4));
    }
    return bitmap->makeImage();
}

void BM_SaveProjectWith50Objects(benchmark::State& state)
{
    // The home comes before the first shared() call, so the stores used below are the fresh ones
    // in the temporary folder.
    BenchHome home;
    auto& store = LMProjectManager::shared();
    auto& database = LMProjectFolderManager::shared();
    // Made once, outside the timed loop: each iteration saves over the same project, as repeated
    // saves in the editor do.
    std::string projectId = *store.createNewProjectFolderForTesting();
    // The object is encoded ahead of the loop, so the figure holds the storing of 50 assets but
    // not the encoding of their PNG bytes.
    auto objectPng = gfx::encodePng(*drawPicture(200, 200, 1)).valueOrFixme();
    // The editor's snapshot: the canvas on a 390-point screen at scale 3.
    auto snapshot = drawPicture(390, 390, 3);
    // The steps depend on each other. Saving an asset returns the reference that the document
    // needs, the document is saved next, and only then are unreferenced assets removed, judged by
    // that same document. Removing them against an older document could drop pictures that the new
    // one uses.
    for (auto _ : state) {
        base::Json children = base::Json::array();
        for (int i = 0; i < 50; ++i) {
            std::string reference = store.saveAssetData(projectId, std::span<const uint8_t>(objectPng), "png");
            children.push_back({ { "type", "Sprite" }, { "dataUrl", reference }, { "x", i }, { "y", i } });
        }
        // The children can be moved because the array is built anew in each iteration.
        base::Json document = { { "version", "v1" }, { "id", projectId },
            { "stage", { { "type", "Container" }, { "children", std::move(children) } } } };
        if (!store.saveProject(projectId, document, snapshot))
            state.SkipWithError("save failed");
        store.removeUnreferencedAssets(projectId, document);
        database.saveProject(projectId, snapshot->size(), false, true);
        store.saveWebProject(projectId, document);
    }
}
BENCHMARK(BM_SaveProjectWith50Objects)->Unit(benchmark::kMillisecond);

void BM_ListProjectsFromDatabase(benchmark::State& state)
{
    BenchHome home;
    auto& database = LMProjectFolderManager::shared();
    auto* connection = database.dbConnection();
    {
        // One transaction spans the inserts. Without it SQLite would commit each of the 10,000
        // rows on its own, which makes the setup far slower.
        auto transaction = connection->beginTransaction().valueOrFixme();
        // Ids count up from 1600000000000, so they are unique. Rows 0, 10, 20 and so on are
        // favourites. Integer division gives seven neighbours the same time: rows 0 to 6 get
        // 1600000000 and row 7 gets 1600000001, so the data contains ties in "updated_at".
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            (void)connection->run(R"(INSERT INTO "projects" ("project_id", "thumb_width", "thumb_height",
                "is_favorite", "updated_at", "created_at") VALUES (?1, 390, 390, ?2, ?3, ?3))",
                { std::to_string(1'600'000'000'000 + i), i % 10 == 0, 1'600'000'000 + i / 7 });
        }
        (void)transaction.commit();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(database.getAllProjects());
    // Counts rows, not calls: 5 iterations over 10,000 projects are reported as 50,000 items,
    // which gives a rate per project.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListProjectsFromDatabase)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListProjectFolders(benchmark::State& state)
{
    BenchHome home;
    auto& store = LMProjectManager::shared();
    // The folders are left empty, so the listing is measured over many directory entries without
    // any project files inside them.
    for (std::int64_t i = 0; i < state.range(0); ++i)
        std::filesystem::create_directory(*store.baseURL() / std::to_string(1'600'000'000'000 + i));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.listProjects());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListProjectFolders)->Arg(10000)->Unit(benchmark::kMillisecond);

// Fills the three recent tables with `count` rows each.
void fillRecentItems(LMRecentManager& recent, std::int64_t count)
{
    auto* connection = recent.dbConnection();
    // A single transaction covers the three inserts of each round, so filling 1000 rows per table
    // costs one commit instead of 3000.
    auto transaction = connection->beginTransaction().valueOrFixme();
    for (std::int64_t i = 0; i < count; ++i) {
        // BM_RecentStickerUsedAgain builds the same addresses again to hit existing rows. If the
        // format changes here, it must change there too, or that benchmark would measure inserts.
        std::string url = "https://cdn.example.com/stickers/" + std::to_string(i) + ".png";
        (void)connection->run(R"(INSERT INTO "stickers" ("url", "file_name", "image_type", "is_basic_shape",
            "created_at") VALUES (?1, ?2, 'png', 0, ?3))",
            { url, std::to_string(i) + ".png", 1'600'000'000 + i });
        (void)connection->run(R"(INSERT INTO "images" ("url", "file_name", "thumb_width", "thumb_height",
            "created_at") VALUES (?1, ?2, 300, 200, ?3))",
            { url, std::to_string(i) + ".png", 1'600'000'000 + i });
        (void)connection->run(R"(INSERT INTO "projects" ("project_id", "file_name", "thumbnail", "thumb_width",
            "thumb_height", "is_emoji", "is_local", "created_at") VALUES (?1, '', '/t.png', 390, 390, 0, 1, ?2))",
            { std::to_string(1'600'000'000'000 + i), 1'600'000'000 + i });
    }
    (void)transaction.commit();
}

// What a home or picker row asks for (20 items) and what a recent screen asks for (all), per kind.
void BM_RecentLists(benchmark::State& state)
{
    BenchHome home;
    auto& recent = LMRecentManager::shared();
    fillRecentItems(recent, state.range(0));
    // Benchmark arguments are plain integers, so 0 stands for "no limit" and leaves the optional
    // empty; 20 asks for 20 rows.
    std::optional<std::int64_t> limit;
    if (state.range(1) > 0)
        limit = state.range(1);
    // One iteration makes three queries, so the reported time is their sum and not the time of a
    // single list.
    for (auto _ : state) {
        benchmark::DoNotOptimize(recent.getRecentStickers(limit));
        benchmark::DoNotOptimize(recent.getRecentImages(limit));
        benchmark::DoNotOptimize(recent.getRecentProjects(limit));
    }
}
BENCHMARK(BM_RecentLists)->Args({ 1000, 20 })->Args({ 1000, 0 })->Unit(benchmark::kMicrosecond);

// Placing a sticker that is already recent: the upsert scans the table by address.
void BM_RecentStickerUsedAgain(benchmark::State& state)
{
    BenchHome home;
    auto& recent = LMRecentManager::shared();
    fillRecentItems(recent, state.range(0));
    std::string bytes = "sticker";
    // The span only points into `bytes`, which therefore has to live until the loop ends.
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::int64_t i = 0;
    for (auto _ : state) {
        // The counter wraps at the row count: after sticker 999 comes 1000 % 1000 = 0. Each
        // address is thus one that fillRecentItems stored, and the table does not grow while it is
        // measured.
        recent.addRecentSticker(
            data, "https://cdn.example.com/stickers/" + std::to_string(i++ % state.range(0)) + ".png", false);
    }
}
BENCHMARK(BM_RecentStickerUsedAgain)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
