// How long the subject model is kept, and which model files are not read again.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "cutout/SubjectLifter.h"
#include "cutout/SubjectModelProcess.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MemoryArenas.h"
#include "platform/base/RunLoop.h"

namespace cutout {

SubjectLifter::ModelHold SubjectLifter::holdModel()
{
    ++m_holds;
    releaseWhenIdle();
    // Never destroyed, like the lifter: a hold may go after the others during the end.
    return std::shared_ptr<void>(this, [](SubjectLifter* lifter) {
        --lifter->m_holds;
        lifter->releaseWhenIdle();
    });
}

void SubjectLifter::releaseWhenIdle()
{
    m_release.stop();
    // Without a main loop (a benchmark) the model stays for the run.
    if (!base::RunLoop::main() || !isIdle())
        return;
    m_release.start(kReleaseDelay, base::Timer::Repeats::No, [this] {
        if (isIdle())
            queueRelease();
    });
}

void SubjectLifter::releaseModel()
{
    if (m_preparing || m_lifting)
        return;
    m_release.stop();
    queueRelease();
}

void SubjectLifter::queueRelease()
{
    post([this] {
        std::lock_guard lock(m_workMutex);
        bool inProcess = m_model != nullptr;
        if (!m_model && !m_separateModel)
            return;
        unloadModel();
        // The weights and the pass's blobs are mapped on their own and went with the network; what the
        // allocator kept of its smaller pieces goes back too, or the program would stay as large as it was.
        if (inProcess)
            base::returnFreedMemory();
        // Whoever waits on the main loop for the model to go (a test) looks again.
        base::DispatchQueue::main().async([] {});
    });
}

std::optional<SubjectLifter::FileStamp> SubjectLifter::stampOf(const std::filesystem::path& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    auto nanoseconds = [](const timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return FileStamp { uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size), nanoseconds(info.st_mtim),
        nanoseconds(info.st_ctim) };
}

std::optional<std::string> SubjectLifter::knownFailure(const std::filesystem::path& path) const
{
    if (!m_failedModel || m_failedModel->path != path || stampOf(path) != m_failedModel->stamp)
        return std::nullopt;
    return m_failedModel->failure;
}

void SubjectLifter::rememberFailure(
    const std::filesystem::path& path, const std::optional<FileStamp>& stamp, const std::string& failure)
{
    // A file that could not be looked at before its read is not one to know again.
    if (!stamp) {
        m_failedModel.reset();
        return;
    }
    m_failedModel = FailedModel { path, *stamp, failure };
}

} // namespace cutout
