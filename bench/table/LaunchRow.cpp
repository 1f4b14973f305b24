#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/table/TableSupport.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    constexpr double kGoalMs = 150;
    // The home as a person sees it may cost at most this many times the floor's first frame, in CPU.
    constexpr double kHomeGoalRatio = 3;
    constexpr int kRuns = 7;

    // A whole launch into a fresh home and photo folder, running `script` (written once to `scriptPath`).
    ChildResult launchOnce(const std::vector<std::string>& prefix, const std::string& threads,
        const std::filesystem::path& scriptPath, const std::string& name)
    {
        std::filesystem::path home = workFolder() / name;
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "photos");
        std::vector<std::string> command(prefix);
        command.insert(command.end(), { VANTOR_PROGRAM, "--headless", "--script", scriptPath.string() });
        ChildResult result = runChild(command,
            { "VANTOR_HOME=" + home.string(), "VANTOR_PHOTOS=" + (home / "photos").string(),
                "VANTOR_THREADS=" + threads });
        std::filesystem::remove_all(home);
        return result;
    }

    std::filesystem::path writeScript(const std::string& name, const std::string& script)
    {
        std::filesystem::path path = workFolder() / (name + ".txt");
        std::ofstream(path) << script;
        return path;
    }

    // The best wall time of several whole launches running `script`.
    ChildResult bestLaunch(const std::vector<std::string>& prefix, const std::string& threads, const std::string& name,
        const std::string& script)
    {
        auto path = writeScript(name, script);
        ChildResult best;
        for (int run = 0; run < kRuns; ++run) {
            ChildResult result = launchOnce(prefix, threads, path, name + "-" + std::to_string(run));
            if (result.ok && (!best.ok || result.wallMs < best.wallMs))
                best = result;
        }
        return best;
    }

    // One first frame of the trivial program the launch is held against; not ok when it was not built.
    ChildResult floorOnce(const std::vector<std::string>& prefix)
    {
#ifdef VANTOR_FIRST_FRAME_FLOOR
        std::vector<std::string> command(prefix);
        command.push_back(VANTOR_FIRST_FRAME_FLOOR);
        // No display on a bench machine: SDL's video without one, as the headless launch has none.
        return runChild(command, { "SDL_VIDEODRIVER=dummy" });
#else
        (void)prefix;
        return {};
#endif
    }

    double median(std::vector<double> values)
    {
        if (values.empty())
            return NAN;
        std::sort(values.begin(), values.end());
        size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    // The median wall and CPU of the runs that succeeded, each taken on its own; not ok when none did.
    ChildResult medianOf(const std::vector<ChildResult>& runs)
    {
        std::vector<double> walls;
        std::vector<double> cpus;
        for (const auto& run : runs) {
            if (run.ok) {
                walls.push_back(run.wallMs);
                cpus.push_back(run.cpuMs);
            }
        }
        ChildResult result;
        result.ok = !walls.empty();
        result.wallMs = median(walls);
        result.cpuMs = median(cpus);
        return result;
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

    // The home after the launch cover has faded against the trivial program's first frame, in CPU. The floor
    // alone swings by nearly 2x between runs on a shared machine, so the two take turns, run for run, and the
    // row holds the median of each side.
    void homeRow(const std::string& work, const std::vector<std::string>& prefix, const std::string& threads,
        const std::string& name, const std::string& script)
    {
        auto path = writeScript(name, script);
        std::vector<ChildResult> homes;
        std::vector<ChildResult> floors;
        for (int run = 0; run < kRuns; ++run) {
            homes.push_back(launchOnce(prefix, threads, path, name + "-" + std::to_string(run)));
            floors.push_back(floorOnce(prefix));
        }
        ChildResult home = medianOf(homes);
        ChildResult floor = medianOf(floors);
        std::string goal = format("<= %.0fx floor CPU", kHomeGoalRatio) + format(", medians of %.0f in turn", kRuns);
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

    // Instructions do not swing with the machine's load as CPU time does: counted by callgrind, one run each.
    constexpr double kInstructionGoalRatio = 2;

    bool haveValgrind()
    {
        static bool have = runChild({ "valgrind", "--version" }).ok;
        return have;
    }

    // The instructions a run under callgrind executed in all its threads, from the totals of the file it wrote;
    // none when it failed.
    std::optional<double> instructionsOf(const ChildResult& result, const std::filesystem::path& counts)
    {
        if (!result.ok)
            return std::nullopt;
        std::ifstream file(counts);
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
                return std::stod(line.substr(line.find(':') + 1));
        }
        return std::nullopt;
    }

    std::vector<std::string> callgrind(const std::filesystem::path& counts)
    {
        return { "valgrind", "--tool=callgrind", "--callgrind-out-file=" + counts.string() };
    }

    // The launch running `script` against the trivial program's first frame, in instructions.
    void instructionRow(const std::string& work, const std::string& threads, const std::string& name,
        const std::string& script, std::optional<double> floor)
    {
        auto counts = workFolder() / (name + ".callgrind");
        auto ours = instructionsOf(launchOnce(callgrind(counts), threads, writeScript(name, script), name), counts);
        std::filesystem::remove(counts);
        std::string goal = format("<= %.0fx floor instructions", kInstructionGoalRatio);
        if (!ours) {
            std::printf("%s: the program did not run under callgrind\n", work.c_str());
            return;
        }
        std::string count = format("%.0f M instr", *ours / 1e6);
        if (!floor) {
            printRow(work, count, "- (no floor program)", NAN, goal, false);
            return;
        }
        double ratio = *ours / *floor;
        printRow(work, count, format("%.0f M instr floor", *floor / 1e6), ratio, goal, ratio <= kInstructionGoalRatio);
    }

    std::optional<double> floorInstructions()
    {
        auto counts = workFolder() / "floor.callgrind";
        auto floor = instructionsOf(floorOnce(callgrind(counts)), counts);
        std::filesystem::remove(counts);
        return floor;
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
    homeRow("launch to the home after the cover, " + threads + " thr", {}, threads, "home", afterCover);
    homeRow("launch to the home after the cover, 2 cores", pinned, "2", "home-pinned", afterCover);
    if (haveValgrind()) {
        auto floor = floorInstructions();
        instructionRow("launch to the home's first frame, instructions", threads, "first-counted", firstFrame, floor);
        instructionRow("launch to the home after the cover, instructions", threads, "home-counted", afterCover, floor);
    }
}

} // namespace table
