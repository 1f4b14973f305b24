#include "cutout/SubjectLifter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo.h>

#include "cutout/SubjectModelProcess.h"
#include "cutout/model/SubjectModelModule.h"
#include "cutout/model/SubjectModelProtocol.h"
#include "platform/base/Bundle.h"
#include "platform/base/Expected.h"
#include "platform/base/Log.h"
#include "platform/base/MemoryArenas.h"
#include "platform/base/SharedLibraries.h"
#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"
#include "platform/net/Digest.h"
#include "platform/ui/window/Application.h"

namespace cutout {

namespace {

    constexpr int kMaxFaces = 8;
    constexpr size_t kErrorSize = 512;
    constexpr const char* kNotAvailableMessage = "On-device cut-out is not available on this computer.";
    // The model scripts/install-subject-model makes (the build's copy of
    // scripts/models/subject-isnet.onnx.pieces.sha256): the SHA-256 of each piece, one after the other.
    constexpr std::string_view kBuiltInModelPieces = VANTOR_SUBJECT_MODEL_PIECES;
    constexpr size_t kBuiltInModelPieceBytes = VANTOR_SUBJECT_MODEL_PIECE_BYTES;
    constexpr size_t kDigestHexLength = 64;
    // The parts of a load by the time each takes: reading the file and checking its pieces (a tenth to a sixth of
    // the load since the read faults its memory in huge pages), then (the rest) building the network.
    constexpr double kReadShare = 0.15;

    std::filesystem::path moduleFile()
    {
        std::error_code error;
        auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        return (error ? std::filesystem::current_path() : executable.parent_path()) / "libvantor_subject.so";
    }

    enum Function {
        Read,
        Mask,
        Close,
        FindFaces,
    };

    // Opened on the first lift and kept for the run.
    const base::LoadedFunctions& module()
    {
        static const std::string path = moduleFile().string();
        static const char* const libraries[] = { path.c_str() };
        static const char* const names[] = { "vantor_subject_model_read", "vantor_subject_model_mask",
            "vantor_subject_model_close", "vantor_subject_find_faces" };
        static const auto* functions = new base::LoadedFunctions(libraries, names, "the subject model module");
        return *functions;
    }

    template<typename F> F* function(Function which)
    {
        return reinterpret_cast<F*>(module().function(which));
    }

    bool isFile(const std::filesystem::path& path)
    {
        std::error_code error;
        return !path.empty() && std::filesystem::is_regular_file(path, error);
    }

    // Memory of its own that asks for huge pages, left unset until read (setting 176 MB first would cost as much
    // as reading them): the read then faults in a few dozen times instead of some forty thousand, which on a
    // virtual machine cost more than the read itself.
    struct Unmap {
        size_t size;
        void operator()(char* data) const { ::munmap(data, size); }
    };
    using ModelBytes = std::unique_ptr<char[], Unmap>;

    ModelBytes mapBytes(size_t size)
    {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return ModelBytes(nullptr, Unmap { 0 });
        // Only advice: without huge pages the memory works the same.
        ::madvise(memory, size, MADV_HUGEPAGE);
        return ModelBytes(static_cast<char*>(memory), Unmap { size });
    }

    struct ModelFile {
        ModelBytes data { nullptr, Unmap { 0 } };
        size_t size { 0 };
        // The SHA-256 (lower-case hex) of each piece of those very bytes, in order.
        std::vector<std::string> pieces;

        std::string_view bytes() const { return { data.get(), size }; }
    };

    // `length` bytes of the file from `offset`, or false when it ends first or cannot be read.
    bool readAt(int fd, char* into, size_t length, size_t offset)
    {
        while (length) {
            ssize_t count = ::pread(fd, into, length, off_t(offset));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            into += count;
            offset += size_t(count);
            length -= size_t(count);
        }
        return true;
    }

