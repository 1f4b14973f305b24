#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// Runs argv[0] (looked up in $PATH) with the arguments as they are, never through a shell, writes `input` to its
// standard input and closes it, and collects its standard output until it ends. Blocks the calling thread: run
// it off the main thread. Fails when the program cannot be started.
base::Expected<ProcessResult> runProcess(const std::vector<std::string>& argv, const std::vector<uint8_t>& input = {},
    ProcessOutput = ProcessOutput::Collect);

} // namespace desktop
