// The on-device cut-out rows: the cut-out benchmarks (bench_cutout) run one at a time in children, as the table
// does not link the model's code, each alone in its process so that a first use of the model is one. Once with
// the table's pool size and once pinned to two cores with a pool of two. The warm lift and its floor, the model's
// own pass on its 1024 px input (the size the lift hands the model), are timed alike and in turns in one process,
// each the mean of three after an untimed first; that process first times the model's cold load and first pass,
// which get their own row, as does the model's load alone. The first Auto after the chooser's preload is compared
// with the Autos after it in its own process, and so are first Autos tapped 0, 1 and 3 s after the chooser opens,
// through the app's queue, the load having begun as Cut Out was chosen on the image wizard a second before the
// chooser.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bench/table/TableSupport.h"
#include "platform/base/Json.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    // A warm 12 MP lift costs at most this many times the model's own pass.
    constexpr double kLiftGoal = 1.2;
    // The first Auto once the chooser has been open 5 s costs at most this many times a warm one.
    constexpr double kFirstAutoGoal = 1.3;
    constexpr double kChooserOpenMs = 5000;
    // Choosing Cut Out on the image wizard begins the model's load; a person taps Next on it a second later at least.
    constexpr int kWizardOpenMs = 1000;

    // One benchmark's figures from its child, or why there are none.
    struct BenchRun {
        std::string failure;
        double wallMs { NAN };
        double cpuMs { NAN };
        base::Json counters;

        static BenchRun failed(std::string why)
        {
            BenchRun run;
            run.failure = std::move(why);
            return run;
        }
        bool ok() const { return failure.empty(); }
        double counter(const char* name) const { return counters.value(name, double(NAN)); }
    };

    struct Setting {
        std::string name;
        std::vector<std::string> prefix;
        std::vector<std::string> environment;
    };

    BenchRun runBench(const Setting& setting, const std::string& benchmark)
    {
#ifdef VANTOR_CUTOUT_BENCH
        std::vector<std::string> command = setting.prefix;
        // The names carry their settings after a slash.
        command.insert(command.end(),
            { VANTOR_CUTOUT_BENCH, "--benchmark_filter=^" + benchmark + "/", "--benchmark_format=json" });
        auto child = runChild(command, setting.environment);
        auto json = base::parseJson(child.output);
        if (!json || !json->contains("benchmarks") || (*json)["benchmarks"].empty())
            return BenchRun::failed("bench_cutout did not run");
        const auto& run = (*json)["benchmarks"][0];
        if (run.value("error_occurred", false))
            return BenchRun::failed(run.value("error_message", std::string("it failed")));
        if (!child.ok)
            return BenchRun::failed("bench_cutout failed");
        BenchRun figures;
        figures.wallMs = run.value("real_time", double(NAN));
        figures.cpuMs = run.value("cpu_time", double(NAN));
        figures.counters = run;
        if (run.value("time_unit", std::string()) != "ms")
            return BenchRun::failed("bench_cutout timed in another unit");
        return figures;
#else
        (void)setting;
        (void)benchmark;
        return BenchRun::failed("no bench_cutout");
#endif
    }

    std::string seconds(double ms)
    {
        return format("%.2f s", ms / 1000);
    }

    void printNotRun(const std::string& work, const std::string& goal, const std::string& why)
    {
        printRow(work, "not run", "-", NAN, goal + "; " + why, false);
    }

    void settingRows(const Setting& setting)
    {
        BenchRun paired = runBench(setting, "BM_SubjectLift12MPAgainstModelPass");
        std::string liftWork = "cut-out: 12 MP lift, warm, " + setting.name;
        std::string liftGoal = format("<= %.1fx the model's own pass", kLiftGoal);
        std::string coldWork = "cut-out: model's first pass, cold, " + setting.name;
        std::string coldGoal = "information";
        if (!paired.ok()) {
            printNotRun(liftWork, liftGoal, paired.failure);
            printNotRun(coldWork, coldGoal, paired.failure);
        } else {
            double liftMs = paired.counter("lift_ms"), passMs = paired.counter("pass_ms");
            double ratio = liftMs / passMs;
            printRow(liftWork, seconds(liftMs), seconds(passMs) + " model pass", ratio, liftGoal, ratio <= kLiftGoal);
            double loadMs = paired.counter("load_ms"), firstMs = paired.counter("first_pass_ms");
            printRow(coldWork, seconds(loadMs + firstMs), seconds(passMs) + " warm pass", (loadMs + firstMs) / passMs,
                "information: load " + seconds(loadMs) + " + first pass " + seconds(firstMs), true);
        }

        // The model's load alone, the part of an Auto tapped at once that a warm one does not wait for.
        BenchRun load = runBench(setting, "BM_SubjectModelLoad");
        std::string loadWork = "cut-out: model's load (read and check, build), " + setting.name;
        if (!load.ok()) {
            printNotRun(loadWork, "information", load.failure);
        } else {
            printRow(loadWork, seconds(load.wallMs), format("CPU %.2f s", load.cpuMs / 1000), NAN,
                "information: read and check " + seconds(load.counter("read_ms")) + ", build "
                    + seconds(load.counter("build_ms")),
                true);
        }

        // Tapped while the load that choosing Cut Out on the image wizard starts may still run, through the app's
        // queue.
        for (int tapMs : { 0, 1000, 3000 }) {
            BenchRun tapped = runBench(setting,
                "BM_SubjectAutoTappedAfterChooserOpens/wizard_ms:" + std::to_string(kWizardOpenMs)
                    + "/tap_ms:" + std::to_string(tapMs));
            std::string work = "cut-out: first Auto, 12 MP, tapped " + seconds(tapMs) + " after the chooser opens ("
                + seconds(kWizardOpenMs) + " after Cut Out on the wizard), " + setting.name;
            std::string goal = format("<= %.1fx a warm one", kFirstAutoGoal);
            if (!tapped.ok()) {
                printNotRun(work, goal, tapped.failure);
                continue;
            }
            double warmMs = tapped.counter("warm_ms");
            double ratio = tapped.wallMs / warmMs;
            printRow(work + " (load " + seconds(tapped.counter("load_ms"))
                    + format(", CPU %.1f s", tapped.counter("tap_CPU_s"))
                    + format(" vs %.1f s warm)", tapped.counter("warm_CPU_s")),
                seconds(tapped.wallMs), seconds(warmMs) + " warm Auto", ratio, goal, ratio <= kFirstAutoGoal);
        }

        BenchRun first = runBench(setting, "BM_SubjectFirstAuto12MPAfterPreload");
        std::string firstWork = "cut-out: first Auto, 12 MP, chooser open 5 s, " + setting.name;
        std::string firstGoal = format("<= %.1fx a warm one", kFirstAutoGoal);
        if (!first.ok()) {
            printNotRun(firstWork, firstGoal, first.failure);
            return;
        }
        // The chooser's preload is waited on to its end; a tap at 5 s would also wait for what of it is past 5 s.
        double loadMs = first.counter("load_ms");
        double waitMs = first.wallMs + std::max(0.0, loadMs - kChooserOpenMs);
        double warmMs = first.counter("warm_ms");
        double ratio = waitMs / warmMs;
        printRow(firstWork + " (preload waited on: " + seconds(loadMs) + ")", seconds(waitMs),
            seconds(warmMs) + " warm Auto", ratio, firstGoal, ratio <= kFirstAutoGoal);
    }

} // namespace

void cutoutRows()
{
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    settingRows({ threads + " threads", {}, { "VANTOR_THREADS=" + threads } });
    settingRows({ "two cores", { "taskset", "-c", "0,1" }, { "VANTOR_THREADS=2" } });
}

} // namespace table
