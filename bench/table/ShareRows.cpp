// The Share rows and the frame rows: the editing screen's benchmarks run in a child, the editor benchmark program built
// beside this one, so the table does not link the editor. Each figure is the best of the child's repetitions.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/table/TableSupport.h"
#include "platform/base/Json.h"

namespace table {

namespace {

    struct BenchFigures {
        double realMs { INFINITY };
        double cpuMs { INFINITY };
        // The least of each counter over the repetitions.
        std::map<std::string, double> counters;
    };

    double inMilliseconds(double value, const std::string& unit)
    {
        if (unit == "ns")
            return value / 1e6;
        if (unit == "us")
            return value / 1e3;
        if (unit == "s")
            return value * 1e3;
        return value;
    }

    // The best real and CPU time of each benchmark the filter picks, by name.
    std::map<std::string, BenchFigures> editorBenchmarks(
        const std::string& filter, const std::vector<std::string>& extraEnvironment = {})
    {
        std::map<std::string, BenchFigures> figures;
#ifdef VANTOR_EDITOR_BENCH
        auto child = runChild({ VANTOR_EDITOR_BENCH, "--benchmark_filter=" + filter, "--benchmark_format=json",
                                  "--benchmark_repetitions=3" },
            extraEnvironment);
        // A counter that is zero in every repetition has a coefficient of variation of NaN, which is no JSON.
        std::string output = child.output;
        for (size_t at = output.find(": NaN"); at != std::string::npos; at = output.find(": NaN", at))
            output.replace(at, 5, ": null");
        auto json = base::parseJson(output);
        if (!child.ok || !json || !json->contains("benchmarks"))
            return figures;
        for (const auto& run : (*json)["benchmarks"]) {
            if (run.value("run_type", "") != "iteration" || run.value("error_occurred", false))
                continue;
            std::string unit = run.value("time_unit", "ns");
            // Names carry the options after the benchmark's own name ("/real_time", "/iterations:3", ...).
            std::string name = run.value("run_name", run.value("name", ""));
            auto& best = figures[name.substr(0, name.find('/'))];
            best.realMs = std::min(best.realMs, inMilliseconds(run.value("real_time", INFINITY), unit));
            best.cpuMs = std::min(best.cpuMs, inMilliseconds(run.value("cpu_time", INFINITY), unit));
            for (const char* counter : { "frame_ms_p95", "frames_repainting_nothing" }) {
                if (!run.contains(counter))
                    continue;
                auto [at, added] = best.counters.emplace(counter, INFINITY);
                at->second = std::min(at->second, run.value(counter, double(INFINITY)));
            }
        }
#else
        (void)filter;
#endif
        return figures;
    }

} // namespace

void shareRows()
{
    auto figures = editorBenchmarks("BM_ShareCanvasOf30ObjectsToSaveScreen|BM_PngEncodesOfShareOf30Objects|"
                                    "BM_FurtherShareOfUnedited12MPPhotoDesign");
    auto share = figures.find("BM_ShareCanvasOf30ObjectsToSaveScreen");
    auto encodes = figures.find("BM_PngEncodesOfShareOf30Objects");
    if (share != figures.end() && encodes != figures.end()) {
        // Frame by frame, the Share is: the progress HUD's fade-in and spinner over the 0.3 s save delay
        // (only the HUD's box is damaged, but its first two frames draw the canvas's shadow picture and the
        // picture kept below the HUD, most of the time outside the encodes), the project save (object pictures
        // encoded side by side; the thumbnail drawn, then encoded once, its encoding the sticker's first
        // round), the export's render and the save screen sliding in (full-window frames, the editor below drawn
        // from its kept picture). The floor makes the same encodes once each, one after another, on the same
        // pool.
        double ratio = share->second.realMs / encodes->second.realMs;
        printRow("Share of a 30-object canvas to the save screen", format("%.0f ms", share->second.realMs),
            format("%.0f ms its PNG encodes", encodes->second.realMs), ratio, "1.5x", ratio <= 1.5);
    } else {
        printRow("Share of a 30-object canvas to the save screen", "-", "-", NAN, "1.5x (no bench_editor)", false);
    }
    auto further = figures.find("BM_FurtherShareOfUnedited12MPPhotoDesign");
    if (further != figures.end()) {
        printRow("further Share of an unedited 12 MP photo design: CPU", format("%.0f ms", further->second.cpuMs),
            format("%.0f ms wall", further->second.realMs), further->second.cpuMs / 1000, "under 1 CPU-s",
            further->second.cpuMs < 1000);
    } else {
        printRow("further Share of an unedited 12 MP photo design: CPU", "-", "-", NAN, "under 1 CPU-s", false);
    }
}

std::optional<double> cairoRepaintFloor(const std::filesystem::path& scene, const std::vector<std::string>& prefix)
{
#ifdef VANTOR_CAIRO_REPAINT_FLOOR
    std::vector<std::string> command = prefix;
    command.insert(command.end(), { VANTOR_CAIRO_REPAINT_FLOOR, scene.string() });
    ChildResult result = runChild(command);
    if (result.ok)
        return field(result.output, "frame_ms");
#else
    (void)scene;
    (void)prefix;
#endif
    return std::nullopt;
}

void frameRows()
{
    std::filesystem::path scene = workFolder() / "repaint-scene";
    auto figures = editorBenchmarks(
        "BM_TextAnimationFrame|BM_WholeWindowRepaintOfTextAnimationScreen|BM_StickerPackScrollSvgThumbnails",
        { "VANTOR_REPAINT_SCENE=" + scene.string() });
    auto animation = figures.find("BM_TextAnimationFrame");
    auto repaint = figures.find("BM_WholeWindowRepaintOfTextAnimationScreen");
    // The floor is a plain cairo repaint of the same picture; our own whole-window repaint is shown beside it.
    constexpr const char* kGoal = "<= 2x a plain cairo repaint";
    std::optional<double> floor = animation != figures.end() ? cairoRepaintFloor(scene) : std::nullopt;
    if (animation != figures.end() && floor && *floor > 0) {
        double ratio = animation->second.cpuMs / *floor;
        printRow("text animation frame: CPU", format("%.2f ms", animation->second.cpuMs),
            format("%.2f ms plain cairo repaint", *floor), ratio, kGoal, ratio <= 2);
        if (repaint != figures.end()) {
            printRow("text animation: our whole-window repaint: CPU", format("%.2f ms", repaint->second.cpuMs),
                format("%.2f ms plain cairo repaint", *floor), repaint->second.cpuMs / *floor, "information", true);
        }
        if (animation->second.counters.count("frames_repainting_nothing")
            && animation->second.counters["frames_repainting_nothing"] > 0)
            std::printf("text animation: %.0f frames repainted nothing\n",
                animation->second.counters["frames_repainting_nothing"]);
    } else {
        printRow("text animation frame: CPU", animation != figures.end() ? "-" : "no bench_editor",
            animation != figures.end() && !floor ? "no cairo peer" : "-", NAN, kGoal, false);
    }
    auto scroll = figures.find("BM_StickerPackScrollSvgThumbnails");
    if (scroll != figures.end() && scroll->second.counters.count("frame_ms_p95")) {
        double p95 = scroll->second.counters["frame_ms_p95"];
        printRow("sticker pack scroll: p95 frame", format("%.1f ms", p95), "16.7 ms budget", p95 / 16.7,
            "under 16.7 ms", p95 < 16.7);
    } else {
        printRow("sticker pack scroll: p95 frame", "-", "-", NAN, "under 16.7 ms (no bench_editor)", false);
    }
}

} // namespace table