    // The file's bytes in one buffer of the size it had when opened, and the digest of each of its pieces of
    // `pieceBytes`: a piece is read and hashed on each worker at once, as one thread could hash no faster than
    // the whole file is read. Told `read(fraction)` as pieces end, one call at a time. Only a regular file is
    // read, and opening waits for nothing: a pipe put in the model's place must not hold the lifter's queue. A
    // file that shrank meanwhile cannot be read.
    base::Expected<ModelFile> readModelFile(
        const std::filesystem::path& path, size_t pieceBytes, const std::function<void(double)>& read)
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return base::makeError(base::ErrorCode::Io, "cannot open " + path.string());
        struct stat info { };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > kSubjectModelMaximumBytes) {
            ::close(fd);
            return base::makeError(base::ErrorCode::TooLarge, path.string() + " is no model file of ours");
        }
        ModelFile file;
        file.size = size_t(info.st_size);
        file.data = mapBytes(std::max<size_t>(file.size, 1));
        if (!file.data) {
            ::close(fd);
            return base::makeError(base::ErrorCode::TooLarge, "no memory to read " + path.string() + " into");
        }
        size_t count = (file.size + pieceBytes - 1) / pieceBytes;
        file.pieces.resize(count);
        std::mutex progress;
        size_t done = 0;
        std::atomic<bool> failed { false };
        base::parallelFor(count, 1, [&](size_t begin, size_t end) {
            for (size_t piece = begin; piece < end && !failed.load(std::memory_order_relaxed); ++piece) {
                size_t offset = piece * pieceBytes;
                size_t length = std::min(pieceBytes, file.size - offset);
                char* bytes = file.data.get() + offset;
                if (!readAt(fd, bytes, length, offset)) {
                    failed.store(true, std::memory_order_relaxed);
                    return;
                }
                file.pieces[piece] = net::Digest::hex(net::Digest::Algorithm::Sha256, { bytes, length });
                std::lock_guard lock(progress);
                read(double(++done) / double(count));
            }
        });
        ::close(fd);
        if (failed.load())
            return base::makeError(base::ErrorCode::Io, "cannot read " + path.string() + " whole");
        return file;
    }

    // Reads and passes of a model in this process under way: they cannot be stopped midway.
    std::atomic<int> s_atWorkInProcess { 0 };

    SubjectLifter::TrustedModel builtInModel()
    {
        SubjectLifter::TrustedModel model { kBuiltInModelPieceBytes, {} };
        for (size_t at = 0; at + kDigestHexLength <= kBuiltInModelPieces.size(); at += kDigestHexLength)
            model.pieces.emplace_back(kBuiltInModelPieces.substr(at, kDigestHexLength));
        return model;
    }

} // namespace

SubjectLifter& SubjectLifter::shared()
{
    static auto* lifter = new SubjectLifter();
    return *lifter;
}

SubjectLifter::SubjectLifter()
{
    // The lifter lives as long as the process.
    auto& center = base::NotificationCenter::defaultCenter();
    m_observers[0] = center.addObserver(
        ui::Application::kDidReceiveMemoryWarningNotification, [this](const base::Notification&) { releaseModel(); });
    m_observers[1] = center.addObserver(
        ui::Application::kWillTerminateNotification, [this](const base::Notification&) { stopForTheEnd(); });
}

SubjectLifter::~SubjectLifter()
{
    for (auto observer : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(observer);
}

bool SubjectLifter::isModelAtWorkInProcess()
{
    return s_atWorkInProcess.load() > 0;
}

void SubjectLifter::stopForTheEnd()
{
    // A model's process is ended, so a load or pass there fails at once; the loads and lifts under way answer
    // nothing the end needs, so it does not wait for them.
    SubjectModelProcess::endAll();
    std::lock_guard lock(m_mutex);
    m_workUnderWay.clear();
}

std::filesystem::path SubjectLifter::modelPath() const
{
    if (auto installed = m_modelPathOverride.value())
        return *installed;
    if (const char* path = std::getenv("VANTOR_SUBJECT_MODEL"); path && *path)
        return path;
    return base::Bundle::main().resourcePath() / kModelResource;
}

SubjectLifter::ModelPathRegistration SubjectLifter::installModelPathForTesting(std::filesystem::path path)
{
    return m_modelPathOverride.install(std::move(path));
}

SubjectLifter::DigestRegistration SubjectLifter::trustModelForTesting(TrustedModel model)
{
    return m_trustedModel.install(std::move(model));
}

SubjectLifter::ProgramRegistration SubjectLifter::installModelProgramForTesting(std::vector<std::string> command)
{
    return m_modelProgram.install(std::move(command));
}

SubjectLifter::LoadObserverRegistration SubjectLifter::observeLoadsForTesting(
    std::function<void(const LoadStep&)> observer)
{
    return m_loadObservers.install(std::move(observer));
}

bool SubjectLifter::isAvailable() const
{
    static const bool hasModule = isFile(moduleFile());
    return hasModule && isFile(modelPath());
}

std::optional<SubjectLifter::Missing> SubjectLifter::missing() const
{
    if (auto module = moduleFile(); !isFile(module))
        return Missing { Missing::Part::Module, module, false };
    auto model = modelPath();
    if (isFile(model))
        return std::nullopt;
    const char* named = std::getenv("VANTOR_SUBJECT_MODEL");
    return Missing { Missing::Part::Model, model, !m_modelPathOverride.value() && named && *named };
}

bool SubjectLifter::isModelLoadedForTesting() const
{
    std::lock_guard lock(m_workMutex);
    return m_model || m_separateModel;
}

void SubjectLifter::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    m_work.push_back(std::move(work));
    if (m_working) {
        m_workPosted.notify_one();
        return;
    }
    m_working = true;
    // Never joined, like the lifter: it waits for work for the rest of the run.
    std::thread([this] {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock wait(m_mutex);
                m_workPosted.wait(wait, [this] { return !m_work.empty(); });
                next = std::move(m_work.front());
                m_work.pop_front();
            }
            next();
        }
    }).detach();
}

