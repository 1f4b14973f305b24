#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include <sys/types.h>

#include "platform/base/Expected.h"

struct SubjectModelRequest;

namespace cutout {

// A subject model read and run in vantor-subject-model, a process of its own beside the program: the inference
// library trusts the sizes a model file declares, so a model the build does not know may crash it, and then only
// that process ends and the lift says the model could not be read. Not thread-safe: one caller at a time.
class SubjectModelProcess {
public:
    static constexpr const char* kProgramName = "vantor-subject-model";

    // Beside the running program.
    static std::filesystem::path programFile();
    // Starts the process and reads the model's bytes in it for `threads` inference threads; why not, for the log,
    // when the process cannot start, the model cannot be read or the process ends meanwhile.
    static base::Expected<std::unique_ptr<SubjectModelProcess>> start(std::string_view bytes, int threads);

    SubjectModelProcess(const SubjectModelProcess&) = delete;
    SubjectModelProcess& operator=(const SubjectModelProcess&) = delete;
    // Ends the process.
    ~SubjectModelProcess();

    // The photo's mask at the model's side (kVantorSubjectMaskSide squared bytes), as vantor_subject_model_mask
    // gives it; why not when the model fails or its process ends.
    base::Expected<void> mask(const uint8_t* pixels, int width, int height, size_t stride, uint8_t* mask);

private:
    SubjectModelProcess(pid_t, int socket);
    bool send(const void*, size_t);
    // The reply to a request sent: its error, else `answer` filled.
    base::Expected<void> reply(uint8_t* answer, size_t answerSize);
    // Why the process stopped answering: it is ended and waited for.
    base::Error ended(const char* during);

    pid_t m_pid;
    int m_socket;
};

} // namespace cutout
