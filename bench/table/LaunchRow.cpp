#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "bench/table/TableSupport.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    constexpr double kGoalMs = 150;
    // The home as a person sees it may cost at most this many times the floor's first frame, in CPU.
    constexpr double kHomeGoalRatio = 3;
    constexpr int kRuns = 7;

    // The best wall time of several whole launches, each into a fresh home and photo folder, running `script`.
    ChildResult bestLaunch(const std::vector<std::string>& prefix, const std::string& threads, const std::string& name,
        const std::string& script)
    {
        std::filesystem::path path = workFolder() / (name + ".txt");
        std::ofstream(path) << script;
        ChildResult best;
        for (int run = 0; run < kRuns; ++run) {
            std::filesystem::path home = workFolder() / (name + "-" + std::to_string(run));
            std::filesystem::remove_all(home);
            std::filesystem::create_directories(home / "photos");
            std::vector<std::string> command(prefix);
            command.insert(command.end(), { VANTOR_PROGRAM, "--headless", "--script", path.string() });
            ChildResult result = runChild(command,
                { "VANTOR_HOME=" + home.string(), "VANTOR_PHOTOS=" + (home / "photos").string(),
                    "VANTOR_THREADS=" + threads });
            std::filesystem::remove_all(home);
            if (result.ok && (!best.ok || result.wallMs < best.wallMs))
                best = result;
        }
        return best;
    }

    // The best of several first frames of the trivial program the launch is held against.
    ChildResult bestFloor(const std::vector<std::string>& prefix)
    {
        ChildResult best;
#ifdef VANTOR_FIRST_FRAME_FLOOR
        for (int run = 0; run < kRuns; ++run) {
            std::vector<std::string> command(prefix);
            command.push_back(VANTOR_FIRST_FRAME_FLOOR);
            // No display on a bench machine: SDL's video without one, as the headless launch has none.
            ChildResult result = runChild(command, { "SDL_VIDEODRIVER=dummy" });
            if (result.ok && (!best.ok || result.wallMs < best.wallMs))
                best = result;
        }
#else
        (void)prefix;
#endif
        return best;
    }

    std::string wallAndCpu(const ChildResult& result)
    {
        return format("%.0f ms", result.wallMs) + format(" (%.0f CPU)", result.cpuMs);
    }

    void printLaunch(const std::string& work, const ChildResult& result)
    {
        if (!result.ok) {
            std::printf("%s: the program did not start\n", work.c_str());
            return;
        }
        printRow(work, wallAndCpu(result), format("%.0f ms goal", kGoalMs), result.wallMs / kGoalMs, "<= 150 ms wall",
            result.wallMs <= kGoalMs);
    }

    // The home after the launch cover has faded, against the trivial program's first frame, in CPU.
    void printHome(const std::string& work, const ChildResult& home, const ChildResult& floor)
    {
        std::string goal = format("<= %.0fx floor CPU", kHomeGoalRatio);
        if (!home.ok) {
            std::printf("%s: the program did not start\n", work.c_str());
            return;
        }
        if (!floor.ok) {
            printRow(work, wallAndCpu(home), "- (no floor program)", NAN, goal, false);
            return;
        }
        double ratio = home.cpuMs / std::max(floor.cpuMs, 1.0);
        printRow(work, wallAndCpu(home), wallAndCpu(floor) + " floor", ratio, goal, ratio <= kHomeGoalRatio);
    }

} // namespace

void launchRow()
{
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    const std::vector<std::string> pinned { "taskset", "-c", "0,1" };
    // The home's first frame is drawn before the script runs; this script only lets the program finish.
    const std::string firstFrame = "# the home's first frame\n";
    // The launch cover fades for a second over the home; a person sees the home once it is gone.
    const std::string afterCover = "# the home after the launch cover\nwait 1.2\nexpect-not #launchCover\n";
    printLaunch("launch to the home's first frame, " + threads + " thr", bestLaunch({}, threads, "first", firstFrame));
    printLaunch("launch to the home's first frame, 2 cores", bestLaunch(pinned, "2", "first-pinned", firstFrame));
    ChildResult floor = bestFloor({});
    if (floor.ok)
        printRow("floor: trivial SDL+cairo+pango first frame", wallAndCpu(floor), "-", NAN, "-", true);
    printHome(
        "launch to the home after the cover, " + threads + " thr", bestLaunch({}, threads, "home", afterCover), floor);
    printHome("launch to the home after the cover, 2 cores", bestLaunch(pinned, "2", "home-pinned", afterCover),
        bestFloor(pinned));
}

} // namespace table