Ref<LiftRun> SubjectLifter::prepare(std::function<void()> ended)
{
    if (m_preparing && m_preparation && !m_preparation->isCancelled()) {
        if (ended)
            m_preparationEnded.push_back(std::move(ended));
        return m_preparation;
    }
    auto preparation = base::makeRef<LiftRun>();
    // Asked for again: the model stays its whole delay from now.
    releaseWhenIdle();
    if (!isAvailable())
        return preparation;
    auto path = modelPath();
    {
        std::lock_guard lock(m_mutex);
        if (m_readyPath == path)
            return preparation;
    }
    ++m_preparing;
    releaseWhenIdle();
    m_preparation = preparation;
    {
        std::lock_guard lock(m_mutex);
        m_workUnderWay.emplace(preparation.get(), base::OutsideWork::Token());
    }
    if (ended)
        m_preparationEnded.push_back(std::move(ended));
    post([this, preparation] {
        {
            // The load only: the network's first pass costs about what a later one does (a few per cent more
            // CPU), so a pass made here would spare a lift little, and a lift tapped while it ran would wait for
            // a whole pass more. The first lift's own pass does the one-time set-up.
            std::lock_guard lock(m_workMutex);
            std::string failure;
            loadModel(failure);
            endLoad();
        }
        base::DispatchQueue::main().async([this, preparation] {
            {
                std::lock_guard lock(m_mutex);
                m_workUnderWay.erase(preparation.get());
            }
            if (--m_preparing)
                return;
            for (auto& told : std::exchange(m_preparationEnded, {}))
                told();
            releaseWhenIdle();
        });
    });
    return preparation;
}

bool SubjectLifter::isPreparing() const
{
    return m_preparing > 0;
}

bool SubjectLifter::isModelWarmForTesting() const
{
    std::lock_guard lock(m_workMutex);
    return m_warm;
}

std::optional<double> SubjectLifter::loadProgress() const
{
    std::lock_guard lock(m_mutex);
    return m_loadProgress;
}

void SubjectLifter::reportLoad(const LoadStep& step)
{
    std::vector<Waiting> waiting;
    {
        std::lock_guard lock(m_mutex);
        m_loadProgress = step.done;
        waiting = m_waiting;
    }
    if (auto observer = m_loadObservers.value())
        observer(step);
    if (waiting.empty())
        return;
    base::DispatchQueue::main().async([waiting = std::move(waiting), done = step.done] {
        for (const auto& lift : waiting) {
            if (!lift.run->isCancelled())
                (*lift.progress)({ done });
        }
    });
}

void SubjectLifter::endLoad()
{
    std::lock_guard lock(m_mutex);
    m_loadProgress.reset();
}

void SubjectLifter::stopWaiting(const LiftRun* run)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_waiting, [run](const Waiting& lift) { return lift.run.get() == run; });
}

