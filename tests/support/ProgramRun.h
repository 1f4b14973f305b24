#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

// How a program run by a test ended, with what it wrote.
struct ProgramRun {
    // The exit status, or -1 when a signal ended it.
    int exitCode { -1 };
    // The signal that ended it, or 0.
    int signal { 0 };
    std::string standardOutput;
    std::string standardError;
};

// Runs `program` with `arguments` (without the program's own name) and waits for it; the environment is the
// test's own. Output goes through files in `scratch`, so a program that writes much cannot block on a pipe.
ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::filesystem::path& scratch);

// Starts `program` with `arguments` in a process group of its own, its standard error written to `errors`, and
// returns its process id (0 when it could not start). Killing the group (-pid) ends whatever it started, such as a
// message box.
pid_t startProgramInOwnGroup(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::filesystem::path& errors);

// A program the build puts beside the running test executable (bin/).
std::filesystem::path programBesideTests(const std::string& name);

} // namespace testing_support
