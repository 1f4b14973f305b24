#include "cutout/SubjectModelProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cutout/model/SubjectModelModule.h"
#include "cutout/model/SubjectModelProtocol.h"
#include "platform/base/NumberSetting.h"

extern char** environ;

namespace cutout {

namespace {

    constexpr size_t kMaskBytes = size_t(kVantorSubjectMaskSide) * kVantorSubjectMaskSide;
    // Descriptors the child is given are moved this high first, so that setting up 0, 1 and the socket's place
    // cannot overwrite one of them.
    constexpr int kFirstFreeDescriptor = 10;

    base::Error systemError(const std::string& what)
    {
        return base::makeError(base::ErrorCode::Io, what + ": " + std::strerror(errno));
    }

    // The descriptor moved to kFirstFreeDescriptor or above, close-on-exec; -1 when it cannot be.
    int movedHigh(int fd)
    {
        if (fd < 0)
            return fd;
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
        ::close(fd);
        return moved;
    }

    // The processes running now, so that the program's end can end them while a request waits on one.
    std::mutex& runningMutex()
    {
        static auto* mutex = new std::mutex;
        return *mutex;
    }

    std::set<pid_t>& running()
    {
        static auto* pids = new std::set<pid_t>;
        return *pids;
    }

    std::optional<double> setting(const base::NumberSetting& which)
    {
        const char* text = std::getenv(std::string(which.name).c_str());
        return base::numberSetting(which, text ? std::optional<std::string_view>(text) : std::nullopt);
    }

    // In the child between fork and exec: only calls that are safe after a fork of a threaded program.
    [[noreturn]] void becomeModelProcess(
        pid_t parent, int socket, int null, int report, const rlimit& memory, const char* program, char** arguments)
    {
        // Ends with the program however it ends; one that ended before this took hold is not waited for.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Nothing goes to the program's own output: a process that outlived it would hold that open.
        if (::dup2(null, STDIN_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0
            || ::dup2(socket, kSubjectModelSocket) < 0)
            ::_exit(127);
        ::setrlimit(RLIMIT_DATA, &memory);
        ::execve(program, arguments, environ);
        int error = errno;
        ssize_t written = ::write(report, &error, sizeof error);
        (void)written;
        ::_exit(127);
    }

} // namespace

SubjectModelProcess::Limits SubjectModelProcess::Limits::fromSettings()
{
    Limits limits;
    if (auto seconds = setting({ "VANTOR_SUBJECT_MODEL_SECONDS", 0.1, 3600, false }))
        limits.seconds = *seconds;
    if (auto megabytes = setting({ "VANTOR_SUBJECT_MODEL_MEMORY_MB", 16, 1 << 20, true }))
        limits.memoryBytes = uint64_t(*megabytes) << 20;
    return limits;
}

std::filesystem::path SubjectModelProcess::programFile()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : executable.parent_path()) / kProgramName;
}

