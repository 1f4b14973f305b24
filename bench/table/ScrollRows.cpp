// The home scroll rows: a scroll frame of the offline home, run by the shell benchmark program in a child (the
// table does not link the app's screens), against a plain cairo whole-window repaint of the same screen measured in
// the same child. Each figure is the median CPU per frame of the process, all threads; once with the table's pool
// size and once pinned to two cores with a pool of two.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bench/table/TableSupport.h"
#include "platform/base/Json.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    // A scroll frame costs at most this many times the plain repaint of the same screen.
    constexpr double kGoal = 2;

    struct ScrollFigures {
        double frameMs { NAN };
        double floorMs { NAN };
    };

    std::optional<ScrollFigures> homeScroll(const std::vector<std::string>& prefix, const std::vector<std::string>& env)
    {
#ifdef VANTOR_SHELL_BENCH
        std::vector<std::string> command = prefix;
        command.insert(
            command.end(), { VANTOR_SHELL_BENCH, "--benchmark_filter=BM_HomeScrollFrame", "--benchmark_format=json" });
        auto child = runChild(command, env);
        auto json = base::parseJson(child.output);
        if (!child.ok || !json || !json->contains("benchmarks"))
            return std::nullopt;
        for (const auto& run : (*json)["benchmarks"]) {
            if (run.value("error_occurred", false) || !run.contains("frame_cpu_ms"))
                continue;
            return ScrollFigures { run.value("frame_cpu_ms", double(NAN)), run.value("floor_cpu_ms", double(NAN)) };
        }
#else
        (void)prefix;
        (void)env;
#endif
        return std::nullopt;
    }

    void printScrollRow(const std::string& how, const std::optional<ScrollFigures>& figures)
    {
        std::string work = "home scroll frame: CPU, " + how;
        std::string goal = "<= 2x a whole-window repaint";
        if (!figures || !(figures->floorMs > 0)) {
            printRow(work, "-", "-", NAN, goal + " (no bench_shell)", false);
            return;
        }
        double ratio = figures->frameMs / figures->floorMs;
        printRow(work, format("%.2f ms", figures->frameMs), format("%.2f ms cairo repaint", figures->floorMs), ratio,
            goal, ratio <= kGoal);
    }

} // namespace

void scrollRows()
{
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    printScrollRow(threads + " threads", homeScroll({}, { "VANTOR_THREADS=" + threads }));
    printScrollRow("two cores", homeScroll({ "taskset", "-c", "0,1" }, { "VANTOR_THREADS=2" }));
}

} // namespace table
