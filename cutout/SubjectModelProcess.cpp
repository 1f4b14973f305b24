#include "cutout/SubjectModelProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cutout/model/SubjectModelModule.h"
#include "cutout/model/SubjectModelProtocol.h"

extern char** environ;

namespace cutout {

namespace {

    constexpr size_t kMaskBytes = size_t(kVantorSubjectMaskSide) * kVantorSubjectMaskSide;

    base::Error systemError(const std::string& what)
    {
        return base::makeError(base::ErrorCode::Io, what + ": " + std::strerror(errno));
    }

    // The socket's end for the process, on a descriptor the spawn's dup2 moves to kSubjectModelSocket (a
    // descriptor dup2'ed onto itself would keep its close-on-exec flag).
    int childEnd(int socket)
    {
        if (socket != kSubjectModelSocket)
            return socket;
        int moved = ::fcntl(socket, F_DUPFD_CLOEXEC, kSubjectModelSocket + 1);
        ::close(socket);
        return moved;
    }

} // namespace

std::filesystem::path SubjectModelProcess::programFile()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::current_path() : executable.parent_path()) / kProgramName;
}

base::Expected<std::unique_ptr<SubjectModelProcess>> SubjectModelProcess::start(std::string_view bytes, int threads)
{
    int ends[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return systemError("cannot make the model process's socket");
    int child = childEnd(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return systemError("cannot make the model process's socket");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child, kSubjectModelSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = programFile().string();
    char* arguments[] = { program.data(), nullptr };
    pid_t pid = 0;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(child);
    if (spawned != 0) {
        ::close(ends[0]);
        return base::makeError(base::ErrorCode::NotFound, "cannot start " + program + ": " + std::strerror(spawned));
    }
    std::unique_ptr<SubjectModelProcess> process(new SubjectModelProcess(pid, ends[0]));
    SubjectModelRequest request { SubjectModelRequestKind::Read, threads, 0, 0, bytes.size() };
    if (!process->send(&request, sizeof request) || !process->send(bytes.data(), bytes.size()))
        return process->ended("while it was sent the model");
    RETURN_IF_ERROR(process->reply(nullptr, 0));
    return process;
}

SubjectModelProcess::SubjectModelProcess(pid_t pid, int socket)
    : m_pid(pid)
    , m_socket(socket)
{
}

SubjectModelProcess::~SubjectModelProcess()
{
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_pid > 0) {
        // It keeps nothing worth a wait: between requests it only reads its socket.
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    }
}

base::Expected<void> SubjectModelProcess::mask(
    const uint8_t* pixels, int width, int height, size_t stride, uint8_t* mask)
{
    if (m_pid <= 0)
        return base::makeError(base::ErrorCode::Unknown, "the model's process has ended");
    size_t row = size_t(width) * 4;
    SubjectModelRequest request { SubjectModelRequestKind::Mask, 0, width, height, uint64_t(row) * height };
    if (!send(&request, sizeof request))
        return ended("while it was sent a photo");
    for (int y = 0; y < height; ++y) {
        if (!send(pixels + size_t(y) * stride, row))
            return ended("while it was sent a photo");
    }
    return reply(mask, kMaskBytes);
}

bool SubjectModelProcess::send(const void* data, size_t size)
{
    return sendWhole(m_socket, data, size);
}

base::Expected<void> SubjectModelProcess::reply(uint8_t* answer, size_t answerSize)
{
    auto receive = [this](void* data, size_t size) { return receiveWhole(m_socket, data, size); };
    SubjectModelReply header {};
    if (!receive(&header, sizeof header) || header.errorSize > kSubjectModelMaximumError)
        return ended("before it answered");
    std::string error(header.errorSize, '\0');
    if (!receive(error.data(), error.size()))
        return ended("before it answered");
    if (header.status != 0)
        return base::makeError(base::ErrorCode::Decode, error.empty() ? "the model failed" : error);
    if (answer && !receive(answer, answerSize))
        return ended("before it answered");
    return {};
}

base::Error SubjectModelProcess::ended(const char* during)
{
    ::close(m_socket);
    m_socket = -1;
    // A process that broke its side of the talk is ended here; one that crashed has ended already.
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
    std::string how;
    if (WIFSIGNALED(status))
        how = "on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    else
        how = "with status " + std::to_string(WEXITSTATUS(status));
    return base::makeError(base::ErrorCode::Decode, std::string("the model's process ended ") + how + " " + during);
}

} // namespace cutout