base::Expected<std::unique_ptr<SubjectModelProcess>> SubjectModelProcess::start(
    const std::vector<std::string>& command, std::string_view bytes, int threads, Limits limits)
{
    if (command.empty())
        return base::makeError(base::ErrorCode::NotFound, "no model program");
    int ends[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return systemError("cannot make the model process's socket");
    int ours = movedHigh(ends[0]);
    int theirs = movedHigh(ends[1]);
    int null = movedHigh(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int report[2] = { -1, -1 };
    bool ready = ours >= 0 && theirs >= 0 && null >= 0 && ::pipe2(report, O_CLOEXEC) == 0
        && ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK) == 0;
    auto closeAll = [&] {
        for (int fd : { ours, theirs, null, report[0], report[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
    };
    if (!ready) {
        auto error = systemError("cannot make the model process's socket");
        closeAll();
        return error;
    }
    std::vector<char*> arguments;
    for (const auto& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    rlimit memory { rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes) };
    pid_t parent = ::getpid();
    pid_t pid = -1;
    {
        // Registered before it can run, so endAll() never misses it.
        std::lock_guard lock(runningMutex());
        pid = ::fork();
        if (pid == 0)
            becomeModelProcess(parent, theirs, null, report[1], memory, command[0].c_str(), arguments.data());
        if (pid > 0)
            running().insert(pid);
    }
    if (pid < 0) {
        auto error = systemError("cannot start " + command[0]);
        closeAll();
        return error;
    }
    for (int* fd : { &theirs, &null, &report[1] }) {
        ::close(*fd);
        *fd = -1;
    }
    std::unique_ptr<SubjectModelProcess> process(new SubjectModelProcess(pid, ours, limits));
    // The report's write end closes on exec: nothing to read means the program runs.
    int execError = 0;
    ssize_t count = 0;
    while ((count = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) { }
    ::close(report[0]);
    if (count == sizeof execError) {
        process->endProcess(nullptr);
        return base::makeError(
            base::ErrorCode::NotFound, "cannot start " + command[0] + ": " + std::strerror(execError));
    }
    SubjectModelRequest request { SubjectModelRequestKind::Read, threads, 0, 0, bytes.size() };
    RETURN_IF_ERROR(process->exchange({ { &request, sizeof request }, { bytes.data(), bytes.size() } }, nullptr, 0));
    return process;
}

void SubjectModelProcess::endAll()
{
    std::lock_guard lock(runningMutex());
    // Only killed: each is waited for by its owner, so none of these ids can have been given to another process.
    for (pid_t pid : running())
        ::kill(pid, SIGKILL);
}

SubjectModelProcess::SubjectModelProcess(pid_t pid, int socket, Limits limits)
    : m_pid(pid)
    , m_socket(socket)
    , m_limits(limits)
{
}

SubjectModelProcess::~SubjectModelProcess()
{
    // It keeps nothing worth a wait: between requests it only reads its socket.
    endProcess(nullptr);
}

void SubjectModelProcess::endProcess(int* status)
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    if (m_pid <= 0)
        return;
    {
        std::lock_guard lock(runningMutex());
        running().erase(m_pid);
    }
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, status, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
}

base::Expected<void> SubjectModelProcess::mask(
    const uint8_t* pixels, int width, int height, size_t stride, uint8_t* mask)
{
    if (m_pid <= 0)
        return base::makeError(base::ErrorCode::Unknown, "the model's process has ended");
    size_t row = size_t(width) * 4;
    SubjectModelRequest request { SubjectModelRequestKind::Mask, 0, width, height, uint64_t(row) * height };
    std::vector<Piece> pieces { { &request, sizeof request } };
    if (stride == row) {
        pieces.push_back({ pixels, row * size_t(height) });
    } else {
        for (int y = 0; y < height; ++y)
            pieces.push_back({ pixels + size_t(y) * stride, row });
    }
    return exchange(pieces, mask, kMaskBytes);
}

base::Expected<void> SubjectModelProcess::exchange(
    const std::vector<Piece>& request, uint8_t* answer, size_t answerSize)
{
    if (m_pid <= 0)
        return base::makeError(base::ErrorCode::Unknown, "the model's process has ended");
    using Clock = std::chrono::steady_clock;
    auto deadline
        = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_limits.seconds));
    // Anything there before the request is sent is left over from a reply that ran long.
    uint8_t stray = 0;
    if (::recv(m_socket, &stray, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
        return ended("after it answered with more than it was asked");

    // A reply is the header, its error text, then the answer when it succeeds; the header tells how long the rest
    // is. Each read asks for one byte more than the part being filled holds, which only a reply that runs long
    // fills.
    SubjectModelReply header {};
    std::string error;
    size_t received = 0;
    std::optional<size_t> expected;
    auto part = [&]() -> std::pair<uint8_t*, size_t> {
        if (received < sizeof header)
            return { reinterpret_cast<uint8_t*>(&header) + received, sizeof header - received };
        size_t at = received - sizeof header;
        if (at < error.size())
            return { reinterpret_cast<uint8_t*>(error.data()) + at, error.size() - at };
        at -= error.size();
        return { answer + at, *expected - received };
    };
    size_t piece = 0, sent = 0;
    auto skipSent = [&] {
        while (piece < request.size() && sent == request[piece].size) {
            ++piece;
            sent = 0;
        }
    };
    skipSent();
    while (!expected || received < *expected) {
        bool sending = piece < request.size();
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            endProcess(nullptr);
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", m_limits.seconds);
            return base::makeError(base::ErrorCode::Timeout,
                std::string("the model's process took longer than ") + seconds + " s, its time for a request");
        }
        pollfd watched { m_socket, short(POLLIN | (sending ? POLLOUT : 0)), 0 };
        int ready = ::poll(&watched, 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return ended("while it was waited for");
        if (ready <= 0)
            continue;
        if (watched.revents & (POLLIN | POLLHUP | POLLERR)) {
            auto [into, room] = part();
            uint8_t extra = 0;
            ssize_t count = ::recv(m_socket, room ? into : &extra, std::max<size_t>(room, 1), MSG_DONTWAIT);
            if (count == 0)
                return ended(sending ? "while it was sent a request" : "before it answered");
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return ended("before it answered");
            if (count > 0 && !room)
                return ended("as it answered with more than it was asked");
            received += size_t(std::max<ssize_t>(count, 0));
            if (!expected && received == sizeof header) {
                if (header.errorSize > kSubjectModelMaximumError)
                    return ended("as it answered with an error text too long");
                error.assign(header.errorSize, '\0');
                expected = sizeof header + header.errorSize + (header.status == 0 ? answerSize : 0);
            }
            if (count > 0)
                continue;
        }
        if (sending && (watched.revents & POLLOUT)) {
            const auto* bytes = static_cast<const char*>(request[piece].data);
            ssize_t count = ::send(m_socket, bytes + sent, request[piece].size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return ended("while it was sent a request");
            sent += size_t(std::max<ssize_t>(count, 0));
            skipSent();
        }
    }
    if (piece < request.size())
        return ended("as it answered before it was asked");
    // More at once after a whole reply is a reply that ran long; what comes later is found before the next request.
    if (::recv(m_socket, &stray, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
        return ended("as it answered with more than it was asked");
    if (header.status != 0)
        return base::makeError(base::ErrorCode::Decode, error.empty() ? "the model failed" : error);
    return {};
}

base::Error SubjectModelProcess::ended(const std::string& during)
{
    // A process that broke its side of the talk is ended here; one that crashed has ended already.
    int status = 0;
    endProcess(&status);
    std::string how;
    if (WIFSIGNALED(status))
        how = "on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    else
        how = "with status " + std::to_string(WEXITSTATUS(status));
    return base::makeError(base::ErrorCode::Decode, "the model's process ended " + how + " " + during);
}

} // namespace cutout
