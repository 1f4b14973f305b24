#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/base/Expected.h"

namespace desktop {

// The path of the program `name` in $PATH, or nothing when it is not installed there.
std::optional<std::filesystem::path> findProgram(const std::string& name);

struct ProcessResult {
    // The exit status; -1 when the program ended by a signal.
    int exitStatus { -1 };
    std::string output;
};

enum class ProcessOutput {
    Collect,
    // Standard output goes to /dev/null: for a program that leaves a child running in the background (a
    // clipboard owner), whose copy of the pipe would keep the collection waiting for as long as it lives.
    Discard,
};

class ProcessStopper;

// Runs argv[0] (looked up in $PATH) with the arguments as they are, never through a shell, writes `input` to its
// standard input and closes it, and collects its standard output until it ends. Blocks the calling thread: run
// it off the main thread. Fails when the program cannot be started, or `stopper` was stopped before it started.
// A program ended through `stopper` is still reaped here.
base::Expected<ProcessResult> runProcess(const std::vector<std::string>& argv, const std::vector<uint8_t>& input = {},
    ProcessOutput = ProcessOutput::Collect, ProcessStopper* stopper = nullptr);

// Lets another thread end the program a runProcess call runs, as when whoever waited for it has gone. Shared by
// the thread running the program and the one that may stop it; any thread may call stop().
class ProcessStopper {
public:
    // Ends the running program (SIGTERM) at once, and any later runProcess with this stopper before it starts.
    void stop();
    bool stopped() const;

private:
    friend base::Expected<ProcessResult> runProcess(
        const std::vector<std::string>&, const std::vector<uint8_t>&, ProcessOutput, ProcessStopper*);
    // Notes the program that now runs; one started after stop() is ended at once.
    void started(pid_t);
    // Called before the program is reaped, so stop() never signals a process id that may be reused.
    void ending();

    mutable std::mutex m_mutex;
    bool m_stopped { false };
    // The running program, not yet reaped; 0 for none.
    pid_t m_pid { 0 };
};

} // namespace desktop
