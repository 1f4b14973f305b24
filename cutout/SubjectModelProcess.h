#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/base/Expected.h"

namespace cutout {

// A subject model read and run in vantor-subject-model, a process of its own beside the program: the inference
// library trusts the sizes a model file declares, so a model the build does not know may crash it, hang in it or
// take all memory, and then only that process ends and the lift says why. The process is held to a time for each
// request and to an amount of memory, and it ends with the program (even one that is killed). Not thread-safe:
// one caller at a time, but endAll() may come from any thread.
class SubjectModelProcess {
public:
    static constexpr const char* kProgramName = "vantor-subject-model";

    // What the process may take. A 12 MP pass on two loaded cores takes seconds and well under a gigabyte.
    struct Limits {
        static constexpr double kDefaultSeconds = 60;
        static constexpr double kDefaultMemoryMegabytes = 3072;

        // How long one request (reading the model, or a photo's mask) may take before the process is ended.
        double seconds { kDefaultSeconds };
        // The most memory the process may allocate; past it an allocation fails there.
        uint64_t memoryBytes { uint64_t(kDefaultMemoryMegabytes) << 20 };

        // The defaults, or VANTOR_SUBJECT_MODEL_SECONDS and VANTOR_SUBJECT_MODEL_MEMORY_MB where they are set.
        static Limits fromSettings();
    };

    // Beside the running program.
    static std::filesystem::path programFile();
    // Starts `command` (the program, then its arguments) and reads the model's bytes in it for `threads` inference
    // threads; why not, for the log, when the process cannot start, the model cannot be read or the process ends
    // meanwhile. A program that cannot be run is ErrorCode::NotFound, one over its time ErrorCode::Timeout.
    static base::Expected<std::unique_ptr<SubjectModelProcess>> start(
        const std::vector<std::string>& command, std::string_view bytes, int threads, Limits);

    // Ends every model process this program started, for its end; their callers' requests fail. Any thread.
    static void endAll();

    SubjectModelProcess(const SubjectModelProcess&) = delete;
    SubjectModelProcess& operator=(const SubjectModelProcess&) = delete;
    // Ends the process.
    ~SubjectModelProcess();

    // The photo's mask at the model's side (kVantorSubjectMaskSide squared bytes), as vantor_subject_model_mask
    // gives it; why not when the model fails, its process ends, takes too long (ErrorCode::Timeout) or answers
    // with other than a mask.
    base::Expected<void> mask(const uint8_t* pixels, int width, int height, size_t stride, uint8_t* mask);

    pid_t processIdForTesting() const { return m_pid; }

private:
    // A run of bytes of a request.
    struct Piece {
        const void* data;
        size_t size;
    };

    SubjectModelProcess(pid_t, int socket, Limits);
    // Sends the request while reading what comes back, so that a process that talks out of turn cannot hold the
    // send up, until its reply (the header, its error text and, when it succeeds, `answerSize` bytes into
    // `answer`) is whole; the process is ended when it breaks the talk or the time runs out.
    base::Expected<void> exchange(const std::vector<Piece>& request, uint8_t* answer, size_t answerSize);
    // Why the process stopped answering: it is ended and waited for.
    base::Error ended(const std::string& during);
    void endProcess(int* status);

    pid_t m_pid;
    int m_socket;
    Limits m_limits;
};

} // namespace cutout
