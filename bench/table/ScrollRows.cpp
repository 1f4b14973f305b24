// Frames of the app's own screens against two floors of the same screen, run by a benchmark program in a child (the
// table does not link the app's screens): the whole-window copy (the finished picture copied once, measured in the
// child) and the plain cairo repaint (the screen drawn again from its layers by the cairo peer, from the scene the
// child writes). Each figure is the median CPU per frame of the process, all threads; once with the table's pool size
// and once pinned to two cores with a pool of two (the peer pinned alike). Here the home scroll rows: a scroll frame
// of the offline home.

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/table/TableSupport.h"
#include "platform/base/Json.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    // A frame costs at most this many times the whole-window copy of the same screen.
    constexpr double kGoal = 2;

    struct FrameFigures {
        double frameMs { NAN };
        double copyMs { NAN };
        std::optional<double> repaintMs;
    };

    std::optional<FrameFigures> benchmarkFrame(const char* program, const std::string& benchmark,
        const std::vector<std::string>& prefix, std::vector<std::string> env, const std::filesystem::path& scene)
    {
        if (!program)
            return std::nullopt;
        std::vector<std::string> command = prefix;
        command.insert(command.end(), { program, "--benchmark_filter=" + benchmark, "--benchmark_format=json" });
        env.push_back("VANTOR_REPAINT_SCENE=" + scene.string());
        auto child = runChild(command, env);
        auto json = base::parseJson(child.output);
        if (!child.ok || !json || !json->contains("benchmarks"))
            return std::nullopt;
        for (const auto& run : (*json)["benchmarks"]) {
            if (run.value("error_occurred", false) || !run.contains("frame_cpu_ms"))
                continue;
            return FrameFigures { run.value("frame_cpu_ms", double(NAN)), run.value("copy_cpu_ms", double(NAN)),
                cairoRepaintFloor(scene, prefix) };
        }
        return std::nullopt;
    }

    void printFrameRows(const std::string& work, const std::string& missing, const std::optional<FrameFigures>& figures)
    {
        std::string goal = "<= 2x a whole-window copy";
        if (!figures || !(figures->copyMs > 0)) {
            printRow(work, "-", "-", NAN, goal + " (" + missing + ")", false);
            return;
        }
        double ratio = figures->frameMs / figures->copyMs;
        printRow(work, format("%.2f ms", figures->frameMs), format("%.2f ms window copy", figures->copyMs), ratio, goal,
            ratio <= kGoal);
        if (figures->repaintMs && *figures->repaintMs > 0) {
            printRow("  the same frame: plain cairo repaint", format("%.2f ms", figures->frameMs),
                format("%.2f ms cairo repaint", *figures->repaintMs), figures->frameMs / *figures->repaintMs,
                "information", true);
        } else {
            printRow("  the same frame: plain cairo repaint", format("%.2f ms", figures->frameMs), "no cairo peer", NAN,
                "information", false);
        }
    }

} // namespace

void frameAgainstRepaintRows(const std::string& work, BenchProgram which, const std::string& benchmark)
{
    const char* program = nullptr;
    std::string missing = which == BenchProgram::Shell ? "no bench_shell" : "no bench_editor";
#ifdef VANTOR_SHELL_BENCH
    if (which == BenchProgram::Shell)
        program = VANTOR_SHELL_BENCH;
#endif
#ifdef VANTOR_EDITOR_BENCH
    if (which == BenchProgram::Editor)
        program = VANTOR_EDITOR_BENCH;
#endif
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    std::filesystem::path scene = workFolder() / ("scene-" + benchmark);
    printFrameRows(work + ": CPU, " + threads + " threads", missing,
        benchmarkFrame(program, benchmark, {}, { "VANTOR_THREADS=" + threads }, scene));
    printFrameRows(work + ": CPU, two cores", missing,
        benchmarkFrame(program, benchmark, { "taskset", "-c", "0,1" }, { "VANTOR_THREADS=2" }, scene));
}

void scrollRows()
{
    frameAgainstRepaintRows("home scroll frame", BenchProgram::Shell, "BM_HomeScrollFrame");
}

} // namespace table
