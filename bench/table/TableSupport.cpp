/*
 * Times work inside this process or in child processes, keeps the fastest run and prints it as a
 * row of the table. The in-process timer and the child runner both read a steady clock for wall
 * time and the kernel's resource usage for CPU time. The child helpers all go through one spawn
 * routine, which hands back captured output, times and peak memory, with a flag telling whether
 * the numbers count. The remaining helpers supply the rows with a scratch folder, file bytes and a
 * started video writer.
 */
#include "bench/table/TableSupport.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace table {

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Adds user and system time over all threads of the process, so work on a pool can exceed the wall
// time. Children are not included.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Best wall time of `runs` runs, with the CPU time of that run.
Timing best(int runs, const std::function<void()>& body)
{
    // The huge starting time lets the first run replace it. With zero runs it is returned as it
    // stands.
    Timing result { 1e300, 0 };
    for (int i = 0; i < runs; ++i) {
        double wall = nowMs(), cpu = cpuMs();
        body();
        double elapsed = nowMs() - wall;
        if (elapsed < result.wallMs)
            result = { elapsed, cpuMs() - cpu };
    }
    return result;
}

// Runs a program (found on PATH) with extra environment entries, its standard output captured.
ChildResult runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
    ChildResult result;
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The pointers borrow the strings of `arguments`, and the spawn call finds the end of the list
    // by this null.
    argv.push_back(nullptr);
    // The extra entries go first, so a lookup that takes the first match, as glibc's getenv does,
    // sees them before an inherited entry of the same name.
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    // Pointers are taken only once `environment` is complete, since a growing vector would move
    // its strings and leave them dangling.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    double start = nowMs();
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop below would never see the end of the
    // output.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t length;
    // The pipe is drained before waiting: a child that filled it would block on writing and never
    // exit.
    while ((length = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, size_t(length));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage {};
    // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would add up every child
    // waited for so far.
    wait4(pid, &status, 0, &usage);
    result.wallMs = nowMs() - start;
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // Linux gives the peak in kilobytes, so 204800 becomes 200.
    result.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

ChildResult bestChild(const std::vector<std::string>& arguments, int runs)
{
    ChildResult best;
    for (int i = 0; i < runs; ++i) {
        ChildResult run = runChild(arguments);
        if (run.ok && (!best.ok || run.wallMs < best.wallMs))
            best = run;
    }
    return best;
}

ChildResult measured(
    const std::string& self, std::vector<std::string> command, const std::vector<std::string>& environment)
{
    command.insert(command.begin(), { self, "--measure" });
    ChildResult result = runChild(command, environment);
    // The figures the child printed replace those runChild took, and a missing one becomes 0. The
    // wall time and `ok` stay those of the whole process.
    result.peakMegabytes = field(result.output, "peak_mb").value_or(0);
    result.cpuMs = field(result.output, "cpu_ms").value_or(0);
    return result;
}

std::optional<double> field(const std::string& text, const std::string& name)
{
    auto at = text.find(name + "=");
    if (at == std::string::npos)
        return std::nullopt;
    // For "peak_mb=12.5 cpu_ms=30" and the name "cpu_ms" this starts reading at "30" and stops at
    // the first character that is not part of a number.
    return std::atof(text.c_str() + at + name.size() + 1);
}

std::optional<ChildResult> vipsPeer(
    const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
{
#ifdef VANTOR_VIPS_PEER
    std::vector<std::string> command { VANTOR_VIPS_PEER };
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildResult result = runChild(command, extraEnvironment);
    if (result.ok)
        return result;
#else
    (void)arguments;
    (void)extraEnvironment;
#endif
    return std::nullopt;
}

void printHeader()
{
    std::printf("%-44s %16s %22s %8s  %-34s %s\n", "work", "ours", "peer or floor", "ratio", "goal", "met");
}

void printRow(const std::string& work, const std::string& ours, const std::string& peer, double ratio,
    const std::string& goal, bool met)
{
    char ratioText[32];
    // A ratio of NAN marks a row without a measurement: both the ratio and the last column show
    // "-", and `met` is ignored.
    if (std::isfinite(ratio))
        std::snprintf(ratioText, sizeof(ratioText), "%.2fx", ratio);
    else
        std::snprintf(ratioText, sizeof(ratioText), "-");
    std::printf("%-44s %16s %22s %8s  %-34s %s\n", work.c_str(), ours.c_str(), peer.c_str(), ratioText, goal.c_str(),
        std::isfinite(ratio) ? (met ? "yes" : "NO") : "-");
    std::fflush(stdout);
}

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

std::filesystem::path workFolder()
{
    // Made on the first call and shared by later ones. The process id keeps two tables running at
    // once apart.
    static std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("vantor-table-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool haveFfmpeg()
{
    static bool have = runChild({ "ffmpeg", "-version" }).ok;
    return have;
}
std::optional<StartedVideo> startVideo(const std::filesystem::path& output, int width, int height)
{
    std::filesystem::remove(output);
    auto writer = av::AssetWriter::create(output);
    if (!writer.hasValue())
        return std::nullopt;
    av::VideoSettings settings;
    settings.width = width;
    settings.height = height;
    settings.quality = 23;
    settings.encoderPreset = "veryfast";
    auto input = writer.value()->addVideoInput(settings);
    // Writing starts only after the input was added, and a failure of either gives up.
    if (!input.hasValue() || !writer.value()->startWriting().hasValue())
        return std::nullopt;
    writer.value()->startSession(av::Time::zero());
    return StartedVideo { writer.value(), input.value() };
}

} // namespace table
