// A stored photo edit whose effect has 1,300 cheap colour steps, opened from the projects tab by the whole program,
// headless, against the same edit with no effect: the design bench/designs/effect-steps.py writes (a 2000 x 2000
// photo), and the UI script bench/designs/open-newest.vui. An effect runs its first steps only, and a chain holds
// a few pictures however long it is, so opening it costs little more than opening the photo. Each side is the run
// of median CPU of three.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/table/TableSupport.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    // Against the same edit without an effect: at most this much CPU and peak memory. The first 64 steps are 64
    // passes over the display copy; the photo itself is read and shown once either way.
    constexpr double kGoal = 2;
    constexpr int kRuns = 3;
    constexpr int kSteps = 1300;

#if defined(VANTOR_PROGRAM) && defined(VANTOR_EFFECT_STEPS_WRITER) && defined(VANTOR_OPEN_NEWEST_SCRIPT)
    // The median-CPU run of opening the edit of `steps` steps, written afresh into a home of its own for each run.
    ChildResult openedMedian(const std::string& self, int steps)
    {
        std::filesystem::path folder = workFolder() / ("effect-steps-" + std::to_string(steps));
        std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
        std::vector<ChildResult> runs;
        for (int run = 0; run < kRuns; ++run) {
            std::filesystem::remove_all(folder);
            std::filesystem::path home = folder / "home";
            std::filesystem::create_directories(home);
            if (!runChild({ "python3", VANTOR_EFFECT_STEPS_WRITER, home.string(), std::to_string(steps) }).ok)
                return {};
            runs.push_back(measured(self,
                { VANTOR_PROGRAM, "--headless", "--script", VANTOR_OPEN_NEWEST_SCRIPT, "--screenshots",
                    (folder / "screens").string() },
                { "VANTOR_HOME=" + home.string(), "VANTOR_PHOTOS=" + (home / "photos").string(),
                    "VANTOR_NETWORK=offline", "VANTOR_THREADS=" + threads }));
        }
        std::filesystem::remove_all(folder);
        std::erase_if(runs, [](const ChildResult& run) { return !run.ok; });
        std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.cpuMs < b.cpuMs; });
        return runs.empty() ? ChildResult {} : runs[runs.size() / 2];
    }
#endif

} // namespace

void effectStepsRow(const std::string& self)
{
    std::string work = "photo edit of a " + std::to_string(kSteps) + "-step effect opened";
    std::string goal = "<= " + format("%.1f", kGoal) + "x the edit without";
#if defined(VANTOR_PROGRAM) && defined(VANTOR_EFFECT_STEPS_WRITER) && defined(VANTOR_OPEN_NEWEST_SCRIPT)
    ChildResult ours = openedMedian(self, kSteps);
    ChildResult floor = openedMedian(self, 0);
    if (!ours.ok || !floor.ok) {
        printRow(work, ours.ok ? "-" : "- (failed)", floor.ok ? "-" : "- (failed)", NAN, goal, false);
        return;
    }
    double cpuRatio = ours.cpuMs / floor.cpuMs, peakRatio = ours.peakMegabytes / floor.peakMegabytes;
    printRow(work + ", CPU", format("%.1f CPU-s", ours.cpuMs / 1000),
        format("%.1f CPU-s no effect", floor.cpuMs / 1000), cpuRatio, goal + " CPU", cpuRatio <= kGoal);
    printRow(work + ", peak", format("%.0f MB", ours.peakMegabytes), format("%.0f MB no effect", floor.peakMegabytes),
        peakRatio, goal + " peak", peakRatio <= kGoal);
#else
    (void)self;
    printRow(work, "-", "- (no program)", NAN, goal, false);
#endif
}

} // namespace table