Ref<LiftRun> SubjectLifter::lift(const Ref<gfx::Image>& photo, LiftKind kind,
    std::function<void(LiftResult)> completion, std::function<void(LiftProgress)> progress)
{
    auto run = base::makeRef<LiftRun>();
    ++m_lifting;
    releaseWhenIdle();
    {
        // Settling the app, and its end, wait for the lift as for work on the shared pool.
        std::lock_guard lock(m_mutex);
        m_workUnderWay.emplace(run.get(), base::OutsideWork::Token());
    }
    std::shared_ptr<const std::function<void(LiftProgress)>> told;
    if (progress) {
        told = std::make_shared<const std::function<void(LiftProgress)>>(std::move(progress));
        std::lock_guard lock(m_mutex);
        m_waiting.push_back({ run, told });
    }
    post([this, photo, kind, run, told, completion = std::move(completion)]() mutable {
        auto result = liftWith(photo, kind, run.get(), [this, run, told] {
            if (!told)
                return;
            stopWaiting(run.get());
            base::DispatchQueue::main().async([run, told] {
                if (!run->isCancelled())
                    (*told)({});
            });
        });
        stopWaiting(run.get());
        // Asked again on the main thread, where cancel() is called: once it returns, nothing is delivered.
        base::DispatchQueue::main().async(
            [this, run, completion = std::move(completion), result = std::move(result)]() mutable {
                --m_lifting;
                releaseWhenIdle();
                if (completion && !run->isCancelled())
                    completion(std::move(result));
                std::lock_guard lock(m_mutex);
                m_workUnderWay.erase(run.get());
            });
    });
    return run;
}

bool SubjectLifter::loadModel(std::string& failure)
{
    auto path = modelPath();
    if ((m_model || m_separateModel) && m_loadedPath == path)
        return true;
    if (auto loaded = module().load(); !loaded.hasValue()) {
        base::log("SubjectLifter: " + loaded.error().toString());
        failure = kNotAvailableMessage;
        return false;
    }
    unloadModel();
    if (!isFile(path)) {
        failure = "The cut-out model is not installed on this computer.";
        return false;
    }
    // A file that could not be loaded is not read again (nor its process started again) until it changes.
    if (auto known = knownFailure(path)) {
        failure = *known;
        return false;
    }
    auto stamp = stampOf(path);
    LoadStep step { path, int(base::defaultThreadCount()), 0, false };
    auto report = [&](double done) {
        step.done = done;
        reportLoad(step);
    };
    auto fail = [&](const std::string& why, const char* message) {
        base::log("SubjectLifter: cannot load the model: " + why);
        failure = message;
        // Only the file's own fault is kept: a process that could not start or a load that ran out of time may
        // do better next time.
        if (message == std::string_view(kDamagedModelMessage))
            rememberFailure(path, stamp, message);
        endLoad();
        return false;
    };
    report(0);
    auto trusted = m_trustedModel.value().value_or(builtInModel());
    auto file = readModelFile(path, trusted.pieceBytes, [&](double read) { report(read * kReadShare); });
    if (!file.hasValue())
        return fail(file.error().toString(), kDamagedModelMessage);
    auto bytes = file.value().bytes();
    // The very bytes that are checked are read: the file may change after the check. They go as soon as the
    // network is built from them.
    step.separate = file.value().pieces != trusted.pieces;
    report(kReadShare);
    if (step.separate) {
        auto command = m_modelProgram.value();
        if (command.empty())
            command = { SubjectModelProcess::programFile().string() };
        auto started
            = SubjectModelProcess::start(command, bytes, step.threads, SubjectModelProcess::Limits::fromSettings());
        file.value().data.reset();
        if (!started.hasValue()) {
            auto code = started.error().code;
            return fail(started.error().toString(),
                code == base::ErrorCode::NotFound      ? kNotAvailableMessage
                    : code == base::ErrorCode::Timeout ? kTookTooLongMessage
                                                       : kDamagedModelMessage);
        }
        m_separateModel = std::move(started.value());
    } else {
        std::array<char, kErrorSize> error {};
        s_atWorkInProcess.fetch_add(1);
        m_model = function<decltype(vantor_subject_model_read)>(Read)(
            bytes.data(), bytes.size(), step.threads, error.data(), error.size());
        s_atWorkInProcess.fetch_sub(1);
        file.value().data.reset();
        if (!m_model)
            return fail(error.data(), kDamagedModelMessage);
        // Parsing made copies of the weights that are gone now; what the allocator kept of them goes back, so the
        // loaded model holds its own weights and no more.
        base::returnFreedMemory();
    }
    m_loadedPath = path;
    {
        std::lock_guard lock(m_mutex);
        m_readyPath = path;
    }
    report(1);
    return true;
}

