/*
 * Finds programs on the PATH and runs one to its end, feeding it input and collecting or
 * discarding what it prints. runProcess spawns the child on pipes, moves both directions in one
 * poll loop, then reaps it and returns its exit status. A ProcessStopper lets another thread end
 * that run: runProcess tells it the process id through started and withdraws it through ending
 * before the id is released. Its mutex makes each signal fall wholly inside that span.
 */
#include "platform/desktop/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Strings.h"

extern char** environ;

namespace desktop {

std::optional<std::filesystem::path> findProgram(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    const char* path = std::getenv("PATH");
    // The fallback applies only when PATH is unset, not when it is set but empty.
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (const auto& folder : base::splitDroppingEmpty(folders, ':')) {
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // Directories usually pass the X_OK test as well, so they are ruled out separately.
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return candidate;
    }
    return std::nullopt;
}

namespace {

    void closeBoth(int pipe[2])
    {
        for (int i = 0; i < 2; ++i) {
            if (pipe[i] >= 0)
                ::close(pipe[i]);
            // Marks the end as closed, so another call skips it, just as it skips pipes that were
            // never made.
            pipe[i] = -1;
        }
    }

    // A program that exits before reading all its input must not end this process: SIGPIPE is held back on this
    // thread for the write and a pending one is taken off again.
    ssize_t writeWithoutSigpipe(int fd, const uint8_t* data, size_t size)
    {
        sigset_t pipeSignal;
        sigset_t previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        ssize_t n = ::write(fd, data, size);
        int writeError = errno;
        if (n < 0 && writeError == EPIPE) {
            // A zero timeout takes a pending signal or returns at once. It must be consumed before
            // the old mask returns, or it would be delivered then.
            timespec none { 0, 0 };
            while (sigtimedwait(&pipeSignal, nullptr, &none) < 0 && errno == EINTR) { }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // The calls above may change errno, which the caller reads to tell a full pipe from a
        // broken one.
        errno = writeError;
        return n;
    }

} // namespace

void ProcessStopper::stop()
{
    std::lock_guard lock(m_mutex);
    // Never reset, so a stop that arrives before the process exists is remembered, and started
    // delivers it. SIGTERM is only a request: runProcess still waits for the program to end.
    m_stopped = true;
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

bool ProcessStopper::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void ProcessStopper::started(pid_t pid)
{
    std::lock_guard lock(m_mutex);
    m_pid = pid;
    if (m_stopped)
        ::kill(pid, SIGTERM);
}

void ProcessStopper::ending()
{
    // Waits for a stop() that is in the middle of signalling; afterwards stop() finds 0 and sends
    // nothing.
    std::lock_guard lock(m_mutex);
    m_pid = 0;
}

base::Expected<ProcessResult> runProcess(const std::vector<std::string>& argv, const std::vector<uint8_t>& input,
    ProcessOutput output, ProcessStopper* stopper)
{
    if (argv.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "no program to start");
    if (stopper && stopper->stopped())
        return base::makeError(base::ErrorCode::Cancelled, "stopped before " + argv[0] + " started");
    int in[2] { -1, -1 };
    int out[2] { -1, -1 };
    // O_CLOEXEC keeps these descriptors out of the child apart from the copies made below. If the
    // child inherited in[1], its own input would never reach end of file.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        closeBoth(in);
        closeBoth(out);
        return base::makeError(base::ErrorCode::Io, std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    // When output is discarded, no child holds out[1], so the read loop sees end of file right
    // away.
    if (output == ProcessOutput::Collect)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno.
    int error = posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    // The child's ends are closed next in this process: an open out[1] here would keep read from
    // ever returning 0.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (error != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return base::makeError(
            base::ErrorCode::NotFound, std::string("cannot start ") + argv[0] + ": " + std::strerror(error));
    }

    if (stopper)
        stopper->started(pid);

    // Input and output go at once, so a program that answers before reading all its input cannot wedge either.
    ProcessResult result;
    size_t written = 0;
    // Made non-blocking below, because POLLOUT promises some room, not enough for all the rest; a
    // blocking write could stall while the child waits for its output to be read.
    int inFd = in[1];
    int outFd = out[0];
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    // Closing at once gives the child end of file on its input.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    while (outFd >= 0 || inFd >= 0) {
        // poll skips negative descriptors, so a finished side stays in the array as -1.
        pollfd fds[2] = { { outFd, POLLIN, 0 }, { inFd, POLLOUT, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (outFd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            ssize_t n = ::read(outFd, buffer, sizeof buffer);
            if (n > 0)
                result.output.append(buffer, size_t(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(outFd);
                outFd = -1;
            }
        }
        if (inFd >= 0 && (fds[1].revents & (POLLOUT | POLLHUP | POLLERR))) {
            ssize_t n = (fds[1].revents & POLLOUT)
                ? writeWithoutSigpipe(inFd, input.data() + written, input.size() - written)
                : -1;
            // If 100000 bytes meet room for 65536, written becomes 65536 and the next round offers
            // the other 34464.
            if (n > 0)
                written += size_t(n);
            // A broken pipe ends only the input side; output is still collected until end of file.
            if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0)
        ::close(inFd);
    if (outFd >= 0)
        ::close(outFd);
    if (stopper) {
        // Waited for without reaping first: until the stopper lets go of it, its process id cannot be handed out again.
        siginfo_t ended {};
        while (::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
        stopper->ending();
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Exit code 1 gives 1, but death by a signal gives -1. A run ended by the stopper's SIGTERM
    // therefore still returns a result, not an error.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace desktop
