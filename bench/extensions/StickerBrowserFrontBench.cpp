// The sticker browser's window coming to the front again over 5,000 saved projects, 60 of whose stickers are
// damaged, with nothing changed meanwhile: the time the main thread spends in the call (what the window cannot
// answer during), and the time until the list is back on the main queue.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/ScratchFolder.h"
#include "extensions/messages/MessagesViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/window/Application.h"

namespace {

constexpr int kProjects = 5000;
constexpr int kDamaged = 60;

void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A home of kProjects project folders; every 83rd sticker is damaged, half with a broken signature, half cut short
// inside its header, as a disk error or a cut-off write leaves them.
class StickerFrontHome {
public:
    StickerFrontHome()
    {
        setenv("VANTOR_HOME", m_folder.path().c_str(), 1);
        auto bitmap = gfx::BitmapContext::create({ 300, 300 }, 1).value();
        bitmap->context().setFillColor(gfx::Color { 0.9, 0.3, 0.1, 1 });
        bitmap->context().fillEllipseIn({ 20, 20, 260, 260 });
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        int damaged = 0;
        for (int i = 0; i < kProjects; ++i) {
            auto folder = m_folder.path() / "group" / "projects" / std::to_string(1700000000000LL + i * 1000LL);
            std::filesystem::create_directories(folder);
            auto bytes = png;
            if (i % 83 == 0 && damaged < kDamaged) {
                if (damaged % 2 == 0)
                    bytes[1] ^= 0xFF;
                else
                    bytes.resize(20);
                ++damaged;
            }
            writeBytes(folder / "sticker.png", bytes);
        }
    }
    ~StickerFrontHome() { unsetenv("VANTOR_HOME"); }

private:
    benchsupport::ScratchFolder m_folder { "vantor-bench" };
};

void BM_StickerBrowserComesToTheFront(benchmark::State& state)
{
    base::ScopedLogCapture quiet { [](std::string_view) {} };
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop installed { loop };
    StickerFrontHome home;
    auto screen = base::makeRef<MessagesViewController>();
    screen->loadViewIfNeeded();
    size_t listed = screen->stickerList.size();
    if (listed != size_t(kProjects - kDamaged))
        state.SkipWithError("not every sound sticker was listed");
    double listSeconds = 0;
    double worstSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
        auto returned = std::chrono::steady_clock::now();
        loop.runUntil([&] { return !screen->isReadingStickersForTesting(); });
        auto listedAt = std::chrono::steady_clock::now();
        double inCall = std::chrono::duration<double>(returned - start).count();
        state.SetIterationTime(inCall);
        worstSeconds = std::max(worstSeconds, inCall);
        listSeconds += std::chrono::duration<double>(listedAt - start).count();
        if (screen->stickerList.size() != listed)
            state.SkipWithError("the list changed");
    }
    state.counters["list_ms"] = benchmark::Counter(listSeconds * 1000 / double(state.iterations()));
    state.counters["worst_call_ms"] = benchmark::Counter(worstSeconds * 1000);
}
BENCHMARK(BM_StickerBrowserComesToTheFront)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
