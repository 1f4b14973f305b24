// Opening a stored design of many objects as a person does from the projects: the editing screen pushed, with its
// slide, over the start screen. The design mixes stickers made from 12 pictures, filled basic shapes and short
// texts, written by the canvas's own writer. Reported apart, as process CPU (every thread) and wall time:
//  - read: the screen's set-up, which reads the document, and the frames until every object is built;
//  - first_second: the frames of the first second after it (the slide, and the canvas drawn the first time), with
//    the first of them apart and how many there were;
//  - normal_frame: afterwards, one frame of the same canvas with one object moved, the cost the first frames are
//    held against;
// and memory: the resident set before the open and after the read, and its peak over the read and the first second
// (freed memory the allocator kept from writing the design is used again, so the differences alone would flatter).
// The cost per object must not grow with the number of objects.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VANTOR_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define VANTOR_CALLGRIND_TOGGLE()
#endif

#include "bench/support/EditScreenWindow.h"
#include "bench/support/StoredDesign.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/Json.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Compositor.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "text/TextModule.h"

namespace {

constexpr int kNormalFrames = 10;

// Under callgrind started with --collect-atstart=no, VANTOR_BENCH_COLLECT=first, =first_frame or =normal counts the
// instructions of that part alone.
class CollectedPart {
public:
    explicit CollectedPart(const char* part)
        : m_on(partNamed(part))
    {
        if (m_on)
            VANTOR_CALLGRIND_TOGGLE();
    }
    ~CollectedPart()
    {
        if (m_on)
            VANTOR_CALLGRIND_TOGGLE();
    }
    CollectedPart(const CollectedPart&) = delete;
    CollectedPart& operator=(const CollectedPart&) = delete;

private:
    static bool partNamed(const char* part)
    {
        const char* wanted = std::getenv("VANTOR_BENCH_COLLECT");
        return wanted && std::string(wanted) == part;
    }
    bool m_on;
};

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB.
double statusMB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024;
    }
    return 0;
}

// The peak resident set starts again from the current one.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_OpenDesignOfManyObjects(benchmark::State& state)
{
    benchsupport::EditScreenWindow window;
    registerTextModule();
    shell::AppData::shared().enableExportProject = true;
    int count = int(state.range(0));
    std::string projectId = "17000000" + std::to_string(10000 + count);
    if (!benchsupport::writeDesign(projectId, count)) {
        state.SkipWithError("the design was not written");
        return;
    }
    window.advance(1);
    double readCpu = 0, readWall = 0, firstCpu = 0, firstWall = 0, firstFrameCpu = 0, firstFrames = 0, normalCpu = 0,
           normalWall = 0;
    double beforeMB = 0, readMB = 0, firstPeakMB = 0;
    for (auto _ : state) {
        auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        screen->canvasInputs.localProjectId = projectId;
        double before = statusMB("VmRSS");
        beforeMB += before;
        resetPeakMemory();
        double cpu = cpuSeconds(), wall = wallSeconds();
        window.navigation->pushViewController(screen, true);
        window.host->settle();
        // A design of many objects reads them a share a frame, the HUD saying how far: the read ends once all are in.
        for (auto canvas = screen->editorView(); canvas && canvas->document().isOpening();)
            window.advance(host::HeadlessHost::kStep);
        readCpu += cpuSeconds() - cpu;
        readWall += wallSeconds() - wall;
        readMB += statusMB("VmRSS");
        auto canvas = screen->editorView();
        if (!canvas || canvas->objects().arrayObjects().size() != size_t(count)) {
            state.SkipWithError("objects missing after the open");
            break;
        }

        auto& compositor = window.host->compositor();
        auto framesBefore = compositor.frameCount();
        cpu = cpuSeconds(), wall = wallSeconds();
        {
            CollectedPart collected("first");
            // The first frame after the read on its own, then the rest of the second.
            int steps = 0;
            {
                CollectedPart firstFrame("first_frame");
                while (compositor.frameCount() == framesBefore && (steps + 1) * host::HeadlessHost::kStep < 1) {
                    window.advance(host::HeadlessHost::kStep);
                    ++steps;
                }
            }
            firstFrameCpu += cpuSeconds() - cpu;
            window.advance(1 - steps * host::HeadlessHost::kStep);
        }
        firstCpu += cpuSeconds() - cpu;
        firstWall += wallSeconds() - wall;
        firstFrames += double(compositor.frameCount() - framesBefore);
        firstPeakMB += statusMB("VmHWM");

        window.advance(1);
        auto& moved = *canvas->objects().arrayObjects()[size_t(count) / 2];
        cpu = cpuSeconds(), wall = wallSeconds();
        {
            CollectedPart collected("normal");
            for (int frame = 0; frame < kNormalFrames; ++frame) {
                moved.setCenter({ moved.center().x + 1, moved.center().y });
                window.advance(host::HeadlessHost::kStep);
            }
        }
        normalCpu += cpuSeconds() - cpu;
        normalWall += wallSeconds() - wall;

        window.navigation->popViewController(false);
        window.advance(1);
    }
    double runs = double(state.iterations());
    state.counters["read_cpu_s"] = readCpu / runs;
    state.counters["read_wall_s"] = readWall / runs;
    state.counters["read_cpu_ms_per_object"] = 1000 * readCpu / runs / count;
    state.counters["first_second_cpu_s"] = firstCpu / runs;
    state.counters["first_second_wall_s"] = firstWall / runs;
    state.counters["first_frame_cpu_ms"] = 1000 * firstFrameCpu / runs;
    state.counters["first_second_frames"] = firstFrames / runs;
    state.counters["normal_frame_cpu_ms"] = 1000 * normalCpu / runs / kNormalFrames;
    // What the first frame, and the first second, cost against as many normal frames (the goal: at most 1).
    if (normalCpu > 0) {
        state.counters["first_frame_in_normal_frames"] = firstFrameCpu / (normalCpu / kNormalFrames);
        state.counters["first_second_in_normal_frames"]
            = firstCpu / (normalCpu / kNormalFrames) / std::max(1.0, firstFrames / runs);
    }
    state.counters["normal_frame_wall_ms"] = 1000 * normalWall / runs / kNormalFrames;
    state.counters["resident_before_MB"] = beforeMB / runs;
    state.counters["resident_after_read_MB"] = readMB / runs;
    state.counters["first_second_peak_MB"] = firstPeakMB / runs;
    state.counters["document_MB"] = double(std::filesystem::file_size(window.world.path() / "group" / "projects"
                                        / projectId / std::string(LMProjectManager::kProjectFile)))
        / 1e6;
}
BENCHMARK(BM_OpenDesignOfManyObjects)
    ->Arg(30)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
