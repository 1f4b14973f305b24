/*
 * Starts other programs with posix_spawn, either waiting for the result or leaving the process
 * running in its own group. Both ways build the argument list alike and hand on the test's
 * environment. The waiting way sends output to files and reads them back only after the program
 * has ended.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

namespace {

    // A file that cannot be opened reads as an empty string.
    std::string readAll(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The words a program is started with: its own path, then `arguments`.
    struct ArgumentVector {
        ArgumentVector(const std::filesystem::path& program, const std::vector<std::string>& arguments)
            : words { program.string() }
        {
            // `words` must be complete before any pointer is taken: growing it later could move
            // the strings and leave `argv` dangling. For the same reason a copy's `argv` would
            // still point into the original.
            words.insert(words.end(), arguments.begin(), arguments.end());
            for (auto& word : words)
                argv.push_back(word.data());
            // posix_spawn finds the end of the arguments by this null.
            argv.push_back(nullptr);
        }
        std::vector<std::string> words;
        std::vector<char*> argv;
    };

} // namespace

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::filesystem::path& scratch)
{
    // The names are fixed and the files are truncated at each start, so runs that overlap need
    // scratch directories of their own.
    auto outPath = scratch / "program-stdout";
    auto errPath = scratch / "program-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ArgumentVector words(program, arguments);

    ProgramRun run;
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, words.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // The exit code stays -1 and the signal 0, which tells a failed start from a program ended
        // by a signal.
        run.standardError = "could not start " + program.string();
        return run;
    }
    int status = 0;
    // A signal handled by the test can interrupt the wait before the program has ended, so the
    // wait is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.standardOutput = readAll(outPath);
    run.standardError = readAll(errPath);
    return run;
}

// Standard input and output stay the test's own. Nothing here waits for the process, so reaping it
// is left to the caller.
pid_t startProgramInOwnGroup(const std::filesystem::path& program, const std::vector<std::string>& arguments,
    const std::filesystem::path& errors)
{
    ArgumentVector words(program, arguments);
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t group;
    posix_spawnattr_init(&group);
    posix_spawnattr_setflags(&group, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered after the child's own process id, which is why -pid
    // reaches it.
    posix_spawnattr_setpgroup(&group, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &output, &group, words.argv.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&output);
    posix_spawnattr_destroy(&group);
    return pid;
}

std::filesystem::path programBesideTests(const std::string& name)
{
    std::error_code error;
    // Follows the running executable, so the working directory does not matter. If the link cannot
    // be read, the result is the bare `name`.
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / name;
}

} // namespace testing_support
