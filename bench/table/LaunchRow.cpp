#include <fstream>
#include <string>

#include "bench/table/TableSupport.h"
#include "platform/base/ThreadPool.h"

namespace table {

namespace {

    constexpr double kGoalMs = 150;

    // The best wall time of several whole launches, each into a fresh home and photo folder.
    ChildResult bestLaunch(const std::vector<std::string>& prefix, const std::string& threads)
    {
        std::filesystem::path script = workFolder() / "launch-home.txt";
        // The home's first frame is drawn before the script runs; the script only lets the program finish.
        std::ofstream(script) << "# the home's first frame\n";
        ChildResult best;
        for (int run = 0; run < 7; ++run) {
            std::filesystem::path home = workFolder() / ("launch-home-" + std::to_string(run));
            std::filesystem::remove_all(home);
            std::filesystem::create_directories(home / "photos");
            std::vector<std::string> command(prefix);
            command.insert(command.end(), { VANTOR_PROGRAM, "--headless", "--script", script.string() });
            ChildResult result = runChild(command,
                { "VANTOR_HOME=" + home.string(), "VANTOR_PHOTOS=" + (home / "photos").string(),
                    "VANTOR_THREADS=" + threads });
            std::filesystem::remove_all(home);
            if (result.ok && (!best.ok || result.wallMs < best.wallMs))
                best = result;
        }
        return best;
    }

    void printLaunch(const std::string& work, const ChildResult& result)
    {
        if (!result.ok) {
            std::printf("%s: the program did not start\n", work.c_str());
            return;
        }
        printRow(work, format("%.0f ms", result.wallMs) + format(" (%.0f CPU)", result.cpuMs),
            format("%.0f ms goal", kGoalMs), result.wallMs / kGoalMs, "<= 150 ms wall", result.wallMs <= kGoalMs);
    }

} // namespace

void launchRow()
{
    std::string threads = std::to_string(base::ThreadPool::shared().threadCount());
    printLaunch("launch to the home's first frame, " + threads + " thr", bestLaunch({}, threads));
    printLaunch("launch to the home's first frame, 2 cores", bestLaunch({ "taskset", "-c", "0,1" }, "2"));
}

} // namespace table
