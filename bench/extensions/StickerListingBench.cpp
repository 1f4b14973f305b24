// The sticker browser lists 1,000 saved projects when it opens: each folder's name is checked and its sticker's
// PNG header read; looking again opens only what changed. The floor is the bare listing (names read and sorted,
// nothing opened).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/ScratchFolder.h"
#include "extensions/messages/MEAppData.h"
#include "extensions/messages/MEStickerListing.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

// Times three ways of going through the same thousand sticker folders: a full listing, a repeated
// refresh by an object that has already seen them, and a bare directory walk with a sort. All
// three take the folders from StickerHome, which builds them on first use, so the tree is fetched
// before each timed loop. The two listing benchmarks also compare the sticker count with
// kProjects, so a short list shows up as an error and not as a good time.
constexpr int kProjects = 1000;

class StickerHome {
public:
    static StickerHome& shared()
    {
        static StickerHome home;
        return home;
    }
    const std::filesystem::path& projects() const { return m_projects; }

private:
    StickerHome()
    {
        m_projects = m_folder.path() / "projects";
        auto bitmap = gfx::BitmapContext::create({ 300, 300 }, 1).value();
        bitmap->context().setFillColor(gfx::Color { 0.9, 0.3, 0.1, 1 });
        bitmap->context().fillEllipseIn({ 20, 20, 260, 260 });
        // The picture is encoded once and the same bytes go into every folder, which spares the
        // setup a thousand encodes.
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        for (int i = 0; i < kProjects; ++i) {
            // Names run from 1700000000000 to 1700000999000. All have 13 digits, so sorting them
            // as text also sorts them as numbers.
            auto folder = m_projects / std::to_string(1700000000000LL + i * 1000LL);
            std::filesystem::create_directories(folder);
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement.
            std::ofstream(folder / "sticker.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
    }

    benchsupport::ScratchFolder m_folder { "vantor-bench" };
    std::filesystem::path m_projects;
};

void BM_StickerListing(benchmark::State& state)
{
    auto& home = StickerHome::shared();
    for (auto _ : state) {
        auto list = MEAppData::stickerList(home.projects());
        if (list.size() != size_t(kProjects))
            state.SkipWithError("not every sticker was listed");
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_StickerListing)->Unit(benchmark::kMillisecond);

// Looking again with nothing changed: each sticker's status is looked at, none is opened.
void BM_StickerListingAgain(benchmark::State& state)
{
    auto& home = StickerHome::shared();
    MEStickerListing listing;
    // This untimed refresh fills the listing; without it the first timed one would find everything
    // new and report a change.
    listing.refresh(home.projects());
    for (auto _ : state) {
        auto update = listing.refresh(home.projects());
        if (update.changed || update.stickers.size() != size_t(kProjects))
            state.SkipWithError("the list changed");
        benchmark::DoNotOptimize(update);
    }
}
BENCHMARK(BM_StickerListingAgain)->Unit(benchmark::kMillisecond);

void BM_StickerListingFloor(benchmark::State& state)
{
    auto& home = StickerHome::shared();
    for (auto _ : state) {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(home.projects()))
            names.push_back(entry.path().filename().string());
        // Descending order puts the highest number first.
        std::sort(names.begin(), names.end(), std::greater<>());
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_StickerListingFloor)->Unit(benchmark::kMillisecond);

} // namespace