bool SubjectLifter::maskOf(const uint8_t* pixels, gfx::IntSize size, size_t stride, uint8_t* mask, std::string& failure)
{
    failure = kDamagedModelMessage;
    if (m_separateModel) {
        auto masked = m_separateModel->mask(pixels, size.width, size.height, stride, mask);
        if (masked.hasValue())
            return true;
        base::log("SubjectLifter: the model failed: " + masked.error().toString());
        if (masked.error().code == base::ErrorCode::Timeout)
            failure = kTookTooLongMessage;
        return false;
    }
    std::array<char, kErrorSize> error {};
    s_atWorkInProcess.fetch_add(1);
    int status = function<decltype(vantor_subject_model_mask)>(Mask)(
        m_model, pixels, size.width, size.height, stride, mask, error.data(), error.size());
    s_atWorkInProcess.fetch_sub(1);
    if (status != 0) {
        base::log(std::string("SubjectLifter: the model failed: ") + error.data());
        return false;
    }
    return true;
}

void SubjectLifter::markWarm()
{
    m_warm = true;
}

void SubjectLifter::unloadModel()
{
    if (m_model)
        function<decltype(vantor_subject_model_close)>(Close)(m_model);
    m_model = nullptr;
    m_separateModel.reset();
    m_loadedPath.clear();
    m_warm = false;
    std::lock_guard lock(m_mutex);
    m_readyPath.clear();
}

LiftResult SubjectLifter::liftNowForTesting(const Ref<gfx::Image>& photo, LiftKind kind, const LiftRun* run)
{
    return liftWith(photo, kind, run, {});
}

LiftResult SubjectLifter::liftWith(
    const Ref<gfx::Image>& photo, LiftKind kind, const LiftRun* run, const std::function<void()>& modelReady)
{
    if (!photo)
        return { nullptr, "There is no photo to cut out." };
    auto cancelled = [run] { return run && run->isCancelled(); };
    std::lock_guard lock(m_workMutex);
    if (cancelled())
        return {};
    std::string failure;
    bool loaded = loadModel(failure);
    endLoad();
    if (!loaded)
        return { nullptr, failure };
    if (cancelled())
        return {};
    if (modelReady)
        modelReady();

    // The stored pixels are read where they lie: no copy and no change of format on the way to the model.
    auto upright = photo->redrawnUpright();
    gfx::IntSize size = upright->pixelSize();
    auto held = upright->heldSurface();
    cairo_surface_t* surface = held.get();
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    constexpr gfx::IntSize maskSize { kVantorSubjectMaskSide, kVantorSubjectMaskSide };
    std::vector<uint8_t> mask(size_t(maskSize.width) * maskSize.height);
    if (!maskOf(pixels, size, stride, mask.data(), failure)) {
        // A file that reads as a model but answers no mask is read again next time, so one put right is used.
        unloadModel();
        return { nullptr, failure };
    }
    markWarm();
    if (cancelled())
        return {};

    if (kind == LiftKind::Face) {
        std::array<int, kMaxFaces * 4> rects {};
        std::array<char, kErrorSize> error {};
        int faces = function<decltype(vantor_subject_find_faces)>(FindFaces)(
            kFaceCascade, pixels, size.width, size.height, stride, rects.data(), kMaxFaces, error.data(), error.size());
        if (faces < 0) {
            base::log(std::string("SubjectLifter: no face search: ") + error.data());
            return { nullptr, "Face cut-out is not available on this computer." };
        }
        if (faces == 0)
            return { nullptr, kNoFaceMessage };
        gfx::IntRect head = headRegion({ rects[0], rects[1], rects[2], rects[3] });
        keepHeadOnly(mask, maskSize, scaledRect(head, size, maskSize));
    }
    auto cutout = cutOutSubject(*upright, mask, maskSize);
    if (cancelled())
        return {};
    if (!cutout)
        return { nullptr, kind == LiftKind::Face ? kNoFaceMessage : "No subject was found in this photo." };
    return { cutout, {} };
}

} // namespace cutout
