// What the installed cut-out model costs a person who never cuts out: the whole program, headless, runs a road
// without a cut-out (a photo added through the image wizard's Next, then the table's whole road) with the model in
// its place and with VANTOR_SUBJECT_MODEL naming a file that is not there, in turns; each side's CPU and peak memory
// are the medians of its runs. Goal: the model installed costs at most 1.05x in both.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchPictures.h"
#include "bench/table/TableSupport.h"
#include "platform/base/Bundle.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace table {

namespace {

    constexpr double kGoal = 1.05;
    constexpr const char* kModelResource = "models/subject-isnet.onnx";

    // Takes its own copy, so sorting leaves the caller's samples in run order. An even count would
    // give the upper of the two middle values, not their mean; five runs give index 2 and three
    // give index 1. No samples give NAN, for which any `<=` against the goal is false.
    double median(std::vector<double> values)
    {
        if (values.empty())
            return NAN;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    // The samples of one side of the comparison, one entry in each vector per successful run. The
    // two medians are taken separately, so the CPU and the peak shown may come from different
    // runs.
    struct Side {
        std::vector<double> cpuMs;
        std::vector<double> peakMegabytes;
    };

} // namespace

void modelCostRow(const std::string& self)
{
#if defined(VANTOR_PROGRAM) && defined(VANTOR_ROAD_SCRIPT) && defined(VANTOR_WIZARD_SCRIPT)
    std::string goal = format("<= %.2fx without the model", kGoal);
    std::error_code error;
    // The overload with an error code returns false for a path that can't be examined, where the
    // other would throw and end the table.
    if (!std::filesystem::is_regular_file(base::Bundle::main().resourcePath() / kModelResource, error)) {
        printRow("model installed, no cut-out", "not run", "-", NAN, goal + "; no model (make model)", false);
        return;
    }
    std::filesystem::path photo = workFolder() / "model-cost-photo.jpg";
    {
        // The unnamed stream closes at the end of its statement, so the photo is complete on disk
        // before a run copies it.
        auto bytes = gfx::encodeJpeg(*benchsupport::drawPicture(int(kWidth), int(kHeight), false), 0.9).value();
        std::ofstream(photo, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    struct Road {
        const char* name;
        const char* script;
        int runs;
    };
    // The run counts are odd so that each median is a true middle sample.
    const Road roads[] = {
        { "photo through the wizard's Next", VANTOR_WIZARD_SCRIPT, 5 },
        { "the table's whole road", VANTOR_ROAD_SCRIPT, 3 },
    };
    for (const auto& road : roads) {
        Side with, without;
        bool failed = false;
        for (int run = 0; run < road.runs && !failed; ++run) {
            // Both sides run within each round, so a slow change in the machine's load falls on
            // both instead of on one.
            for (bool installed : { true, false }) {
                auto home = workFolder() / "model-cost-home";
                // Each run starts from a fresh home holding just the photo, so nothing an earlier
                // run saved there can change its cost.
                std::filesystem::remove_all(home);
                std::filesystem::create_directories(home / "photos");
                std::filesystem::copy_file(photo, home / "photos" / "IMG_0001.jpg");
                std::vector<std::string> environment { "VANTOR_HOME=" + home.string(),
                    "VANTOR_PHOTOS=" + (home / "photos").string(), "VANTOR_THREADS=" + threads,
                    "VANTOR_PAINT_ONLY_LOOKED_AT=0" };
                if (!installed)
                    environment.push_back("VANTOR_SUBJECT_MODEL=" + (workFolder() / "no-model.onnx").string());
                auto result = measured(self, { VANTOR_PROGRAM, "--headless", "--script", road.script }, environment);
                std::filesystem::remove_all(home);
                if (!result.ok) {
                    // The break leaves the inner loop and the flag stops the outer one; the
                    // samples gathered so far are then dropped and the next road still runs.
                    failed = true;
                    break;
                }
                auto& side = installed ? with : without;
                side.cpuMs.push_back(result.cpuMs);
                side.peakMegabytes.push_back(result.peakMegabytes);
            }
        }
        std::string work = std::string("model installed, no cut-out: ") + road.name;
        if (failed) {
            printRow(work, "-", "- (the program failed)", NAN, goal, false);
            continue;
        }
        double cpu = median(with.cpuMs), cpuWithout = median(without.cpuMs);
        double peak = median(with.peakMegabytes), peakWithout = median(without.peakMegabytes);
        // The ratio uses the unrounded medians: 10.0 s against 9.6 s is about 1.04 and passes,
        // 10.2 s against 9.6 s is about 1.06 and misses.
        printRow(work + ", CPU", format("%.2f CPU-s", cpu / 1000), format("%.2f CPU-s without", cpuWithout / 1000),
            cpu / cpuWithout, goal, cpu / cpuWithout <= kGoal);
        printRow(work + ", peak", format("%.0f MB", peak), format("%.0f MB without", peakWithout), peak / peakWithout,
            goal, peak / peakWithout <= kGoal);
    }
#else
    (void)self;
    // The goal is spelled out here, so a change to kGoal must be repeated in this text.
    printRow("model installed, no cut-out", "-", "- (no program or script)", NAN, "<= 1.05x without the model", false);
#endif
}

} // namespace table
